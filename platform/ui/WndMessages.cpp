// CWnd: unpacking messages for the message-map handlers, command and
// notification routing, reflection to child controls, default handlers.

#include "platform/ui/CmdUI.h"
#include "platform/ui/Dc.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Wnd.h"

namespace {

// The macros sign-extend each 16-bit half, which keeps points left of or above the origin
// negative: an lParam of 0x0014FFF6 gives (-10, 20). Plain LOWORD would turn that x into 65526.
CPoint PointOf(LPARAM lp) { return CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); }

// Turns the generic pointer stored in a map entry back into the member function type it had.
// Nothing checks the match at run time, so the entry's sig must describe the handler's true
// parameters and return type; a call through another type is undefined.
template <class F>
F As(UI_PMSG pfn)
{
    return reinterpret_cast<F>(pfn);
}

// Relies on the colour messages being numbered without gaps from WM_CTLCOLORMSGBOX to
// WM_CTLCOLORSTATIC.
bool IsCtlColor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

}  // namespace

const UI_MSGMAP* CWnd::GetThisMessageMap()
{
    // Holds nothing but the end marker, so the default handlers of CWnd are not found through this
    // map. They run when a derived class's handler calls its base version or an entry names them.
    // This also lets the FindEntry tests in OnWndMsg tell whether a derived class brought its own
    // handler.
    static const UI_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, UiSig_end, nullptr}};
    static const UI_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const UI_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// Works in three stages: commands and notifications leave through their own routes, draw and
