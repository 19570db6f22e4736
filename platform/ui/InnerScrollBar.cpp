#include "platform/ui/InnerScrollBar.h"

#include "platform/ui/Dc.h"
#include "platform/ui/WinUser.h"

#include <algorithm>

namespace {

struct Parts {
    int trackTop, trackBottom, thumbTop, thumbBottom;
};

Parts Measure(const RECT& a, int total, int page, int pos)
{
    const int arrow = std::min<int>(InnerScrollBar::kWidth, (a.bottom - a.top) / 2);
    Parts p{a.top + arrow, a.bottom - arrow, 0, 0};
    const int track = std::max(0, p.trackBottom - p.trackTop);
    const int thumb = std::clamp(total > 0 ? track * page / total : track, std::min(10, track), track);
    const int span = std::max(1, total - page);
    p.thumbTop = p.trackTop + (int)((int64_t)(track - thumb) * std::clamp(pos, 0, span) / span);
    p.thumbBottom = p.thumbTop + thumb;
    return p;
}

void Arrow(CDC* dc, RECT box, bool up)
{
    dc->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
    RECT edge = box;
    dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < 4; ++i)
        dc->FillSolidRect(cx - i, up ? cy - 2 + i : cy + 1 - i, 2 * i + 1, 1, GetSysColor(COLOR_BTNTEXT));
}

}  // namespace

void InnerScrollBar::Paint(CDC* dc, const RECT& a, int total, int page, int pos) const
{
    const Parts p = Measure(a, total, page, pos);
    RECT track{a.left, a.top, a.right, a.bottom};
    dc->FillSolidRect(&track, GetSysColor(COLOR_SCROLLBAR));
    Arrow(dc, RECT{a.left, a.top, a.right, p.trackTop}, true);
    Arrow(dc, RECT{a.left, p.trackBottom, a.right, a.bottom}, false);
    RECT thumb{a.left, p.thumbTop, a.right, p.thumbBottom};
    dc->FillSolidRect(&thumb, GetSysColor(COLOR_BTNFACE));
    dc->DrawEdge(&thumb, EDGE_RAISED, BF_RECT);
}

int InnerScrollBar::Press(HWND owner, const RECT& a, int y, int total, int page, int pos)
{
    const Parts p = Measure(a, total, page, pos);
    if (y < p.trackTop)
        return pos - 1;
    if (y >= p.trackBottom)
        return pos + 1;
    if (y < p.thumbTop)
        return pos - page;
    if (y >= p.thumbBottom)
        return pos + page;
    dragging = true;
    grab = y - p.thumbTop;
    SetCapture(owner);
    return pos;
}

int InnerScrollBar::Drag(const RECT& a, int y, int total, int page) const
{
    const Parts p = Measure(a, total, page, 0);
    const int free = std::max(1, (p.trackBottom - p.trackTop) - (p.thumbBottom - p.thumbTop));
    const int at = std::clamp(y - grab - p.trackTop, 0, free);
    return (int)(((int64_t)at * std::max(0, total - page) * 2 + free) / (2 * free));
}

void InnerScrollBar::Release()
{
    if (dragging) {
        dragging = false;
        ReleaseCapture();
    }
}
