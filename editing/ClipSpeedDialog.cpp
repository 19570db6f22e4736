/*
 * Runs the speed dialog. OnInitDialog picks the starting values, the handlers carry changes
 * between the controls and the members, and OnOK checks the input and optionally stores it as the
 * new default. The speed, check boxes and mode pass through DoDataExchange, but the trim value
 * does not: OnHScroll copies it from the slider as it moves, and OnReset sets member and slider
 * itself.
 */
#include "editing/ClipSpeedDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

#include <algorithm>

namespace {
constexpr const char* kSpeedDialogKey = "\\SpeedDialog";
const int kButtonIds[] = {IDC_SPEED_KEEP_DUR, IDC_SPEED_BOTH_FIELDS, IDC_SPEED_FIELD1, IDC_SPEED_FIELD2,
                          IDC_SPEED_PROGRESSIVE, IDC_SPEED_SAVE_DEFAULT};
}  // namespace

BEGIN_MESSAGE_MAP(ClipSpeedDialog, CCustomDialog)
    ON_BN_CLICKED(IDC_BUTTON_RESET, OnReset)
    ON_BN_CLICKED(IDC_BUTTON_CURRENT, OnTakeCurrentSpeed)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SPEED_SPIN, OnSpinDelta)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

ClipSpeedDialog::ClipSpeedDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_SPEED, parent) {}

void ClipSpeedDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VALUE_SLIDER, m_TrimSlider);
    DDX_SkinnedButtons(pDX, kButtonIds, m_Buttons, 6);
    DDX_Check(pDX, IDC_SPEED_KEEP_DUR, m_KeepDur);
    DDX_Text(pDX, IDC_SPEED_NEW, m_NewSpeed);
    // MFC needs the range check directly after the exchange of the same field, so that a failure
    // returns the focus to it.
    DDV_MinMaxFloat(pDX, m_NewSpeed, 1.0f, 20000.0f);
    DDX_Text(pDX, IDC_SPEED_CURRENT, m_CurrentSpeed);
    DDX_Radio(pDX, IDC_SPEED_BOTH_FIELDS, m_VarSpeedMode);
    DDX_Check(pDX, IDC_SPEED_SAVE_DEFAULT, m_SaveAsDefault);
}

BOOL ClipSpeedDialog::OnInitDialog()
{
    // A clip already off normal speed starts from its own speed; at normal
    // speed the user's remembered change is offered.
    if (m_CurrentSpeed != 100.0f) {
        // Mode, trimmer and keep-length stay as the caller left them here.
        m_NewSpeed = m_CurrentSpeed;
    } else {
        // Stored in hundredths of a percent, so the fallback 10000 means 100.0 %.
        m_NewSpeed = ReadClipDialogValue(kSpeedDialogKey, "iDefaultSpeedChange", 10000) / 100.0f;
        // A hand-edited value is held to the slider's range.
        m_CurTrimVal = std::clamp(ReadClipDialogValue(kSpeedDialogKey, "m_CurTrimVal", 0), 0, 100);
        m_VarSpeedMode = ReadClipDialogValue(kSpeedDialogKey, "m_VarSpeedMode", 0);
        // A hand-edited index would leave no button checked and come back as -1.
        if (m_VarSpeedMode < 0 || m_VarSpeedMode > 3)
            m_VarSpeedMode = 0;
        m_KeepDur = ReadClipDialogValue(kSpeedDialogKey, "m_KeepDur", 0);
    }
    m_ShownVarSpeedMode = m_VarSpeedMode;
    m_ShownTrimVal = m_CurTrimVal;
    // The members must be final by now, because the base call fills the controls from them. It
    // also attaches the slider, which can be set up only afterwards.
    CCustomDialog::OnInitDialog();
    m_TrimSlider.SetRange(0, 100);
    m_TrimSlider.SetPageSize(10);
    m_TrimSlider.SetTicFreq(10);
    m_TrimSlider.SetPos(m_CurTrimVal);
    ShowTrimValue();
    // A range that runs upwards, so the upper arrow raises the speed.
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SPEED_SPIN)))
        spin->SetRange32(1, 20000);
    return TRUE;
}

void ClipSpeedDialog::ShowTrimValue()
{
    CString text;
    text.Format("%03d", m_TrimSlider.GetPos());
    SetDlgItemText(IDC_SPEED_TRIM_VALUE, text);
}

void ClipSpeedDialog::OnSpinDelta(NMHDR* header, LRESULT* result)
{
    const auto* updown = reinterpret_cast<NMUPDOWN*>(header);
    // Reads the typed speed first so the step builds on it: 99.5 with a delta of 1 becomes 100.5.
    // Text that fails the check is not stepped.
    if (UpdateData(TRUE)) {
        m_NewSpeed += static_cast<float>(updown->iDelta);
        UpdateData(FALSE);
    }
    *result = 0;
}

void ClipSpeedDialog::OnTakeCurrentSpeed()
{
    m_NewSpeed = m_CurrentSpeed;
    CString text;
    // Writes just this field, so other edits in progress stay; %.6g drops trailing zeros, so 12.5
    // shows as 12.5.
    text.Format("%.6g", static_cast<double>(m_NewSpeed));
    SetDlgItemText(IDC_SPEED_NEW, text);
}

void ClipSpeedDialog::OnReset()
{
    m_KeepDur = 0;
    m_NewSpeed = 100.0f;
    m_CurTrimVal = 0;
    m_TrimSlider.SetPos(0);
    UpdateData(FALSE);
}

void ClipSpeedDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Scroll messages from any other control go to the base class.
    if (bar == nullptr || bar->m_hWnd != m_TrimSlider.m_hWnd) {
        CCustomDialog::OnHScroll(code, pos, bar);
        return;
    }
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
        m_CurTrimVal = static_cast<int>(pos);
    m_CurTrimVal = m_TrimSlider.GetPos();
    ShowTrimValue();
}

void ClipSpeedDialog::OnOK()
{
    // A speed outside 1 to 20000 keeps the dialog open with nothing saved.
    if (!UpdateData(TRUE))
        return;
    if (m_SaveAsDefault) {
        WriteClipDialogValue(kSpeedDialogKey, "iDefaultSpeedChange", static_cast<int32_t>(m_NewSpeed * 100.0));
        WriteClipDialogValue(kSpeedDialogKey, "m_CurTrimVal", m_CurTrimVal);
        WriteClipDialogValue(kSpeedDialogKey, "m_VarSpeedMode", m_VarSpeedMode);
        WriteClipDialogValue(kSpeedDialogKey, "m_KeepDur", m_KeepDur);
    }
    EndDialog(IDOK);
}
