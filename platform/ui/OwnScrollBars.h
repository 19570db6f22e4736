#pragma once
// The scroll bars of a window's own WS_HSCROLL / WS_VSCROLL styles. Internal
// to platform/ui.

#include "platform/ui/WindowRecord.h"

class QPainter;

// Whether the window shows its own bar (SB_HORZ, SB_VERT): its style asks for
// it and it is not a control that draws its bars itself.
bool UiHasOwnBar(const UiWindow* w, int bar);
// Whether the layer draws the window's own bars (controls that draw theirs
// inside their client area do not).
bool UiOwnBarsDrawn(const UiWindow* w);
// The bar's rectangle in window coordinates (just outside the client area).
RECT UiOwnBarRect(const UiWindow* w, int bar);
int UiOwnBarSize();
void UiPaintOwnBars(const UiWindow* w, QPainter& p);
// A press on an own bar, or the moves and release of its thumb's drag
// (screen coordinates); answers whether the bar took the input.
bool UiOwnBarMouse(UINT message, POINT screen);
