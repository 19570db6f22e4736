#pragma once
// "Change Live input Devices": device, format and "Enabled" of each of the
// four live inputs, every row working as the output device dialog does. The
// caller presets the four modes and enabled flags from the project and reads
// them back after "Apply".

#include "app/CustomDialog.h"
#include "app/DeviceDialogRow.h"
#include "app/SkinnedControls.h"



constexpr int LIVE_DIALOG_ROWS = 4;

class ChangeLiveDeviceDialog : public CCustomDialog {
public:
    explicit ChangeLiveDeviceDialog(CWnd* parent = nullptr);

    DeviceDialogRow m_Rows[LIVE_DIALOG_ROWS];
    int m_Enabled[LIVE_DIALOG_ROWS] = {};
    MixDeviceList m_Devices;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnRescan();
    DECLARE_MESSAGE_MAP()

private:
    void FillDevices();
    void FillRow(int row);
    // TRUE when two enabled rows name the same device and format.
    bool HasDuplicateRows() const;

    CCustomCheckButton m_EnabledButtons[LIVE_DIALOG_ROWS];
};
