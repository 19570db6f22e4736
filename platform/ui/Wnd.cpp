// CWnd: attaching objects to windows, creation, and the window calls.

#include "platform/ui/Wnd.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DcEngine.h"
#include "platform/ui/Font.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/WndBridge.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {
// Carries the C++ object from CreateEx to the window being created. It is per thread, so two
// threads creating windows at once cannot receive each other's object.
thread_local CWnd* t_creating = nullptr;
}

void UiSetCreatingWnd(CWnd* wnd) { t_creating = wnd; }
CWnd* UiTakeCreatingWnd()
{
    // Reading empties the slot, so an object is handed over at most once and a window created
    // later does not inherit it.
    CWnd* w = t_creating;
    t_creating = nullptr;
    return w;
}
CWnd* UiMakeWrapper(const UiWindowClass* cls) { return cls && cls->makeObject ? cls->makeObject() : new CWnd; }

void UiAttachObject(CWnd* wnd, HWND hwnd)
{
    // Both directions of the link change under the lock. For a dead handle neither does, and the
    // object keeps the handle it had.
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    if (UiWindow* w = uiwin::Lookup(hwnd)) {
        w->wnd = wnd;
        wnd->m_hWnd = hwnd;
    }
}

void UiDetachObject(CWnd* wnd)
{
    if (wnd)
        wnd->m_hWnd = nullptr;
}

LRESULT UiCallWindow(UiWindow* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND h = ToHandle(w);
    // An attached object comes first: its message map sees the message and falls back to the class
    // procedure through CWnd::DefWindowProc. Without an object the class procedure is called
    // directly.
    CWnd* object = w->wnd;
    if (object)
        return UiDispatchToObject(object, h, message, wParam, lParam);
    return w->cls && w->cls->proc ? w->cls->proc(h, message, wParam, lParam) : DefWindowProcA(h, message, wParam, lParam);
}

LRESULT UiDispatchToObject(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default() replays m_lastMsg, and a handler may cause another message to reach the same
    // object before it calls Default(). Saving here and restoring at the end makes the outer
    // handler replay its own message and not the nested one.
    const MSG saved = wnd->m_lastMsg;
    wnd->m_lastMsg.hwnd = hwnd;
    wnd->m_lastMsg.message = message;
    wnd->m_lastMsg.wParam = wParam;
    wnd->m_lastMsg.lParam = lParam;
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is gone: the object lets go of it and may delete itself.
        if (UiWindow* w = uiwin::Lookup(hwnd)) {
            // Another object may have been attached while the message was handled; its link must
            // stay.
            if (w->wnd == wnd)
                w->wnd = nullptr;
        }
        if (wnd->m_hWnd == hwnd) {
            // The handle is cleared before PostNcDestroy because an override may delete the
            // object. The destructor then finds no window and does not destroy it a second time.
            // Nothing below may touch wnd.
            wnd->m_hWnd = nullptr;
            wnd->PostNcDestroy();
        }
        return r;
    }
    // A handler may have destroyed the window and with it the object (frames
    // made by the framework delete themselves): touch the object only while
    // the window still belongs to it.
    {
        // Holding the lock across the test and the write keeps the window from being unregistered
        // by another thread in between. Lookup takes the same lock again, which a recursive mutex
        // allows.
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        UiWindow* w = uiwin::Lookup(hwnd);
        if (w && w->wnd == wnd)
            wnd->m_lastMsg = saved;
    }
    return r;
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd == HWND_BOTTOM || m_hWnd == HWND_TOPMOST || m_hWnd == HWND_NOTOPMOST)
        return;   // the insert-after markers stand for no window
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND h = m_hWnd;
        if (UiWindow* w = uiwin::Lookup(h)) {
            if (w->wnd == this) {
                // The object goes first: the window keeps working with the layer's plain object.
                w->wrapper.reset(new CWnd);
                w->wrapper->m_hWnd = h;
                w->wnd = w->wrapper.get();
            }
        }
        m_hWnd = nullptr;
        ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    // Returns the object stored in the record and creates no temporary one. The lock covers only
    // the lookup, so it does not keep the object alive after the return.
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(hwnd);
    return w ? w->wnd : nullptr;
}

