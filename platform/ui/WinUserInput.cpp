// Focus, activation, capture, the pointer and the keyboard state.

#include "platform/ui/ChildFrameDrag.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/OwnScrollBars.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Wnd.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

using namespace uiwin;

namespace {
// Turns injected mouse and key input into window messages, and holds the focus, activation,
// capture and key state that decide who gets them. InjectMouse records the button and pointer,
// finds the target, sends the activation and cursor messages at once, then posts the mouse message
// itself. InjectKey updates g_keys straight away but leaves g_queueKeys until
// UiNoteKeyMessageTaken sees the message leave the queue. SetFocus and SetActiveWindow rely on
// each other and write the shared State() before they send anything, so handlers that ask see the
// new state.
std::array<std::atomic<bool>, 256> g_keys{};
// Lags behind g_keys for keyboard input. If Shift and A go down and Shift is released before the A
// message is taken, g_keys says Shift is up while this still says it is down, so A is read as
// Shift+A.
std::array<std::atomic<bool>, 256> g_queueKeys{};

// The last press that may become the first half of a double click. InjectMouse empties it once a
// double click is posted.
struct ClickMemory {
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    POINT pt{};
};
ClickMemory g_lastClick;

// Decides by the window's message map first, then by class name. A window without a permanent CWnd
// gets plain presses, however fast they come.
bool WantsDoubleClicks(HWND h, UINT dblMessage)
{
    CWnd* wnd = CWnd::FromHandlePermanent(h);
    if (!wnd)
        return false;
    if (CCmdTarget::FindEntry(wnd->GetMessageMap(), dblMessage, 0, 0))
        return true;
    const char* cls = GetUiClassName(h);
    if (!cls)
        return false;
    for (const char* wants : {"Button", "Edit", "ListBox", "SysListView32", "SysTreeView32", "UiGridCtrl"})
        if (!strcmp(cls, wants))
            return true;
    return false;
}
}  // namespace

namespace {
// Indexes without a range check, so callers must pass 0 to 255. The left and right codes also set
// the generic one, which is what the modifier tests read; setting the generic code leaves the
// sides alone.
void SetKey(std::array<std::atomic<bool>, 256>& keys, int vk, bool down)
{
    keys[vk] = down;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        keys[VK_SHIFT] = down;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        keys[VK_CONTROL] = down;
}

// What the desktop reports now; the queue state follows when the message is taken.
void SetPhysicalKeyState(int vk, bool down)
{
    if (vk < 0 || vk > 255)
        return;
    SetKey(g_keys, vk, down);
    SetKeyStateForInput(vk, down);
}
}  // namespace

void SetInputKeyState(int vk, bool down)
{
    if (vk < 0 || vk > 255)
        return;
    // Both states change together here, so callers of this function, such as the mouse buttons,
    // have no lag between desktop and queue.
    SetPhysicalKeyState(vk, down);
    SetKey(g_queueKeys, vk, down);
}

bool IsInputKeyDown(int vk) { return vk >= 0 && vk <= 255 && g_keys[vk].load(); }

bool IsQueueKeyDown(int vk) { return vk >= 0 && vk <= 255 && g_queueKeys[vk].load(); }

