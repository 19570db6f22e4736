/*
 * Maps the two play-direction buttons to m_PlayMode by radio index, with a handler that resets the
 * choice.
 */
#include "editing/ClipReverseDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

namespace {
const int kButtonIds[] = {IDC_OPTION_1, IDC_OPTION_2};
}

ClipReverseDialog::ClipReverseDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_REVERSE, parent) {}

void ClipReverseDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_SkinnedButtons(pDX, kButtonIds, m_Buttons, 2);
    DDX_Radio(pDX, IDC_OPTION_1, m_PlayMode);
}

BEGIN_MESSAGE_MAP(ClipReverseDialog, CCustomDialog)
    ON_BN_CLICKED(IDC_BUTTON_CLEAR, OnClear)
END_MESSAGE_MAP()

void ClipReverseDialog::OnClear()
{
    // The member changes first, because UpdateData(FALSE) copies it to the buttons; the dialog
    // stays open.
    m_PlayMode = 0;
    UpdateData(FALSE);
}
