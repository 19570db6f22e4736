/*
 * Runs a frame window: creates it with its menu and accelerators, hosts a view, and keeps bars and
 * view laid out in the client area. LoadFrame and Create park the creation context in
 * m_pendingContext, because OnCreate runs inside CreateEx and builds the view from it.
 * RecalcLayout lets the bars cut strips off the client area and gives the rest to the pane. The
 * idle message in WindowProc refreshes title and menu items, and prompts travel to the status bar
 * as WM_SETMESSAGESTRING.
 */
#include "platform/ui/FrameWnd.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/FrameworkIds.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowSystem.h"

#include <string>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_REBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_REBAR, OnUpdateControlBarMenu)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    // The frame owns the accelerator table, so it must outlive every use of the handle from
    // GetDefaultAccelerator.
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Fills in a window class only when the caller named none, so Create with its own className
    // keeps it.
    if (!cs.lpszClass)
        cs.lpszClass = "UiFrame";
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(UINT id)
{
    // The first table stays for the frame's life; a second load is refused instead of replacing
    // and leaking it.
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = LoadAcceleratorsById(id);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    // The frame's string is "title\n..." as in the document strings.
    if (const char* s = UiFindStringResource((int)resourceId)) {
        std::string t = s;
        // Without a newline, find gives npos and the whole string is the title; "Editor\nDoc"
        // gives "Editor".
        m_strTitle = t.substr(0, t.find('\n')).c_str();
    }
    // For a child window the menu argument of window creation is its id, so a child frame must
    // pass null here.
    HMENU menu = (style & WS_CHILD) ? nullptr : LoadMenuResource(resourceId);
    m_hMenuDefault = menu;
    // The result is ignored on purpose: a frame without accelerators is still a working frame.
    LoadAccelTable(resourceId);
    m_pendingContext = context;
    const BOOL ok = CWnd::CreateEx(0, nullptr, m_strTitle, style & ~FWS_ADDTOTITLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, menu);
    // The context is only borrowed from the caller for the creation; a pointer kept longer could
    // dangle.
    m_pendingContext = nullptr;
    if (!ok)
        return FALSE;
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                       const char* menuName, DWORD exStyle, CCreateContext* context)
{
    if (title)
        m_strTitle = title;
    HMENU menu = nullptr;
    if (menuName && IS_INTRESOURCE(menuName))
        menu = LoadMenuResource((UINT)(uintptr_t)menuName);
    m_hMenuDefault = menu;
    m_pendingContext = context;
    // rect.left alone decides for both sizes: the default rectangle has right and bottom 0, and
    // subtracting CW_USEDEFAULT from 0 gives no usable size.
    const int cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    const int cy = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    const BOOL ok = CWnd::CreateEx(exStyle, className, title, style, rect.left, rect.top, cx, cy,
                                   parent ? parent->m_hWnd : nullptr, menu);
    m_pendingContext = nullptr;
    return ok;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The parked context wins; lpCreateParams serves windows made by another route. Returning -1
    // makes the creation fail, so a frame whose requested view cannot be made does not come up.
    CCreateContext* ctx = m_pendingContext ? m_pendingContext : static_cast<CCreateContext*>(cs->lpCreateParams);
    if (ctx && ctx->m_pNewViewClass && !CreateView(ctx))
        return -1;
    return 0;
}

// Makes the view from its run-time class and links it to the document before its window is
// created, so code run during creation can already reach the document. Returns null when no class
// is given, the object is not a window, or its creation fails.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    if (auto* v = dynamic_cast<CView*>(view)) {
        v->m_bAutoDelete = TRUE;
        v->m_pDocument = context->m_pCurrentDoc;
        if (context->m_pCurrentDoc)
            context->m_pCurrentDoc->AddView(v);
    }
    RECT r{0, 0, 0, 0};
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, id, context)) {
        delete view;
        return nullptr;
    }
    // Only the first view becomes active by itself; later ones need SetActiveView.
    if (auto* v = dynamic_cast<CView*>(view))
        if (!m_pViewActive)
            m_pViewActive = v;
    RecalcLayout();
    return view;
}

CView* CFrameWnd::GetActiveView() const
{
    if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd))
        return m_pViewActive;
    return nullptr;
}

