/*
 * Gives the zoom, ruler and transport panels their own copy of the timeline. The constructors copy
 * the caller's timeline, and the reloads overwrite that copy from the project. The ruler derives
 * pixels per frame from the copy's zoom values and its scrollable width from that scale, so the
 * zoom must be applied before the width is asked for. The zoom and transport panels clear their
 * global pointer on destruction, but only if it still names them.
 */
#include "timeline/TimelinePanels.h"

#include "model/Project.h"
#include "res/TimelineResource.h"
#include "timeline/ZoomScale.h"

#include <algorithm>

CTimelineTool* g_pTimelineTool = nullptr;
CTimelineZoom* g_pActiveZoom = nullptr;

static void CopyTimeline(CTimeline& into, const CTimeline* from)
{
    // A null source leaves the destination as it was.
    if (from)
        into = *from;
}

CTimelineZoom::CTimelineZoom(CWnd* host, const CTimeline* timeline) : CChildDialog(IDD_TIMELINE_ZOOM, host)
{
    CopyTimeline(m_Timeline, timeline);
}

CTimelineZoom::~CTimelineZoom()
{
    if (g_pActiveZoom == this)
        g_pActiveZoom = nullptr;
    DestroyChild();
}

int CTimelineZoom::Reload(BOOL redraw)
{
    // Without a project the copy stays unchanged and the caller gets -1.
    if (!g_pProject)
        return -1;
    g_pProject->GetTimeline(&m_Timeline);
    if (redraw && m_hWnd)
        Invalidate();
    return 0;
}

CTimelineTimeBand::CTimelineTimeBand(CWnd* host, const CTimeline* timeline)
    : CChildDialog(IDD_TIMELINE_TIME_BAND, host)
{
    CopyTimeline(m_Timeline, timeline);
    ApplyZoom();
}

CTimelineTimeBand::~CTimelineTimeBand() { DestroyChild(); }

int CTimelineTimeBand::Reload(BOOL redraw)
{
    if (!g_pProject)
        return -1;
    g_pProject->GetTimeline(&m_Timeline);
    ApplyZoom();
    if (redraw && m_hWnd)
        Invalidate();
    return 0;
}

void CTimelineTimeBand::ApplyZoom()
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    m_PixelsPerFrame = ComputeZoomScale(m_Timeline.zoomLevel, m_Timeline.zoomFine).pixelsPerFrame;
}

int CTimelineTimeBand::GetScrollableWidth()
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const double lengthPx = static_cast<double>(FrameOfMs(m_Timeline.length)) * m_PixelsPerFrame;
    const double width = lengthPx - (client.right - 50);
    // The upper limit keeps the conversion to int within range for very long timelines at a high
    // zoom.
    return static_cast<int>(std::clamp(width, 0.0, 2.0e9));
}

void CTimelineTimeBand::RefreshMarkers()
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    if (m_hWnd)
        Invalidate();
    // Posted rather than sent, so the host handles the command after this call has returned.
    if (m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->PostMessage(WM_COMMAND, 32841, 0);
}

CTimelineTool::CTimelineTool(CWnd* host, const CTimeline* timeline) : CChildDialog(IDD_TIMELINE_TOOL, host)
{
    CopyTimeline(m_Timeline, timeline);
}

CTimelineTool::~CTimelineTool()
{
    if (g_pTimelineTool == this)
        g_pTimelineTool = nullptr;
    DestroyChild();
}

void CTimelineTool::SetTimeline(const CTimeline* timeline) { CopyTimeline(m_Timeline, timeline); }

void CTimelineTool::SetInfoText(const char* caption, const char* values)
{
    // Null texts are stored as empty strings.
    m_InfoCaption = caption ? caption : "";
    m_InfoValues = values ? values : "";
}
