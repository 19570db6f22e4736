/*
 * Makes the view that fits a frame's run-time class and lays it out as the frame's pane, and
 * switches the monitor threads on and off together. Stopping clears the shared flag before it ends
 * the threads, so a window made meanwhile finds starting refused. A hold stops them as it is
 * built, and the release that brings the count back to 0 starts them.
 */
#include "monitor/MonitorViews.h"

#include "app/ChildFrames.h"
#include "monitor/PreviewMulticamView.h"
#include "monitor/PreviewTool.h"
#include "monitor/PreviewTrimView.h"
#include "monitor/VUMeterView.h"

BOOL CreateMonitorFrameView(CFrameWnd* frame)
{
    CView* view = nullptr;
    if (dynamic_cast<CPreviewTrimFrame*>(frame))
        view = new CPreviewTrimView;
    else if (dynamic_cast<CPreviewMulticamFrame*>(frame))
        view = new CPreviewMulticamView;
    else if (dynamic_cast<CVUMeterFrame*>(frame))
        view = new CVUMeterView;
    if (!view)
        return FALSE;
    // The frame's window owns the view from here: it is deleted when its window goes.
    view->m_bAutoDelete = TRUE;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 0, 0}, frame,
                      AFX_IDW_PANE_FIRST)) {
        delete view;
        return FALSE;
    }
    frame->SetActiveView(view, FALSE);
    frame->RecalcLayout();
    return TRUE;
}

namespace {

bool g_MonitorThreadsMayRun = true;
int g_MonitorThreadsHolds = 0;

}  // namespace

bool MonitorThreadsMayRun() { return g_MonitorThreadsMayRun; }

void StopMonitorThreads()
{
    g_MonitorThreadsMayRun = false;
    if (g_pPreviewTool)
        g_pPreviewTool->StopPoll();
    if (g_pVUMeterView)
        g_pVUMeterView->StopThreads();
}

void StartMonitorThreads()
{
    g_MonitorThreadsMayRun = true;
    // A panel without a window is skipped here; its OnInitDialog starts the poll later.
    if (g_pPreviewTool && g_pPreviewTool->m_hWnd)
        g_pPreviewTool->StartPoll();
    if (g_pVUMeterView && g_pVUMeterView->m_hWnd)
        g_pVUMeterView->StartThreads();
}

MonitorThreadsHold::MonitorThreadsHold()
{
    ++g_MonitorThreadsHolds;
    StopMonitorThreads();
}

void MonitorThreadsHold::Release()
{
    if (!m_Held)
        return;
    // Cleared first, so the destructor after an explicit Release does not count down twice.
    m_Held = false;
    if (--g_MonitorThreadsHolds == 0)
        StartMonitorThreads();
}
