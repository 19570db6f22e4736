/*
 * Runs four device rows against one shared list of video inputs. OnCommand finds the row a control
 * message belongs to and passes it to that row's DeviceDialogRow, so the message map holds just
 * the rescan button. The enabled flags travel between m_Enabled and the check boxes through
 * UpdateData, and FillRow then fills or empties the row to match.
 */
#include "app/ChangeLiveDeviceDialog.h"

#include "kernel/DeviceManager.h"
#include "platform/ui/DataExchange.h"
#include "res/SetupIds.h"

#include <cstring>

namespace {

const DeviceRowControls kRowControls[LIVE_DIALOG_ROWS] = {
    {IDC_LIVE_DEVICE1, IDC_LIVE_FORMAT1, IDC_LIVE_SETTINGS1},
    {IDC_LIVE_DEVICE2, IDC_LIVE_FORMAT2, IDC_LIVE_SETTINGS2},
    {IDC_LIVE_DEVICE3, IDC_LIVE_FORMAT3, IDC_LIVE_SETTINGS3},
    {IDC_LIVE_DEVICE4, IDC_LIVE_FORMAT4, IDC_LIVE_SETTINGS4},
};
// One row index serves this table, kRowControls, m_Rows and m_Enabled, so their order must agree.
const int kEnabledIds[LIVE_DIALOG_ROWS] = {IDC_LIVE_ENABLED1, IDC_LIVE_ENABLED2, IDC_LIVE_ENABLED3,
                                           IDC_LIVE_ENABLED4};

}  // namespace

BEGIN_MESSAGE_MAP(ChangeLiveDeviceDialog, CCustomDialog)
    ON_BN_CLICKED(IDC_DEV_RESCAN, OnRescan)
END_MESSAGE_MAP()

ChangeLiveDeviceDialog::ChangeLiveDeviceDialog(CWnd* parent)
    : CCustomDialog(IDD_CHANGE_LIVE_DEVICE, parent),
      m_Rows{{kRowControls[0], "newPrjLiveDevice1", "newPrjLiveFormat1"},
             {kRowControls[1], "newPrjLiveDevice2", "newPrjLiveFormat2"},
             {kRowControls[2], "newPrjLiveDevice3", "newPrjLiveFormat3"},
             {kRowControls[3], "newPrjLiveDevice4", "newPrjLiveFormat4"}}
{
}

void ChangeLiveDeviceDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    for (int row = 0; row < LIVE_DIALOG_ROWS; ++row) {
        // The exchange runs many times, but a control is attached once: a button that already has
        // a window is skipped.
        if (!m_EnabledButtons[row].m_hWnd)
            DDX_Control(pDX, kEnabledIds[row], m_EnabledButtons[row]);
        DDX_Check(pDX, kEnabledIds[row], m_Enabled[row]);
    }
}

void ChangeLiveDeviceDialog::FillDevices()
{
    m_Devices.clear();
    if (!g_pDeviceManager)
        return;
    MixDeviceList inputs;
    g_pDeviceManager->GetInputDevices(&inputs);
    m_Devices = VideoDevicesOf(inputs);
}

// A row is filled from the remembered indices each time it is enabled, so
// switching it off and on again brings back the remembered choice.
void ChangeLiveDeviceDialog::FillRow(int row)
{
    if (!g_pDeviceManager)
        return;
    DeviceDialogRow& r = m_Rows[row];
    // Emptied on both paths, so a disabled row shows no entries and an enabled one starts clean.
    r.ClearCombos(*this);
    if (!m_Enabled[row]) {
        r.EnableControls(*this, false);
        return;
    }
    r.FillDeviceCombo(*this, m_Devices);
    r.EnableControls(*this, true);
    r.ReadIndices();
    r.OpenOnMode(*this, m_Devices);
}

BOOL ChangeLiveDeviceDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    FillDevices();
    for (int row = 0; row < LIVE_DIALOG_ROWS; ++row) {
        // Reduced to 0 or 1, the two states of the check box, as a caller may preset another
        // nonzero number.
        m_Enabled[row] = m_Enabled[row] ? 1 : 0;
        FillRow(row);
    }
    UpdateData(FALSE);
    return TRUE;
}

// Matches control id and notification code together: CBN_SELCHANGE from the second row's device
// combo is handled at row 1 and goes no further. Commands that match no row go on to the base
// class.
BOOL ChangeLiveDeviceDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    for (int row = 0; row < LIVE_DIALOG_ROWS; ++row) {
        DeviceDialogRow& r = m_Rows[row];
        if (id == kRowControls[row].device && code == CBN_SELCHANGE) {
            r.OnDeviceChosen(*this, m_Devices);
            return TRUE;
        }
        if (id == kRowControls[row].format && code == CBN_SELCHANGE) {
            r.OnFormatChosen(*this);
            return TRUE;
        }
        if (id == kRowControls[row].settings && code == BN_CLICKED) {
            r.ShowDeviceSettings(*this, m_Devices);
            return TRUE;
        }
        if (id == kEnabledIds[row] && code == BN_CLICKED) {
            // m_Enabled must take the new check state before FillRow reads it.
            UpdateData(TRUE);
            FillRow(row);
            return TRUE;
        }
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

void ChangeLiveDeviceDialog::OnRescan()
{
    if (!g_pDeviceManager)
        return;
    {
        KernelOutputPause pause;
        g_pDeviceManager->Rescan();
    }
    FillDevices();
    for (int row = 0; row < LIVE_DIALOG_ROWS; ++row) {
        DeviceDialogRow& r = m_Rows[row];
        // A disabled row's combos stay empty; enabling it later fills them from the new list.
        if (!m_Enabled[row])
            continue;
        r.FillDeviceCombo(*this, m_Devices);
        r.SelectDevice(*this, m_Devices, r.m_DeviceIndex);
        r.SelectFormat(*this, r.m_FormatIndex);
    }
}

// Takes each pair once, as b starts past a: 0-1, 0-2, 0-3, 1-2, 1-3, 2-3. Two rows match when
// device id, device name and mode name all agree.
bool ChangeLiveDeviceDialog::HasDuplicateRows() const
{
    for (int a = 0; a < LIVE_DIALOG_ROWS; ++a)
        for (int b = a + 1; b < LIVE_DIALOG_ROWS; ++b) {
            if (!m_Enabled[a] || !m_Enabled[b])
                continue;
            const CDeviceMode& x = m_Rows[a].m_Mode;
            const CDeviceMode& y = m_Rows[b].m_Mode;
            if (x.deviceId == y.deviceId && strncmp(x.deviceName, y.deviceName, sizeof x.deviceName) == 0 &&
                strncmp(x.modeName, y.modeName, sizeof x.modeName) == 0)
                return true;
        }
    return false;
}

void ChangeLiveDeviceDialog::OnOK()
{
    // Brings the check boxes into m_Enabled first, since the duplicate test reads it; a failed
    // exchange keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    // One device cannot feed two inputs; the person is told, and decides.
    if (HasDuplicateRows()) {
        CString text;
        text.LoadString(IDS_LIVE_DUPLICATE_ROWS);
        if (MessageBox(text, "Warning", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
    }
    // Reached only once duplicates are ruled out or accepted, so Cancel at the warning leaves the
    // indices unwritten.
    for (const DeviceDialogRow& row : m_Rows)
        row.WriteIndices();
    EndDialog(IDOK);
}
