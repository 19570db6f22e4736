// Update regions, paint messages and the device contexts of windows.

#include "platform/ui/DcEngine.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>

using namespace uiwin;

namespace {
// Tracks for each window one bounding rectangle of what needs painting, and hands out the device
// contexts that paint it. Invalidating grows the rectangle under the tree lock and wakes the
// window's queue; UpdateWindow sends WM_PAINT at once if paint is pending. BeginPaint takes the
// rectangle, clears the pending state and returns a context clipped to it; EndPaint and ReleaseDC
// delete the context and report the drawing. updateRect counts only while needsPaint is set.
RECT Union(const RECT& a, const RECT& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase)
{
    std::shared_ptr<MessageQueue> q;
    {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        if (!h) {
            for (UiWindow* t : TopLevelWindows())
                InvalidateRect(ToHandle(t), nullptr, erase);
            return TRUE;
        }
        UiWindow* w = Lookup(h);
        if (!w)
            return FALSE;
        RECT client;
        GetClientRect(h, &client);
        RECT r = rect ? *rect : client;
        // Clips to the client area: with a client of 100 by 80, {-10, 20, 50, 200} becomes {0, 20,
        // 50, 80}.
        r.left = std::max(r.left, client.left);
        r.top = std::max(r.top, client.top);
        r.right = std::min(r.right, client.right);
        r.bottom = std::min(r.bottom, client.bottom);
        if (Empty(r))
            return TRUE;
        NoteScreenChange();
        // Without pending paint the old rectangle is ignored, as a union with zeros would stretch
        // to the origin. {10,10,20,20} joined with {50,40,60,50} gives {10,10,60,50}.
        w->updateRect = w->needsPaint ? Union(w->updateRect, r) : r;
        w->needsPaint = true;
        if (erase)
            w->needsErase = true;
        // The shared pointer keeps the queue alive for the wake after the lock is released, even
        // if the window goes meanwhile.
        q = w->queue;
    }
    q->Wake();
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Lookup(h);
    if (!w)
        return FALSE;
    if (!rect) {
        w->needsPaint = false;
        w->needsErase = false;
        w->updateRect = {};
        return TRUE;
    }
    // A rectangle stands for the update region: validating one that covers it
    // ends the paint; a part of it leaves the bounding rectangle as it was.
    const RECT u = w->updateRect;
    if (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom) {
        w->needsPaint = false;
        w->needsErase = false;
        w->updateRect = {};
    } else if (rect->left <= u.left && rect->right >= u.right) {
        // A full-width strip at one edge is cut off: {0,0,100,100} less {0,0,100,30} leaves
        // {0,30,100,100}. A strip through the middle changes nothing, since the rest is not one
        // rectangle.
        RECT n = u;
        if (rect->top <= u.top && rect->bottom > u.top)
            n.top = rect->bottom;
        else if (rect->bottom >= u.bottom && rect->top < u.bottom)
            n.bottom = rect->top;
        w->updateRect = n;
    } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
        RECT n = u;
        if (rect->left <= u.left && rect->right > u.left)
            n.left = rect->right;
        else if (rect->right >= u.right && rect->left < u.right)
            n.right = rect->left;
        w->updateRect = n;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* rect, BOOL)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Lookup(h);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->needsPaint ? w->updateRect : RECT{0, 0, 0, 0};
    return w->needsPaint;
}

BOOL UpdateWindow(HWND h)
{
    UiWindow* w = Lookup(h);
    if (!w)
        return FALSE;
    if (!IsWindowThread(h))
        return (BOOL)RunOnWindowThread(h, [h] { return (LRESULT)UpdateWindow(h); });
    // A hidden window gets no message here and keeps its pending paint.
    if (w->needsPaint && IsWindowVisible(h))
        SendMessageA(h, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN, UINT flags)
{
    if (flags & RDW_INVALIDATE)
        InvalidateRect(h, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_ALLCHILDREN) {
        // Handles are copied under the lock and used after it, so a child destroyed in between
        // just fails its lookup.
        std::vector<HWND> kids;
        {
            std::lock_guard<std::recursive_mutex> guard(TreeLock());
            if (UiWindow* w = Lookup(h))
                for (UiWindow* c : w->children)
                    kids.push_back(ToHandle(c));
        }
        // Children are invalidated whole, since the rectangle is in the parent's coordinates.
        for (HWND k : kids)
            RedrawWindow(k, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow(h);
    return TRUE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps)
{
    UiWindow* w = Lookup(h);
    if (!w || !ps)
        return nullptr;
    RECT update;
    bool erase;
    {
        // Reading and clearing share one lock, so an invalidation arriving during the paint marks
        // the window again and is not lost.
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        GetClientRect(h, &update);
        if (w->needsPaint)
            update = w->updateRect;
        erase = w->needsErase;
        w->needsPaint = false;
        w->needsErase = false;
        w->updateRect = {};
    }
    HDC dc = DcCreateForWindow(h, true);
    DcClipToDevice(dc, update);
    ps->hdc = dc;
    ps->rcPaint = update;
    ps->fErase = TRUE;
    // A nonzero answer means the handler erased the background, so fErase becomes FALSE.
    if (erase)
        ps->fErase = SendMessageA(h, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps)
{
    if (ps && ps->hdc)
        DcDelete(ps->hdc);
    MarkWindowDrawn(h);
    return TRUE;
}

HDC GetDC(HWND h) { return Lookup(h) ? DcCreateForWindow(h, true) : nullptr; }
HDC GetWindowDC(HWND h) { return Lookup(h) ? DcCreateForWindow(h, false) : nullptr; }

int ReleaseDC(HWND h, HDC dc)
{
    if (!dc)
        return 0;
    DcDelete(dc);
    MarkWindowDrawn(h);
    return 1;
}

void MarkWindowDrawn(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    // For a window already gone, the drawing still advances the global generation.
    if (UiWindow* w = Lookup(h))
        NoteWindowDrawn(w);
    else
        DrawGeneration()++;
}
