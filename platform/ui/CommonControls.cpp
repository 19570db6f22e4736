// Class procedures of the scroll bar, slider, tab and tooltip controls, and
// the classes that later controls will fill in.

#include "platform/ui/ControlProcs.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/StandardStyles.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcEngine.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns the control's state, creating it at the first message that asks for it; the UiWindow
// owns it. The cast is unchecked, so a window class must use the same T in every call. An unknown
// handle gives null, and the procedures then answer 0.
template <class T>
T* DataOf(HWND h)
{
    UiWindow* w = uiwin::Lookup(h);
    if (!w)
        return nullptr;
    if (!w->control)
        w->control = std::make_unique<T>();
    return static_cast<T*>(w->control.get());
}

// Fills the client area with the brush the parent returns for the given WM_CTLCOLOR message. The
// parent receives the HDC as well and may set its text colour, which the slider's ticks use later.
// Without a parent, or when the answer is no known brush, the button face colour is used.
void Background(HWND h, HDC hdc, UINT message)
{
    RECT r;
    GetClientRect(h, &r);
    HWND parent = GetParent(h);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, message, (WPARAM)hdc, (LPARAM)h)) : nullptr;
    if (!uigdi::Lookup(brush))
        brush = GetSysColorBrush(COLOR_BTNFACE);
    DcFillRect(hdc, r, brush);
}

// ---------------------------------------------------------------- scroll bar

struct ScrollData : UiControlData {
    // pos is the position the owner has set; trackPos is where the thumb stands during a drag. The
    // two stay apart until the owner sets a new pos.
    int min = 0, max = 100, pos = 0, trackPos = 0;
    // How many positions are visible at once; 0 means no page size and gives a square thumb.
    UINT page = 0;
    bool dragging = false;
    int grabOffset = 0;
};

bool Vertical(HWND h) { return (GetWindowLongStyle(h) & SBS_VERT) != 0; }

// The last position that still shows a full page. With a range of 0 to 100 and a page of 11 it is
// 100 - 10 = 90; a page of 0 or 1 leaves the whole range. It is never below min, so it can serve
// as the upper limit of std::clamp.
int MaxPos(const ScrollData* d) { return std::max(d->min, d->max - std::max(0, (int)d->page - 1)); }

// Thumb rectangle along the bar: arrows take a square at each end.
void ThumbSpan(HWND h, const ScrollData* d, int* start, int* length, int* trackStart, int* trackLength)
{
    RECT r;
    GetClientRect(h, &r);
    const bool v = Vertical(h);
    const int total = v ? r.bottom : r.right, thick = v ? r.right : r.bottom;
    // On a bar too short for two square arrows, each takes half and the track has length 0.
    const int arrow = std::min(thick, total / 2);
    *trackStart = arrow;
    *trackLength = std::max(0, total - 2 * arrow);
    const int range = d->max - d->min + 1;
    // The thumb's share of the track is the page's share of the range. A bar 200 long and 16 thick
    // has a track of 168; with a range of 0 to 100 and a page of 10 the thumb is 168 * 10 / 101 =
    // 16 long. The product is 64-bit because large ranges would overflow an int.
    int len = d->page ? (int)((int64_t)*trackLength * (int)d->page / std::max(1, range)) : thick;
    // At least 8 pixels, so the thumb can still be grabbed when the range is large, but never
    // longer than the track.
    len = std::clamp(len, std::min(8, *trackLength), *trackLength);
    *length = len;
    const int span = MaxPos(d) - d->min;
    // During a drag the thumb follows trackPos, even if the owner does not move the bar. In the
    // example above the last position is 91 and 152 pixels are free, so position 50 starts the
    // thumb at 16 + 152 * 50 / 91 = 99.
    const int p = (d->dragging ? d->trackPos : d->pos) - d->min;
    *start = *trackStart + (span > 0 ? (int)((int64_t)(*trackLength - len) * p / span) : 0);
}

// Reports to the parent, with the bar's handle in lParam to tell it from the parent's own scroll
// bars. The message has 16 bits for the position, so 70000 arrives as 4464; SBM_GETSCROLLINFO with
// SIF_TRACKPOS gives the full value during a drag.
void SendScroll(HWND h, int code, int pos)
{
    HWND parent = GetParent(h);
    if (parent)
        SendMessageA(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)(short)pos), (LPARAM)h);
}

