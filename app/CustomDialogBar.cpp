/*
 * Paints a dialog bar through the shared skin functions, with the toolbar colours taken at
 * construction as the ends of the gradient.
 */
#include "app/CustomDialogBar.h"

#include "app/ColorScheme.h"
#include "app/SkinPaint.h"

BEGIN_MESSAGE_MAP(CCustomDialogBar, CDialogBar)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCustomDialogBar::CCustomDialogBar()
    : m_BackgroundBrush(SFONDO_WINDOW), m_EditBrush(COLOR_BK_TEXT_EDIT), m_GradientA(TOOLBAR_BK_HI),
      m_GradientB(TOOLBAR_BK_LOW)
{
}

BOOL CCustomDialogBar::OnEraseBkgnd(CDC* dc)
{
    // When the skin function does not report the erase as done, the base class erases.
    if (SkinEraseBackground(this, dc, m_EraseMode, m_GradientA, m_GradientB))
        return TRUE;
    return CDialogBar::OnEraseBkgnd(dc);
}

HBRUSH CCustomDialogBar::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    const HBRUSH base = CDialogBar::OnCtlColor(dc, wnd, ctlColor);
    return SkinCtlColor(dc, ctlColor, base, m_BackgroundBrush, m_EditBrush);
}
