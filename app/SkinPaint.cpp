/*
 * Paints gradients, control colours and panel edges for the skinned windows. The functions keep no
 * state: colours, erase mode and brushes come from the caller, who also keeps ownership of the
 * brushes handed back. SkinEraseBackground uses FillGradient for its two gradient modes.
 */
#include "app/SkinPaint.h"

#include "app/ColorScheme.h"

void FillGradient(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical)
{
    // TRIVERTEX channels have 16 bits, so each 8-bit value moves to the high byte: 219 becomes
    // 56064.
    TRIVERTEX v[2] = {
        {rect.left, rect.top, uint16_t(GetRValue(from) << 8), uint16_t(GetGValue(from) << 8),
         uint16_t(GetBValue(from) << 8), 0},
        {rect.right, rect.bottom, uint16_t(GetRValue(to) << 8), uint16_t(GetGValue(to) << 8),
         uint16_t(GetBValue(to) << 8), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    dc->GradientFill(v, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

HBRUSH SkinCtlColor(CDC* dc, UINT ctlColor, HBRUSH baseBrush, const CBrush& background, const CBrush& edit)
{
    switch (ctlColor) {
    case CTLCOLOR_EDIT:
        dc->SetBkColor(COLOR_BK_TEXT_EDIT);
        dc->SetTextColor(COLOR_FG_TEXT);
        return (HBRUSH)edit.m_hObject;
    case CTLCOLOR_BTN:
    case CTLCOLOR_STATIC:
        dc->SetBkColor(COLOR_BK_TEXT);
        dc->SetTextColor(COLOR_FG_TEXT);
        return (HBRUSH)background.m_hObject;
    case CTLCOLOR_DLG:
        dc->SetBkColor(SKIN_DIALOG_BK);
        dc->SetTextColor(COLOR_FG_TEXT);
        return (HBRUSH)background.m_hObject;
    default:
        return baseBrush;
    }
}

BOOL SkinEraseBackground(CWnd* wnd, CDC* dc, int eraseMode, COLORREF from, COLORREF to)
{
    // TRUE without painting tells Windows the erasing is done, so the old pixels stay.
    if (eraseMode == ERASE_NONE)
        return TRUE;
    if (eraseMode != ERASE_GRADIENT_H && eraseMode != ERASE_GRADIENT_V)
        return FALSE;
    RECT client;
    wnd->GetClientRect(&client);
    FillGradient(dc, client, from, to, eraseMode == ERASE_GRADIENT_V);
    dc->SetTextColor(COLOR_FG_TEXT);
    return TRUE;
}

void DrawPanelTopEdge(CDC* dc, const RECT& client)
{
    CPen low(PS_SOLID, 1, BORDER_LOWLINE), high(PS_SOLID, 1, BORDER_HILINE);
    CPen* old = dc->SelectObject(&low);
    dc->MoveTo(client.left, client.top);
    // LineTo leaves out its end point, so the line stops at the last pixel inside client.right.
    dc->LineTo(client.right, client.top);
    dc->SelectObject(&high);
    dc->MoveTo(client.left + 1, client.top + 1);
    dc->LineTo(client.right, client.top + 1);
    // The pens must be out of the DC before their destructors delete them.
    dc->SelectObject(old);
}