// There is one link per window, hence no difference between temporary and permanent objects.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

BOOL CWnd::Attach(HWND hwnd)
{
    if (!::IsWindow(hwnd))
        return FALSE;
    UiAttachObject(this, hwnd);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    if (UiWindow* w = uiwin::Lookup(h)) {
        // The window is given its plain wrapper only if it still belongs to this object. If
        // another object took it over, that link stays and this object merely forgets the handle.
        if (w->wnd == this) {
            if (!w->wrapper)
                w->wrapper.reset(new CWnd);
            w->wrapper->m_hWnd = h;
            w->wnd = w->wrapper.get();
        }
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!::IsWindow(hwnd))
        return FALSE;
    // Attaching comes first so that PreSubclassWindow can already use m_hWnd.
    UiAttachObject(this, hwnd);
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    HWND child = ::GetDlgItem(parent->m_hWnd, (int)id);
    return child ? SubclassWindow(child) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* context)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param)
{
    HWND parentHwnd = parent ? parent->m_hWnd : nullptr;
    // As in Win32, the menu argument of a child window carries its control id. For other windows
    // the id is dropped and no menu is passed.
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>((uintptr_t)id) : nullptr;
    // Turns edges into position and size: {10, 20, 110, 50} becomes x 10, y 20, width 100, height
    // 30.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parentHwnd, menuOrId, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int cx,
                    int cy, HWND parent, HMENU menuOrId, void* param)
{
    // The initialiser follows the member order of CREATESTRUCT, where height precedes width and y
    // precedes x.
    CREATESTRUCT cs{param, nullptr, menuOrId, parent, cy, cx, y, x, (LONG)style, windowName, className, exStyle};
    if (!PreCreateWindow(cs))
        return FALSE;
    // Set only after PreCreateWindow has returned: an override that creates another window through
    // CreateEx would leave the slot empty.
    UiSetCreatingWnd(this);
    // All values come from cs and not from the parameters, so whatever PreCreateWindow changed
    // takes effect.
    HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass ? cs.lpszClass : "UiWindow", cs.lpszName, (DWORD)cs.style,
                               cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    // If creation failed before the object was taken, the slot must still be emptied, or the next
    // window on this thread could be bound to this object.
    UiTakeCreatingWnd();
    // A handle alone is not success: the object must be attached to it, and a handler may have
    // detached it or destroyed the window during creation.
    return h != nullptr && m_hWnd == h;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // OnWndMsg returns false when no handler took the message; only then does default processing
    // supply the result.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    UiWindow* w = uiwin::Lookup(m_hWnd);
    if (!w)
        return 0;
    // The class procedure holds the behaviour of the window's class, so it goes before the general
    // default. DefWindowProc on an object without a live window returns 0.
    if (w->cls && w->cls->proc)
        return w->cls->proc(m_hWnd, message, wParam, lParam);
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Uses the parameters as the message arrived, so changes a handler made to its own arguments have
// no effect here.
LRESULT CWnd::Default() { return DefWindowProc(m_lastMsg.message, m_lastMsg.wParam, m_lastMsg.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::DrawItem(LPDRAWITEMSTRUCT) {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    // The children are copied as handles and the lock is released before sending, because handlers
    // may create, destroy or reorder children, which would upset a loop over the live list.
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        if (UiWindow* w = uiwin::Lookup(m_hWnd))
            for (UiWindow* c : w->children)
                kids.push_back(ToHandle(c));
    }
    for (HWND k : kids) {
        ::SendMessageA(k, message, wParam, lParam);
        // Each child gets the message before its own children do, and those before the next
        // sibling. The object is looked up only now because the handler may have destroyed the
        // child; FromHandle then gives null.
        if (deep)
            if (CWnd* c = FromHandle(k))
                c->SendMessageToDescendants(message, wParam, lParam, deep);
    }
}

BOOL CWnd::ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint)
{
    if (!IsWindowThread(m_hWnd)) {
        // The lambda captures this local handle instead of the object, so it does not depend on
        // the CWnd still existing when it runs.
        HWND h = m_hWnd;
        PostToWindowThread(h, [=] { return (LRESULT)::MoveWindow(h, x, y, cx, cy, repaint); });
        return;
    }
    ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
}

void CWnd::MoveWindow(const RECT* r, BOOL repaint)
{
    if (r)
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}

namespace {
CWnd MarkerWnd(HWND h)
{
    CWnd w;
    w.m_hWnd = h;
    return w;
}
}  // namespace

// The markers are never windows: their handles are the Win32 insert-after values.
const CWnd CWnd::wndTop = MarkerWnd(HWND_TOP);
// At exit these objects are destroyed while holding a handle. The destructor recognises the marker
// values and returns before it would look for a window to destroy.
const CWnd CWnd::wndBottom = MarkerWnd(HWND_BOTTOM);
const CWnd CWnd::wndTopMost = MarkerWnd(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost = MarkerWnd(HWND_NOTOPMOST);

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
{
    // A null after is the same value as HWND_TOP in Win32, so without SWP_NOZORDER it asks for the
    // top of the Z order.
    return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    switch (index) {
    case GWL_STYLE: return (LONG)GetWindowLongStyle(hwnd);
    case GWL_EXSTYLE: return (LONG)GetWindowLongExStyle(hwnd);
    case GWL_ID: return GetDlgCtrlID(hwnd);
    }
    return 0;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    // Read before the change, since the caller gets the previous value. An index not handled here
    // changes nothing and returns 0.
    const LONG old = GetWindowLongA(hwnd, index);
    switch (index) {
    case GWL_STYLE: SetWindowLongStyle(hwnd, (DWORD)value); break;
    case GWL_EXSTYLE:
        // Removing all bits and then adding value replaces the extended style as a whole.
        if (CWnd* w = CWnd::FromHandle(hwnd))
            w->ModifyStyleEx(0xFFFFFFFFu, (DWORD)value);
        break;
    case GWL_ID: SetDlgCtrlID(hwnd, value); break;
    }
    return old;
}

const char* AfxRegisterWndClass(UINT, HCURSOR cursor, HBRUSH background, HICON)
{
    static std::mutex lock;
    static std::map<std::pair<HCURSOR, HBRUSH>, std::string> names;
    std::lock_guard<std::mutex> guard(lock);
    // Calls with the same cursor and background share one class; the class style and the icon play
    // no part in the choice.
    auto& name = names[{cursor, background}];
    if (name.empty()) {
        // The lookup above has already inserted the empty entry, so size() counts it and the first
        // class is "UiClass1".
        name = "UiClass" + std::to_string(names.size());
        RegisterUiClass({name.c_str(), DefWindowProcA, background, cursor, 0});   // map nodes stay put
    }
    return name.c_str();
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const { return ::GetWindowPlacement(m_hWnd, p); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// A null parent is passed on as a null handle. The result is the object of the window that
// ::SetParent returns, or null.
CWnd* CWnd::SetParent(CWnd* p) { return FromHandle(::SetParent(m_hWnd, p ? p->m_hWnd : nullptr)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(GetAncestorTopLevel(m_hWnd)); }
CWnd* CWnd::GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetNextWindow(UINT flag) const { return FromHandle(::GetWindow(m_hWnd, flag)); }
BOOL CWnd::IsChild(const CWnd* w) const { return w && ::IsChild(m_hWnd, w->m_hWnd); }

void CWnd::GetWindowText(CString& text) const
{
    const int n = GetWindowTextLength();
    // One extra byte for the terminator. The buffer starts zeroed, so it reads as an empty string
    // if the call writes nothing.
    std::vector<char> buf((size_t)n + 1);
    ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    text = buf.data();
}

int CWnd::GetWindowText(char* buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

void CWnd::SetWindowText(const char* text)
{
    if (!IsWindowThread(m_hWnd)) {
        HWND h = m_hWnd;
        // The caller's buffer may be gone when the lambda runs, so the text travels as a copy;
        // null becomes an empty string.
        std::string copy = text ? text : "";
        PostToWindowThread(h, [h, copy] { return (LRESULT)::SetWindowTextA(h, copy.c_str()); });
        return;
    }
    ::SetWindowTextA(m_hWnd, text);
}

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

void CWnd::GetClientRect(RECT* r) const
{
    // A failed call gives an empty rectangle, so callers such as CenterWindow, which pass
    // uninitialised ones, never read garbage.
    if (r && !::GetClientRect(m_hWnd, r))
        *r = RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(RECT* r) const
{
    if (r && !::GetWindowRect(m_hWnd, r))
        *r = RECT{0, 0, 0, 0};
}

void CWnd::ClientToScreen(POINT* pt) const { ::ClientToScreen(m_hWnd, pt); }
// Relies on the RECT layout: left and top form one POINT, right and bottom the next.
void CWnd::ClientToScreen(RECT* r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(r) + 1);
}
void CWnd::ScreenToClient(POINT* pt) const { ::ScreenToClient(m_hWnd, pt); }
void CWnd::ScreenToClient(RECT* r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(r) + 1);
}
void CWnd::MapWindowPoints(CWnd* to, RECT* r) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(r), 2);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT me, area;
    GetWindowRect(&me);
    // Centres on the given window, else on the parent, else on the whole screen.
    CWnd* around = alternateOwner ? alternateOwner : GetParent();
    if (around)
        around->GetWindowRect(&area);
    else
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int w = me.right - me.left, h = me.bottom - me.top;
    // Half of the spare space goes on each side: a width of 200 in an area from 100 to 500 gives
    // 100 + (400 - 200) / 2 = 200. If the window is larger than the area, it sticks out on both
    // sides.
    POINT p{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
    // So far p is in screen coordinates, but a child is positioned in its parent's client
    // coordinates.
    if (GetStyle() & WS_CHILD) {
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(&p);
    }
    SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

DWORD CWnd::GetStyle() const
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(m_hWnd);
    return w ? w->style : 0;
}

DWORD CWnd::GetExStyle() const { return GetWindowLongExStyle(m_hWnd); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    UiWindow* w = uiwin::Lookup(m_hWnd);
    if (!w)
        return FALSE;
    // Removal comes before addition, so a bit named in both ends up set: style 6, remove 2, add 8
    // gives 12.
    const DWORD next = (w->style & ~remove) | add;
    // FALSE therefore also means that nothing changed, in which case there is no repaint either.
    if (next == w->style)
        return FALSE;
    SetWindowLongStyle(m_hWnd, next);
    // Visibility is also passed through ShowWindow, not just stored as a style bit; SW_SHOWNA
    // shows the window without activating it.
    if ((remove | add) & WS_VISIBLE)
        ::ShowWindow(m_hWnd, (next & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    // The fixed flags keep size, position, order and activation, so only what the caller's flags
    // request takes place.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    Invalidate();
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    UiWindow* w = uiwin::Lookup(m_hWnd);
    if (!w)
        return FALSE;
    // Only the record changes, without repainting or restacking. A changed WS_EX_TOPMOST counts
    // the next time the Z order is settled.
    w->exStyle = (w->exStyle & ~remove) | add;
    return TRUE;
}

CWnd* CWnd::ChildWindowFromPoint(POINT pt) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, pt)); }
CWnd* CWnd::WindowFromPoint(POINT pt) { return FromHandle(::WindowFromPoint(pt)); }

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* r, BOOL erase) { ::InvalidateRect(m_hWnd, r, erase); }
void CWnd::ValidateRect(const RECT* r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(const RECT* r, void*, UINT flags) { return ::RedrawWindow(m_hWnd, r, nullptr, flags); }

CDC* CWnd::GetDC()
{
    HDC h = ::GetDC(m_hWnd);
    return h ? CDC::FromHandle(h) : nullptr;
}

CDC* CWnd::GetWindowDC()
{
    HDC h = ::GetWindowDC(m_hWnd);
    return h ? CDC::FromHandle(h) : nullptr;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc)
        return 0;
    HDC h = dc->m_hDC;
    return ::ReleaseDC(m_hWnd, h);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int id) { return ::SetDlgCtrlID(m_hWnd, id); }

void CWnd::SetDlgItemText(int id, const char* text)
{
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Cleared first, so a missing control gives empty text and length 0.
    text = "";
    if (CWnd* c = GetDlgItem(id))
        c->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    CString s;
    // The same bits can read two ways: 0xFFFFFFFF is written as -1 when signed and as 4294967295
    // otherwise.
    if (isSigned)
        s.Format("%d", (int)value);
    else
        s.Format("%u", value);
    SetDlgItemText(id, s);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    CString s;
    GetDlgItemText(id, s);
    const char* text = s;
    char* end = nullptr;
    // strtoll and strtoull set errno on overflow but do not clear it on success, so an old error
    // would look like a failed conversion.
    errno = 0;
    long long v = isSigned ? strtoll(text, &end, 10) : (long long)strtoull(text, &end, 10);
    // The whole text must be a number: "12" passes, "12a" leaves a rest, and empty text leaves end
    // at the start. Leading blanks are skipped by the conversion, trailing ones are refused.
    const bool ok = end && end != text && *end == 0 && errno == 0;
    if (translated)
        *translated = ok;
    return ok ? (UINT)v : 0;
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* c = GetDlgItem(id))
        c->SendMessage(BM_SETCHECK, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* c = GetDlgItem(id);
    return c ? (UINT)c->SendMessage(BM_GETCHECK) : 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // Both ends are included, and ids without a control are passed over. A checkId outside the
    // range clears the whole group.
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    // The exchange object carries the direction into DoDataExchange and brings back the failure
    // flag, which decides the result.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // Only the font handle goes into the lambda, so the CFont object is not touched on the other
    // thread.
    HFONT f = font ? (HFONT)font->m_hObject : nullptr;
    if (!IsWindowThread(m_hWnd)) {
        HWND h = m_hWnd;
        PostToWindowThread(h, [=] { return ::SendMessageA(h, WM_SETFONT, (WPARAM)f, redraw); });
        return;
    }
    SendMessage(WM_SETFONT, (WPARAM)f, redraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) { return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon, (LPARAM)icon)); }
void CWnd::DragAcceptFiles(BOOL accept) { ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0); }

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return UiMessageBox(m_hWnd, text, caption, type);
}

