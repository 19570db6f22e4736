// The timeline window's frame: it holds the tab view, never closes (closing
// minimises it) and hands the focus to its view.

#include "app/ChildFrames.h"
#include "timeline/TimelinesView.h"

int CTimelineFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    if (CWinApp* app = AfxGetApp()) {
        if (HICON icon = app->LoadIcon(192)) {
            SendMessage(WM_SETICON, 1 /* big */, reinterpret_cast<LPARAM>(icon));
            SendMessage(WM_SETICON, 0 /* small */, reinterpret_cast<LPARAM>(icon));
        }
    }
    m_pView = new CTimelinesView;
    RECT rect{0, 0, 0, 0};
    if (!m_pView->Create(nullptr, "Timeline View", WS_CHILD | WS_VISIBLE | WS_BORDER, rect, this,
                         AFX_IDW_PANE_FIRST_FRAME)) {
        delete m_pView;
        m_pView = nullptr;
        return -1;
    }
    SetActiveView(m_pView, FALSE);
    return 0;
}

// A click makes the editor view of a tab the frame's active view; what it
// does not take still goes to the tab view, which routes the timeline's
// commands (undo and redo among them) to the active tab.
BOOL CTimelineFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pView && GetActiveView() != m_pView && m_pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CTimelineFrame::OnSetFocus(CWnd* oldWnd)
{
    CMDIChildWnd::OnSetFocus(oldWnd);
    if (m_pView && m_pView->m_hWnd)
        m_pView->SetFocus();
}

void CTimelineFrame::OnClose() { ShowWindow(SW_SHOWMINIMIZED); }

void CTimelineFrame::OnCloseCommand() { SendMessage(WM_CLOSE); }

void CTimelineFrame::OnDestroy()
{
    CMDIChildWnd::OnDestroy();
    if (g_pTimelineFrame == this)
        g_pTimelineFrame = nullptr;
    SetActiveView(nullptr, FALSE);
    delete m_pView;
    m_pView = nullptr;
}
