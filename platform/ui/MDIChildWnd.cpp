/*
 * Builds a child window inside an MDI frame's client window and routes its activation and
 * commands. LoadFrame or Create stores the frame and makes the window; mouse presses then ask that
 * frame to activate the child. Commands go to the active view, then the child, and unhandled menu
 * commands pass to the frame. On destruction the frame is told, so it can choose another child.
 */
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/MDIFrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"
#include "platform/ui/View.h"

#include <string>

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    // The cast also yields null for a null parent, so both cases fail here. The frame's client
    // window must already exist.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!frame || !frame->m_hWndMDIClient)
        return FALSE;
    m_pMDIFrame = frame;
    m_nIDHelp = resourceId;
    // The title is the string up to its first newline: "Report\nRep" gives "Report", and a string
    // without a newline is used whole.
    if (const char* s = UiFindStringResource((int)resourceId)) {
        std::string t = s;
        m_strTitle = t.substr(0, t.find('\n')).c_str();
    }
    RECT area;
    ::GetClientRect(frame->m_hWndMDIClient, &area);
    // The context is held only while CreateEx runs, for code called during creation, and is
    // cleared on success and failure alike.
    m_pendingContext = context;
    // The child takes three quarters of the client area, but at least 200 by 150: a 1000 by 180
    // client gives 750 by 150.
    const BOOL ok = CWnd::CreateEx(0, nullptr, m_strTitle, (style | WS_CHILD) & ~FWS_ADDTOTITLE, 10, 10,
                                   std::max<LONG>(200, area.right * 3 / 4), std::max<LONG>(150, area.bottom * 3 / 4),
                                   frame->m_hWndMDIClient, reinterpret_cast<HMENU>((uintptr_t)0));
    m_pendingContext = nullptr;
    return ok;
}

BOOL CMDIChildWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context)
{
    if (!parent || !parent->m_hWndMDIClient)
        return FALSE;
    m_pMDIFrame = parent;
    if (title)
        m_strTitle = title;
    m_pendingContext = context;
    const BOOL ok = CWnd::CreateEx(0, className, title, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top, parent->m_hWndMDIClient, nullptr);
    m_pendingContext = nullptr;
    return ok;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const { return m_pMDIFrame; }

void CMDIChildWnd::MDIActivate()
{
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy() { DestroyWindow(); }
void CMDIChildWnd::MDIMaximize() { ShowWindow(SW_SHOWMAXIMIZED); }
void CMDIChildWnd::MDIRestore() { ShowWindow(SW_RESTORE); }

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view, then the child itself; the MDI frame goes on from there.
    if (CView* view = GetActiveView())
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    // Goes straight to CWnd, past any CFrameWnd routing, because the view has already been asked.
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    if (m_hAccelTable)
        return CFrameWnd::PreTranslateMessage(pMsg);
    return FALSE;
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Activation comes before the press is handled, so the handler already runs in the active
    // child.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MOUSEACTIVATE) {
        if (m_pMDIFrame && m_pMDIFrame->MDIGetActive() != this)
            m_pMDIFrame->MDIActivate(this);
    }
    if (message == WM_COMMAND) {
        // Unhandled commands of the child (its view's controls) go on to the MDI frame.
        if (OnCommand(wParam, lParam))
            return 0;
        // A zero lParam means a menu or accelerator command; control notifications stop here.
        if (m_pMDIFrame && !lParam)
            return m_pMDIFrame->SendMessage(WM_COMMAND, wParam, lParam);
        return 0;
    }
    // The frame is told before the base class handles the message, while this object is still
    // valid.
    if (message == WM_NCDESTROY && m_pMDIFrame)
        m_pMDIFrame->ChildDestroyed(this);
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
