/*
 * Runs one device-and-format row of a dialog: it fills the two combos, follows what is chosen in
 * them and builds the device mode from the result. A combo position is also the index into the
 * device or format list, so the same device list has to be passed to each call. SelectDevice loads
 * the formats that SelectFormat then picks from, and SelectFormat is what writes m_Mode. The
 * indices are read from the registry at construction but saved just when WriteIndices is called.
 */
#include "app/DeviceDialogRow.h"

#include "kernel/AppPlayKernel.h"
#include "model/RegistryHelper.h"

#include <cstring>

namespace {

constexpr const char* kIndicesKey = "Tessaro";

CRegistryHelper& Registry()
{
    static CRegistryHelper registry;
    // Directly below the root, whatever base another caller left.
    registry.SetBaseKey(HKEY_CURRENT_USER, "");
    return registry;
}

LRESULT ComboMessage(CDialog& dialog, int id, UINT message, WPARAM w = 0, LPARAM l = 0)
{
    CWnd* combo = dialog.GetDlgItem(id);
    // A missing control answers CB_ERR, which is -1 like "nothing selected", so the callers' test
    // for a negative result covers both.
    return combo ? combo->SendMessage(message, w, l) : CB_ERR;
}

// A name read from a field of that width, never past it.
std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

void CopyBoundedName(char* field, size_t width, const char* name)
{
    if (!field || width == 0)
        return;
    // Clearing first leaves no bytes of a longer old name behind and supplies the final NUL: with
    // a width of 8, at most 7 characters are copied. The name must not lie in the field itself, as
    // it would be wiped here.
    std::memset(field, 0, width);
    if (name)
        std::memcpy(field, name, strnlen(name, width - 1));
}

MixDeviceList VideoDevicesOf(const MixDeviceList& devices)
{
    MixDeviceList video;
    // Null entries are dropped here; the row's methods use the devices of their list without a
    // null test.
    for (MixDevice* device : devices)
        if (device && (device->media == MIXDEV_MEDIA_VIDEO || device->media == MIXDEV_MEDIA_BOTH))
            video.push_back(device);
    return video;
}

KernelOutputPause::KernelOutputPause()
{
    if (g_pPlayKernel) {
        g_pPlayKernel->SuspendOutput();
        m_Paused = true;
    }
}

KernelOutputPause::~KernelOutputPause()
{
    // Resumes just what this object suspended: a kernel that appeared after construction is left
    // alone, and one that has gone is not touched.
    if (m_Paused && g_pPlayKernel)
        g_pPlayKernel->ResumeOutput();
}

DeviceDialogRow::DeviceDialogRow(DeviceRowControls controls, const char* deviceValue, const char* formatValue)
    : m_Controls(controls), m_DeviceValue(deviceValue), m_FormatValue(formatValue)
{
    ReadIndices();
}

void DeviceDialogRow::ReadIndices()
{
    m_DeviceIndex = Registry().GetDword(kIndicesKey, m_DeviceValue.c_str(), 0);
    m_FormatIndex = Registry().GetDword(kIndicesKey, m_FormatValue.c_str(), 0);
}

void DeviceDialogRow::WriteIndices() const
{
    Registry().SetDword(kIndicesKey, m_DeviceValue.c_str(), m_DeviceIndex);
    Registry().SetDword(kIndicesKey, m_FormatValue.c_str(), m_FormatIndex);
}

void DeviceDialogRow::FillDeviceCombo(CDialog& dialog, const MixDeviceList& devices) const
{
    // Entries are added in list order, so the combo must not sort them, or a position would name
    // another device.
    ComboMessage(dialog, m_Controls.device, CB_RESETCONTENT);
    for (MixDevice* device : devices) {
        char name[MIXDEV_NAME_SIZE] = {};
        device->GetName(name);
        ComboMessage(dialog, m_Controls.device, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
}

void DeviceDialogRow::ClearCombos(CDialog& dialog) const
{
    ComboMessage(dialog, m_Controls.device, CB_RESETCONTENT);
    ComboMessage(dialog, m_Controls.format, CB_RESETCONTENT);
}

void DeviceDialogRow::EnableControls(CDialog& dialog, bool enable) const
{
    for (int id : {m_Controls.device, m_Controls.format, m_Controls.settings})
        if (CWnd* control = dialog.GetDlgItem(id))
            control->EnableWindow(enable);
}

void DeviceDialogRow::SelectDevice(CDialog& dialog, const MixDeviceList& devices, int position)
{
    if (position < 0 || position >= int(devices.size()))
        return;
    MixDevice* device = devices[size_t(position)];
    // The device now shown, which ShowDeviceSettings uses; m_DeviceIndex is the remembered choice
    // and is set by the callers.
    m_Position = position;
    // The button is usable just for a device that has a control object.
    if (CWnd* settings = dialog.GetDlgItem(m_Controls.settings))
        settings->EnableWindow(device->GetControl() != nullptr);
    device->GetModes(&m_Formats, 0);
    device->GetId(&m_DeviceId);
    char name[MIXDEV_NAME_SIZE] = {};
    device->GetName(name);
    CopyBoundedName(m_DeviceName, sizeof m_DeviceName, name);
    ComboMessage(dialog, m_Controls.format, CB_RESETCONTENT);
    for (int32_t i = 0; i < m_Formats.GetCount(); ++i) {
        const CDeviceMode* format = m_Formats.GetAt(i);
        // A null format still adds an empty line, which keeps combo positions equal to list
        // indices.
        const std::string text = format ? FieldText(format->modeName, sizeof format->modeName) : std::string();
        ComboMessage(dialog, m_Controls.format, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    ComboMessage(dialog, m_Controls.device, CB_SETCURSEL, WPARAM(position));
}

void DeviceDialogRow::SelectFormat(CDialog& dialog, int format)
{
    if (format < 0 || format >= m_Formats.GetCount())
        return;
    const CDeviceMode* chosen = m_Formats.GetAt(format);
    if (!chosen)
        return;
    ComboMessage(dialog, m_Controls.format, CB_SETCURSEL, WPARAM(format));
    // Copies the CDeviceModeData part alone and leaves the rest of m_Mode untouched. The device
    // name and id follow after the copy, so that those of the row's device stand in the mode.
    std::memcpy(static_cast<CDeviceModeData*>(&m_Mode), static_cast<const CDeviceModeData*>(chosen),
                sizeof(CDeviceModeData));
    CopyBoundedName(m_Mode.deviceName, sizeof m_Mode.deviceName, m_DeviceName);
    m_Mode.deviceId = m_DeviceId;
}

// By name and id, else by name (a mode stored with another id), else the
// first device that offers the mode's format, as the kernel chooses.
int DeviceDialogRow::FindModeDevice(const MixDeviceList& devices) const
{
    const std::string wanted = FieldText(m_Mode.deviceName, sizeof m_Mode.deviceName);
    // Two passes, the strict one first: for name "A" with id 7 and devices A/3 and A/7, position 1
    // wins although position 0 has the name too. If the ids were 3 and 4, the second pass would
    // take position 0. An empty name matches nothing and leaves the choice to the format search.
    for (bool withId : {true, false}) {
        for (size_t position = 0; position < devices.size(); ++position) {
            char name[MIXDEV_NAME_SIZE] = {};
            int32_t id = 0;
            devices[position]->GetName(name);
            devices[position]->GetId(&id);
            if (!wanted.empty() && wanted == name && (!withId || id == m_Mode.deviceId))
                return int(position);
        }
    }
    for (size_t position = 0; position < devices.size(); ++position)
        if (devices[position]->FindMode(&m_Mode, 0))
            return int(position);
    return -1;
}

void DeviceDialogRow::OpenOnMode(CDialog& dialog, const MixDeviceList& devices)
{
    const int position = FindModeDevice(devices);
    if (position < 0) {
        // Either index may be out of range if the devices have changed since it was saved; the two
        // calls then do nothing.
        SelectDevice(dialog, devices, m_DeviceIndex);
        SelectFormat(dialog, m_FormatIndex);
        return;
    }
    // SelectFormat is not called on this path, because it would overwrite the mode that is being
    // shown.
    SelectDevice(dialog, devices, position);
    m_DeviceIndex = position;
    // The format of the same name and layout, else of the same layout, else of the same name.
    const std::string wantedFormat = FieldText(m_Mode.modeName, sizeof m_Mode.modeName);
    int sameFormat = -1;
    int best = 0;
    for (int32_t i = 0; i < m_Formats.GetCount(); ++i) {
        const CDeviceMode* format = m_Formats.GetAt(i);
        if (!format)
            continue;
        const bool sameName = FieldText(format->modeName, sizeof format->modeName) == wantedFormat;
        // Layout counts 2 and name 1, so the order is 3 for both, 2 for layout, 1 for name. The
        // strict comparison keeps the first of equals: scores 1, 2, 2 choose index 1. If all score
        // 0, the combo shows no selection and m_FormatIndex stays.
        const int score = (format->IsSameFormat(&m_Mode) ? 2 : 0) + (sameName ? 1 : 0);
        if (score > best) {
            best = score;
            sameFormat = i;
        }
    }
    if (sameFormat >= 0) {
        m_FormatIndex = sameFormat;
        ComboMessage(dialog, m_Controls.format, CB_SETCURSEL, WPARAM(sameFormat));
    }
}

void DeviceDialogRow::OnDeviceChosen(CDialog& dialog, const MixDeviceList& devices)
{
    const int chosen = int(ComboMessage(dialog, m_Controls.device, CB_GETCURSEL));
    if (chosen < 0)
        return;
    m_DeviceIndex = chosen;
    SelectDevice(dialog, devices, chosen);
    // The old format index belonged to the previous device's list, so the row starts again at the
    // first format.
    m_FormatIndex = 0;
    SelectFormat(dialog, 0);
}

void DeviceDialogRow::OnFormatChosen(CDialog& dialog)
{
    const int chosen = int(ComboMessage(dialog, m_Controls.format, CB_GETCURSEL));
    if (chosen < 0)
        return;
    m_FormatIndex = chosen;
    SelectFormat(dialog, chosen);
}

void DeviceDialogRow::ShowDeviceSettings(CDialog& dialog, const MixDeviceList& devices) const
{
    if (m_Position < 0 || m_Position >= int(devices.size()))
        return;
    // Lives until the function returns, so output stays suspended while ShowSettings runs.
    KernelOutputPause pause;
    devices[size_t(m_Position)]->ShowSettings(dialog.m_hWnd, 0);
}
