// Sending, posting and taking messages; the default window procedure; timers.

#include "platform/ui/DcEngine.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/WndBridge.h"

#include <cstring>

using namespace uiwin;

namespace {
// Carries messages from the queues to the window procedures and supplies the default handling. A
// loop takes a message through TakeOne, lets TranslateMessage put a character in front of the
// queue, and hands it to DispatchMessageA, which passes it on through SendMessageA. Posted
// messages wait in the queue of the window's thread; a send to another thread's window runs over
// there while the sender waits. Window records are shared between threads and guarded by TreeLock,
// while send depth, dispatch mark and message time belong to each thread.
thread_local int t_inSend = 0;
// Raised by DispatchMessageA and used up by the next SendMessageA on the thread, which is the
// dispatch itself.
thread_local bool t_dispatching = false;
// Reads and clears in one step, so a WM_COMMAND that a handler sends during the dispatch counts as
// a direct send and is recorded.
bool InSendMessageFromDispatch()
{
    const bool d = t_dispatching;
    t_dispatching = false;
    return d;
}
thread_local DWORD t_messageTime = 0;
// Shared by all threads. While one is set, GetMessageA waits at most 5 ms at a time instead of 20,
// to give the pump regular turns.
UiHostPump g_hostPump = nullptr;

void HoverCheck();

// The first window of this thread that waits for paint; parents come before
// their children so children paint over a fresh background.
bool FindPaint(MessageQueue* q, MSG* msg)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    // The needsPaint mark is not cleared here, so the same window is answered again until its
    // painting clears it.
    for (UiWindow* w : AllWindows()) {
        if (w->queue.get() != q || !w->needsPaint || !IsVisibleChain(w) || w->destroying)
            continue;
        *msg = MSG{};
        msg->hwnd = ToHandle(w);
        msg->message = WM_PAINT;
        return true;
    }
    return false;
}

// Takes work in a fixed order: calls from other threads, posted messages, quit, painting, timers.
// A quit thus waits until the posted messages are drained, and many invalidations in a busy spell
// can end in one paint.
bool TakeOne(MSG* msg, HWND filter, bool remove)
{
    auto q = MessageQueue::ForCurrentThread();
    q->ServeCalls();
    if (q->TakePosted(msg, remove, filter, UiKeyboardTarget())) {
        t_messageTime = GetTickCount();
        // A peek that leaves the message in place must not move the key state ahead of it.
        if (remove)
            UiNoteKeyMessageTaken(*msg);
        return true;
    }
    int code = 0;
    if (q->TakeQuit(&code)) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)code;
        // TakeQuit has used up the quit, so a mere peek puts it back for the loop that will really
        // take it.
        if (!remove)
            q->PostQuit(code);
        return true;
    }
    if (FindPaint(q.get(), msg))
        return true;
    if (q->TakeDueTimer(msg, remove)) {
        // A timer whose window has gone is swallowed; one set without a window is delivered.
        if (Lookup(msg->hwnd) || !msg->hwnd)
            return true;
    }
    return false;
}
}  // namespace

void UiSetHostPump(UiHostPump pump) { g_hostPump = pump; }

void UiRunHostPump()
{
    if (g_hostPump)
        g_hostPump();
}

// An unknown handle counts as the caller's own, so callers such as SetFocus go on to their own
// lookup and fail there instead of switching threads.
bool IsWindowThread(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    UiWindow* w = Lookup(h);
    return !w || w->thread == std::this_thread::get_id();
}

LRESULT RunOnWindowThread(HWND h, const std::function<LRESULT()>& body)
{
    std::shared_ptr<MessageQueue> q;
    {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        UiWindow* w = Lookup(h);
        if (!w)
            return 0;
        if (w->thread == std::this_thread::get_id())
            return body();
        // The shared pointer keeps the queue alive after the lock is released, even if the window
        // is destroyed meanwhile.
        q = w->queue;
    }
    LRESULT result = 0;
    // Waits without the lock, because the other thread needs it to look up windows while it runs
    // the body. The result stays 0 unless the call fills it in.
    q->CallAndWait(body, MessageQueue::CallTimeout(), &result);
    return result;
}