// ---- modal loops ----

BOOL CWnd::ContinueModal() { return m_inModalLoop; }

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    // This only clears the flag; RunModalLoop returns once the current handler has finished and
    // the loop tests it again.
    m_inModalLoop = false;
    ::PostMessageA(nullptr, WM_NULL, 0, 0);   // wakes the loop
}

int CWnd::RunModalLoop(DWORD)
{
    m_inModalLoop = true;
    HWND self = m_hWnd;
    MSG msg;
    // The loop also ends when the window disappears without EndModalLoop; the result is then
    // whatever m_nModalResult last held.
    while (m_inModalLoop && ::IsWindow(self)) {
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit request belongs to the outer loop: hand it back and end.
                PostQuitMessage((int)msg.wParam);
                m_nModalResult = -1;
                break;
            }
            // A message consumed by pre-translation must not be dispatched as well.
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            // Goes back for the next message, so idle work starts only when the queue is empty.
            continue;
        }
        // Idle: answers of the test hooks and command-UI updates; calls from
        // other threads were served while looking for a message.
        UiModalIdle(this);
        // Idle work may itself end the loop; testing here avoids one more wait.
        if (!m_inModalLoop)
            break;
        UiWaitForMessage(10);
    }
    // Leaving through a quit message or a vanished window does not clear the flag, and
    // ContinueModal would still report a running loop.
    m_inModalLoop = false;
    return m_nModalResult;
}
