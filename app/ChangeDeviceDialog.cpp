/*
 * Lets one combo row choose an output device and its format. The handlers hand the device list to
 * m_Row, which does the combo work, so FillDevices has to refresh m_Devices before the row is
 * opened or selected again. OK has the row write its indices and then ends the dialog.
 */
#include "app/ChangeDeviceDialog.h"

#include "kernel/DeviceManager.h"
#include "res/SetupIds.h"

BEGIN_MESSAGE_MAP(ChangeDeviceDialog, CCustomDialog)
    ON_CBN_SELCHANGE(IDC_DEV_DEVICE, OnDeviceChange)
    ON_CBN_SELCHANGE(IDC_DEV_FORMAT, OnFormatChange)
    ON_BN_CLICKED(IDC_DEV_SETTINGS, OnSettings)
    ON_BN_CLICKED(IDC_DEV_RESCAN, OnRescan)
END_MESSAGE_MAP()

ChangeDeviceDialog::ChangeDeviceDialog(CWnd* parent)
    : CCustomDialog(IDD_CHANGE_DEVICE, parent),
      m_Row({IDC_DEV_DEVICE, IDC_DEV_FORMAT, IDC_DEV_SETTINGS}, "newPrjTargetDevice", "newPrjTargetFormat")
{
}

// Only outputs with pictures are offered: sound alone cannot clock the program.
void ChangeDeviceDialog::FillDevices()
{
    // Cleared first, so without a device manager the combo is filled from an empty list.
    m_Devices.clear();
    if (g_pDeviceManager) {
        MixDeviceList outputs;
        g_pDeviceManager->GetOutputDevices(&outputs);
        m_Devices = VideoDevicesOf(outputs);
    }
    m_Row.FillDeviceCombo(*this, m_Devices);
}

BOOL ChangeDeviceDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    FillDevices();
    m_Row.OpenOnMode(*this, m_Devices);
    return TRUE;
}

void ChangeDeviceDialog::OnDeviceChange() { m_Row.OnDeviceChosen(*this, m_Devices); }
void ChangeDeviceDialog::OnFormatChange() { m_Row.OnFormatChosen(*this); }
void ChangeDeviceDialog::OnSettings() { m_Row.ShowDeviceSettings(*this, m_Devices); }

void ChangeDeviceDialog::OnRescan()
{
    if (!g_pDeviceManager)
        return;
    {
        // The braces limit the pause's lifetime to the rescan: it is destroyed before the combos
        // are refilled.
        KernelOutputPause pause;
        g_pDeviceManager->Rescan();
    }
    FillDevices();
    m_Row.SelectDevice(*this, m_Devices, m_Row.m_DeviceIndex);
    m_Row.SelectFormat(*this, m_Row.m_FormatIndex);
}

void ChangeDeviceDialog::OnOK()
{
    m_Row.WriteIndices();
    EndDialog(IDOK);
}
