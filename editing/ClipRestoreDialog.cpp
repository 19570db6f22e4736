/*
 * Backs the missing-clip dialog: the exchange moves the action, file name and paths between
 * members and controls, and the handlers change members and push them back with UpdateData(FALSE).
 */
#include "editing/ClipRestoreDialog.h"

#include "editing/ClipDialogSupport.h"
#include "model/FolderPicker.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

namespace {
const int kButtonIds[] = {IDC_OPTION_1, IDC_OPTION_2, IDC_OPTION_3};
// File-system folders only, with a status line, in the new dialog style.
constexpr UINT kPickerFlags = 0x45;
}

BEGIN_MESSAGE_MAP(ClipRestoreDialog, CCustomDialog)
    ON_BN_CLICKED(IDC_RESTORE_BROWSE, OnBrowse)
    ON_COMMAND(3, OnRetry)
END_MESSAGE_MAP()

ClipRestoreDialog::ClipRestoreDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_RESTORE, parent) {}

void ClipRestoreDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_SkinnedButtons(pDX, kButtonIds, m_Buttons, 3);
    DDX_Text(pDX, IDC_RESTORE_FILENAME, m_FileName);
    DDX_Text(pDX, IDC_RESTORE_CURRENT_PATH, m_CurrentPath);
    DDX_Text(pDX, IDC_RESTORE_RETRY_DIR, m_RetryDirectory);
    DDX_Radio(pDX, IDC_OPTION_1, m_Action);
}

void ClipRestoreDialog::OnBrowse()
{
    // Pulls the typed text and the chosen option into the members first, since the
    // UpdateData(FALSE) below rewrites the exchanged controls from them.
    if (!UpdateData(TRUE))
        return;
    CString title;
    title.LoadString(IDS_OBJECT_DIRECTORY);
    CString chosen;
    // Only a result of 1 replaces the folder; otherwise the old one stays and the controls are not
    // rewritten.
    if (BrowseForFolder(&chosen, title, m_hWnd, "\\", m_RetryDirectory, kPickerFlags) == 1) {
        m_RetryDirectory = chosen + "\\";
        UpdateData(FALSE);
    }
}

void ClipRestoreDialog::OnRetry()
{
    m_Action = 0;
    UpdateData(FALSE);
}
