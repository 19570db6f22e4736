// Window creation, destruction, placement, the tree and window texts.

#include "platform/ui/MessageQueue.h"
#include "platform/ui/OwnScrollBars.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndBridge.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

using namespace uiwin;

namespace {

// Creates, places, shows and destroys window records, and answers questions about their tree,
// coordinates and texts. Handles are resolved to records through Lookup, and the calls that
// create, show, move or destroy a window first hop to its own thread when made from another.
// Creation finds the class, links the record into the tree, computes its margins, attaches an
// object and then sends the creation messages. ShowWindow and MoveWindow change rectangles through
// SetWindowPos, which keeps picture, Z order and notifications in step. Message handlers may
// destroy the window, so a handle is looked up again after a send before its record is used
// further.
std::map<std::string, UiWindowClass>& Classes()
{
    // Allocated once and not freed, so the map stays usable while other static objects are being
    // destroyed.
    static auto& classes = *new std::map<std::string, UiWindowClass>;
    return classes;
}

// Gives the registry key, so class names match whatever their case; null gives an empty key.
std::string Lower(const char* s)
{
    std::string out = s ? s : "";
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (auto& c : out)
        c = (char)tolower((unsigned char)c);
    return out;
}

constexpr int kMenuBarHeight = 20;
constexpr int kCaptionHeight = 18;

// Works out the space between the window's outer rectangle and its client area. It depends on
// style, show state, parent, menu and own scroll bars, so it has to run again after a change to
// one of them. A captioned child with WS_EX_CLIENTEDGE and no bars gets 2 on three sides and 2 +
// 18 = 20 on top.
void ComputeMargins(UiWindow* w)
{
    RECT m{0, 0, 0, 0};
    int edge = 0;
    // The first match wins, so a client edge hides the thinner borders. WS_BORDER counts for child
    // windows only.
    if (w->exStyle & WS_EX_CLIENTEDGE)
        edge = 2;
    else if ((w->style & WS_BORDER) && (w->style & WS_CHILD))
        edge = 1;
    else if (w->exStyle & WS_EX_STATICEDGE)
        edge = 1;
    // Child windows with a caption (MDI children, floating panels) get a title
    // strip and a frame drawn by us; top-level windows get the desktop's.
    // A maximised MDI child fills its client window without them.
    const bool captioned = w->parent && (w->style & WS_CAPTION) == WS_CAPTION && w->showState != SW_SHOWMAXIMIZED;
    if (captioned)
        edge = std::max(edge, 2);
    // WS_CAPTION is a mask of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // plain border would pass a simple bit test. A maximised child loses even its client edge.
    if (w->parent && (w->style & WS_CAPTION) == WS_CAPTION && w->showState == SW_SHOWMAXIMIZED)
        edge = 0;
    m.left = m.right = m.bottom = m.top = edge;
    if (captioned)
        m.top += kCaptionHeight;
    if (!w->parent && w->menu)
        m.top += kMenuBarHeight;
    // Bars drawn by us take their room inside the edge, on the right and at the bottom.
    if (UiHasOwnBar(w, SB_VERT))
        m.right += UiOwnBarSize();
    if (UiHasOwnBar(w, SB_HORZ))
        m.bottom += UiOwnBarSize();
    w->margins = m;
}

UiWindow* Rec(HWND h) { return Lookup(h); }

// Touches the parent's list only; the top-level list is kept by Register, Unregister and
// SetTopLevel. Callers hold the tree lock.
void Unlink(UiWindow* w)
{
    if (w->parent) {
        auto& c = w->parent->children;
        c.erase(std::remove(c.begin(), c.end(), w), c.end());
    }
    w->parent = nullptr;
}

void InvalidateWhole(UiWindow* w)
{
    ::InvalidateRect(ToHandle(w), nullptr, TRUE);
}

// The root counts as within its own subtree, and a handle that no longer resolves gives false.
bool WithinSubtree(HWND h, UiWindow* root)
{
    for (UiWindow* w = Rec(h); w; w = w->parent)
        if (w == root)
            return true;
    return false;
}

// Maximising a captioned child (an MDI child) fills its parent's client area
// and drops its caption and frame; restoring gives both back.
void ShowCaptionedChild(UiWindow* w, int cmd)
{
    HWND h = ToHandle(w);
    if (cmd == SW_SHOWMAXIMIZED || cmd == SW_MAXIMIZE) {
        // Saved only on the way in, so maximising twice does not overwrite the rectangle to
        // restore.
        if (w->showState != SW_SHOWMAXIMIZED)
            w->normalRect = w->rect;
        w->showState = SW_SHOWMAXIMIZED;
        // The margins depend on showState, so they are computed after it changes and before
        // SetWindowPos sends messages whose handlers may ask for the client area.
        ComputeMargins(w);
        RECT area;
        GetClientRect(ToHandle(w->parent), &area);
        // Child rectangles are relative to the parent's client area, hence 0, 0. SWP_FRAMECHANGED
        // makes WM_WINDOWPOSCHANGED go out even if the rectangle stays the same, because the
        // client area has still changed.
        SetWindowPos(h, HWND_TOP, 0, 0, area.right, area.bottom, SWP_NOACTIVATE | SWP_FRAMECHANGED);
        InvalidateWhole(w);
    } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && w->showState != SW_SHOWNORMAL) {
        w->showState = SW_SHOWNORMAL;
        ComputeMargins(w);
        const RECT r = w->normalRect;
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        InvalidateWhole(w);
    } else {
        // Other commands leave the frame alone, so the top-level window needs no repaint.
        return;
    }
    // The frame's menu bar shows the child's buttons while it is maximised.
    if (UiWindow* top = TopLevelOf(w))
        InvalidateWhole(top);
}

}  // namespace

