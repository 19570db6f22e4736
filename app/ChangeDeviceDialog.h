#pragma once
// "Change Device": the output device and its video format, the device's own
// settings and a rescan of the device plug-ins. The caller presets the
// device mode with the project's output mode and, after "Apply", reads it
// back; the dialog changes no project data itself.

#include "app/CustomDialog.h"
#include "app/DeviceDialogRow.h"

class ChangeDeviceDialog : public CCustomDialog {
public:
    explicit ChangeDeviceDialog(CWnd* parent = nullptr);

    CDeviceMode& DeviceMode() { return m_Row.m_Mode; }
    DeviceDialogRow m_Row;
    MixDeviceList m_Devices;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDeviceChange();
    afx_msg void OnFormatChange();
    afx_msg void OnSettings();
    afx_msg void OnRescan();
    DECLARE_MESSAGE_MAP()

private:
    void FillDevices();
};
