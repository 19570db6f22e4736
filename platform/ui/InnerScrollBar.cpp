/*
 * Works out where the arrows, track and thumb of a scroll bar lie, and uses that one layout for
 * painting, presses and drags, so what is drawn and what is hit agree. The owner keeps the scroll
 * position and passes it in; only the drag state lives in the bar. A press on the thumb starts a
 * drag, Drag then turns pointer positions into scroll positions, and Release ends it.
 */
#include "platform/ui/InnerScrollBar.h"

#include "platform/ui/Dc.h"
#include "platform/ui/WinUser.h"

#include <algorithm>

namespace {

struct Parts {
    int trackTop, trackBottom, thumbTop, thumbBottom;
};

// Along the bar: top to bottom, or left to right for a horizontal one.
int Start(const RECT& a, bool horizontal) { return horizontal ? a.left : a.top; }
int End(const RECT& a, bool horizontal) { return horizontal ? a.right : a.bottom; }

// A bar from 0 to 132 has its track from 16 to 116. With total 50, page 10 and pos 20 the thumb is
// 100 * 10 / 50 = 20 long and starts at 16 + 80 * 20 / 40 = 56. The thumb is at least 10 long
// where the track allows, and span is at least 1 to avoid dividing by zero.
Parts Measure(const RECT& a, int total, int page, int pos, bool horizontal)
{
    const int length = End(a, horizontal) - Start(a, horizontal);
    const int arrow = std::min<int>(InnerScrollBar::kWidth, length / 2);
    Parts p{Start(a, horizontal) + arrow, End(a, horizontal) - arrow, 0, 0};
    const int track = std::max(0, p.trackBottom - p.trackTop);
    const int thumb = std::clamp(total > 0 ? track * page / total : track, std::min(10, track), track);
    const int span = std::max(1, total - page);
    p.thumbTop = p.trackTop + (int)((int64_t)(track - thumb) * std::clamp(pos, 0, span) / span);
    p.thumbBottom = p.thumbTop + thumb;
    return p;
}

// A part of the bar between two points along it.
RECT Piece(const RECT& a, int from, int to, bool horizontal)
{
    return horizontal ? RECT{from, a.top, to, a.bottom} : RECT{a.left, from, a.right, to};
}

void Arrow(CDC* dc, RECT box, bool first, bool horizontal)
{
    dc->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
    RECT edge = box;
    dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // Four strips of length 1, 3, 5 and 7 form the triangle, with its tip towards the near end
    // when first is set.
    for (int i = 0; i < 4; ++i) {
        if (horizontal)
            dc->FillSolidRect(first ? cx - 2 + i : cx + 1 - i, cy - i, 1, 2 * i + 1, GetSysColor(COLOR_BTNTEXT));
        else
            dc->FillSolidRect(cx - i, first ? cy - 2 + i : cy + 1 - i, 2 * i + 1, 1, GetSysColor(COLOR_BTNTEXT));
    }
}

}  // namespace

void InnerScrollBar::Paint(CDC* dc, const RECT& a, int total, int page, int pos) const
{
    const Parts p = Measure(a, total, page, pos, horizontal);
    RECT track{a.left, a.top, a.right, a.bottom};
    dc->FillSolidRect(&track, GetSysColor(COLOR_SCROLLBAR));
    Arrow(dc, Piece(a, Start(a, horizontal), p.trackTop, horizontal), true, horizontal);
    Arrow(dc, Piece(a, p.trackBottom, End(a, horizontal), horizontal), false, horizontal);
    RECT thumb = Piece(a, p.thumbTop, p.thumbBottom, horizontal);
    dc->FillSolidRect(&thumb, GetSysColor(COLOR_BTNFACE));
    dc->DrawEdge(&thumb, EDGE_RAISED, BF_RECT);
}

int InnerScrollBar::Press(HWND owner, const RECT& a, int y, int total, int page, int pos)
{
    const Parts p = Measure(a, total, page, pos, horizontal);
    if (y < p.trackTop)
        return pos - line;
    if (y >= p.trackBottom)
        return pos + line;
    if (y < p.thumbTop)
        return pos - page;
    if (y >= p.thumbBottom)
        return pos + page;
    dragging = true;
    grab = y - p.thumbTop;
    // Capture keeps mouse moves coming to the owner when the pointer leaves its window.
    SetCapture(owner);
    return pos;
}

// Reverses Measure, whose thumb length does not depend on pos, so 0 will do. Adding free to the
// doubled product rounds to the nearest: with free 80 and 40 hidden rows, 41 pixels is 20.5 and
// gives 21.
int InnerScrollBar::Drag(const RECT& a, int y, int total, int page) const
{
    const Parts p = Measure(a, total, page, 0, horizontal);
    const int free = std::max(1, (p.trackBottom - p.trackTop) - (p.thumbBottom - p.thumbTop));
    const int at = std::clamp(y - grab - p.trackTop, 0, free);
    return (int)(((int64_t)at * std::max(0, total - page) * 2 + free) / (2 * free));
}

void InnerScrollBar::Release()
{
    // Capture is given up only if this bar's drag took it.
    if (dragging) {
        dragging = false;
        ReleaseCapture();
    }
}