// The bar does not scroll by itself: a click or a drag just tells the parent, and pos changes when
// the parent answers with SBM_SETPOS, SBM_SETSCROLLINFO or SBM_SETRANGE.
LRESULT ScrollProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ScrollData* d = DataOf<ScrollData>(h);
    if (!d)
        return 0;
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        RECT r;
        GetClientRect(h, &r);
        dc->FillSolidRect(&r, GetSysColor(COLOR_SCROLLBAR));
        int start, len, ts, tl;
        ThumbSpan(h, d, &start, &len, &ts, &tl);
        const bool v = Vertical(h);
        RECT a1 = v ? RECT{0, 0, r.right, ts} : RECT{0, 0, ts, r.bottom};
        RECT a2 = v ? RECT{0, ts + tl, r.right, r.bottom} : RECT{ts + tl, 0, r.right, r.bottom};
        RECT thumb = v ? RECT{0, start, r.right, start + len} : RECT{start, 0, start + len, r.bottom};
        for (RECT* b : {&a1, &a2, &thumb}) {
            dc->FillSolidRect(b, GetSysColor(COLOR_BTNFACE));
            dc->DrawEdge(b, EDGE_RAISED, BF_RECT);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<const SCROLLINFO*>(l);
        if (!si)
            return d->pos;
        // The order matters: the page is limited by the new range, and the position by both.
        if (si->fMask & SIF_RANGE) {
            d->min = si->nMin;
            d->max = std::max(si->nMin, si->nMax);
        }
        // No page is larger than the range: for 0 to 9 a page of 50 becomes 10, which leaves 0 as
        // the one possible position.
        if (si->fMask & SIF_PAGE)
            d->page = std::min<UINT>(si->nPage, (UINT)(d->max - d->min + 1));
        if (si->fMask & SIF_POS)
            d->pos = si->nPos;
        // Done whatever the mask holds, since a new range or page can push the old position out.
        // With 0 to 100 and position 95, a new page of 20 moves it to 81.
        d->pos = std::clamp(d->pos, d->min, MaxPos(d));
        if (w)
            InvalidateRect(h, nullptr, TRUE);
        return d->pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(l);
        if (!si)
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = d->min;
            si->nMax = d->max;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = d->page;
        if (si->fMask & SIF_POS)
            si->nPos = d->pos;
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = d->dragging ? d->trackPos : d->pos;
        return TRUE;
    }
    case SBM_SETPOS: {
        const int old = d->pos;
        d->pos = std::clamp((int)w, d->min, MaxPos(d));
        if (l)
            InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case SBM_GETPOS:
        return d->pos;
    case SBM_SETRANGE:
        d->min = (int)w;
        d->max = std::max((int)w, (int)l);
        d->pos = std::clamp(d->pos, d->min, MaxPos(d));
        return d->pos;
    case SBM_GETRANGE:
        if (w) *reinterpret_cast<int*>(w) = d->min;
        if (l) *reinterpret_cast<int*>(l) = d->max;
        return 0;
    case WM_LBUTTONDOWN: {
        int start, len, ts, tl;
        ThumbSpan(h, d, &start, &len, &ts, &tl);
        const int at = Vertical(h) ? GET_Y_LPARAM(l) : GET_X_LPARAM(l);
        // The tests run from the start of the bar to its end, so each one relies on those before
        // it having failed. SB_LINEUP and SB_PAGEUP have the same values as the LEFT codes, so one
        // set serves both directions.
        if (at < ts)
            SendScroll(h, SB_LINEUP, 0);
        else if (at >= ts + tl)
            SendScroll(h, SB_LINEDOWN, 0);
        else if (at < start)
            SendScroll(h, SB_PAGEUP, 0);
        else if (at >= start + len)
            SendScroll(h, SB_PAGEDOWN, 0);
        else {
            d->dragging = true;
            d->trackPos = d->pos;
            // Where on the thumb the button went down; subtracting it later keeps the thumb from
            // jumping to the pointer at the first move.
            d->grabOffset = at - start;
            SetCapture(h);
            return 0;
        }
        // Ends a click on an arrow or on the track. A drag has returned above and sends its
        // SB_ENDSCROLL when the button is released.
        SendScroll(h, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->dragging) {
            int start, len, ts, tl;
            ThumbSpan(h, d, &start, &len, &ts, &tl);
            // The reverse of ThumbSpan: pixels along the track back to a position. With the bar of
            // 200, a grab offset of 5 and the pointer at 97, at is 97 - 5 - 16 = 76, and 76 * 91 /
            // 152 gives position 45.
            const int at = (Vertical(h) ? GET_Y_LPARAM(l) : GET_X_LPARAM(l)) - d->grabOffset - ts;
            // At least 1, as it is the divisor below and a thumb that fills the track leaves no
            // free pixels.
            const int free = std::max(1, tl - len);
            const int span = MaxPos(d) - d->min;
            const int next = d->min + (int)((int64_t)std::clamp(at, 0, free) * span / free);
            // Several pixels can map to one position; the parent hears of a move when the position
            // changes.
            if (next != d->trackPos) {
                d->trackPos = next;
                SendScroll(h, SB_THUMBTRACK, next);
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->dragging) {
            d->dragging = false;
            ReleaseCapture();
            SendScroll(h, SB_THUMBPOSITION, d->trackPos);
            SendScroll(h, SB_ENDSCROLL, 0);
            // With dragging off, the thumb is drawn from pos again: if the parent did not take
            // over the position, it goes back to where it was before the drag.
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// ---------------------------------------------------------------- slider

struct SliderData : UiControlData {
    int min = 0, max = 100, pos = 0, page = 20, line = 1;
    int ticFreq = 1;           // TBS_AUTOTICKS: a tick every ticFreq positions
    bool dragging = false;
    int grab = 0;              // where on the thumb it was taken, from its centre
};

bool SliderVertical(HWND h) { return (GetWindowLongStyle(h) & TBS_VERT) != 0; }

// Turns a pixel into a position; SliderThumbAt does the reverse. The channel keeps 5 pixels free
// at each end, so a slider 210 long has 200 to work with: on a range of 0 to 100, pixel 105 is
// position 50. A range or channel with no extent gives min and avoids a division by zero.
int SliderPosAt(HWND h, SliderData* d, int at)
{
    RECT r;
    GetClientRect(h, &r);
    const int length = (SliderVertical(h) ? r.bottom : r.right) - 10;
    if (length <= 0 || d->max <= d->min)
        return d->min;
    return d->min + (int)((int64_t)std::clamp(at - 5, 0, length) * (d->max - d->min) / length);
}

// The thumb's centre along the channel, in client pixels.
int SliderThumbAt(HWND h, const SliderData* d)
{
    RECT r;
    GetClientRect(h, &r);
    const int length = (SliderVertical(h) ? r.bottom : r.right) - 10;
    return 5 + (d->max > d->min ? (int)((int64_t)(d->pos - d->min) * std::max(0, length) / (d->max - d->min)) : 0);
}

void DrawSliderTicks(HWND h, CDC* dc, const SliderData* d, const RECT& r)
{
    const DWORD style = GetWindowLongStyle(h);
    if (style & TBS_NOTICKS)
        return;
    const bool v = SliderVertical(h);
    const int length = (v ? r.bottom : r.right) - 10;
    if (length <= 0)
        return;
    // Ends always; every ticFreq positions between them with TBS_AUTOTICKS.
    std::vector<int> at{d->min, d->max};
    // Ticks between the ends are left out when there would be more of them than pixels: a range of
    // 0 to 1000 with a tick at each position does not fit in 200 pixels, so the two ends alone are
    // drawn.
    if ((style & TBS_AUTOTICKS) && d->ticFreq > 0 && d->max > d->min && (d->max - d->min) / d->ticFreq <= length)
        for (int p = d->min + d->ticFreq; p < d->max; p += d->ticFreq)
            at.push_back(p);
    // TBS_TOP and TBS_LEFT share one value, so the same test serves a vertical slider. With
    // neither that style nor TBS_BOTH, the ticks go to the bottom or right.
    const bool before = (style & TBS_BOTH) || (style & TBS_TOP), after = (style & TBS_BOTH) || !(style & TBS_TOP);
    const COLORREF ink = dc->GetTextColor();   // as the parent's WM_CTLCOLORSTATIC left it
    for (int p : at) {
        // The same mapping as SliderThumbAt, so a tick lies under the thumb's centre when the
        // slider stands on it.
        const int x = 5 + (d->max > d->min ? (int)((int64_t)(p - d->min) * length / (d->max - d->min)) : 0);
        const int across = v ? r.right : r.bottom;
        if (after) {
            if (v) dc->FillSolidRect(across - 4, x, 3, 1, ink);
            else dc->FillSolidRect(x, across - 4, 1, 3, ink);
        }
        if (before) {
            if (v) dc->FillSolidRect(1, x, 3, 1, ink);
            else dc->FillSolidRect(x, 1, 1, 3, ink);
        }
    }
}

void SliderNotify(HWND h, int code, int pos)
{
    if (HWND parent = GetParent(h))
        SendMessageA(parent, SliderVertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), (LPARAM)h);
}

// Unlike the scroll bar, the slider moves itself: for mouse and keys it stores the new pos first
// and then tells the parent through SliderNotify. Positions set by TBM_ messages are not reported
// back.
LRESULT SliderProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    SliderData* d = DataOf<SliderData>(h);
    if (!d)
        return 0;
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        // Must come before the ticks are drawn, because the parent sets the text colour they use
        // while answering this call.
        Background(h, hdc, WM_CTLCOLORSTATIC);
        CDC* dc = CDC::FromHandle(hdc);
        RECT r;
        GetClientRect(h, &r);
        const bool v = SliderVertical(h);
        const int length = (v ? r.bottom : r.right) - 10;
        (void)length;
        const int at = SliderThumbAt(h, d);
        DrawSliderTicks(h, dc, d, r);
        RECT channel = v ? RECT{r.right / 2 - 2, 5, r.right / 2 + 2, r.bottom - 5} : RECT{5, r.bottom / 2 - 2, r.right - 5, r.bottom / 2 + 2};
        dc->DrawEdge(&channel, EDGE_SUNKEN, BF_RECT);
        RECT thumb = v ? RECT{5, at - 4, r.right - 5, at + 5} : RECT{at - 4, 5, at + 5, r.bottom - 5};
        dc->FillSolidRect(&thumb, GetSysColor(COLOR_BTNFACE));
        dc->DrawEdge(&thumb, EDGE_RAISED, BF_RECT);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case TBM_GETPOS: return d->pos;
    case TBM_GETRANGEMIN: return d->min;
    case TBM_GETRANGEMAX: return d->max;
    case TBM_GETPAGESIZE: return d->page;
    case TBM_GETLINESIZE: return d->line;
    case TBM_SETPOS:
        // std::clamp needs its upper limit to be no less than the lower one, and a caller may set
        // max below min. With min 50 and max 20 the position becomes 50.
        d->pos = std::clamp((int)l, d->min, std::max(d->min, d->max));
        if (w) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETRANGE:
        // The two ends are packed as signed 16-bit halves, so -50 comes through as a negative
        // number. TBM_SETRANGEMIN and TBM_SETRANGEMAX take a full int.
        d->min = (short)LOWORD(l);
        d->max = (short)HIWORD(l);
        d->pos = std::clamp(d->pos, d->min, std::max(d->min, d->max));
        if (w) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMIN:
        d->min = (int)l;
        d->pos = std::max(d->pos, d->min);
        if (w) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMAX:
        d->max = (int)l;
        d->pos = std::min(d->pos, std::max(d->min, d->max));
        if (w) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETPAGESIZE: {
        const int old = d->page;
        d->page = (int)l;
        return old;
    }
    case TBM_SETLINESIZE: {
        const int old = d->line;
        d->line = (int)l;
        return old;
    }
    case TBM_SETTICFREQ:
        // At least 1, so the loop that places the ticks moves forward.
        d->ticFreq = std::max(1, (int)w);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        const int at = SliderVertical(h) ? GET_Y_LPARAM(l) : GET_X_LPARAM(l);
        const int thumb = SliderThumbAt(h, d);
        // The thumb is drawn 9 pixels wide around its centre; up to 5 pixels either side count as
        // a hit.
        if (std::abs(at - thumb) <= 5) {
            // The thumb is taken where it was grabbed.
            d->dragging = true;
            d->grab = at - thumb;
            SetCapture(h);
            return 0;
        }
        // A click on the channel pages towards the pointer, as the keyboard's Page keys do.
        const bool up = at < thumb;
        // One page for each click, however far away the pointer is; the result is held inside the
        // range.
        d->pos = std::clamp(d->pos + (up ? -d->page : d->page), d->min, std::max(d->min, d->max));
        InvalidateRect(h, nullptr, TRUE);
        SliderNotify(h, up ? TB_PAGEUP : TB_PAGEDOWN, d->pos);
        SliderNotify(h, TB_ENDTRACK, 0);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->dragging) {
            const int p = SliderPosAt(h, d, (SliderVertical(h) ? GET_Y_LPARAM(l) : GET_X_LPARAM(l)) - d->grab);
            if (p != d->pos) {
                d->pos = p;
                InvalidateRect(h, nullptr, TRUE);
                SliderNotify(h, TB_THUMBTRACK, p);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->dragging) {
            d->dragging = false;
            ReleaseCapture();
            SliderNotify(h, TB_THUMBPOSITION, d->pos);
            SliderNotify(h, TB_ENDTRACK, 0);
        }
        return 0;
    case WM_KEYDOWN: {
        // -1 marks a key the slider does not use, since TB_LINEUP is itself 0. Up and Left lower
        // the position on a vertical slider too, so its minimum is at the top.
        int code = -1, p = d->pos;
        switch (w) {
        case VK_LEFT: case VK_UP: code = TB_LINEUP; p -= d->line; break;
        case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; p += d->line; break;
        case VK_PRIOR: code = TB_PAGEUP; p -= d->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; p += d->page; break;
        case VK_HOME: code = TB_TOP; p = d->min; break;
        case VK_END: code = TB_BOTTOM; p = d->max; break;
        }
        if (code < 0)
            return 0;
        d->pos = std::clamp(p, d->min, std::max(d->min, d->max));
        InvalidateRect(h, nullptr, TRUE);
        SliderNotify(h, code, d->pos);
        // Each key press is reported as a complete movement, so a parent that waits for
        // TB_ENDTRACK also hears of the keyboard.
        SliderNotify(h, TB_ENDTRACK, 0);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    }
    return DefWindowProcA(h, m, w, l);
}

// ---------------------------------------------------------------- tab

struct TabItem {
    std::string text;
    LPARAM param = 0;
    int image = -1;
};

struct TabData : UiControlData {
    std::vector<TabItem> items;
    // The selected tab, or -1 when there are no tabs.
    int cur = -1;
    // A zero height stands for 20 pixels; a zero width means that tabs are measured by their text
    // even with TCS_FIXEDWIDTH.
    SIZE itemSize{0, 0};
};

// Finds a tab's place by adding up the widths of those before it, starting at 2; painting and
// clicking both use it and so agree. Texts 30 and 48 pixels wide give tabs of 42 and 60, at 2 to
// 44 and 44 to 104. With no tabs the result is an empty rectangle.
RECT TabItemRect(HWND h, TabData* d, int index)
{
    HDC hdc = GetDC(h);
    CDC* dc = CDC::FromHandle(hdc);
    if (UiWindow* w = uiwin::Lookup(h))
        if (w->font)
            dc->SelectObject((HGDIOBJ)w->font);
    int x = 2;
    RECT out{0, 0, 0, 0};
    const int height = d->itemSize.cy > 0 ? d->itemSize.cy : 20;
    for (int i = 0; i <= index && i < (int)d->items.size(); ++i) {
        const int width = (GetWindowLongStyle(h) & TCS_FIXEDWIDTH) && d->itemSize.cx > 0
                              ? d->itemSize.cx
                              : dc->GetTextExtent(d->items[(size_t)i].text.c_str(), (int)d->items[(size_t)i].text.size()).cx + 12;
        out = {x, 2, x + width, 2 + height};
        x += width;
    }
    ReleaseDC(h, hdc);
    return out;
}

void TabNotify(HWND h, UINT code)
{
    // The structure lives on the stack, which is enough because SendMessageA returns after the
    // parent has handled it; the parent must not keep the pointer.
    NMHDR nm{h, (UINT_PTR)GetDlgCtrlID(h), code};
    if (HWND parent = GetParent(h))
        SendMessageA(parent, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
}

LRESULT TabProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    TabData* d = DataOf<TabData>(h);
    if (!d)
        return 0;
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        Background(h, hdc, WM_CTLCOLORDLG);
        CDC* dc = CDC::FromHandle(hdc);
        const bool owner = (GetWindowLongStyle(h) & TCS_OWNERDRAWFIXED) != 0;
        for (int i = 0; i < (int)d->items.size(); ++i) {
            RECT r = TabItemRect(h, d, i);
            // An owner-drawn tab is left to the parent, frame and text included. It gets the tab's
            // index and the param stored with it.
            if (owner) {
                DRAWITEMSTRUCT dis{};
                dis.CtlType = ODT_TAB;
                dis.CtlID = (UINT)GetDlgCtrlID(h);
                dis.itemID = (UINT)i;
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = i == d->cur ? ODS_SELECTED : 0;
                dis.hwndItem = h;
                dis.hDC = hdc;
                dis.rcItem = r;
                dis.itemData = (uintptr_t)d->items[(size_t)i].param;
                SendMessageA(GetParent(h), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
                continue;
            }
            dc->FillSolidRect(&r, i == d->cur ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
            dc->DrawEdge(&r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
            dc->SetBkMode(TRANSPARENT);
            const auto& t = d->items[(size_t)i].text;
            dc->DrawText(t.c_str(), (int)t.size(), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case TCM_GETITEMCOUNT:
        return (LRESULT)d->items.size();
    case TCM_INSERTITEM: {
        auto* item = reinterpret_cast<const TCITEM*>(l);
        TabItem t;
        if (item) {
            if ((item->mask & TCIF_TEXT) && item->pszText)
                t.text = item->pszText;
            if (item->mask & TCIF_PARAM)
                t.param = item->lParam;
            if (item->mask & TCIF_IMAGE)
                t.image = item->iImage;
        }
        const int at = std::clamp((int)w, 0, (int)d->items.size());
        d->items.insert(d->items.begin() + at, t);
        // The first tab inserted becomes the selected one. Later, a tab inserted at or before the
        // selection moves it along: with cur at 1, an insert at 1 makes it 2, and the same tab
        // stays selected.
        if (d->cur < 0)
            d->cur = 0;
        else if (at <= d->cur && d->items.size() > 1)
            ++d->cur;
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case TCM_DELETEITEM: {
        const int i = (int)w;
        if (i < 0 || i >= (int)d->items.size())
            return FALSE;
        d->items.erase(d->items.begin() + i);
        // The size here is the one after the removal. Deleting the selected last tab selects the
        // one before it, and deleting the only tab gives -1. If the selected tab was elsewhere,
        // its index now names the tab that followed it.
        if (d->cur >= (int)d->items.size())
            d->cur = (int)d->items.size() - 1;
        else if (i < d->cur)
            --d->cur;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        d->items.clear();
        d->cur = -1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL:
        return d->cur;
    case TCM_SETCURSEL: {
        const int old = d->cur;
        const int i = (int)w;
        // A bad index leaves the selection as it was. The parent is not notified for this message,
        // only for a click.
        if (i < 0 || i >= (int)d->items.size())
            return -1;
        d->cur = i;
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT: {
        const int i = (int)w;
        if (i < 0 || i >= (int)d->items.size() || !l)
            return FALSE;
        *reinterpret_cast<RECT*>(l) = TabItemRect(h, d, i);
        return TRUE;
    }
    case TCM_GETITEM:
    case TCM_SETITEM: {
        const int i = (int)w;
        auto* item = reinterpret_cast<TCITEM*>(l);
        if (i < 0 || i >= (int)d->items.size() || !item)
            return FALSE;
        TabItem& t = d->items[(size_t)i];
        if (m == TCM_SETITEM) {
            if ((item->mask & TCIF_TEXT) && item->pszText)
                t.text = item->pszText;
            if (item->mask & TCIF_PARAM)
                t.param = item->lParam;
            if (item->mask & TCIF_IMAGE)
                t.image = item->iImage;
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // Cuts the text to the caller's buffer and leaves room for the NUL: with cchTextMax 8,
            // "Properties" comes back as "Propert".
            const size_t n = std::min<size_t>((size_t)item->cchTextMax - 1, t.text.size());
            memcpy(item->pszText, t.text.data(), n);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_PARAM)
            item->lParam = t.param;
        if (item->mask & TCIF_IMAGE)
            item->iImage = t.image;
        return TRUE;
    }
    case TCM_SETITEMSIZE: {
        const SIZE old = d->itemSize;
        d->itemSize = {(LONG)(short)LOWORD(l), (LONG)(short)HIWORD(l)};
        InvalidateRect(h, nullptr, TRUE);
        return MAKELONG(old.cx, old.cy);
    }
    case WM_LBUTTONDOWN: {
        const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        for (int i = 0; i < (int)d->items.size(); ++i) {
            RECT r = TabItemRect(h, d, i);
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                if (i != d->cur) {
                    // Sent while cur is still the old tab; TCN_SELCHANGE follows once it is the
                    // new one. A handler that asks for TCM_GETCURSEL thus sees the tab being left
                    // first and the tab being entered second. A click on the selected tab sends
                    // neither.
                    TabNotify(h, TCN_SELCHANGING);
                    d->cur = i;
                    InvalidateRect(h, nullptr, TRUE);
                    TabNotify(h, TCN_SELCHANGE);
                }
                break;
            }
        }
        return 0;
    }
    case WM_RBUTTONUP:
        TabNotify(h, NM_RCLICK);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// ---------------------------------------------------------------- tooltip

struct ToolData : UiControlData {
    // tools and texts run side by side: one index names the same tool in both, so entries must be
    // added and removed together.
    std::vector<TOOLINFO> tools;
    // Copies of the texts, since the lpszText kept in tools still points to the caller's memory.
    std::vector<std::string> texts;
    bool active = true;
    int relayed = 0;
    HWND tip = nullptr;     // the tip shown now, under the pointer
    int shown = -1;         // for that tool
    ~ToolData() override { UiHideTipWindow(tip); }
};

void HideToolTip(ToolData* d)
{
    UiHideTipWindow(d->tip);
    d->tip = nullptr;
    d->shown = -1;
}

// The tool under a relayed mouse message: its window (TTF_IDISHWND), or a
// rectangle of its window.
int ToolAt(const ToolData* d, const MSG* msg)
{
    // Coordinates are relative to the window that got the message, as are the rectangles, whose
    // right and bottom edges do not count. The first match wins where tools overlap, and -1 means
    // none.
    const POINT pt{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    for (size_t i = 0; i < d->tools.size(); ++i) {
        const TOOLINFO& t = d->tools[i];
        if (t.uFlags & TTF_IDISHWND) {
            if ((HWND)t.uId == msg->hwnd)
                return (int)i;
        } else if (t.hwnd == msg->hwnd && pt.x >= t.rect.left && pt.x < t.rect.right && pt.y >= t.rect.top &&
                   pt.y < t.rect.bottom) {
            return (int)i;
        }
    }
    return -1;
}

LRESULT ToolTipProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ToolData* d = DataOf<ToolData>(h);
    if (!d)
        return 0;
    switch (m) {
    case TTM_ADDTOOL: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(l);
        if (!ti)
            return FALSE;
        d->tools.push_back(*ti);
        // lpszText may hold a resource number instead of a pointer. It must not be read as a
        // string then, so the tool gets an empty text and shows no tip.
        d->texts.push_back(ti->lpszText && !IS_INTRESOURCE(ti->lpszText) ? ti->lpszText : "");
        return TRUE;
    }
    case TTM_DELTOOL: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(l);
        // A tool is known by its window and its id together; the same id may be used again in
        // another window.
        for (size_t i = 0; ti && i < d->tools.size(); ++i)
            if (d->tools[i].hwnd == ti->hwnd && d->tools[i].uId == ti->uId) {
                d->tools.erase(d->tools.begin() + (long)i);
                d->texts.erase(d->texts.begin() + (long)i);
                break;
            }
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(l);
        for (size_t i = 0; ti && i < d->tools.size(); ++i)
            if (d->tools[i].hwnd == ti->hwnd && d->tools[i].uId == ti->uId)
                d->texts[i] = ti->lpszText && !IS_INTRESOURCE(ti->lpszText) ? ti->lpszText : "";
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return (LRESULT)d->tools.size();
    case TTM_ACTIVATE:
        d->active = w != 0;
        if (!d->active)
            HideToolTip(d);
        return 0;
    case TTM_RELAYEVENT: {
        // The owner relays its mouse messages: a move over a tool shows its
        // tip under the pointer, a press or a move off it hides it.
        ++d->relayed;
        const MSG* msg = reinterpret_cast<const MSG*>(l);
        if (!msg)
            return 0;
        if (msg->message != WM_MOUSEMOVE) {
            // The range takes in button releases and double clicks as well as presses. HideToolTip
            // also forgets the tool, so the next move over it shows the tip again.
            if (msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MBUTTONDBLCLK)
                HideToolTip(d);
            return 0;
        }
        // An inactive control acts as if the pointer were over no tool.
        const int tool = d->active ? ToolAt(d, msg) : -1;
        // Nothing to do while the pointer stays on the same tool, or stays off all of them.
        // IsWindow catches a tip window that has been destroyed in the meantime, and the tip is
        // then shown again.
        if (tool == d->shown && (tool < 0 || IsWindow(d->tip)))
            return 0;
        HideToolTip(d);
        if (tool < 0 || d->texts[(size_t)tool].empty())
            return 0;
        // 20 pixels below the pointer, worked out in the window's own coordinates and then turned
        // into screen coordinates.
        POINT at{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam) + 20};
        ClientToScreen(msg->hwnd, &at);
        d->tip = UiShowTipWindow(msg->hwnd, at, d->texts[(size_t)tool]);
        d->shown = tool;
        return 0;
    }
    case WM_DESTROY:
        HideToolTip(d);
        break;
    }
    return DefWindowProcA(h, m, w, l);
}

// Gives a window with a background and otherwise default behaviour. The one exception is the
// question for the selection, where a default answer of 0 would mean the first item.
LRESULT PlaceholderProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        Background(h, hdc, WM_CTLCOLOREDIT);
        EndPaint(h, &ps);
        return 0;
    }
    if (m == 0x0147)   // CB_GETCURSEL: nothing chosen
        return -1;
    return DefWindowProcA(h, m, w, l);
}

}  // namespace

// Ties each class name to its procedure and to a function that creates the matching CWnd object.
// In the list at the end, a name that is already registered is skipped and keeps its own
// procedure, so real controls must be registered before this runs; the rest get PlaceholderProc.
void UiRegisterCommonControlClasses()
{
    RegisterUiClass({"ScrollBar", ScrollProc, nullptr, nullptr, 0, [] { return (CWnd*)new CScrollBar; }});
    RegisterUiClass({"msctls_trackbar32", SliderProc, nullptr, nullptr, DLGC_WANTARROWS, [] { return (CWnd*)new CSliderCtrl; }});
    RegisterUiClass({"SysTabControl32", TabProc, nullptr, nullptr, 0, [] { return (CWnd*)new CTabCtrl; }});
    RegisterUiClass({"tooltips_class32", ToolTipProc, nullptr, nullptr, 0, [] { return (CWnd*)new CToolTipCtrl; }});
    // Controls that come later: their windows exist, so templates and ids work.
    for (const char* name : {"ComboBox", "ListBox", "SysListView32", "SysTreeView32", "msctls_updown32",
                             "msctls_progress32", "ToolbarWindow32", "ReBarWindow32", "msctls_statusbar32"})
        if (!FindUiClassRegistered(name))
            RegisterUiClass({name, PlaceholderProc, nullptr, nullptr, 0});
}
