// Captioned child windows (MDI children) move by their title strip and size
// by their edges under the mouse, as the home platform's frames do.

#include "platform/ui/ChildFrameDrag.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>

namespace {

constexpr int kGrip = 4;        // how near an edge a press sizes
constexpr int kMinWidth = 120;
constexpr int kMinHeight = 40;

struct FrameDrag {
    HWND hwnd = nullptr;
    bool left = false, top = false, right = false, bottom = false;   // the edges that follow; all four: a move
    POINT start{};
    RECT rect{};                                                    // in the parent's client coordinates
};
FrameDrag g_frame;   // UI thread only

bool Captioned(const UiWindow* w)
{
    return w && w->parent && (w->style & WS_CAPTION) == WS_CAPTION && w->showState != SW_SHOWMAXIMIZED;
}

}  // namespace

bool UiChildFrameMouse(UINT message, POINT screen)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
        if (!g_frame.hwnd)
            return false;
        if (!IsWindow(g_frame.hwnd)) {
            g_frame = {};
            return true;
        }
        const int dx = screen.x - g_frame.start.x, dy = screen.y - g_frame.start.y;
        RECT r = g_frame.rect;
        if (g_frame.left) r.left += dx;
        if (g_frame.top) r.top += dy;
        if (g_frame.right) r.right += dx;
        if (g_frame.bottom) r.bottom += dy;
        const bool moving = g_frame.left && g_frame.top && g_frame.right && g_frame.bottom;
        if (!moving) {
            // Sizing keeps the opposite edges where they are.
            if (r.right - r.left < kMinWidth) {
                if (g_frame.left) r.left = r.right - kMinWidth;
                else r.right = r.left + kMinWidth;
            }
            if (r.bottom - r.top < kMinHeight) {
                if (g_frame.top) r.top = r.bottom - kMinHeight;
                else r.bottom = r.top + kMinHeight;
            }
        }
        SetWindowPos(g_frame.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
        if (message == WM_LBUTTONUP)
            g_frame = {};
        return true;
    }
    if (message != WM_LBUTTONDOWN)
        return false;
    HWND h = WindowFromPoint(screen);
    FrameDrag drag;
    {
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        UiWindow* w = uiwin::Lookup(h);
        if (!Captioned(w))
            return false;
        RECT wr;
        GetWindowRect(h, &wr);
        const POINT pt{screen.x - wr.left, screen.y - wr.top};
        const int width = wr.right - wr.left, height = wr.bottom - wr.top;
        const RECT m = w->margins;
        const bool inClient = pt.x >= m.left && pt.x < width - m.right && pt.y >= m.top && pt.y < height - m.bottom;
        if (inClient)
            return false;
        drag.hwnd = h;
        drag.start = screen;
        drag.rect = w->rect;
        if (w->style & WS_THICKFRAME) {
            drag.left = pt.x < kGrip;
            drag.right = pt.x >= width - kGrip;
            drag.top = pt.y < kGrip;
            drag.bottom = pt.y >= height - kGrip;
        }
        if (!drag.left && !drag.right && !drag.top && !drag.bottom) {
            if (pt.y < m.top && pt.y >= 2)
                drag.left = drag.right = drag.top = drag.bottom = true;   // the title strip: a move
            else
                return true;   // the frame's border: nothing to do
        }
    }
    // A press on the frame activates the child, as a press inside it does.
    HWND top = GetAncestorTopLevel(h);
    if (top && GetActiveWindow() != top)
        SetActiveWindow(top);
    SendMessageA(h, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN));
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    g_frame = drag;
    return true;
}
