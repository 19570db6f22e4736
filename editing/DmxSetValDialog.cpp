/*
 * Exchanges one floating-point number between the edit field and m_Value, without holding it to a
 * range here.
 */
#include "editing/DmxSetValDialog.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

DmxSetValDialog::DmxSetValDialog(CWnd* parent) : CCustomDialog(IDD_DMX_SET_VALUE, parent) {}

void DmxSetValDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DMX_VALUE, m_Value);
}
