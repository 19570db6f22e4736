/*
 * Paints a form view through the shared skin functions and, where these leave the background
 * alone, fills it itself, so the base class erase is not used. The fill reads the current scheme
 * colour, while the brushes keep the one from construction.
 */
#include "app/CustomFormView.h"

#include "app/ColorScheme.h"
#include "app/SkinPaint.h"

BEGIN_MESSAGE_MAP(CCustomFormView, CFormView)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CCustomFormView::CCustomFormView(UINT templateId)
    : CFormView(templateId), m_BackgroundBrush(SFONDO_WINDOW), m_EditBrush(COLOR_BK_TEXT_EDIT),
      m_GradientA(SKIN_GRADIENT_A), m_GradientB(SKIN_GRADIENT_B)
{
}

BOOL CCustomFormView::OnEraseBkgnd(CDC* dc)
{
    if (SkinEraseBackground(this, dc, m_EraseMode, m_GradientA, m_GradientB))
        return TRUE;
    // The system's erase would use the class brush; the views stand in the scheme's background.
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, SFONDO_WINDOW);
    return TRUE;
}

HBRUSH CCustomFormView::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    const HBRUSH base = CFormView::OnCtlColor(dc, wnd, ctlColor);
    return SkinCtlColor(dc, ctlColor, base, m_BackgroundBrush, m_EditBrush);
}

void CCustomFormView::OnDrawItem(int idCtl, LPDRAWITEMSTRUCT dis)
{
    // Calls CWnd's handler directly, passing over CFormView.
    CWnd::OnDrawItem(idCtl, dis);
}