// scroll messages may be reflected to the child that sent them, and the rest is looked up in the
// map and called according to its signature. FALSE leaves the message to the caller.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    // Commands return here whatever the outcome, so a map entry for WM_COMMAND itself would not be
    // consulted; command entries are found through OnCmdMsg instead.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // A notification without a sender window is declined before OnNotify, which needs that
        // handle for reflection. The local result is copied out only on success, so a declined
        // notification leaves *pResult alone.
        if (nm && nm->hwndFrom && OnNotify(wParam, lParam, &result)) {
            *pResult = result;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // Reflection first, unless the class has its own WM_DRAWITEM handler.
        if (!FindEntry(GetMessageMap(), WM_DRAWITEM, 0, 0) && dis &&
            ReflectLastMsg(dis->hwndItem, message, wParam, lParam, &result)) {
            *pResult = TRUE;
            return TRUE;
        }
    }
    // Only a scroll bar control puts its handle in lParam; the window's own bars send 0 and go
    // straight to the map. If the class has a handler, reflection is put off until that handler
    // calls the base OnHScroll or OnVScroll, so the control is not asked twice.
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        if (lParam && !FindEntry(GetMessageMap(), message, 0, 0) &&
            ReflectLastMsg(reinterpret_cast<HWND>(lParam), message, wParam, lParam, &result)) {
            *pResult = result;
            return TRUE;
        }
    }

    // GetMessageMap is virtual, so the search starts at the map of the most derived class.
    const UI_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    // Each case unpacks wParam and lParam in the layout of its message. Cases with a void handler
    // leave result at 0 unless they set it, and still report the message as handled.
    switch (e->sig) {
    case UiSig_lwl:
        result = (this->*As<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
        break;
    case UiSig_vv:
        (this->*As<void (CWnd::*)()>(e->pfn))();
        break;
    // The handler's int becomes the answer to the creation message; by Windows convention -1 from
    // OnCreate stops the window from being created.
    case UiSig_is:
        result = (this->*As<int (CWnd::*)(LPCREATESTRUCT)>(e->pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case UiSig_vwii:
        (this->*As<void (CWnd::*)(UINT, int, int)>(e->pfn))((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam));
        break;
    case UiSig_vii:
        (this->*As<void (CWnd::*)(int, int)>(e->pfn))(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    // The handler gets the sender's own structure, so changes made to it during
    // WM_WINDOWPOSCHANGING reach the sender.
    case UiSig_vpos:
        (this->*As<void (CWnd::*)(WINDOWPOS*)>(e->pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case UiSig_bD:
        result = (this->*As<BOOL (CWnd::*)(CDC*)>(e->pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case UiSig_hDWw: {
        // The kind of control is not in the parameters, only in the message number, so it is
        // derived here. WM_CTLCOLORMSGBOX has no case of its own and keeps the starting value.
        UINT kind = CTLCOLOR_MSGBOX;
        switch (message) {
        case WM_CTLCOLOREDIT: kind = CTLCOLOR_EDIT; break;
        case WM_CTLCOLORLISTBOX: kind = CTLCOLOR_LISTBOX; break;
        case WM_CTLCOLORBTN: kind = CTLCOLOR_BTN; break;
        case WM_CTLCOLORDLG: kind = CTLCOLOR_DLG; break;
        case WM_CTLCOLORSCROLLBAR: kind = CTLCOLOR_SCROLLBAR; break;
        case WM_CTLCOLORSTATIC: kind = CTLCOLOR_STATIC; break;
        }
        result = reinterpret_cast<LRESULT>((this->*As<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e->pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), kind));
        break;
    }
    case UiSig_vOWNER:
        (this->*As<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(e->pfn))((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        result = TRUE;
        break;
    // For example, a high word of 0xFFFF becomes -1 and then 4294967295 as UINT, so a handler that
    // casts the position to int gets -1 back.
    case UiSig_vwwx:
        // The position is 16 bits, sign-extended as the handlers of scroll codes expect.
        (this->*As<void (CWnd::*)(UINT, UINT, CScrollBar*)>(e->pfn))(
            (UINT)LOWORD(wParam), (UINT)(int)(short)HIWORD(wParam),
            // The sender may be a slider: handlers get it as CScrollBar* and compare or cast it back.
            reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case UiSig_vw:
        (this->*As<void (CWnd::*)(UINT_PTR)>(e->pfn))((UINT_PTR)wParam);
        break;
    // The hit-test code is sign-extended because some codes are negative: 0xFFFE must arrive as -2
    // (HTERROR), not 65534. The mouse message in the high word is unsigned and stays as it is.
    case UiSig_bWww:
        result = (this->*As<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                                       (UINT)(int)(short)LOWORD(lParam), HIWORD(lParam));
        break;
    case UiSig_vW:
        // The window that takes the capture comes in lParam; the focus messages name theirs in wParam.
        (this->*As<void (CWnd::*)(CWnd*)>(e->pfn))(
            FromHandle(reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? (WPARAM)lParam : wParam)));
        break;
    // Key messages: wParam is the key or character, the low word of lParam the repeat count and
    // the high word the flags. An lParam of 0x001E0001 gives repCnt 1 and flags 0x001E.
    case UiSig_vwww:
        (this->*As<void (CWnd::*)(UINT, UINT, UINT)>(e->pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case UiSig_vWp:
        (this->*As<void (CWnd::*)(CWnd*, CPoint)>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), PointOf(lParam));
        break;
    case UiSig_vwp:
        (this->*As<void (CWnd::*)(UINT, CPoint)>(e->pfn))((UINT)wParam, PointOf(lParam));
        break;
    // The high word of wParam is the wheel distance and needs its sign: 0xFF88 is -120. The low
    // word holds the key and button flags.
    case UiSig_bwsp:
        result = (this->*As<BOOL (CWnd::*)(UINT, short, CPoint)>(e->pfn))(LOWORD(wParam), (short)HIWORD(wParam),
                                                                         PointOf(lParam));
        break;
    // wParam carries two values here: the activation state in the low word and a non-zero high
    // word when the window is minimized.
    case UiSig_vwWb:
        (this->*As<void (CWnd::*)(UINT, CWnd*, BOOL)>(e->pfn))(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)),
                                                              HIWORD(wParam) != 0);
        break;
    case UiSig_vbh:
        (this->*As<void (CWnd::*)(BOOL, DWORD)>(e->pfn))((BOOL)wParam, (DWORD)lParam);
        break;
    // If A loses and B gains activation, both receive A in wParam and B in lParam. The comparison
    // with m_hWnd gives FALSE in A and TRUE in B, and both handlers get B as activateWnd and A as
    // deactivateWnd.
    case UiSig_vbWW:
        // An MDI child hears it with the window that loses activation in
        // wParam and the one that gains it in lParam.
        (this->*As<void (CWnd::*)(BOOL, CWnd*, CWnd*)>(e->pfn))(
            reinterpret_cast<HWND>(lParam) == m_hWnd, FromHandle(reinterpret_cast<HWND>(lParam)),
            FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case UiSig_vDROP:
        (this->*As<void (CWnd::*)(HDROP)>(e->pfn))(reinterpret_cast<HDROP>(wParam));
        break;
    case UiSig_vbw:
        (this->*As<void (CWnd::*)(BOOL, UINT)>(e->pfn))((BOOL)wParam, (UINT)lParam);
        break;
    case UiSig_vMINMAX:
        (this->*As<void (CWnd::*)(MINMAXINFO*)>(e->pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case UiSig_wv:
        result = (this->*As<UINT (CWnd::*)()>(e->pfn))();
        break;
    case UiSig_vwl:
        (this->*As<void (CWnd::*)(UINT, LPARAM)>(e->pfn))((UINT)wParam, lParam);
        break;
    case UiSig_vb:
        (this->*As<void (CWnd::*)(BOOL)>(e->pfn))((BOOL)wParam);
        break;
    case UiSig_iWww:
        result = (this->*As<int (CWnd::*)(CWnd*, UINT, UINT)>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                                      LOWORD(lParam), HIWORD(lParam));
        break;
    // A signature without a case counts as unhandled, so a new signature in a map also needs a
    // case here before its handlers can run.
    default:
        return FALSE;
    }
    *pResult = result;
    return TRUE;
}

// lParam tells the two sources apart: a control gives its handle and a notification code, while a
// menu or accelerator gives 0. Either way the id, with the final code, ends in OnCmdMsg for this
// window's own routing.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control) {
        // The control's own class sees its notification first (ON_CONTROL_REFLECT).
        LRESULT r = 0;
        if (ReflectLastMsg(control, WM_COMMAND, wParam, lParam, &r))
            return TRUE;
    } else {
        // Id 0 names no command, and reflected entries are looked up under id 0, so it is turned
        // away before routing.
        if (id == 0)
            return FALSE;
        // A command whose update handler disables it does not run.
        CTestCmdUI state;
        state.m_nID = id;
        // Sends the update query along the same route the command will take, so the handler that
        // would enable or grey a menu item also decides here. The test object only records the
        // answer.
        OnCmdMsg(id, (int)CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        // The high word of wParam merely separates menus (0) from accelerators (1), so it is
        // replaced and both reach the same ON_COMMAND entry.
        code = CN_COMMAND;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// wParam is ignored in favour of idFrom in the header, which is used for both reflection and
// routing.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm)
        return FALSE;
    if (ReflectLastMsg(nm->hwndFrom, WM_NOTIFY, (WPARAM)nm->idFrom, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, nm};
    // The notification code and the message number share one int so that WM_NOTIFY codes cannot be
    // confused with WM_COMMAND codes. NM_CLICK is -2, or 0xFFFE as a WORD, and with WM_NOTIFY
    // (0x004E) on top the packed value is 0x004EFFFE. The answer goes back through notify, which
    // carries pResult.
    return OnCmdMsg((UINT)nm->idFrom, (int)MAKELONG((WORD)nm->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // If no object is found for the handle, the message counts as not reflected and the parent
    // handles it.
    CWnd* c = FromHandle(child);
    return c ? c->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND: {
        const int code = HIWORD(wParam);
        // The qualified call skips overrides of OnCmdMsg, so a reflected message is looked up in
        // the control's own map and not routed on to other objects. WM_REFLECT_BASE in the high
        // word keeps these entries apart from the codes of ordinary notifications.
        return CCmdTarget::OnCmdMsg(0, (int)MAKELONG((WORD)code, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    }
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm)
            return FALSE;
        AFX_NOTIFY notify{pResult, nm};
        return CCmdTarget::OnCmdMsg(0, (int)MAKELONG((WORD)nm->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    case WM_DRAWITEM: {
        // Only classes that draw their own items take it back.
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        DWORD style = GetStyle();
        // The button and static types are values within a bit field, so the whole field is
        // compared: BS_AUTOCHECKBOX (3) shares bits with BS_OWNERDRAW (11), and a plain & would
        // accept it. TCS_OWNERDRAWFIXED is a single flag and can be tested directly.
        const bool ownerDrawn = ((style & BS_TYPEMASK) == BS_OWNERDRAW) || (style & TCS_OWNERDRAWFIXED) ||
                                ((style & SS_TYPEMASK) == SS_OWNERDRAW);
        if (!dis || !ownerDrawn)
            return FALSE;
        DrawItem(dis);
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    // Scroll messages are declined here like any message not listed, so a control takes them back
    // only by overriding OnChildNotify.
    case WM_HSCROLL:
    case WM_VSCROLL:
    default:
        return FALSE;
    }
}

// ---- defaults: each passes the message to the window's class ----

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// Handler arguments are dropped, since Default() takes none. A derived handler that passes changed
// values to its base version therefore does not change what the window's class receives.
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT)
{
    // A control that handles its own colour (reflected) is asked first.
    LRESULT r = 0;
    // The test on m_lastMsg makes sure the stored parameters really belong to a colour message,
    // and wnd != this keeps a window from reflecting to itself. A child that accepts but leaves r
    // at 0 has given no brush, so the default colour is used.
    if (wnd && IsCtlColor(m_lastMsg.message) && wnd != this &&
        wnd->OnChildNotify(m_lastMsg.message, m_lastMsg.wParam, m_lastMsg.lParam, &r) && r)
        return reinterpret_cast<HBRUSH>(r);
    (void)dc;
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    LRESULT r = 0;
    // Reached when a derived WM_DRAWITEM handler calls its base: OnWndMsg skipped reflection for
    // that class, so the control gets its chance to draw here.
    if (dis && ReflectLastMsg(dis->hwndItem, WM_DRAWITEM, m_lastMsg.wParam, reinterpret_cast<LPARAM>(dis), &r))
        return;
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    LRESULT r = 0;
    // bar is null for the window's own scroll bar, which has no control to ask. It may really
    // point to a slider, so only the CWnd part, m_hWnd, is used.
    if (bar && ReflectLastMsg(bar->m_hWnd, WM_HSCROLL, m_lastMsg.wParam, m_lastMsg.lParam, &r))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    LRESULT r = 0;
    if (bar && ReflectLastMsg(bar->m_hWnd, WM_VSCROLL, m_lastMsg.wParam, m_lastMsg.lParam, &r))
        return;
    Default();
}

void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
// The defaults that return a value hand on what Default() answered, cast to the handler's type,
// and OnWndMsg passes it to the sender as the result.
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
