// The scroll bars of a window's own WS_HSCROLL / WS_VSCROLL styles: drawn in
// its non-client area at the right and bottom, pressed and dragged with the
// mouse, reporting WM_HSCROLL / WM_VSCROLL to the window itself. The window
// sets their range and position (SetScrollInfo); the bars never move alone.

#include "platform/ui/OwnScrollBars.h"
#include "platform/ui/GdiTypes.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {

// Serves as the bar's thickness and as the full length of an arrow button.
constexpr int kBar = 16;

struct Parts {
    int trackStart, trackEnd, thumbStart, thumbEnd;   // along the bar, from its start
};

// Turns the scroll range into pixels. With range 0 to 99, page 10, position 45 and length 232, the
// arrows take 16 each and the track 200; the thumb is 200 * 10 / 100 = 20 long and starts at 16 +
// 180 * 45 / 90 = 106.
Parts Measure(const UiWindow* w, int bar, int length)
{
    const SCROLLINFO& si = w->ownScroll[bar];
    // On a bar shorter than two buttons the arrows share the length and the track shrinks to
    // nothing.
    const int arrow = std::min(kBar, length / 2);
    Parts p{arrow, length - arrow, 0, 0};
    const int track = std::max(0, p.trackEnd - p.trackStart);
    const int range = std::max(1, si.nMax - si.nMin + 1);
    const int page = si.nPage ? (int)si.nPage : 1;
    // The thumb is at least 10 pixels long for grabbing; min(10, track) keeps the lower bound from
    // passing the upper one on a tiny track, which std::clamp does not allow. The 64-bit product
    // keeps large ranges from overflowing.
    const int thumb = std::clamp((int)((int64_t)track * page / range), std::min(10, track), track);
    const int span = std::max(1, range - page);
    p.thumbStart = p.trackStart + (int)((int64_t)(track - thumb) * std::clamp(si.nPos - si.nMin, 0, span) / span);
    p.thumbEnd = p.thumbStart + thumb;
    return p;
}

// A null hwnd means no drag is going on. grab is the distance from the thumb's start to the press,
// so the thumb doesn't jump under the pointer, and pos is the last position reported.
struct Drag {
    HWND hwnd = nullptr;
    int bar = 0;
    int grab = 0;
    int pos = 0;
};
Drag g_drag;   // UI thread only

int PositionAt(const UiWindow* w, int bar, int along)
{
    const RECT r = UiOwnBarRect(w, bar);
    const int length = bar == SB_VERT ? r.bottom - r.top : r.right - r.left;
    const Parts p = Measure(w, bar, length);
    const SCROLLINFO& si = w->ownScroll[bar];
    const int range = std::max(1, si.nMax - si.nMin + 1);
    const int page = si.nPage ? (int)si.nPage : 1;
    const int free = std::max(1, (p.trackEnd - p.trackStart) - (p.thumbEnd - p.thumbStart));
    const int at = std::clamp(along - g_drag.grab - p.trackStart, 0, free);
    // The reverse of Measure, rounded to the nearest position by adding half the divisor. With the
    // numbers there and grab 6, along = 112 gives at = 90 of 180 free pixels, and (90 * 90 * 2 +
    // 180) / 360 = 45. A page that covers the range gives nMin.
    return si.nMin + (int)(((int64_t)at * std::max(0, range - page) * 2 + free) / (2 * free));
}

void Report(HWND h, int bar, int code, int pos)
{
    // The position travels in the high word, so only its low 16 bits arrive. The zero lParam marks
    // the bar as the window's own rather than a control.
    SendMessageA(h, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), 0);
}

}  // namespace

bool UiHasOwnBar(const UiWindow* w, int bar)
{
    return (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) && UiOwnBarsDrawn(w);
}

bool UiOwnBarsDrawn(const UiWindow* w)
{
    if (!w->cls)
        return false;
    // Controls that draw their own bars inside their client area, and the bar control itself.
    for (const char* own : {"ListBox", "ComboLBox", "ComboBox", "SysListView32", "SysTreeView32", "Edit", "UiGridCtrl",
                            "ScrollBar", "msctls_trackbar32"})
        if (!strcmp(w->cls->name, own))
            return false;
    return true;
}

// Relative to the window's top left corner, not the client area, starting where the client area
// ends. A 300 by 200 window with margins 2, 20, 18, 18 (left, top, right, bottom) has its vertical
// bar at x 282 to 298, y 20 to 182. The corner between two bars belongs to neither.
RECT UiOwnBarRect(const UiWindow* w, int bar)
{
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    const RECT m = w->margins;
    if (bar == SB_VERT)
        return RECT{width - m.right, m.top, width - m.right + kBar, height - m.bottom};
    return RECT{m.left, height - m.bottom, width - m.right, height - m.bottom + kBar};
}

int UiOwnBarSize() { return kBar; }

