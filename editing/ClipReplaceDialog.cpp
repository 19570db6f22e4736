#include "editing/ClipReplaceDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

namespace {
constexpr const char* kReplaceDialogKey = "\\ClipReplaceDialog";
const int kButtonIds[] = {IDC_OPTION_1, IDC_OPTION_2, IDC_OPTION_3, IDC_OPTION_4, IDC_OPTION_5};
}

ClipReplaceDialog::ClipReplaceDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_REPLACE, parent) {}

void ClipReplaceDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_SkinnedButtons(pDX, kButtonIds, m_Buttons, 5);
    DDX_Radio(pDX, IDC_OPTION_1, m_DurationChoice);
    DDX_Radio(pDX, IDC_OPTION_3, m_EffectOption);
}

BOOL ClipReplaceDialog::OnInitDialog()
{
    if (m_EffectOption == -1) {
        m_EffectOption = ReadClipDialogValue(kReplaceDialogKey, "iEffectOption", 1);
        // A hand-edited index would leave no button checked and come back as -1.
        if (m_EffectOption < 0 || m_EffectOption > 2)
            m_EffectOption = 1;
    }
    CCustomDialog::OnInitDialog();
    // With both forbidden the choice stays on the source's length, shown
    // disabled: the caller decides what that means.
    if (!m_SourceDurationAllowed) {
        m_Buttons[0].EnableWindow(FALSE);
        if (m_DurationChoice == 0)
            m_DurationChoice = 1;
    }
    if (!m_TargetDurationAllowed) {
        m_Buttons[1].EnableWindow(FALSE);
        if (m_DurationChoice == 1)
            m_DurationChoice = 0;
    }
    // With neither length allowed there is nothing to choose: only Cancel.
    if (!m_SourceDurationAllowed && !m_TargetDurationAllowed)
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(FALSE);
    UpdateData(FALSE);
    return TRUE;
}

void ClipReplaceDialog::OnOK()
{
    if (!m_SourceDurationAllowed && !m_TargetDurationAllowed)
        return;
    if (!UpdateData(TRUE))
        return;
    WriteClipDialogValue(kReplaceDialogKey, "iEffectOption", m_EffectOption);
    EndDialog(IDOK);
}
