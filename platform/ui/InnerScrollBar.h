#pragma once
// The scroll bar that list boxes, list views and trees draw at the right of
// their client area when their rows do not fit (and list views at the bottom
// when their columns do not): arrows, page areas and a thumb that follows a
// drag. Positions along the bar are y for a vertical bar, x for a horizontal
// one. Internal to platform/ui.

#include "platform/ui/UiTypes.h"

class CDC;

struct InnerScrollBar {
    static constexpr int kWidth = 16;
    bool dragging = false;
    int grab = 0;   // where in the thumb the pointer holds it
    bool horizontal = false;
    int line = 1;   // what an arrow moves, in the owner's units (rows, or pixels across)

    static bool Needed(int total, int page) { return page > 0 && total > page; }
    static RECT Area(const RECT& client) { return RECT{client.right - kWidth, client.top, client.right, client.bottom}; }
    void Paint(CDC* dc, const RECT& area, int total, int page, int pos) const;
    // A press at y inside the area; answers the new first row (the caller clamps it).
    int Press(HWND owner, const RECT& area, int y, int total, int page, int pos);
    // While dragging: the first row for the pointer at y.
    int Drag(const RECT& area, int y, int total, int page) const;
    void Release();
};