void UiPaintOwnBars(const UiWindow* w, QPainter& p)
{
    auto sys = [](int index) {
        const COLORREF c = GetSysColor(index);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (!UiHasOwnBar(w, bar))
            continue;
        const RECT r = UiOwnBarRect(w, bar);
        const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
        p.fillRect(area, sys(COLOR_SCROLLBAR));
        const bool v = bar == SB_VERT;
        const int length = v ? area.height() : area.width();
        const Parts parts = Measure(w, bar, length);
        // Maps a stretch along the bar to a rectangle across its full thickness, so the drawing
        // below serves both directions.
        auto box = [&](int from, int to) {
            return v ? QRect(area.left(), area.top() + from, area.width(), to - from)
                     : QRect(area.left() + from, area.top(), to - from, area.height());
        };
        for (const QRect b : {box(0, parts.trackStart), box(parts.trackEnd, length), box(parts.thumbStart, parts.thumbEnd)}) {
            p.fillRect(b, sys(COLOR_BTNFACE));
            p.setPen(sys(COLOR_BTNHIGHLIGHT));
            p.drawLine(b.topLeft(), b.topRight());
            p.drawLine(b.topLeft(), b.bottomLeft());
            p.setPen(sys(COLOR_BTNSHADOW));
            p.drawLine(b.bottomLeft(), b.bottomRight());
            p.drawLine(b.topRight(), b.bottomRight());
        }
        // The arrows.
        p.setPen(sys(COLOR_BTNTEXT));
        const QRect first = box(0, parts.trackStart), last = box(parts.trackEnd, length);
        // Four lines of 1, 3, 5 and 7 pixels make each triangle, with the tip towards the bar's
        // outer end.
        for (int i = 0; i < 4; ++i) {
            const QPoint a = first.center(), b = last.center();
            if (v) {
                p.drawLine(a.x() - i, a.y() - 2 + i, a.x() + i, a.y() - 2 + i);
                p.drawLine(b.x() - i, b.y() + 1 - i, b.x() + i, b.y() + 1 - i);
            } else {
                p.drawLine(a.x() - 2 + i, a.y() - i, a.x() - 2 + i, a.y() + i);
                p.drawLine(b.x() + 1 - i, b.y() - i, b.x() + 1 - i, b.y() + i);
            }
        }
    }
}

// True means the event was used up by a bar. During a drag, moves and the release are taken
// wherever the pointer is.
bool UiOwnBarMouse(UINT message, POINT screen)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
        if (!g_drag.hwnd)
            return false;
        HWND h = g_drag.hwnd;
        int pos = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
            UiWindow* w = uiwin::Lookup(h);
            // The window may have gone away during the drag; the drag ends, and the event still
            // counts as used.
            if (!w) {
                g_drag = {};
                return true;
            }
            RECT wr;
            GetWindowRect(h, &wr);
            pos = PositionAt(w, g_drag.bar, g_drag.bar == SB_VERT ? screen.y - wr.top - UiOwnBarRect(w, SB_VERT).top
                                                                  : screen.x - wr.left - UiOwnBarRect(w, SB_HORZ).left);
        }
        const int bar = g_drag.bar;
        if (message == WM_MOUSEMOVE) {
            // Several pixels can map to one position, so only a change is reported.
            if (pos != g_drag.pos) {
                g_drag.pos = pos;
                Report(h, bar, SB_THUMBTRACK, pos);
            }
        } else {
            // Cleared before reporting, because the window's handler runs inside Report and may
            // bring further mouse messages here.
            g_drag = {};
            Report(h, bar, SB_THUMBPOSITION, pos);
            Report(h, bar, SB_ENDSCROLL, 0);
        }
        return true;
    }
    if (message != WM_LBUTTONDOWN)
        return false;
    HWND h = WindowFromPoint(screen);
    int bar = -1, along = 0, length = 0;
    Parts parts{};
    {
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        UiWindow* w = uiwin::Lookup(h);
        if (!w)
            return false;
        RECT wr;
        GetWindowRect(h, &wr);
        const POINT pt{screen.x - wr.left, screen.y - wr.top};
        for (int b : {SB_VERT, SB_HORZ}) {
            if (!UiHasOwnBar(w, b))
                continue;
            const RECT r = UiOwnBarRect(w, b);
            if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) {
                bar = b;
                along = b == SB_VERT ? pt.y - r.top : pt.x - r.left;
                length = b == SB_VERT ? r.bottom - r.top : r.right - r.left;
                parts = Measure(w, b, length);
                break;
            }
        }
        if (bar < 0)
            return false;
        if (along >= parts.thumbStart && along < parts.thumbEnd) {
            // Pressing the thumb sends nothing yet; starting pos at the current position keeps a
            // move that changes nothing silent too.
            g_drag = {h, bar, along - parts.thumbStart, w->ownScroll[bar].nPos};
            return true;
        }
    }
    // Reached after the tree lock is released, so the window's handler doesn't run under it. With
    // the thumb at 106 to 126 and the track at 16 to 216, a press at 60 pages up, 150 pages down
    // and 225 steps down. The horizontal bar uses the same values for left and right.
    const int code = along < parts.trackStart ? SB_LINEUP : along >= parts.trackEnd ? SB_LINEDOWN
                     : along < parts.thumbStart ? SB_PAGEUP : SB_PAGEDOWN;
    Report(h, bar, code, 0);
    Report(h, bar, SB_ENDSCROLL, 0);
    return true;
}
