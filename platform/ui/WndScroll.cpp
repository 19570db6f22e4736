// CWnd: the scroll state of a window's own bars and of scroll bar controls.

#include "platform/ui/OwnScrollBars.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>

namespace {
// Callers hold the tree lock, since the pointer leads into the window's own record. SB_HORZ and
// SB_VERT double as the array index, so any other bar gives null, as does an unknown window.
SCROLLINFO* OwnBar(HWND h, int bar)
{
    UiWindow* w = uiwin::Lookup(h);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return nullptr;
    return &w->ownScroll[bar];
}
}  // namespace

// Merges the fields named in fMask into the stored state and clamps the position under the tree
// lock. The lock is released before the style change and WM_SIZE, so this call does not hold it
// while the window's handlers run.
BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw)
{
    if (bar == SB_CTL)
        return UiSetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    bool toggle = false, needed = false, drawn = false;
    DWORD style = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        SCROLLINFO* own = OwnBar(m_hWnd, bar);
        if (!own || !info)
            return FALSE;
        if (info->fMask & SIF_RANGE) {
            own->nMin = info->nMin;
            // A maximum below the minimum collapses to the minimum, which keeps the bounds of the
            // clamp below in order.
            own->nMax = std::max(info->nMin, info->nMax);
        }
        if (info->fMask & SIF_PAGE)
            own->nPage = info->nPage;
        if (info->fMask & SIF_POS)
            own->nPos = info->nPos;
        // The last position leaves a full page in view: range 0 to 99 with page 10 ends at 99 - 9
        // = 90. Page 0 or 1 allows the whole range, and a page larger than the range pins the
        // position to nMin.
        const int maxPos = std::max(own->nMin, own->nMax - std::max(0, (int)own->nPage - 1));
        own->nPos = std::clamp(own->nPos, own->nMin, maxPos);
        UiWindow* w = uiwin::Lookup(m_hWnd);
        drawn = UiOwnBarsDrawn(w);
        if (drawn) {
            // The bar shows while there is something to scroll, as on the home platform.
            needed = own->nPage ? (int)own->nPage <= own->nMax - own->nMin : own->nMax > own->nMin;
            const DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
            // With SIF_DISABLENOSCROLL the bar keeps its present visibility, whatever the range
            // says.
            toggle = needed != ((w->style & flag) != 0) && !(info->fMask & SIF_DISABLENOSCROLL);
            style = needed ? (w->style | flag) : (w->style & ~flag);
        }
    }
    if (!drawn)
        return TRUE;
    // A WM_SIZE handler may call back here and flip the bar again, because showing it changes the
    // client size. The per-thread count allows two nested layouts; a third call stores its values
    // but leaves the style alone, which ends the cycle.
    static thread_local int resizing = 0;
    if (toggle && resizing < 2) {
        SetWindowLongStyle(m_hWnd, style);
        RECT c;
        ::GetClientRect(m_hWnd, &c);
        ++resizing;   // the window lays itself out again for its new client size
        ::SendMessageA(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
        --resizing;
    }
    if (redraw)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    MarkWindowDrawn(m_hWnd);   // the window's own bars are drawn with its frame
    return TRUE;
}

// The mask argument overwrites info->fMask, and for the window's own bars fields outside it stay
// as the caller left them.
BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask)
{
    if (!info)
        return FALSE;
    info->fMask = mask;
    if (bar == SB_CTL)
        return UiGetScrollInfo(m_hWnd, SB_CTL, info);
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    SCROLLINFO* own = OwnBar(m_hWnd, bar);
    if (!own)
        return FALSE;
    if (mask & SIF_RANGE) {
        info->nMin = own->nMin;
        info->nMax = own->nMax;
    }
    if (mask & SIF_PAGE)
        info->nPage = own->nPage;
    if (mask & SIF_POS)
        info->nPos = own->nPos;
    // The stored position also serves as the track position for the window's own bars.
    if (mask & SIF_TRACKPOS)
        info->nTrackPos = own->nPos;
    return TRUE;
}

// The old position is read before the new one is stored. For an own bar of an unknown window the
// zero from the initializer is returned.
int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, &si, SIF_POS);
    const int old = si.nPos;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(bar, &si, redraw);
    return old;
}

int CWnd::GetScrollPos(int bar) const
{
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    const_cast<CWnd*>(this)->GetScrollInfo(bar, &si, SIF_POS);
    return si.nPos;
}

// The position may move too: at 50, a new range of 0 to 20 with no page clamps it to 20.
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si{sizeof(si), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(bar, &si, redraw);
}

// Either pointer may be null. Both results start at 0 and stay so if an own bar cannot be found.
void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const
{
    SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
    const_cast<CWnd*>(this)->GetScrollInfo(bar, &si, SIF_RANGE);
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
}

void CWnd::ShowScrollBar(UINT, BOOL) {}

void CWnd::ScrollWindow(int, int, const RECT*, const RECT*)
{
    // The picture is redrawn rather than moved: the whole client area is repainted.
    Invalidate(TRUE);
}
