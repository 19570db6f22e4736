/*
 * Exchanges one integer with the edit field; the range check must directly follow the exchange of
 * the value it checks.
 */
#include "editing/DmxSetChDialog.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

DmxSetChDialog::DmxSetChDialog(CWnd* parent) : CCustomDialog(IDD_DMX_SET_CHANNEL, parent) {}

void DmxSetChDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DMX_CHANNEL, m_Channel);
    DDV_MinMaxInt(pDX, m_Channel, 1, 512);
}
