/*
 * Links documents with the views that show them, and adds views that scroll and views filled from
 * a dialog template. A change travels from UpdateAllViews to the OnUpdate of the other views,
 * whose base version invalidates the window; the paint that follows runs OnPrepareDC and then
 * OnDraw. Commands go the other way, from a view to its document when the view does not take them.
 * The document's list and the view's pointer must agree, so AddView and RemoveView change both.
 * Scroll views hold one position, which UpdateBars clamps and OnPrepareDC turns into the drawing
 * origin.
 */
#include "platform/ui/View.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FormView.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WindowSystem.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CDocument::~CDocument()
{
    // These views outlive the document. With the pointer cleared, ~CView does not call RemoveView
    // on a destroyed object.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
}

void CDocument::SetTitle(const char* title) { m_strTitle = title ? title : ""; }

void CDocument::SetPathName(const char* path, BOOL)
{
    m_strPathName = path ? path : "";
    std::string p = (const char*)m_strPathName;
    const size_t slash = p.find_last_of("\\/");
    // The title is what follows the last slash of either kind: "C:\docs\a.txt" gives "a.txt", and
    // a path that ends in a slash gives an empty title.
    SetTitle(slash == std::string::npos ? p.c_str() : p.substr(slash + 1).c_str());
}

void CDocument::AddView(CView* view)
{
    // A view already in the list is not added again, so it gets one OnUpdate per round.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) {
        m_views.push_back(view);
        view->m_pDocument = this;
    }
}

void CDocument::RemoveView(CView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    // A view that has since moved to another document keeps its pointer.
    if (view && view->m_pDocument == this)
        view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The loop runs over a copy because an OnUpdate may add or remove views, which would
    // invalidate iterators into m_views. A view added meanwhile gets no call in this round.
    const auto views = m_views;
    for (CView* v : views)
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_PAINT()
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = "UiWindow";
    return TRUE;
}

BOOL CView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   void* context)
{
    return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

CFrameWnd* CView::GetParentFrame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            return f;
    return nullptr;
}

void CView::OnDraw(CDC*) {}
void CView::OnPrepareDC(CDC*, void*) {}
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL, CView*, CView*) {}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // This comes first so that a scroll view's origin is in place before OnDraw uses the DC.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs); }

void CView::OnDestroy()
{
    // The frame has to let go of this view before its window is gone. The qualified call asks
    // CFrameWnd itself, even if a derived frame has its own GetActiveView.
    if (CFrameWnd* f = GetParentFrame())
        if (f->CFrameWnd::GetActiveView() == this)
            f->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // Views with m_bAutoDelete set free themselves here, so nothing may touch the object
    // afterwards.
    if (m_bAutoDelete)
        delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view's own handlers win; the document sees a command only when they leave it.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // This message has no entry in the message map, so it is caught here and passed to the virtual
    // OnInitialUpdate.
    if (message == WM_INITIALUPDATE) {
        OnInitialUpdate();
        return 0;
    }
    // The view is activated before the click is dispatched, so that its mouse handlers run after
    // the frame has been told.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MOUSEACTIVATE) {
        if (CFrameWnd* f = GetParentFrame())
            f->SetActiveView(this);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- scroll view ----

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line)
{
    m_nMapMode = mapMode;
    m_totalLog = total;
    m_pageDev = page;
    m_lineDev = line;
    UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const { return CPoint(m_pos.x, m_pos.y); }

void CScrollView::UpdateBars()
{
    RECT c;
    GetClientRect(&c);
    // The furthest position still fills the window: a total of 1000 in a client width of 300 gives
    // maxX 700. Content smaller than the window gives 0, which pins the position to the start. As
    // OnSize also comes through here, enlarging the window pulls the position back.
    const int maxX = std::max<LONG>(0, m_totalLog.cx - c.right), maxY = std::max<LONG>(0, m_totalLog.cy - c.bottom);
    m_pos.x = std::clamp<LONG>(m_pos.x, 0, maxX);
    m_pos.y = std::clamp<LONG>(m_pos.y, 0, maxY);
    // The range is inclusive, hence the - 1. With 1000 and 300 the thumb can reach 999 - 300 + 1 =
    // 700, the same as maxX.
    SCROLLINFO h{sizeof(SCROLLINFO), SIF_ALL, 0, m_totalLog.cx - 1, (UINT)c.right, m_pos.x, m_pos.x};
    SCROLLINFO v{sizeof(SCROLLINFO), SIF_ALL, 0, m_totalLog.cy - 1, (UINT)c.bottom, m_pos.y, m_pos.y};
    SetScrollInfo(SB_HORZ, &h);
    SetScrollInfo(SB_VERT, &v);
}

void CScrollView::ScrollToPosition(POINT pt)
{
    const POINT old = m_pos;
    m_pos = pt;
    // UpdateBars clamps m_pos, so the comparison below sees the final position and a scroll
    // against the edge repaints nothing.
    UpdateBars();
    if (old.x != m_pos.x || old.y != m_pos.y)
        Invalidate();
}

// Both axes come packed in one code, horizontal in the low byte and vertical in the high byte. A
// byte of 0xFF matches no case and leaves its axis alone, which is how OnHScroll and OnVScroll
// move just one. The targets may lie outside the range, since ScrollToPosition clamps them.
BOOL CScrollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    RECT c;
    GetClientRect(&c);
    // A size of 0 falls back to the client area: a tenth of it for a line, but at least 1 so that
    // a tiny window still moves, and all of it for a page.
    const int lineX = m_lineDev.cx ? m_lineDev.cx : std::max<LONG>(1, c.right / 10);
    const int lineY = m_lineDev.cy ? m_lineDev.cy : std::max<LONG>(1, c.bottom / 10);
    const int pageX = m_pageDev.cx ? m_pageDev.cx : c.right, pageY = m_pageDev.cy ? m_pageDev.cy : c.bottom;
    int x = m_pos.x, y = m_pos.y;
    switch (LOBYTE(scrollCode)) {
    case SB_LINEUP: x -= lineX; break;
    case SB_LINEDOWN: x += lineX; break;
    case SB_PAGEUP: x -= pageX; break;
    case SB_PAGEDOWN: x += pageX; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = (int)pos; break;
    case SB_TOP: x = 0; break;
    case SB_BOTTOM: x = m_totalLog.cx; break;
    }
    switch (HIBYTE(scrollCode)) {
    case SB_LINEUP: y -= lineY; break;
    case SB_LINEDOWN: y += lineY; break;
    case SB_PAGEUP: y -= pageY; break;
    case SB_PAGEDOWN: y += pageY; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: y = (int)pos; break;
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = m_totalLog.cy; break;
    }
    return OnScrollBy(CSize(x - m_pos.x, y - m_pos.y), doScroll);
}

BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll)
{
    if (size.cx == 0 && size.cy == 0)
        return FALSE;
    if (doScroll)
        ScrollToPosition(POINT{m_pos.x + size.cx, m_pos.y + size.cy});
    // TRUE means that a move was asked for, not that the clamped position changed.
    return TRUE;
}

void CScrollView::OnPrepareDC(CDC* dc, void* info)
{
    // Lets OnDraw work in document coordinates: with m_pos.y at 50, something drawn at y 60
    // appears at 10 in the window.
    dc->SetViewportOrg(-m_pos.x, -m_pos.y);
    CView::OnPrepareDC(dc, info);
}

// Positions in the codes are sign-extended 16 bits; the scroll range stays within that.
void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*) { OnScroll(MAKEWORD(code, 0xFF), pos); }
void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*) { OnScroll(MAKEWORD(0xFF, code), pos); }

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateBars();
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint)
{
    // Integer division drops less than a full notch: a delta of 60 gives 0 and the message counts
    // as not handled. A positive delta means up, hence the minus sign.
    const int lines = -delta / WHEEL_DELTA * 3;
    if (lines == 0)
        return FALSE;
    return OnScroll(MAKEWORD(0xFF, lines < 0 ? SB_LINEUP : SB_LINEDOWN), 0);
}

// ---- form view ----

BOOL CFormView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, void* context)
{
    // The template's number is read from m_nIDHelp, so that must be set before Create.
    const UiDialogRes* res = UiFindDialogResource((int)m_nIDHelp);
    if (!res)
        return FALSE;
    if (!CView::Create(className ? className : "#32770", windowName, style | WS_CHILD, rect, parent, id, context))
        return FALSE;
    SendMessage(WM_SETFONT, (WPARAM)UiTemplateFont(res), FALSE);
    UiCreateTemplateControls(m_hWnd, res);
    // The template is measured in dialog units, while the scroll range is in pixels.
    SetScrollSizes(MM_TEXT, SIZE{UiDialogUnitsToPixelsX(res->cx, res), UiDialogUnitsToPixelsY(res->cy, res)});
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    // Puts the members' values into the controls before the base class triggers the first
    // OnUpdate.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    // The range from WM_KEYDOWN to WM_SYSCHAR holds the keyboard messages. Returning FALSE lets
    // AfxPreTranslateMessage offer the message to the parent windows.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_SYSCHAR && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        // Keys its controls take are theirs; Return and Escape stay with the
        // frame's accelerators; Tab moves between the controls.
        if (::UiDispatchKeyToControl(m_hWnd, pMsg))
            return TRUE;
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB)
            return ::IsDialogMessageA(m_hWnd, pMsg);
    }
    return FALSE;
}
