/*
 * Lets the user set a pan value by slider, with both sides shown as numbers that add up to 100.
 * `m_Pan` bypasses the data exchange: OnHScroll changes it at once, so it holds the new value even
 * if the dialog is then cancelled, while `m_Mute` travels through DDX_Check.
 */
#include "editing/ClipPanningDialog.h"

#include "model/SystemUtils.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

BEGIN_MESSAGE_MAP(ClipPanningDialog, CCustomDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

ClipPanningDialog::ClipPanningDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_PANNING, parent) {}

void ClipPanningDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VALUE_SLIDER, m_PanSlider);
    DDX_Control(pDX, IDC_PAN_MUTE, m_MuteButton);
    DDX_Check(pDX, IDC_PAN_MUTE, m_Mute);
}

BOOL ClipPanningDialog::OnInitDialog()
{
    // The base call runs the data exchange that attaches the slider, so it must precede the slider
    // calls below.
    CCustomDialog::OnInitDialog();
    m_PanSlider.SetRange(0, 100);
    m_PanSlider.SetPageSize(1);
    m_PanSlider.SetTicFreq(5);
    m_PanSlider.SetPos(static_cast<int>(m_Pan));
    ShowValues();
    return TRUE;
}

void ClipPanningDialog::ShowValues()
{
    // A fraction is cut off; 30.7 shows as 030 right and 070 left.
    const int right = static_cast<int>(m_Pan);
    CString text;
    text.Format("%03d", right);
    SetDlgItemText(IDC_PAN_RIGHT, text);
    text.Format("%03d", 100 - right);
    SetDlgItemText(IDC_PAN_LEFT, text);
}

void ClipPanningDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar == nullptr || bar->m_hWnd != m_PanSlider.m_hWnd) {
        CCustomDialog::OnHScroll(code, pos, bar);
        return;
    }
    if (code == SB_ENDSCROLL)
        return;
    // The keys move the slider too: their steps come without a position.
    const bool dragged = code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
    m_Pan = static_cast<float>(dragged ? static_cast<int>(pos) : m_PanSlider.GetPos());
    // The middle is hard to hit by hand; Ctrl lets the user place it exactly.
    if (dragged && !IsKeyDown(VK_CONTROL) && m_Pan > 47.0f && m_Pan < 53.0f && m_Pan != 50.0f) {
        // Dragging to 48 lands on 50, while 47 and 53 stay. Key steps skip the snap, so they can
        // reach 48 without Ctrl.
        m_Pan = 50.0f;
        m_PanSlider.SetPos(50);
    }
    ShowValues();
}
