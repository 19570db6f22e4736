#pragma once
// What the skinned windows share: the control colours of the dark scheme and
// the background by erase mode (-1 none, 0 the system's, 1 horizontal
// gradient, 2 vertical gradient).

#include "platform/ui/Mfc.h"

constexpr int ERASE_NONE = -1;
constexpr int ERASE_DEFAULT = 0;
constexpr int ERASE_GRADIENT_H = 1;
constexpr int ERASE_GRADIENT_V = 2;

// The base colours of the panels' two-colour gradients.
constexpr COLORREF SKIN_GRADIENT_A = RGB(219, 219, 219);
constexpr COLORREF SKIN_GRADIENT_B = RGB(106, 106, 106);
constexpr COLORREF SKIN_DIALOG_BK = RGB(96, 96, 96);

void FillGradient(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical);

// Sets the DC's colours for the control kind and answers the brush to paint
// with; other kinds keep the base handler's brush.
HBRUSH SkinCtlColor(CDC* dc, UINT ctlColor, HBRUSH baseBrush, const CBrush& background, const CBrush& edit);

// Paints the background for modes -1, 1 and 2 and answers TRUE; mode 0 answers
// FALSE and the caller erases the system's way.
BOOL SkinEraseBackground(CWnd* wnd, CDC* dc, int eraseMode, COLORREF from, COLORREF to);

// The two lines along the top edge of a transport or tool panel: dark, then light.
void DrawPanelTopEdge(CDC* dc, const RECT& client);