// TakeOne calls this for removed messages only. Anything but a key press or release is ignored,
// and the bound on wParam protects the unchecked index in SetKey.
void UiNoteKeyMessageTaken(const MSG& msg)
{
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    if ((down || msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && msg.wParam <= 255)
        SetKey(g_queueKeys, (int)msg.wParam, down);
}

// Answers the previous focus window. An unknown or disabled window gives null and changes nothing,
// while a null handle takes the focus away from its holder.
HWND SetFocus(HWND h)
{
    if (h && !IsWindowThread(h))
        return reinterpret_cast<HWND>(RunOnWindowThread(h, [h] { return (LRESULT)SetFocus(h); }));
    UiWindow* w = Lookup(h);
    if (h && (!w || (w->style & WS_DISABLED)))
        return nullptr;
    HWND old = State().focus;
    if (old == h)
        return old;
    if (w) {
        // Focusing a window activates its top-level window first.
        HWND top = ToHandle(TopLevelOf(w));
        if (State().active != top)
            SetActiveWindow(top);
    }
    State().focus = h;
    if (old && IsWindow(old))
        SendMessageA(old, WM_KILLFOCUS, (WPARAM)h, 0);
    // The WM_KILLFOCUS handler may have destroyed the window or moved the focus elsewhere, so
    // WM_SETFOCUS goes out only if this window still holds it.
    if (h && IsWindow(h) && State().focus == h)
        SendMessageA(h, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

HWND GetFocus() { return State().focus; }

// A child handle stands for its top-level window. Null leaves no window active but does not touch
// the focus.
HWND SetActiveWindow(HWND h)
{
    if (h && !IsWindowThread(h))
        return reinterpret_cast<HWND>(RunOnWindowThread(h, [h] { return (LRESULT)SetActiveWindow(h); }));
    UiWindow* w = Lookup(h);
    if (w)
        h = ToHandle(TopLevelOf(w));
    HWND old = State().active;
    // Raised before the early return, so activating the already active window still brings it to
    // the front.
    if (w)
        RaiseTopLevel(TopLevelOf(w));
    if (old == h)
        return old;
    State().active = h;
    State().foreground = h;
    if (old && IsWindow(old))
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)h);
    if (h) {
        SendMessageA(h, WM_ACTIVATE, WA_ACTIVE, (LPARAM)old);
        // Read after WM_ACTIVATE, because that handler may already have focused a child; the test
        // below then finds the focus inside this window and leaves it.
        HWND focus = State().focus;
        if (!focus || GetAncestorTopLevel(focus) != h) {
            // The window keeps the keyboard unless its own handler gave it to a child.
            State().focus = h;
            if (focus && IsWindow(focus))
                SendMessageA(focus, WM_KILLFOCUS, (WPARAM)h, 0);
            SendMessageA(h, WM_SETFOCUS, (WPARAM)focus, 0);
        }
    }
    NoteLayoutChanged();
    return old;
}

HWND GetActiveWindow() { return State().active; }

BOOL SetForegroundWindow(HWND h)
{
    if (!IsWindow(h))
        return FALSE;
    SetActiveWindow(h);
    return TRUE;
}

HWND GetForegroundWindow() { return State().foreground; }

HWND SetCapture(HWND h)
{
    HWND old = State().capture;
    State().capture = h;
    // The window that loses the capture hears of it, as on Windows.
    if (old && old != h && IsWindow(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, (LPARAM)h);
    return old;
}

BOOL ReleaseCapture()
{
    // The capture is cleared before the message goes out, so a handler that calls ReleaseCapture
    // again finds nothing to release and the calls do not recurse.
    HWND old = State().capture;
    State().capture = nullptr;
    if (old && IsWindow(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return State().capture; }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* t)
{
    if (!t)
        return FALSE;
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Lookup(t->hwndTrack);
    if (!w)
        return FALSE;
    if (t->dwFlags & TME_CANCEL) {
        // Cancels just the kinds named in the request: cancelling the hover leaves a pending leave
        // report in place.
        w->trackFlags &= ~(t->dwFlags & (TME_HOVER | TME_LEAVE));
        return TRUE;
    }
    w->trackFlags |= t->dwFlags & (TME_HOVER | TME_LEAVE);
    if (t->dwFlags & TME_HOVER) {
        // The default rest time is 400 ms; HoverCheck compares it with the ticks since hoverStart.
        w->hoverTime = t->dwHoverTime == HOVER_DEFAULT ? 400 : t->dwHoverTime;
        w->hoverStart = GetTickCount();
        w->hoverFired = false;
    }
    // Tracking a window the pointer is not over reports the leave at once.
    if ((t->dwFlags & TME_LEAVE) && State().hover != t->hwndTrack) {
        // Dropped before posting so that the leave is reported once; InjectMouse posts another
        // only while this flag is set.
        w->trackFlags &= ~TME_LEAVE;
        PostMessageA(t->hwndTrack, WM_MOUSELEAVE, 0, 0);
    }
    return TRUE;
}

HCURSOR SetCursor(HCURSOR c)
{
    HCURSOR old = State().currentCursor;
    State().currentCursor = c;
    if (old != c)
        DrawGeneration()++;   // the presenter shows it next
    return old;
}

HCURSOR GetCursor() { return State().currentCursor; }

// Answers the count after the change. Hides and shows balance: two hides need two shows to get
// back to where they began.
int ShowCursor(BOOL show)
{
    DrawGeneration()++;
    return show ? ++State().cursorShowCount : --State().cursorShowCount;
}

BOOL GetCursorPos(POINT* pt)
{
    if (!pt)
        return FALSE;
    *pt = CursorPos();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Goes the whole way of a real move, so hover tracking and the cursor shape follow the new
    // position.
    InjectMouse(WM_MOUSEMOVE, POINT{x, y}, 0);
    return TRUE;
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, uintptr_t)
{
    POINT p = CursorPos();
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        const int cx = std::max(1, GetSystemMetrics(SM_CXSCREEN));
        const int cy = std::max(1, GetSystemMetrics(SM_CYSCREEN));
        // Absolute positions run from 0 to 65535 across the screen. On a width of 1920, 32768
        // gives 960 and 65535 gives 1919, the last column. The 64-bit product cannot overflow.
        p.x = (LONG)((int64_t)dx * cx / 65536);
        p.y = (LONG)((int64_t)dy * cy / 65536);
    } else if (flags & MOUSEEVENTF_MOVE) {
        // Relative steps arrive unsigned; the cast restores the sign, so 0xFFFFFFFF moves one
        // pixel left.
        p.x += (int)dx;
        p.y += (int)dy;
    }
    if (flags & MOUSEEVENTF_MOVE)
        InjectMouse(WM_MOUSEMOVE, p, 0);
    // Runs after the move, and each press before its release, so one call with several flags makes
    // a full click at the new place.
    if (flags & MOUSEEVENTF_LEFTDOWN)
        InjectMouse(WM_LBUTTONDOWN, p, 0);
    if (flags & MOUSEEVENTF_LEFTUP)
        InjectMouse(WM_LBUTTONUP, p, 0);
    if (flags & MOUSEEVENTF_RIGHTDOWN)
        InjectMouse(WM_RBUTTONDOWN, p, 0);
    if (flags & MOUSEEVENTF_RIGHTUP)
        InjectMouse(WM_RBUTTONUP, p, 0);
    if (flags & MOUSEEVENTF_MIDDLEDOWN)
        InjectMouse(WM_MBUTTONDOWN, p, 0);
    if (flags & MOUSEEVENTF_MIDDLEUP)
        InjectMouse(WM_MBUTTONUP, p, 0);
    if (flags & MOUSEEVENTF_WHEEL)
        InjectMouse(WM_MOUSEWHEEL, p, 0, (short)data);
}

void InjectMouse(UINT message, POINT screen, UINT keyFlags, short wheel)
{
    // The button state changes before the flags below are built, so a left press carries
    // MK_LBUTTON and its release does not.
    switch (message) {
    case WM_LBUTTONDOWN: SetInputKeyState(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetInputKeyState(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: SetInputKeyState(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetInputKeyState(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetInputKeyState(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetInputKeyState(VK_MBUTTON, false); break;
    }
    SetCursorPosState(screen);
    UINT mk = keyFlags;
    if (IsInputKeyDown(VK_LBUTTON)) mk |= MK_LBUTTON;
    if (IsInputKeyDown(VK_RBUTTON)) mk |= MK_RBUTTON;
    if (IsInputKeyDown(VK_MBUTTON)) mk |= MK_MBUTTON;
    if (IsInputKeyDown(VK_SHIFT)) mk |= MK_SHIFT;
    if (IsInputKeyDown(VK_CONTROL)) mk |= MK_CONTROL;

    // The window's own scroll bars take presses on them and their thumb's drag.
    if (!State().capture && UiOwnBarMouse(message, screen))
        return;
    // So do captioned children's title strips and edges: they move and size the child.
    if (!State().capture && UiChildFrameMouse(message, screen))
        return;
    // Hover follows the window really under the pointer, while the message goes to the capture
    // window if there is one.
    HWND under = WindowFromPoint(screen);
    HWND target = State().capture && IsWindow(State().capture) ? State().capture : under;

    HWND oldHover = State().hover;
    if (under != oldHover) {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        if (UiWindow* o = Lookup(oldHover)) {
            if (o->trackFlags & TME_LEAVE) {
                o->trackFlags &= ~(TME_LEAVE | TME_HOVER);
                PostMessageA(oldHover, WM_MOUSELEAVE, 0, 0);
            }
        }
        State().hover = under;
        if (UiWindow* n = Lookup(under)) {
            n->hoverStart = GetTickCount();
            n->hoverFired = false;
        }
    } else if (message == WM_MOUSEMOVE) {
        // Every move inside the same window restarts the rest time, so only a still pointer
        // hovers.
        if (UiWindow* n = Lookup(under))
            n->hoverStart = GetTickCount();
    }
    if (!target)
        return;

    const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    if (down) {
        HWND top = GetAncestorTopLevel(target);
        // An open menu takes clicks without activation: the window under it keeps
        // its focus, and finds it again when the menu closes.
        if (top && GetActiveWindow() != top && top != State().menu)
            SetActiveWindow(top);
        // The parents hear of the click first (MDI children activate on it).
        for (HWND p = GetParent(target); p && (GetWindowLongStyle(target) & WS_CHILD); p = GetParent(p)) {
            SendMessageA(p, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(HTCLIENT, message));
            // The first window without WS_CHILD has just been told and ends the walk, so owners
            // above it hear nothing.
            if (!(GetWindowLongStyle(p) & WS_CHILD))
                break;
        }
    }
    // A press on a menu bar opens its popup there and then (the popup's loop
    // takes the release that follows).
    if (message == WM_LBUTTONDOWN && !State().capture && !(GetWindowLongStyle(target) & WS_CHILD) &&
        UiMenuBarPress(target, screen))
        return;
    // Sent rather than posted, so the shape is right before the target handles the event. It is
    // left out during capture, which keeps the cursor the capturing window chose.
    if (message != WM_MOUSEWHEEL && !State().capture)
        SendMessageA(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM(HTCLIENT, message));

    POINT client = screen;
    ScreenToClient(target, &client);
    UINT posted = message;
    if (down) {
        const DWORD now = GetTickCount();
        // The same window and button within 500 ms and 4 pixels each way. The unsigned tick
        // difference survives the counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        const bool again = g_lastClick.hwnd == target && g_lastClick.message == message && now - g_lastClick.time <= 500 &&
                           std::abs(g_lastClick.pt.x - screen.x) <= 4 && std::abs(g_lastClick.pt.y - screen.y) <= 4;
        if (again && WantsDoubleClicks(target, message + 2)) {
            posted = message + 2;   // WM_xBUTTONDBLCLK follows WM_xBUTTONDOWN by two
            // Forgetting the pair makes a third quick press a plain one, so four presses give
            // down, double, down, double.
            g_lastClick = {};
        } else {
            g_lastClick = {target, message, now, screen};
        }
    }
    if (message == WM_MOUSEWHEEL) {
        // Wheel messages go to the focus window with screen coordinates.
        HWND focus = GetFocus() ? GetFocus() : target;
        PostMessageA(focus, WM_MOUSEWHEEL, MAKEWPARAM(mk, (WORD)wheel), MAKELPARAM(screen.x, screen.y));
        return;
    }
    PostMessageA(target, posted, mk, MAKELPARAM(client.x, client.y));
}

HWND UiKeyboardTarget()
{
    if (IsWindow(State().menu))
        return State().menu;
    return GetFocus() ? GetFocus() : GetActiveWindow();
}

const HWND kUiKeyboardInput = reinterpret_cast<HWND>(~uintptr_t{0});

namespace {
// The window found here only chooses the queue, and without one the input is dropped. The receiver
// is worked out again when the message is taken.
void PostKeyboardInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    UiWindow* w = Lookup(UiKeyboardTarget());
    if (!w)
        return;
    MSG m{};
    m.hwnd = kUiKeyboardInput;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = CursorPos();
    w->queue->Post(m);
}
}  // namespace

void InjectKey(UINT message, UINT vk, UINT repeatAndFlags)
{
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // Must be read before the state changes, since bit 30 of lParam tells whether the key was
    // already down.
    const bool wasDown = IsInputKeyDown((int)vk);
    SetPhysicalKeyState((int)vk, down);
    LPARAM lp = (LPARAM)(repeatAndFlags & 0xFFFF);
    if (wasDown)
        lp |= (LPARAM)1 << 30;
    // A release sets bits 30 and 31. With a repeat count of 1, a first press gives 1, an
    // auto-repeat 0x40000001 and a release 0xC0000001.
    if (!down)
        lp |= (LPARAM)((DWORD)3 << 30);
    PostKeyboardInput(message, vk, lp);
}

// Touches no key state, and TranslateMessage ignores WM_CHAR, so the character arrives as given.
void InjectChar(UINT codePoint) { PostKeyboardInput(WM_CHAR, codePoint, 1); }
