/*
 * Runs the MDI main frame: it creates the client window that holds the children, tracks which
 * child is active, and arranges them. OnCreate makes the client window, and CreateNewChild needs
 * it to build, update and activate a child. Activation passes through MDIActivate, which changes
 * m_active before it notifies the two children. Code that walks the client's children gathers
 * handles under the window tree lock and acts on them after releasing it. The children list is
 * read as running from the topmost window down.
 */
#include "platform/ui/MDIFrameWnd.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FrameworkIds.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowSystem.h"

#include <vector>

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

namespace {
constexpr UINT kMdiClientId = 0xE900;

// Window procedure of the client window. It resizes maximised children along with the client, then
// leaves the message to default handling.
LRESULT MdiClientProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_SIZE) {
        // A maximised child keeps filling the client window.
        std::vector<HWND> zoomed;
        {
            // Only handles are collected under the lock. Moving a window sends messages, and their
            // handlers could change the children list during the walk.
            std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
            if (UiWindow* c = uiwin::Lookup(h))
                for (UiWindow* k : c->children)
                    if (k->showState == SW_SHOWMAXIMIZED)
                        zoomed.push_back(ToHandle(k));
        }
        for (HWND k : zoomed)
            ::MoveWindow(k, 0, 0, LOWORD(l), HIWORD(l), TRUE);
    }
    return DefWindowProcA(h, m, w, l);
}
}  // namespace

BOOL CMDIFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    // The client window is not made here but in OnCreate, which runs while the base class creates
    // the frame window.
    return CFrameWnd::LoadFrame(resourceId, style, parent, context);
}

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 from WM_CREATE makes window creation fail, so a frame without a client window
    // never comes up.
    return CreateClient(cs, nullptr) ? 0 : -1;
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu*)
{
    // The static initialiser registers the window class once, however many frames are created.
    static bool registered = RegisterUiClass({"MDIClient", MdiClientProc, GetSysColorBrush(COLOR_3DSHADOW), nullptr, 0});
    (void)registered;
    RECT r;
    GetClientRect(&r);
    // The client first fills the whole frame; RecalcLayout later fits it to the area that
    // LayoutBars returns.
    m_hWndMDIClient = ::CreateWindowExA(WS_EX_CLIENTEDGE, "MDIClient", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                        r.right, r.bottom, m_hWnd, reinterpret_cast<HMENU>((uintptr_t)kMdiClientId),
                                        nullptr, nullptr);
    return m_hWndMDIClient != nullptr;
}

