/*
 * The slider position and m_Gain are the same number, held in one direction only: the handlers
 * store the position in m_Gain and then call ShowValue, which turns it into the gain figure on the
 * label.
 */
#include "editing/ClipVolumeDialog.h"

#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

BEGIN_MESSAGE_MAP(ClipVolumeDialog, CCustomDialog)
    ON_BN_CLICKED(IDC_BUTTON_CLEAR, OnClear)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

ClipVolumeDialog::ClipVolumeDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_VOLUME, parent) {}

void ClipVolumeDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VALUE_SLIDER, m_GainSlider);
}

BOOL ClipVolumeDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    m_GainSlider.SetRange(0, 100);
    m_GainSlider.SetPageSize(1);
    m_GainSlider.SetTicFreq(5);
    m_GainSlider.SetPos(static_cast<int>(m_Gain));
    ShowValue();
    return TRUE;
}

void ClipVolumeDialog::ShowValue()
{
    CString text;
    // The label is 20 minus the position: position 0 shows "020", 20 shows "000" and 100 shows
    // "-80".
    text.Format("%03d", static_cast<int>(100.0f - m_Gain - 80.0f));
    SetDlgItemText(IDC_GAIN_VALUE, text);
}

void ClipVolumeDialog::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Scroll messages of another bar, or with no bar, must not change the gain.
    if (bar == nullptr || bar->m_hWnd != m_GainSlider.m_hWnd) {
        CCustomDialog::OnVScroll(code, pos, bar);
        return;
    }
    if (code == SB_ENDSCROLL)
        return;
    // The keys move the slider too: their steps come without a position.
    const bool dragged = code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
    m_Gain = static_cast<float>(dragged ? static_cast<int>(pos) : m_GainSlider.GetPos());
    ShowValue();
}

void ClipVolumeDialog::OnClear()
{
    m_Gain = 20.0f;
    m_GainSlider.SetPos(20);
    ShowValue();
}
