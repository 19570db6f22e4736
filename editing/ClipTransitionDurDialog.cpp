/*
 * Edits a transition length as clock text while the default is stored in milliseconds; ClockTextOf
 * and ClockTextMilliseconds convert on load and save.
 */
#include "editing/ClipTransitionDurDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

namespace {
constexpr const char* kTransitionDialogKey = "\\TransitionDialog";
}

BEGIN_MESSAGE_MAP(ClipTransitionDurDialog, CCustomDialog)
    ON_COMMAND(IDC_BUTTON_CLEAR, OnClear)
END_MESSAGE_MAP()

ClipTransitionDurDialog::ClipTransitionDurDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_TRANSITION_DUR, parent) {}

void ClipTransitionDurDialog::LoadDefault()
{
    // With nothing remembered, the length is 1000 ms.
    m_Duration = ClockTextOf(ReadClipDialogValue(kTransitionDialogKey, "iDefaultTransitionDurValue", 1000));
}

void ClipTransitionDurDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SAVE_DEFAULT, m_SaveButton);
    DDX_Text(pDX, IDC_TRANSITION_DURATION, m_Duration);
    DDX_Check(pDX, IDC_SAVE_DEFAULT, m_SaveAsDefault);
}

BOOL ClipTransitionDurDialog::OnInitDialog()
{
    // Must precede the base call, which copies m_Duration to the edit field; a text the caller set
    // before opening the dialog is replaced here.
    LoadDefault();
    return CCustomDialog::OnInitDialog();
}

void ClipTransitionDurDialog::OnClear()
{
    m_Duration = "00:00:00:00";
    // Sets the one field directly, so a ticked save box is not reset from its member.
    SetDlgItemText(IDC_TRANSITION_DURATION, m_Duration);
}

void ClipTransitionDurDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_SaveAsDefault)
        WriteClipDialogValue(kTransitionDialogKey, "iDefaultTransitionDurValue", ClockTextMilliseconds(m_Duration));
    EndDialog(IDOK);
}
