/*
 * Ties two skinned buttons to `m_State` as a radio group, so the order of the buttons decides
 * which value each one stands for.
 */
#include "editing/ClipMuteDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

namespace {
const int kButtonIds[] = {IDC_OPTION_1, IDC_OPTION_2};
}

ClipMuteDialog::ClipMuteDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_MUTE, parent) {}

void ClipMuteDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_SkinnedButtons(pDX, kButtonIds, m_Buttons, 2);
    DDX_Radio(pDX, IDC_OPTION_1, m_State);
}
