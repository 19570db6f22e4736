/*
 * Answers a bar's questions about size and owner, and docks bars into a frame's client area. A
 * frame's layout hands UiLayoutControlBar one child at a time with the area still free; each
 * docked bar cuts its strip off, so the order of the children decides who gets the corners.
 * Commands and idle updates travel the other way, up the parent chain to the nearest frame.
 */
#include "platform/ui/ControlBar.h"

#include "platform/ui/FrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    RECT r;
    GetWindowRect(&r);
    CSize size(r.right - r.left, r.bottom - r.top);
    // Without stretch, or without a parent, the bar keeps its present size.
    if (stretch && GetParent()) {
        RECT p;
        GetParent()->GetClientRect(&p);
        if (horizontal)
            size.cx = p.right;
        else
            size.cy = p.bottom;
    }
    return size;
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    return nullptr;
}

// An explicit target wins, then the frame above, then the plain parent; the answer is null for a
// bar with none of these.
CCmdTarget* CControlBar::CommandTarget(CFrameWnd* target) const
{
    if (target)
        return target;
    if (CFrameWnd* frame = GetDockingFrame())
        return frame;
    return GetParent();
}

void CControlBar::SendCommand(UINT id) const
{
    CWnd* to = GetDockingFrame();
    if (!to)
        to = GetParent();
    if (to)
        to->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), (LPARAM)m_hWnd);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IDLEUPDATECMDUI) {
        // A hidden bar skips the update, but the message still counts as handled.
        if (IsWindowVisible())
            OnUpdateCmdUI(GetDockingFrame(), (BOOL)wParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool UiLayoutControlBar(CWnd* child, RECT& area)
{
    auto* bar = dynamic_cast<CControlBar*>(child);
    // The bar's own flag: a frame is laid out before it is shown (and SW_SHOWMAXIMIZED sizes it first).
    if (!bar || !bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE))
        return false;
    // A bar in a band of a rebar is placed by the rebar.
    if (dynamic_cast<CControlBar*>(bar->GetParent()))
        return false;
    const DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
    if (!align)
        return false;
    const bool horizontal = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    // Only the thickness is taken from this size; the length comes from the free area.
    const CSize size = bar->CalcFixedLayout(TRUE, horizontal);
    RECT r = area;
    if (align & CBRS_ALIGN_TOP) {
        // With 600 free from top 0 and a bar 28 high, the bar gets 0 to 28 and the area then
        // starts at 28. The clamp keeps a bar thicker than the area from turning it inside out.
        r.bottom = std::min(area.bottom, area.top + size.cy);
        area.top = r.bottom;
    } else if (align & CBRS_ALIGN_BOTTOM) {
        r.top = std::max(area.top, area.bottom - size.cy);
        area.bottom = r.top;
    } else if (align & CBRS_ALIGN_LEFT) {
        r.right = std::min(area.right, area.left + size.cx);
        area.left = r.right;
    } else {
        r.left = std::max(area.left, area.right - size.cx);
        area.right = r.left;
    }
    bar->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return true;
}