// Stores the new view before telling anyone, so GetActiveView already answers with it inside
// OnActivateView. The old view hears its loss before the new one hears its gain; with notify FALSE
// neither is told.
void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = GetActiveView();
    if (old == view)
        return;
    m_pViewActive = view;
    if (notify) {
        if (old)
            old->OnActivateView(FALSE, view, old);
        if (view)
            view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible)
{
    // Every view inside this frame (and no other) hears its initial update.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (makeVisible)
        ActivateFrame();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    // By default a visible frame is shown without being activated, and a hidden one is shown and
    // activated.
    if (cmdShow == -1)
        cmdShow = IsWindowVisible() ? SW_SHOWNA : SW_SHOW;
    ShowWindow(cmdShow);
}

void CFrameWnd::SetTitle(const char* title) { m_strTitle = title ? title : ""; }

// Builds the caption afresh from m_strTitle, which never holds the document's name, so repeated
// calls don't pile names up: document "Notes" and title "Editor" give "Notes - Editor". This runs
// at each idle, hence the window text is set only when it differs.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CString title = m_strTitle;
    if (addToTitle)
        if (CDocument* doc = GetActiveDocument())
            if (!doc->GetTitle().IsEmpty())
                title = doc->GetTitle() + " - " + m_strTitle;
    CString current;
    GetWindowText(current);
    if (current != title)
        SetWindowText(title);
}

// Each bar takes its strip from what the earlier ones left, so child order decides who gets the
// corners. In an 800 by 600 client area, a top bar 30 high leaves 0,30,800,600; a left bar 100
// wide then gets 0,30,100,600 and leaves 100,30,800,600.
RECT CFrameWnd::LayoutBars()
{
    RECT area;
    GetClientRect(&area);
    std::vector<HWND> kids;
    {
        // Handles are copied under the lock and used after it is released, since moving windows
        // runs their handlers and may change the child list.
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        if (UiWindow* w = uiwin::Lookup(m_hWnd))
            for (UiWindow* c : w->children)
                kids.push_back(ToHandle(c));
    }
    for (HWND k : kids) {
        // Toolbars, rebars and status bars place themselves along their edge.
        if (UiLayoutControlBar(CWnd::FromHandle(k), area))
            continue;
        auto* bar = dynamic_cast<CDialogBar*>(CWnd::FromHandle(k));
        if (!bar || !(bar->GetStyle() & WS_VISIBLE))   // its own state: the frame may not be shown yet
            continue;
        const CSize size = bar->m_sizeDefault;
        const DWORD align = bar->m_dwStyle;
        RECT r = area;
        if (align & CBRS_ALIGN_BOTTOM) {
            r.top = area.bottom - size.cy;
            area.bottom = r.top;
        } else if (align & CBRS_ALIGN_LEFT) {
            r.right = area.left + size.cx;
            area.left = r.right;
        } else if (align & CBRS_ALIGN_RIGHT) {
            r.left = area.right - size.cx;
            area.right = r.left;
        } else {
            // A bar without a bottom, left or right flag goes to the top.
            r.bottom = area.top + size.cy;
            area.top = r.bottom;
        }
        ::MoveWindow(k, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    return area;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    const RECT area = LayoutBars();
    // The pane is found by its id, so a view created with another id is not resized here.
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST_FRAME))
        pane->MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized frame has no useful client area; laying out then would squash the bars and the
    // view.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc)
{
    // The view covers the client area; erasing under it would only flicker.
    if (GetActiveView())
        return TRUE;
    return CWnd::OnEraseBkgnd(dc);
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    CWnd::OnDestroy();
    CWinApp* app = AfxGetApp();
    // Only the main window ends the message loop; other frames can close while the application
    // runs on.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
}

// Frames with m_bAutoDelete must live on the heap, and nothing may touch the object after this
// call. Frames owned by other code leave the flag off.
void CFrameWnd::PostNcDestroy()
{
    m_pViewActive = nullptr;
    if (m_bAutoDelete)
        delete this;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The range runs over key down, key up and character messages, with their system forms. A
    // nonzero result means the key became a command and must not be dispatched as well.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_SYSCHAR && m_hAccelTable)
        return ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg);
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CView* view = GetActiveView())
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return FALSE;
}

