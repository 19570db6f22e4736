#include "timeline/TimelineTimeBand.h"

#include "model/Project.h"
#include "res/TimelineResource.h"
#include "timeline/ZoomScale.h"

#include <algorithm>

CTimelineTimeBand::CTimelineTimeBand(CWnd* host, const CTimeline* timeline)
    : CChildDialog(IDD_TIMELINE_TIME_BAND, host)
{
    if (timeline)
        m_Timeline = *timeline;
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
    return static_cast<int>(std::clamp(width, 0.0, 2.0e9));
}

void CTimelineTimeBand::RefreshMarkers()
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    if (m_hWnd)
        Invalidate();
    if (m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->PostMessage(WM_COMMAND, 32841, 0);
}
