#include "app/WarningDialog.h"

// The window behind the dialog comes with the window layer's dialogs; until
// then the dialog keeps its text and its shown state only.

BOOL WarningDialog::UpdateData(BOOL saveAndValidate)
{
    return TRUE;
}

void WarningDialog::SetMessageText(const char* text)
{
    m_Message = text;
    UpdateData(FALSE);
}

BOOL WarningDialog::ShowIn(CWnd* parent)
{
    m_Created = 1;
    m_Shown = 1;
    return TRUE;
}

void WarningDialog::Hide()
{
    m_Shown = 0;
}
