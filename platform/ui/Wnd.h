/*
 * Each CWnd holds one window handle, and FromHandle leads back from a handle to its object, so
 * code can move between the two views. OnWndMsg sorts an incoming message: commands and
 * notifications go to OnCommand and OnNotify, while others are looked up in the message map of the
 * object's class and unpacked into handler arguments. A notification from a child control is first
 * offered to the child through ReflectLastMsg and OnChildNotify, and the parent acts on it only if
 * the child declines. The default handlers end in Default(), which takes no arguments and works
 * for the message in progress, kept in m_lastMsg, so they belong inside the dispatch of that
 * message.
 */
#pragma once
// A window as the program sees it: a C++ object attached to a window handle,
// receiving its messages through the message maps of its class.

#include "platform/ui/CmdTarget.h"
#include "platform/ui/GdiTypes.h"
#include "platform/ui/WinUser.h"

class CDC;
class CFont;
class CMenu;
class CScrollBar;
class CFrameWnd;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // Null while no window is attached. Dispatch also compares it with handles found in messages,
    // for instance to tell whether this window is the one being activated.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
    operator HWND() const { return this ? m_hWnd : nullptr; }

    // The object of a handle; windows created without an object get a plain
    // CWnd of the layer that lives as long as the window.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Puts this object in place of the one that receives hwnd's messages; the
    // class's own behaviour stays underneath (DefWindowProc).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    // Takes position and size as x, y, cx, cy rather than a RECT. By Windows convention the
    // menuOrId argument is a menu for a top-level window and the control id, cast to HMENU, for a
    // child. A derived class that declares any CreateEx of its own hides both overloads unless it
    // adds a using declaration.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  int x, int y, int cx, int cy, HWND parent, HMENU menuOrId, void* param = nullptr);
    virtual BOOL DestroyWindow();
    // The structure comes by non-const reference, so an override can change style, size or class
    // name before the window exists.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PostNcDestroy();
    virtual void PreSubclassWindow();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value says whether the message was handled; the answer for the sender travels
    // separately in *pResult, which is written only when TRUE is returned. A handler that answers
    // 0 therefore still counts as having handled its message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // TRUE means the command needs no further routing. That includes a command which was refused
    // because its update handler disabled it, so TRUE is no proof that a handler ran.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called on the child with a message that its parent received. This is the point to override
    // for a control that answers its own colour or scroll messages, because the base version
    // declines those.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The non-virtual body behind OnChildNotify. It looks for reflected WM_COMMAND and WM_NOTIFY
    // entries in the control's own map and sends WM_DRAWITEM to DrawItem.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    static BOOL ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Reached through reflection only when the control's style marks it as owner-drawn; see
    // ReflectChildNotify.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);
    int RunModalLoop(DWORD flags = 0);
    LRESULT Default();
    // Points into this object instead of giving a copy, so what it shows changes when m_lastMsg
    // does. Copy the MSG if it is needed after the current handler.
    const MSG* GetCurrentMessage() const { return &m_lastMsg; }
    // Sends WM_IDLEUPDATECMDUI to this window and its descendants.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // Placement and state.
    BOOL ShowWindow(int cmd);
    // The last two numbers are a width and a height, not a right and bottom edge: the RECT {10,
    // 20, 110, 70} corresponds to 10, 20, 100, 50.
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CFrameWnd* GetParentFrame() const;
    CWnd* GetWindow(UINT cmd) const;
    CWnd* GetTopWindow() const;
    CWnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const;
    BOOL IsChild(const CWnd* wnd) const;
    void GetWindowText(CString& text) const;
    int GetWindowText(char* buffer, int size) const;
    int GetWindowTextLength() const;
    void SetWindowText(const char* text);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* pt) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* pt) const;
    void ScreenToClient(RECT* rect) const;
    void MapWindowPoints(CWnd* to, RECT* rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    CWnd* ChildWindowFromPoint(POINT pt) const;
    static CWnd* WindowFromPoint(POINT pt);

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    void UpdateWindow();
    // The default flags only mark the area as needing paint and erasing. Without RDW_UPDATENOW the
    // drawing waits for a later WM_PAINT.
    BOOL RedrawWindow(const RECT* rect = nullptr, void* region = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE);
    // Pair each GetDC or GetWindowDC with a ReleaseDC on the same window once drawing is finished.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);

    // Children and dialogs.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // A result of 0 can be a real zero or a failed conversion; only translated tells them apart.
    // With isSigned a negative number comes back in the UINT, so -5 reads as 4294967291 until it
    // is cast to int.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    // TRUE moves values from the controls into the variables, FALSE from the variables into the
    // controls. Both directions run through the same DoDataExchange, so an override must work
    // either way.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(class CDataExchange* pDX);

    // Fonts, menus, timers, icons.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);
    HICON SetIcon(HICON icon, BOOL bigIcon);
    void DragAcceptFiles(BOOL accept = TRUE);

    // Scroll bars of the window itself (WS_HSCROLL/WS_VSCROLL).
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL);
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    void ScrollWindow(int dx, int dy, const RECT* rect = nullptr, const RECT* clip = nullptr);

    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    // Handlers with their defaults (which pass the message on).
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    // These handlers are not virtual. A derived class replaces one by listing its own function in
    // its message map, and the signature has to agree with the one OnWndMsg uses for that entry.
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    // ctlColor is one of the CTLCOLOR_ kinds, worked out from the message number. The returned
    // brush is used after the handler ends, so it must outlive the call.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDrawItem(int idCtl, LPDRAWITEMSTRUCT dis);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnKeyDown(UINT ch, UINT repCnt, UINT flags);
    afx_msg void OnKeyUp(UINT ch, UINT repCnt, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repCnt, UINT flags);
    afx_msg void OnSysKeyDown(UINT ch, UINT repCnt, UINT flags);
    // A menu asked for from the keyboard carries an lParam of -1, which arrives here as the point
    // (-1, -1). Other positions are in screen coordinates.
    afx_msg void OnContextMenu(CWnd* wnd, CPoint pos);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseHover(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    // delta is signed: one notch towards the user is -120. The point is in screen coordinates,
    // unlike that of the button and move handlers.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnActivateApp(BOOL active, DWORD threadId);
    // Both the losing and the gaining child get this message; activate is TRUE only in the one
    // that gains activation.
    afx_msg void OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd* deactivateWnd);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnEnable(BOOL enable);
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd* wnd);

    // Insert-after markers for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // The static function names the map of this one class, which lets a derived map link to it;
    // the virtual GetMessageMap finds the map of the object's real class.
    static const UI_MSGMAP* GetThisMessageMap();
    const UI_MSGMAP* GetMessageMap() const override;

protected:
    // The message being dispatched. OnCtlColor, OnDrawItem and the scroll handlers read their raw
    // parameters from here, so calling one of them outside its own message would forward the
    // parameters of another.
    MSG m_lastMsg{};
    int m_nModalResult = -1;
    bool m_inModalLoop = false;
    friend LRESULT UiDispatchToObject(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    friend struct UiWndAccess;
};

// Application-level helpers.
CWnd* AfxGetMainWnd();
// A window class with the given class style, cursor, background and icon;
// answers its name for CreateEx. The same arguments give the same class.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_ID (-12)
// Class style bits for AfxRegisterWndClass, joined with |: CS_VREDRAW, CS_HREDRAW and CS_DBLCLKS
// together give 0x000B. A class without CS_DBLCLKS gets no double-click messages.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
