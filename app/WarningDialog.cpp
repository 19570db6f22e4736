#include "app/WarningDialog.h"

#include "platform/ui/DataExchange.h"

BEGIN_MESSAGE_MAP(WarningDialog, CDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

WarningDialog::WarningDialog(CWnd* owner) : CDialog(IDD_WARNING_DIALOG, owner), m_pOwner(owner) {}

void WarningDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WARNING_TEXT, m_Message);
}

BOOL WarningDialog::CreateHidden(CWnd* owner)
{
    m_pOwner = owner;
    if (!m_Created && Create(IDD_WARNING_DIALOG, owner)) m_Created = 1;
    if (m_Created) ShowWindow(SW_HIDE);
    m_Shown = 0;
    return m_Created;
}

void WarningDialog::SetMessageText(const char* text)
{
    m_Message = text;
    if (m_Created) UpdateData(FALSE);
}

BOOL WarningDialog::ShowIn(CWnd* parent)
{
    if (!m_Created && Create(IDD_WARNING_DIALOG, m_pOwner)) m_Created = 1;
    if (!m_Created) return FALSE;
    UpdateData(FALSE);
    SetParent(parent);
    const BOOL result = ShowWindow(SW_SHOW);
    m_Shown = 1;
    return result;
}

void WarningDialog::Hide()
{
    m_Shown = 0;
    if (m_Created) ShowWindow(SW_HIDE);
}

// Cancel, Escape and the close box only hide the box; it stays for the next warning.
void WarningDialog::OnCancel()
{
    Hide();
}

void WarningDialog::OnClose()
{
    Hide();
}

void WarningDialog::OnDestroy()
{
    m_Created = 0;
    m_Shown = 0;
    CDialog::OnDestroy();
}
