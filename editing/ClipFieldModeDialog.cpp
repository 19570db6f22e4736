/*
 * Shows three skinned radio buttons and carries the choice in and out of m_FieldMode, counted from
 * 0 at IDC_OPTION_1.
 */
#include "editing/ClipFieldModeDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

namespace {
const int kButtonIds[] = {IDC_OPTION_1, IDC_OPTION_2, IDC_OPTION_3};
}

ClipFieldModeDialog::ClipFieldModeDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_FIELD_MODE, parent) {}

void ClipFieldModeDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    // The 3 must match kButtonIds and m_Buttons.
    DDX_SkinnedButtons(pDX, kButtonIds, m_Buttons, 3);
    DDX_Radio(pDX, IDC_OPTION_1, m_FieldMode);
}
