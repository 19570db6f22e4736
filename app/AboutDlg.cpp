/*
 * Fills the picture control when the dialog opens; the bitmap is a member so its handle lasts
 * while shown.
 */
#include "app/AboutDlg.h"

#include "platform/ui/Mfc.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg() : CCustomDialog(IDD_ABOUTBOX, nullptr) {}

BOOL CAboutDlg::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    if (auto* picture = static_cast<CStatic*>(GetDlgItem(IDC_ABOUT_PICTURE)))
        if (m_Picture.LoadBitmap(IDB_ABOUT))
            picture->SetBitmap(m_Picture);
    return TRUE;
}