// Does not wait and gives no sign of failure: if the window is already gone, the body is dropped.
void PostToWindowThread(HWND h, std::function<LRESULT()> body)
{
    std::shared_ptr<MessageQueue> q;
    {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        UiWindow* w = Lookup(h);
        if (!w)
            return;
        q = w->queue;
    }
    q->CallLater(std::move(body));
}

bool ServeWindowCalls() { return MessageQueue::ForCurrentThread()->ServeCalls(); }

LRESULT SendMessageA(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Taken before any early return, so the mark cannot linger and be mistaken for a later send's.
    const bool fromDispatch = InSendMessageFromDispatch();
    UiWindow* w;
    bool here;
    {
        // Another thread may be destroying the window: read its record under the lock.
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        w = Lookup(h);
        if (!w)
            return 0;
        here = w->thread == std::this_thread::get_id();
    }
    // The whole send is repeated on the window's thread, so recording and depth counting, which
    // come after this point, happen there.
    if (!here)
        return RunOnWindowThread(h, [=] { return SendMessageA(h, msg, wParam, lParam); });
    if (msg == WM_COMMAND && !fromDispatch)
        UiTestHooks::NoteCommand(h, wParam, lParam, false);
    // A depth rather than a flag, because handlers send further messages and the end of an inner
    // send must not hide the outer one.
    ++t_inSend;
    const LRESULT r = UiCallWindow(w, msg, wParam, lParam);
    --t_inSend;
    return r;
}

BOOL InSendMessage() { return t_inSend > 0; }
DWORD GetMessageTime() { return t_messageTime; }

BOOL PostMessageA(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = h;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = CursorPos();
    if (msg == WM_COMMAND)
        UiTestHooks::NoteCommand(h, wParam, lParam, true);
    // Without a window the message goes to the calling thread's own queue, and DispatchMessageA
    // later ignores it.
    if (!h) {
        MessageQueue::ForCurrentThread()->Post(m);
        return TRUE;
    }
    std::shared_ptr<MessageQueue> q;
    {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        UiWindow* w = Lookup(h);
        if (!w)
            return FALSE;
        q = w->queue;
    }
    q->Post(m);
    return TRUE;
}

// Blocks until there is a message and answers FALSE for WM_QUIT alone, which ends the usual loop.
BOOL GetMessageA(MSG* msg, HWND filter, UINT, UINT)
{
    auto q = MessageQueue::ForCurrentThread();
    for (;;) {
        if (TakeOne(msg, filter, true))
            return msg->message != WM_QUIT;
        // The hover check and the host pump may both produce messages, hence the second take
        // before sleeping.
        HoverCheck();
        UiRunHostPump();
        if (TakeOne(msg, filter, true))
            return msg->message != WM_QUIT;
        // The bounded wait lets the hover check and the host pump run again even when nothing
        // arrives.
        q->WaitForWork(q->TimeToNextTimer(std::chrono::milliseconds(g_hostPump ? 5 : 20)));
    }
}

// Makes the same two attempts as GetMessageA but does not wait. WM_QUIT answers TRUE here, so
// callers must look at the message itself.
BOOL PeekMessageA(MSG* msg, HWND filter, UINT, UINT, UINT remove)
{
    if (TakeOne(msg, filter, (remove & PM_REMOVE) != 0))
        return TRUE;
    HoverCheck();
    UiRunHostPump();
    return TakeOne(msg, filter, (remove & PM_REMOVE) != 0);
}

void PostQuitMessage(int exitCode) { MessageQueue::ForCurrentThread()->PostQuit(exitCode); }

void UiWaitForMessage(DWORD maxMs)
{
    auto q = MessageQueue::ForCurrentThread();
    UiRunHostPump();
    q->WaitForWork(q->TimeToNextTimer(std::chrono::milliseconds(maxMs)));
}

