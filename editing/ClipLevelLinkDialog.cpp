/*
 * Offers two radio buttons, unlink then link, and carries the choice in and out of m_Mode as 0 or
 * 1.
 */
#include "editing/ClipLevelLinkDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

namespace {
const int kButtonIds[] = {IDC_OPTION_1, IDC_OPTION_2};
}

ClipLevelLinkDialog::ClipLevelLinkDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_LEVEL_LINK, parent) {}

void ClipLevelLinkDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_SkinnedButtons(pDX, kButtonIds, m_Buttons, 2);
    DDX_Radio(pDX, IDC_OPTION_1, m_Mode);
}
