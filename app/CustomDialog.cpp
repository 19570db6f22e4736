/*
 * Paints a dialog through the shared skin functions. Brushes and gradient colours are taken at
 * construction, so the colour scheme should be loaded before the dialog is built.
 */
#include "app/CustomDialog.h"

#include "app/ColorScheme.h"
#include "app/SkinPaint.h"

BEGIN_MESSAGE_MAP(CCustomDialog, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCustomDialog::CCustomDialog(int templateId, CWnd* parent)
    : CDialog(templateId, parent), m_pParent(parent), m_BackgroundBrush(SFONDO_WINDOW),
      m_EditBrush(COLOR_BK_TEXT_EDIT), m_TemplateId(templateId), m_GradientA(SKIN_GRADIENT_A),
      m_GradientB(SKIN_GRADIENT_B)
{
}

BOOL CCustomDialog::OnEraseBkgnd(CDC* dc)
{
    if (SkinEraseBackground(this, dc, m_EraseMode, m_GradientA, m_GradientB))
        return TRUE;
    return CDialog::OnEraseBkgnd(dc);
}

HBRUSH CCustomDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // The base handler runs first because SkinCtlColor takes its brush as an argument.
    const HBRUSH base = CDialog::OnCtlColor(dc, wnd, ctlColor);
    return SkinCtlColor(dc, ctlColor, base, m_BackgroundBrush, m_EditBrush);
}