// Walks the menu and its popups, offering each command item to the update handlers. Id -1 marks a
// popup, which is entered by recursion, where a null submenu ends at once; id 0 is a separator.
// The loop also tests for a count of -1, which as unsigned would otherwise run on almost
// endlessly.
void CFrameWnd::UpdateMenuItems(CMenu* menu)
{
    if (!menu)
        return;
    const UINT count = menu->GetMenuItemCount();
    for (UINT i = 0; i < count && count != (UINT)-1; ++i) {
        const UINT id = menu->GetMenuItemID((int)i);
        if (id == (UINT)-1) {
            UpdateMenuItems(menu->GetSubMenu((int)i));
            continue;
        }
        if (id == 0)
            continue;
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = i;
        ui.m_pMenu = menu;
        ui.m_nIndexMax = count;
        ui.DoUpdate(this, m_bAutoMenuEnable);
    }
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IDLEUPDATECMDUI) {
        // Child frames leave this to their main frame. m_bMessageShown turns true only when a
        // status bar took a message, so a frame without one tries again at each idle.
        if (!(GetStyle() & WS_CHILD)) {
            // "Ready" once the frame first goes idle.
            if (!m_bMessageShown)
                SetMessageText(AFX_IDS_IDLEMESSAGE);
            OnUpdateFrameTitle(TRUE);
            if (CMenu* menu = GetMenu())
                UpdateMenuItems(menu);
        }
        return 0;
    }
    if (message == WM_SHOWWINDOW && wParam) {
        // Bars filled after the frame was sized (a toolbar loaded in OnCreate)
        // get their place when it shows.
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        RecalcLayout();
        return r;
    }
    // The visibility test keeps the focus from going to a hidden view; then the frame handles the
    // message itself.
    if (message == WM_SETFOCUS && GetActiveView() && ::IsWindowVisible(GetActiveView()->m_hWnd)) {
        // The view gets the keyboard when its frame does.
        GetActiveView()->SetFocus();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The search starts at the parent, so a frame never finds itself, and the nearest enclosing frame
// wins. Null means no ancestor is a frame.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            return f;
    return nullptr;
}

CControlBar* CFrameWnd::GetControlBar(UINT id)
{
    HWND h = ::GetDlgItem(m_hWnd, (int)id);
    return h ? dynamic_cast<CControlBar*>(CWnd::FromHandle(h)) : nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (!bar)
        return;
    // Showing without activation leaves the keyboard where it was; the layout after it gives or
    // takes back the bar's strip.
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

BOOL CFrameWnd::OnBarCheck(UINT id)
{
    // The bar shares its id with its View menu command (AFX_IDW_TOOLBAR is ID_VIEW_TOOLBAR).
    CControlBar* bar = GetControlBar(id);
    if (!bar)
        return FALSE;   // an MDI child without bars lets its main frame have it
    // Reads the bar's own style bit, so the toggle does not depend on whether the frame itself is
    // visible.
    ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui)
{
    if (CControlBar* bar = GetControlBar(ui->m_nID)) {
        ui->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
        return;
    }
    ui->ContinueRouting();
}

// SendMessage returns only after the handler ran, so the text need live no longer than this call.
void CFrameWnd::SetMessageText(const char* text) { SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)text); }
void CFrameWnd::SetMessageText(UINT id) { SendMessage(WM_SETMESSAGESTRING, id, 0); }

// A text wins over an id; with neither, or with an id that has no string, the pane is blanked.
// Returns the id of the previous message, which is 0 after a plain text.
LRESULT CFrameWnd::OnSetMessageString(WPARAM id, LPARAM text)
{
    auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
    if (!bar) {
        // A child frame's prompts show in its main frame's status bar.
        if (CFrameWnd* parent = GetParentFrame())
            return parent->SendMessage(WM_SETMESSAGESTRING, id, text);
        return 0;
    }
    std::string message;
    if (text) {
        message = reinterpret_cast<const char*>(text);
    } else if (id) {
        if (const char* s = UiFindStringResource((int)id)) {
            message = s;
            message = message.substr(0, message.find('\n'));   // the prompt, without the tooltip
        }
    }
    const UINT last = m_nIDLastMessage;
    m_nIDLastMessage = m_nIDTracking = (UINT)id;
    m_bMessageShown = true;
    bar->SetPaneText(0, message.c_str());
    return (LRESULT)last;
}

LRESULT CFrameWnd::OnMenuSelect(WPARAM itemAndFlags, LPARAM menu)
{
    // A hot menu item shows its prompt; the menu closing brings "Ready" back.
    const UINT id = LOWORD(itemAndFlags), flags = HIWORD(itemAndFlags);
    // Flags of 0xFFFF with a null menu mean the menu closed. For a popup the low word is a
    // position, not a command id, so it must not be looked up as a prompt; 0 blanks the pane.
    if (flags == 0xFFFF && !menu)
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    else if (flags & (MF_POPUP | MF_SEPARATOR))
        m_nIDTracking = 0;
    else
        m_nIDTracking = id;
    SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
    return 0;
}