void CMDIFrameWnd::RecalcLayout(BOOL)
{
    const RECT area = LayoutBars();
    // The client handle is still null if layout runs before OnCreate has made the window.
    if (m_hWndMDIClient)
        ::MoveWindow(m_hWndMDIClient, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

CMDIChildWnd* CMDIFrameWnd::CreateNewChild(CRuntimeClass* cls, UINT resourceId, HMENU menu, HACCEL accel)
{
    if (!cls)
        return nullptr;
    CObject* object = cls->CreateObject();
    auto* child = dynamic_cast<CMDIChildWnd*>(object);
    // A class that is not a CMDIChildWnd ends here, and the object just made is deleted. Deleting
    // null is harmless if creation itself gave nothing.
    if (!child) {
        delete object;
        return nullptr;
    }
    child->m_bAutoDelete = TRUE;
    if (!child->LoadFrame(resourceId, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, this, nullptr)) {
        delete child;
        return nullptr;
    }
    (void)menu;
    // The caller's table is only a fallback: one that the child already has after LoadFrame is
    // kept.
    if (accel && !child->m_hAccelTable)
        child->m_hAccelTable = accel;
    // Only the new child's own views hear the initial update.
    child->InitialUpdateFrame(nullptr, TRUE);
    // Activation follows the initial update, so the views are updated before they receive
    // WM_MDIACTIVATE and the focus.
    MDIActivate(child);
    return child;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const
{
    if (maximized)
        *maximized = m_active && m_active->IsZoomed();
    // The IsWindow test keeps a child whose window is already gone from being returned as active.
    return m_active && ::IsWindow(m_active->m_hWnd) ? m_active : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* wnd)
{
    // Null, or a window that is not an MDI child, gives null here and leaves the frame with no
    // active child.
    auto* child = dynamic_cast<CMDIChildWnd*>(wnd);
    CMDIChildWnd* old = MDIGetActive();
    if (child == old)
        return;
    // Set before the messages go out, so a handler that calls MDIGetActive sees the new child.
    m_active = child;
    HWND oldH = old ? old->m_hWnd : nullptr;
    HWND newH = child ? child->m_hWnd : nullptr;
    // Raises the child without moving or resizing it. MDINext and ChildDestroyed depend on this
    // order when they pick a child.
    if (child)
        ::SetWindowPos(newH, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Both children hear it: wParam the one losing activation, lParam the one gaining it.
    if (old)
        old->SendMessage(WM_MDIACTIVATE, (WPARAM)oldH, (LPARAM)newH);
    if (child) {
        child->SendMessage(WM_MDIACTIVATE, (WPARAM)oldH, (LPARAM)newH);
        if (CView* v = child->GetActiveView())
            v->SetFocus();
        else
            child->SetFocus();
    }
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::ChildDestroyed(CMDIChildWnd* child)
{
    // Losing a child in the background leaves the active one alone.
    if (m_active != child)
        return;
    // Cleared first, so the MDIActivate call below finds no old child and sends nothing to the
    // window being destroyed.
    m_active = nullptr;
    // The next child on top becomes active.
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        if (UiWindow* c = uiwin::Lookup(m_hWndMDIClient))
            for (UiWindow* k : c->children)
                if (k->wnd != child && !k->destroying && (k->style & WS_VISIBLE))
                    kids.push_back(ToHandle(k));
    }
    if (!kids.empty())
        MDIActivate(CWnd::FromHandle(kids.front()));
}

// Activates the bottom child, which also raises it, so repeated calls visit the visible children
// in turn: A B C becomes C A B, then B C A.
void CMDIFrameWnd::MDINext()
{
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        if (UiWindow* c = uiwin::Lookup(m_hWndMDIClient))
            for (UiWindow* k : c->children)
                if (k->style & WS_VISIBLE)
                    kids.push_back(ToHandle(k));
    }
    if (kids.size() > 1)
        MDIActivate(CWnd::FromHandle(kids.back()));
}

namespace {
// The children to arrange: visible ones, maximised ones restored first.
std::vector<HWND> ArrangedChildren(HWND client)
{
    std::vector<HWND> kids;
    {
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        if (UiWindow* c = uiwin::Lookup(client))
            for (UiWindow* k : c->children)
                if ((k->style & WS_VISIBLE) && !k->destroying)
                    kids.push_back(ToHandle(k));
    }
    // Restoring happens outside the lock because ShowWindow sends messages. A child left maximised
    // would not keep the arranged size.
    for (HWND k : kids)
        if (IsZoomed(k))
            ::ShowWindow(k, SW_RESTORE);
    return kids;
}
}  // namespace

void CMDIFrameWnd::MDICascade()
{
    RECT area;
    ::GetClientRect(m_hWndMDIClient, &area);
    const auto kids = ArrangedChildren(m_hWndMDIClient);
    // The active child ends on top, so it goes last.
    int offset = 0;
    // Walks from the bottom child to the top one. With three children the offsets are 0, 24 and
    // 48, the topmost getting 48.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        ::MoveWindow(*it, offset, offset, area.right * 2 / 3, area.bottom * 2 / 3, TRUE);
        offset += 24;
    }
}

void CMDIFrameWnd::MDITile(int how)
{
    RECT area;
    ::GetClientRect(m_hWndMDIClient, &area);
    const auto kids = ArrangedChildren(m_hWndMDIClient);
    const int n = (int)kids.size();
    // Edges are computed from the total, not from a rounded tile size, so no gap is left: height
    // 100 with three children gives edges 0, 33, 66 and 100. With no children the loop never
    // divides by zero.
    for (int i = 0; i < n; ++i) {
        if (how & MDITILE_HORIZONTAL) {
            // One above the other, each the whole width.
            const int top = area.bottom * i / n, bottom = area.bottom * (i + 1) / n;
            ::MoveWindow(kids[(size_t)i], 0, top, area.right, bottom - top, TRUE);
        } else {
            const int left = area.right * i / n, right = area.right * (i + 1) / n;
            ::MoveWindow(kids[(size_t)i], left, 0, right - left, area.bottom, TRUE);
        }
    }
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT id)
{
    // TRUE ends the routing of the command; FALSE lets it go on to other handlers.
    switch (id) {
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return TRUE;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return TRUE;
    case ID_WINDOW_ARRANGE: return TRUE;   // no minimised children to line up here
    }
    return FALSE;
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* c = MDIGetActive();
    // With no active child the frame itself is the answer, so the result is never null.
    return c ? static_cast<CFrameWnd*>(c) : this;
}

CView* CMDIFrameWnd::GetActiveView() const
{
    CMDIChildWnd* c = MDIGetActive();
    return c ? c->GetActiveView() : CFrameWnd::GetActiveView();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    // Uses the CWnd version because the active child and its view have already been asked above.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) { return CFrameWnd::PreTranslateMessage(pMsg); }