// Reads the desktop's present key state, not the queue's. The shifted symbols are those of the US
// layout.
UINT UiCharOfKey(UINT vk)
{
    const bool shift = IsInputKeyDown(VK_SHIFT);
    const bool ctrl = IsInputKeyDown(VK_CONTROL);
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives a control code: for C, 67 - 65 + 1 is 3.
        if (ctrl)
            return vk - 'A' + 1;
        return shift ? vk : vk - 'A' + 'a';
    }
    // Past the letters, Ctrl suppresses the character, so Ctrl+Enter and Ctrl+digit give none.
    if (ctrl)
        return 0;
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        // The digit is the index: Shift+2 picks position 2, which is '@'.
        return shift ? (UINT)shifted[vk - '0'] : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_MULTIPLY: return '*';
    case VK_DIVIDE: return '/';
    case VK_DECIMAL: return '.';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_1: return shift ? ':' : ';';
    }
    return 0;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const UINT ch = UiCharOfKey((UINT)msg->wParam);
    if (!ch)
        return FALSE;
    MSG c = *msg;
    // A key pressed with Alt becomes WM_SYSCHAR, which the default procedure uses to open a menu
    // by its letter.
    c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = ch;
    // The character comes next, before anything posted after the key.
    UiWindow* w = Lookup(msg->hwnd);
    auto q = w ? w->queue : MessageQueue::ForCurrentThread();
    q->PostFront(c);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    // A key press takes the tooltip away, as the pointer leaving does.
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)
        UiHideAnyTipWindow();
    // A posted command was recorded when it was posted, not again now.
    t_dispatching = true;
    const LRESULT r = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    return r;
}

namespace {
thread_local bool t_altAlone = false;   // Alt went down and nothing else since

// Opens a popup of the menu bar of h's top-level window: the item at index, or
// the one whose "&" letter is ch.
void OpenMenuBarOf(HWND h, int index, char ch)
{
    HWND top = GetAncestorTopLevel(h);
    // A disabled top-level window, such as one behind a modal dialog, opens no menu.
    if (!top || !GetMenu(top) || !IsWindowEnabled(top))
        return;
    // A letter overrides the index. The unsigned cast keeps codes above 127 from turning into huge
    // values where char is signed.
    if (ch)
        index = UiMenuBarMnemonicItem(top, (UINT)(unsigned char)ch);
    if (index >= 0)
        UiOpenMenuBarItem(top, index, true);
}
}  // namespace

