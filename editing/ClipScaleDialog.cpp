/*
 * Exchanges two independent radio choices with the scale dialog's members; the seven buttons share
 * one skinning call.
 */
#include "editing/ClipScaleDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

namespace {
const int kButtonIds[] = {IDC_OPTION_1, IDC_OPTION_2, IDC_OPTION_3, IDC_OPTION_4,
                          IDC_OPTION_6, IDC_OPTION_7, IDC_OPTION_8};
}

ClipScaleDialog::ClipScaleDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_SCALE, parent) {}

void ClipScaleDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_SkinnedButtons(pDX, kButtonIds, m_Buttons, 7);
    DDX_Radio(pDX, IDC_OPTION_1, m_ScaleMode);
    // Counted from this group's own first button, so IDC_OPTION_6 itself is 0, not 4.
    DDX_Radio(pDX, IDC_OPTION_6, m_AspectCorrection);
}
