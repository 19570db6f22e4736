#pragma once
// One choice of device and format, as the output device dialog has one and
// the live input dialog four: its two combo boxes and "Settings" button, the
// remembered indices, the formats of the device chosen and the resulting
// device mode.

#include "kernel/MixDevice.h"
#include "model/DeviceMode.h"
#include "model/DeviceModeList.h"
#include "platform/ui/Mfc.h"

#include <string>

struct DeviceRowControls {
    int device;
    int format;
    int settings;
};

class DeviceDialogRow {
public:
    DeviceDialogRow(DeviceRowControls controls, const char* deviceValue, const char* formatValue);

    // The remembered indices under HKEY_CURRENT_USER "Tessaro".
    void ReadIndices();
    void WriteIndices() const;

    // Refills the device combo from the listed devices.
    void FillDeviceCombo(CDialog& dialog, const MixDeviceList& devices) const;
    // Nothing happens for a position the list does not hold.
    void SelectDevice(CDialog& dialog, const MixDeviceList& devices, int position);
    void SelectFormat(CDialog& dialog, int format);
    // Shows the device and format the mode runs on (the device by name and
    // id, else the first offering the mode's format; the format by its name
    // among the same formats); the remembered indices when no device fits.
    // Opening on the current choice leaves the mode as it is.
    void OpenOnMode(CDialog& dialog, const MixDeviceList& devices);
    void ClearCombos(CDialog& dialog) const;
    void EnableControls(CDialog& dialog, bool enable) const;

    // Combo changes of a person.
    void OnDeviceChosen(CDialog& dialog, const MixDeviceList& devices);
    void OnFormatChosen(CDialog& dialog);
    // The device at the row's position shows its settings.
    void ShowDeviceSettings(CDialog& dialog, const MixDeviceList& devices) const;

    CDeviceMode m_Mode;
    int m_DeviceIndex = 0;
    int m_FormatIndex = 0;
    int m_Position = -1;
    int32_t m_DeviceId = 0;
    char m_DeviceName[200] = {};
    CDeviceModeList m_Formats;

private:
    int FindModeDevice(const MixDeviceList& devices) const;

    DeviceRowControls m_Controls;
    std::string m_DeviceValue;
    std::string m_FormatValue;
};

// The devices of media 2 (video) or 3 (video and audio), in the manager's order.
MixDeviceList VideoDevicesOf(const MixDeviceList& devices);
// A name copied into a record field of that width: cut to fit, always ending in NUL.
void CopyBoundedName(char* field, size_t width, const char* name);

// Stops the kernel's output threads for as long as it lives, for the work on
// the device lists (rescan, a device's own settings), and starts them again.
class KernelOutputPause {
public:
    KernelOutputPause();
    ~KernelOutputPause();
    KernelOutputPause(const KernelOutputPause&) = delete;
    KernelOutputPause& operator=(const KernelOutputPause&) = delete;

private:
    bool m_Paused = false;
};