// The fallback for messages a window does not handle. Several cases send further messages, so a
// window that handles the first one itself also stops those that would follow.
LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    UiWindow* w = Lookup(h);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Draws nothing, but the begin and end pair validates the window; otherwise WM_PAINT would
        // keep coming back.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->background : nullptr;
        // Answering 0 says that the background was not erased.
        if (!brush)
            return 0;
        RECT r;
        GetClientRect(h, &r);
        DcFillRect((HDC)wParam, r, brush);
        return 1;
    }
    case WM_SETTEXT: {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Setting the same text again succeeds without causing a redraw.
        if (w->text == text)
            return TRUE;
        w->text = text;
        // A frame shows its text in its caption.
        NoteWindowDrawn(w);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        auto* buf = reinterpret_cast<char*>(lParam);
        const size_t cap = (size_t)wParam;
        if (!buf || cap == 0)
            return 0;
        // One byte is kept for the terminator: with room for 4, "Hello" becomes "Hel" and the
        // answer is 3.
        const size_t n = std::min(cap - 1, w->text.size());
        memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        return (LRESULT)w->text.size();
    }
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOMOVE))
            SendMessageA(h, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
        // A frame change can alter the client area while the outer size stays the same, so it
        // reports WM_SIZE too.
        if (pos && (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED))) {
            RECT c;
            GetClientRect(h, &c);
            const WPARAM kind = IsZoomed(h) ? SIZE_MAXIMIZED : IsIconic(h) ? SIZE_MINIMIZED : SIZE_RESTORED;
            SendMessageA(h, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
        }
        return 0;
    }
    case WM_SETCURSOR: {
        // Each parent is asked before the window's own cursor is used, so the outermost one gets
        // the first say and a TRUE from it settles the shape.
        if (w->parent && SendMessageA(ToHandle(w->parent), WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(lParam) == HTCLIENT && w->cursor) {
            SetCursor(w->cursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(DcDefaultControlColour((HDC)wParam, msg));
    case WM_RBUTTONUP: {
        // The context menu comes from the default handling of the button's release,
        // so a window that takes the release itself gets none.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(h, &p);
        SendMessageA(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Unhandled wheel turns and context menus go to the parent, as on Win32.
        if (w->parent)
            return SendMessageA(ToHandle(w->parent), msg, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 still matches SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(h, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_MINIMIZE)
            ShowWindow(h, SW_MINIMIZE);
        else if ((wParam & 0xFFF0) == SC_MAXIMIZE)
            ShowWindow(h, SW_SHOWMAXIMIZED);
        else if ((wParam & 0xFFF0) == SC_RESTORE)
            ShowWindow(h, SW_RESTORE);
        return 0;
    case WM_GETDLGCODE:
        return w->cls ? w->cls->dlgCode : 0;
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
        // Alt pressed and released alone, or F10, opens the menu bar's first popup.
        t_altAlone = wParam == VK_MENU;
        if (wParam == VK_F10 && !IsInputKeyDown(VK_SHIFT) && !IsInputKeyDown(VK_CONTROL))
            OpenMenuBarOf(h, 0, '\0');
        return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        // Any other key pressed in between has cleared the mark, so releasing Alt after Alt+F
        // opens nothing here.
        if (wParam == VK_MENU && t_altAlone) {
            t_altAlone = false;
            OpenMenuBarOf(h, 0, '\0');
        }
        return 0;
    case WM_SYSCHAR:
        // Alt+letter opens the menu bar item of that "&" letter.
        t_altAlone = false;
        OpenMenuBarOf(h, -1, (char)wParam);
        return 0;
    case WM_MOUSEACTIVATE:
        return 1;
    }
    return 0;
}

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, void*)
{
    UiWindow* w = Lookup(h);
    // A null handle uses the calling thread's queue. KillTimer chooses the same way, so a timer
    // without a window must be stopped on the thread that set it.
    auto q = w ? w->queue : MessageQueue::ForCurrentThread();
    if (h && !w)
        return 0;
    q->SetTimer(h, id, elapse);
    // Zero means failure, so a timer with id 0 answers 1.
    return id ? id : 1;
}

BOOL KillTimer(HWND h, UINT_PTR id)
{
    UiWindow* w = Lookup(h);
    auto q = w ? w->queue : MessageQueue::ForCurrentThread();
    return q->KillTimer(h, id);
}

namespace {
// TrackMouseEvent hover: the window under the pointer gets WM_MOUSEHOVER once
// the pointer has rested there for the hover time.
void HoverCheck()
{
    // Filled under the lock and posted after it is released.
    std::vector<std::pair<HWND, POINT>> fire;
    {
        std::lock_guard<std::recursive_mutex> guard(TreeLock());
        HWND hover = State().hover;
        UiWindow* w = Lookup(hover);
        if (!w || !(w->trackFlags & TME_HOVER) || w->hoverFired)
            return;
        if (GetTickCount() - w->hoverStart < w->hoverTime)
            return;
        w->hoverFired = true;
        // The request is spent: another hover needs a new TrackMouseEvent call, even if the
        // pointer stays in the window.
        w->trackFlags &= ~TME_HOVER;
        POINT p = CursorPos();
        ScreenToClient(hover, &p);
        fire.push_back({hover, p});
    }
    for (auto& f : fire)
        PostMessageA(f.first, WM_MOUSEHOVER, 0, MAKELPARAM(f.second.x, f.second.y));
}
}  // namespace