bool RegisterUiClass(const UiWindowClass& cls)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    // Registering a name again overwrites the entry in place, so pointers given out by FindUiClass
    // stay valid and show the new contents.
    Classes()[Lower(cls.name)] = cls;
    return true;
}

void UiRegisterStandardClasses();

// Does not trigger the registration of the standard classes as FindUiClass does, so before the
// first call of that one they may be absent.
bool FindUiClassRegistered(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    return Classes().count(Lower(name)) != 0;
}

const UiWindowClass* FindUiClass(const char* name)
{
    // The static initialiser runs once, on the first lookup, even when several threads arrive
    // together.
    static bool once = (UiRegisterStandardClasses(), true);
    (void)once;
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    // A null name or an integer atom falls back to the "UiWindow" class. The returned pointer
    // stays good because map nodes do not move when others are added.
    auto it = Classes().find(Lower(name && !IS_INTRESOURCE(name) ? name : "UiWindow"));
    return it == Classes().end() ? nullptr : &it->second;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int cx, int cy, HWND parent, HMENU menuOrId, HUIINSTANCE, void* param)
{
    const UiWindowClass* cls = FindUiClass(className);
    UiWindow* parentRec = Rec(parent);
    if (!cls || ((style & WS_CHILD) && !parentRec)) {
        // The waiting object is taken even on failure, so that the next window created does not
        // pick it up.
        UiTakeCreatingWnd();
        return nullptr;
    }
    // Windows belong to the UI thread: a window made on another thread (the
    // kernel's command thread shows the warning box) is made there, with its object.
    std::shared_ptr<MessageQueue> uiQueue;
    // A parent decides the thread; without one, the UI thread is used if there is one and we are
    // not on it.
    if (parentRec && !IsWindowThread(parent))
        uiQueue = parentRec->queue;
    else if (!parentRec && HasUiThread() && UiThread() != std::this_thread::get_id())
        uiQueue = MessageQueue::ForThread(UiThread());
    if (uiQueue) {
        // The waiting object is taken on this thread and set again on the target thread, where the
        // nested call takes it up.
        CWnd* creating = UiTakeCreatingWnd();
        // The texts are copied into strings that the closure owns, so they do not depend on the
        // caller's buffers if the wait times out.
        const std::string name = windowName ? windowName : "", klass = className && !IS_INTRESOURCE(className) ? className : "UiWindow";
        // Stays 0, and so gives a null handle, unless the call delivers a result.
        LRESULT made = 0;
        uiQueue->CallAndWait([=]() -> LRESULT {
            UiSetCreatingWnd(creating);
            return reinterpret_cast<LRESULT>(CreateWindowExA(exStyle, klass.c_str(), name.c_str(), style, x, y, cx, cy,
                                                             parent, menuOrId, nullptr, param));
        }, MessageQueue::CallTimeout(), &made);
        return reinterpret_cast<HWND>(made);
    }
    auto* w = new UiWindow;
    w->cls = cls;
    // Visibility is held back until the end, where ShowWindow sees a hidden window and sends
    // WM_SHOWWINDOW.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->text = windowName ? windowName : "";
    w->thread = std::this_thread::get_id();
    w->queue = MessageQueue::ForCurrentThread();
    w->cursor = cls->cursor;
    // One argument serves two uses: a child takes it as its control id, other windows as their
    // menu. For a window without WS_CHILD the given parent only supplies an owner, which is that
    // parent's top-level window.
    if (style & WS_CHILD) {
        w->parent = parentRec;
        w->id = (int)(intptr_t)menuOrId;
    } else {
        w->owner = parentRec ? TopLevelOf(parentRec) : nullptr;
        w->menu = menuOrId;
    }
    // A default width also replaces the height, and below a default x also replaces y, whatever
    // the caller passed for them.
    if (cx == CW_USEDEFAULT) {
        cx = 800;
        cy = 600;
    }
    if (x == CW_USEDEFAULT) {
        x = 60;
        y = 40;
    }
    w->rect = {x, y, x + std::max(0, cx), y + std::max(0, cy)};
    w->normalRect = w->rect;
    {
        // Registering and linking under one lock keeps other threads from seeing a child without
        // its place in the tree. New children go to the back of the list, the bottom of the Z
        // order.
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        Register(w);
        if (w->parent)
            w->parent->children.push_back(w);
    }
    ComputeMargins(w);
    ResizePicture(w);
    HWND h = ToHandle(w);

    CWnd* object = UiTakeCreatingWnd();
    // Without a waiting object the window gets a wrapper of its own, which the record owns and
    // which goes away with it.
    if (!object) {
        w->wrapper.reset(UiMakeWrapper(cls));
        object = w->wrapper.get();
    }
    // Attached before the first message, so the object is in place for WM_NCCREATE.
    UiAttachObject(object, h);

    // Carries the position and size after defaults were filled in, but the caller's style,
    // including WS_VISIBLE.
    CREATESTRUCT cs{param, nullptr, menuOrId, parent, cy, cx, y, x, (LONG)style, windowName, className, exStyle};
    // Zero from WM_NCCREATE or -1 from WM_CREATE cancels the creation. After a refused
    // WM_NCCREATE, WM_CREATE is not sent.
    if (!SendMessageA(h, WM_NCCREATE, 0, (LPARAM)&cs) || SendMessageA(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // A handler may have destroyed the window and still reported success; the record is then
    // deleted and must not be touched.
    if (!IsWindow(h))
        return nullptr;
    w->created = true;
    RECT client;
    GetClientRect(h, &client);
    // The first size and position are announced before the window is shown, so a handler can lay
    // out its children unseen.
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    SendMessageA(h, WM_MOVE, 0, MAKELPARAM(x, y));
    InvalidateWhole(w);
    if (style & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return h;
}

BOOL DestroyWindow(HWND h)
{
    UiWindow* w = Rec(h);
    if (!w)
        return FALSE;
    if (!IsWindowThread(h))
        return (BOOL)RunOnWindowThread(h, [h] { return (LRESULT)DestroyWindow(h); });
    // A handler of the messages below may call DestroyWindow again; that nested call ends here and
    // leaves the work to the outer one.
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    // Owned windows go first, while their owner is still a complete window.
    for (UiWindow* other : TopLevelWindows())
        if (other->owner == w)
            DestroyWindow(ToHandle(other));
    if (w->style & WS_VISIBLE) {
        // The bit is cleared before the parent is invalidated, so the parent repaints with this
        // window already counted as hidden.
        w->style &= ~WS_VISIBLE;
        if (w->parent)
            InvalidateWhole(w->parent);
    }
    auto& st = State();
    // Focus anywhere inside the subtree moves to the parent before the descendants are destroyed.
    if (st.focus && WithinSubtree(st.focus, w))
        st.focus = w->parent ? ToHandle(w->parent) : nullptr;
    if (st.capture == h)
        st.capture = nullptr;
    // Sent while the children still exist, so a handler can read their contents.
    SendMessageA(h, WM_DESTROY, 0, 0);
    // Works on a copy because each child removes itself from the original list as it is destroyed.
    std::vector<UiWindow*> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        DestroyWindow(ToHandle(*it));
    // Activation falls back to the owner, and the foreground window follows the new active one.
    if (st.active == h)
        st.active = w->owner ? ToHandle(w->owner) : nullptr;
    if (st.foreground == h)
        st.foreground = st.active;
    if (st.hover == h)
        st.hover = nullptr;
    // Timers and posted messages are dropped so that none is delivered to a handle whose record is
    // gone.
    w->queue->KillTimersOf(h);
    w->queue->RemovePostedFor(h);
    SendMessageA(h, WM_NCDESTROY, 0, 0);
    {
        // The record leaves the tree and the registry before it is deleted, so a lookup made under
        // the lock cannot find a freed window.
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        Unlink(w);
        Unregister(w);
    }
    NoteLayoutChanged();
    delete w;
    return TRUE;
}

BOOL IsWindow(HWND h) { return Rec(h) != nullptr; }

BOOL IsWindowVisible(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    // Asks about the whole chain, not just the window's own WS_VISIBLE bit.
    return w && IsVisibleChain(w);
}

BOOL IsWindowEnabled(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    // Looks at the window's own bit only; a disabled parent does not count.
    return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND h, BOOL enable)
{
    UiWindow* w = Rec(h);
    if (!w)
        return FALSE;
    if (!IsWindowThread(h))
        return (BOOL)RunOnWindowThread(h, [=] { return (LRESULT)EnableWindow(h, enable); });
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    // Both sides are 0 or 1, so a match means no change. With enable = 5 and an enabled window, 0
    // == 0 returns without sending a message.
    if (wasDisabled == !enable)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (!enable) {
        auto& st = State();
        // A disabled subtree may hold neither focus nor capture. The focus is cleared here, not
        // passed to the parent as when hiding.
        if (st.focus && WithinSubtree(st.focus, w))
            st.focus = nullptr;
        if (st.capture && WithinSubtree(st.capture, w))
            st.capture = nullptr;
    }
    SendMessageA(h, WM_ENABLE, enable, 0);
    InvalidateWhole(w);
    return wasDisabled;
}

// Returns whether the window was visible before the call. Commands such as SW_SHOW, which match no
// branch for size or state, affect only visibility and activation.
BOOL ShowWindow(HWND h, int cmd)
{
    UiWindow* w = Rec(h);
    if (!w)
        return FALSE;
    if (!IsWindowThread(h))
        return (BOOL)RunOnWindowThread(h, [=] { return (LRESULT)ShowWindow(h, cmd); });
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    // Only the child's state and rectangle are settled here; visibility is handled below, as for
    // other windows.
    if (w->parent && (w->style & WS_CAPTION) == WS_CAPTION)
        ShowCaptionedChild(w, cmd);
    if (cmd == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        SendMessageA(h, WM_SHOWWINDOW, FALSE, 0);
        // The handler may have destroyed the window, which leaves w dangling.
        if (!Rec(h))
            return TRUE;
        w->style &= ~WS_VISIBLE;
        auto& st = State();
        // Focus inside the hidden subtree goes to the parent, and activation to the owner.
        if (st.focus && WithinSubtree(st.focus, w))
            st.focus = w->parent ? ToHandle(w->parent) : nullptr;
        if (st.active == h)
            st.active = w->owner ? ToHandle(w->owner) : nullptr;
        if (w->parent)
            InvalidateWhole(w->parent);
        NoteLayoutChanged();
        return TRUE;
    }
    if (!w->parent) {
        if (cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE) {
            // The current rectangle is saved only when it is a normal one; for a maximised window
            // normalRect already holds the size to restore. Minimising leaves rect as it is and
            // changes just the state.
            if (w->showState != SW_SHOWMINIMIZED && w->showState != SW_SHOWMAXIMIZED)
                w->normalRect = w->rect;
            w->showState = SW_SHOWMINIMIZED;
        } else if (cmd == SW_SHOWMAXIMIZED) {
            if (w->showState == SW_SHOWNORMAL)
                w->normalRect = w->rect;
            // Set before SetWindowPos, which copies the new rectangle into normalRect only in the
            // normal state. In the other order the screen size would replace the one to restore.
            w->showState = SW_SHOWMAXIMIZED;
            const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
            SetWindowPos(h, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) {
            if (w->showState != SW_SHOWNORMAL) {
                w->showState = SW_SHOWNORMAL;
                const RECT r = w->normalRect;
                SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    if (!wasVisible) {
        SendMessageA(h, WM_SHOWWINDOW, TRUE, 0);
        if (!Rec(h))
            return FALSE;
        w->style |= WS_VISIBLE;
        // Has to follow the change of the bit, so that the paint finds the window visible.
        InvalidateWhole(w);
        NoteLayoutChanged();
    }
    // Child windows are not activated, nor are windows shown by a minimising or "no activate"
    // command.
    const bool activate = !w->parent && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE &&
                          cmd != SW_SHOWMINIMIZED && cmd != SW_MINIMIZE;
    if (activate)
        SetActiveWindow(h);
    return wasVisible;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint)
{
    // Without repaint, SetWindowPos invalidates neither the window nor its parent.
    return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The common path for changes of position, size and Z order. Coordinates are relative to the
// parent's client area for a child and to the screen for a top-level window.
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    UiWindow* w = Rec(h);
    if (!w)
        return FALSE;
    if (!IsWindowThread(h))
        return (BOOL)RunOnWindowThread(h, [=] { return (LRESULT)SetWindowPos(h, after, x, y, cx, cy, flags); });
    WINDOWPOS pos{h, after, x, y, cx, cy, flags};
    // Ignored arguments are replaced by current values, so the handler sees the real rectangle and
    // the comparison below finds no change.
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
    }
    // A handler may edit pos, and its position and size are what gets applied. Z order and the
    // show or hide step follow the caller's arguments.
    SendMessageA(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    if (!Rec(h))
        return FALSE;
    const RECT old = w->rect;
    const RECT next{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    // {10,10,110,60} going to {20,10,120,60} is moved but not sized, as the width stays 100 and
    // the height 50.
    const bool moved = old.left != next.left || old.top != next.top;
    const bool sized = (old.right - old.left) != (next.right - next.left) || (old.bottom - old.top) != (next.bottom - next.top);
    {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        w->rect = next;
        // Keeps the rectangle to restore current, but not while the window is maximised or
        // minimised.
        if (!w->parent && w->showState == SW_SHOWNORMAL)
            w->normalRect = next;
        // Top-level windows can only go to the top or bottom here; another window given as after
        // leaves their order unchanged.
        if (!(flags & SWP_NOZORDER) && !w->parent) {
            if (after == HWND_BOTTOM)
                LowerTopLevel(w);
            else if (after == HWND_TOP || after == HWND_TOPMOST || !after)
                RaiseTopLevel(w);
        }
        if (!(flags & SWP_NOZORDER) && w->parent) {
            auto& c = w->parent->children;
            // Removed before the search, because erasing shifts the list and would spoil the
            // position found. A null or unknown sibling puts the window at the front, which is the
            // top.
            c.erase(std::remove(c.begin(), c.end(), w), c.end());
            auto at = std::find(c.begin(), c.end(), Rec(after));
            if (after == HWND_BOTTOM)
                c.push_back(w);
            else if (after && after != HWND_TOP && after != HWND_TOPMOST && at != c.end())
                c.insert(at + 1, w);   // just below the given sibling
            else
                c.insert(c.begin(), w);
        }
    }
    if (sized) {
        ResizePicture(w);
        if (!(flags & SWP_NOREDRAW))
            InvalidateWhole(w);
    }
    // The parent repaints the area that the child uncovered.
    if ((moved || sized) && w->parent && !(flags & SWP_NOREDRAW))
        InvalidateWhole(w->parent);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(h, SW_HIDE);
    // Tells the handler what really changed, even if the caller did not pass these flags.
    if (!moved)
        pos.flags |= SWP_NOMOVE;
    if (!sized)
        pos.flags |= SWP_NOSIZE;
    // A call that changes nothing sends no message unless it shows, hides or asks for a new frame.
    if (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
        SendMessageA(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    NoteLayoutChanged();
    return TRUE;
}

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* p)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    if (!w || !p)
        return FALSE;
    p->length = sizeof(WINDOWPLACEMENT);
    p->flags = 0;
    // A hidden window reports SW_HIDE, whatever its show state.
    p->showCmd = (w->style & WS_VISIBLE) ? w->showState : SW_HIDE;
    p->ptMinPosition = {-1, -1};
    p->ptMaxPosition = {-1, -1};
    // For a child this is the current rectangle, even while it is maximised.
    p->rcNormalPosition = w->parent ? w->rect : w->normalRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* p)
{
    UiWindow* w = Rec(h);
    if (!w || !p)
        return FALSE;
    const RECT r = p->rcNormalPosition;
    // A maximised or minimised top-level window keeps its present size; the new rectangle is
    // stored and takes effect when it is restored.
    if (w->showState == SW_SHOWNORMAL || w->parent)
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    else
        w->normalRect = r;
    ShowWindow(h, (int)p->showCmd);
    return TRUE;
}

BOOL IsIconic(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    return w && !w->parent && w->showState == SW_SHOWMINIMIZED;
}

BOOL IsZoomed(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    return w && w->showState == SW_SHOWMAXIMIZED;
}

// A child reports its parent, a top-level window its owner. Null means either that there is
// neither or that the handle is unknown.
HWND GetParent(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    if (!w)
        return nullptr;
    if (w->parent)
        return ToHandle(w->parent);
    return w->owner ? ToHandle(w->owner) : nullptr;
}

// Returns the previous parent. Null can mean failure, but also that the window was top-level
// before.
HWND SetParent(HWND h, HWND newParent)
{
    UiWindow* w = Rec(h);
    UiWindow* p = Rec(newParent);
    if (!w || (newParent && !p) || p == w)
        return nullptr;
    if (!IsWindowThread(h))
        return reinterpret_cast<HWND>(RunOnWindowThread(h, [=] { return (LRESULT)SetParent(h, newParent); }));
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        // Walks up from the new parent; meeting w there means the move would close a loop, and
        // walks up the tree would not end.
        for (UiWindow* a = p; a; a = a->parent)
            if (a == w)
                return nullptr;   // a window cannot go inside itself
        old = w->parent ? ToHandle(w->parent) : nullptr;
        // Done before Unlink, which clears the parent pointer.
        if (w->parent)
            InvalidateWhole(w->parent);
        Unlink(w);
        if (p) {
            w->parent = p;
            w->owner = nullptr;
            // The front of the list is the top of the Z order, so the window lands above its new
            // siblings.
            p->children.insert(p->children.begin(), w);
        }
        SetTopLevel(w, !p);
        // Caption, frame and menu strip depend on having a parent, so the margins are computed
        // after the relinking.
        ComputeMargins(w);
    }
    InvalidateWhole(w);
    NoteLayoutChanged();
    return old;
}

HWND GetWindow(HWND h, UINT cmd)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    if (!w)
        return nullptr;
    // Z order runs from the top: the first child in our list is the first.
    auto siblings = [&]() -> std::vector<UiWindow*> {
        if (w->parent)
            return w->parent->children;
        return TopLevelZOrder();
    };
    switch (cmd) {
    case GW_CHILD:
        return w->children.empty() ? nullptr : ToHandle(w->children.front());
    case GW_OWNER:
        return w->owner ? ToHandle(w->owner) : nullptr;
    case GW_HWNDFIRST: {
        auto s = siblings();
        return s.empty() ? nullptr : ToHandle(s.front());
    }
    case GW_HWNDLAST: {
        auto s = siblings();
        return s.empty() ? nullptr : ToHandle(s.back());
    }
    // With siblings A, B, C from the top, B has C as next and A as previous. Both ends give null,
    // without wrapping round.
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        auto s = siblings();
        auto it = std::find(s.begin(), s.end(), w);
        if (it == s.end())
            return nullptr;
        if (cmd == GW_HWNDPREV)
            return it == s.begin() ? nullptr : ToHandle(*(it - 1));
        return (it + 1) == s.end() ? nullptr : ToHandle(*(it + 1));
    }
    }
    return nullptr;
}

HWND GetTopWindow(HWND h) { return GetWindow(h, GW_CHILD); }

HWND GetAncestorTopLevel(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    return w ? ToHandle(TopLevelOf(w)) : nullptr;
}

BOOL IsChild(HWND parent, HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* p = Rec(parent);
    UiWindow* w = Rec(h);
    if (!p || !w)
        return FALSE;
    // Starts at the parent, so a window is not its own child, while descendants at any depth
    // count.
    for (w = w->parent; w; w = w->parent)
        if (w == p)
            return TRUE;
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(dialog);
    if (!w)
        return nullptr;
    // Searches direct children only; among equal ids the topmost wins.
    for (UiWindow* c : w->children)
        if (c->id == id)
            return ToHandle(c);
    return nullptr;
}

int GetDlgCtrlID(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    return w ? w->id : 0;
}

int SetDlgCtrlID(HWND h, int id)
{
    UiWindow* w = Rec(h);
    if (!w)
        return 0;
    const int old = w->id;
    w->id = id;
    return old;
}

int GetWindowTextA(HWND h, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Leaves an empty text in the buffer if no handler fills it.
    buffer[0] = 0;
    return (int)SendMessageA(h, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer);
}

int GetWindowTextLengthA(HWND h) { return (int)SendMessageA(h, WM_GETTEXTLENGTH, 0, 0); }

BOOL SetWindowTextA(HWND h, const char* text) { return (BOOL)SendMessageA(h, WM_SETTEXT, 0, (LPARAM)(text ? text : "")); }

// The result starts at 0, 0, so right and bottom are the client width and height.
BOOL GetClientRect(HWND h, RECT* r)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    if (!w || !r)
        return FALSE;
    const RECT c = ClientAreaInPicture(w);
    *r = {0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL GetWindowRect(HWND h, RECT* r)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    if (!w || !r)
        return FALSE;
    POINT o{w->rect.left, w->rect.top};
    // A child's rectangle is relative to its parent's client area. With that origin at (100, 50),
    // {10,10,60,30} becomes {110,60,160,80}.
    if (w->parent) {
        const POINT po = ClientOriginOnScreen(w->parent);
        o.x += po.x;
        o.y += po.y;
    }
    *r = {o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* pt)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    if (!w || !pt)
        return FALSE;
    const POINT o = ClientOriginOnScreen(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* pt)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    if (!w || !pt)
        return FALSE;
    const POINT o = ClientOriginOnScreen(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A handle without a window stands for the screen, with origin 0, 0. From origin (100, 50) to (30,
// 20) the shift is 70, 30, so (5, 5) becomes (75, 35).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    POINT a{0, 0}, b{0, 0};
    if (UiWindow* f = Rec(from))
        a = ClientOriginOnScreen(f);
    if (UiWindow* t = Rec(to))
        b = ClientOriginOnScreen(t);
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

namespace {
// Finds the deepest child under a screen point, topmost first, or w itself if none takes it.
// Hidden and disabled children are skipped with everything inside them.
UiWindow* HitChild(UiWindow* w, POINT screen)
{
    for (UiWindow* c : w->children) {
        if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED))
            continue;
        RECT r;
        GetWindowRect(ToHandle(c), &r);
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) {
            // Group boxes are frames around other controls, never targets.
            const bool frame = c->cls && !strcmp(c->cls->name, "Button") && (c->style & BS_TYPEMASK) == BS_GROUPBOX;
            // Static texts let the mouse through to their parent unless they ask for clicks.
            const bool label = c->cls && !strcmp(c->cls->name, "Static") && !(c->style & SS_NOTIFY);
            // Goes on with the siblings below, so a control inside a group box can still be found.
            if (frame || label)
                continue;
            return HitChild(c, screen);
        }
    }
    return w;
}
}  // namespace

HWND WindowFromPoint(POINT screen)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    // The top of the Z order first: owned windows stay above their owner even
    // when the owner is the active window.
    for (UiWindow* t : TopLevelZOrder()) {
        if (!(t->style & WS_VISIBLE) || t->showState == SW_SHOWMINIMIZED)
            continue;
        if (screen.x >= t->rect.left && screen.x < t->rect.right && screen.y >= t->rect.top && screen.y < t->rect.bottom)
            return ToHandle(HitChild(t, screen));
    }
    return nullptr;
}

// Unlike WindowFromPoint it looks one level deep and also counts hidden and disabled children. A
// point outside them gives the parent if it is in the client area, else null.
HWND ChildWindowFromPoint(HWND parent, POINT client)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* p = Rec(parent);
    if (!p)
        return nullptr;
    for (UiWindow* c : p->children) {
        const RECT& r = c->rect;
        if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
            return ToHandle(c);
    }
    RECT c;
    GetClientRect(parent, &c);
    return (client.x >= 0 && client.y >= 0 && client.x < c.right && client.y < c.bottom) ? parent : nullptr;
}

DWORD GetWindowLongStyle(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    return w ? (w->style | 0) : 0;
}

DWORD GetWindowLongExStyle(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    return w ? w->exStyle : 0;
}

void SetWindowLongStyle(HWND h, DWORD style)
{
    UiWindow* w = Rec(h);
    if (!w)
        return;
    // WS_VISIBLE keeps its present value, because showing and hiding involve messages and focus
    // changes that ShowWindow handles.
    const DWORD keep = w->style & WS_VISIBLE;
    w->style = (style & ~WS_VISIBLE) | keep;
    ComputeMargins(w);
}

const char* GetUiClassName(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    return w && w->cls ? w->cls->name : "";
}

HMENU GetMenu(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Rec(h);
    return w && !w->parent ? w->menu : nullptr;
}

BOOL SetMenu(HWND h, HMENU menu)
{
    UiWindow* w = Rec(h);
    if (!w || w->parent)
        return FALSE;
    if (!IsWindowThread(h))
        return (BOOL)RunOnWindowThread(h, [=] { return (LRESULT)SetMenu(h, menu); });
    w->menu = menu;
    // The menu strip takes 20 from the client height: a first menu turns a client of 640 by 480
    // into 640 by 460, which WM_SIZE then reports.
    ComputeMargins(w);
    RECT c;
    GetClientRect(h, &c);
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    InvalidateWhole(w);
    return TRUE;
}

BOOL DrawMenuBar(HWND h)
{
    // Marks the window as drawn; nothing is painted here.
    MarkWindowDrawn(h);
    return IsWindow(h);
}

// The margins pointer must not be null; an unknown window gives zeros.
void GetWindowMargins(HWND h, RECT* margins)
{
    UiWindow* w = Rec(h);
    *margins = w ? w->margins : RECT{0, 0, 0, 0};
}
