#include "timeline/TimelineZoom.h"

#include "model/Project.h"
#include "res/TimelineResource.h"

CTimelineZoom* g_pActiveZoom = nullptr;

CTimelineZoom::CTimelineZoom(CWnd* host, const CTimeline* timeline) : CChildDialog(IDD_TIMELINE_ZOOM, host)
{
    if (timeline)
        m_Timeline = *timeline;
}

CTimelineZoom::~CTimelineZoom()
{
    if (g_pActiveZoom == this)
        g_pActiveZoom = nullptr;
    DestroyChild();
}

int CTimelineZoom::Reload(BOOL redraw)
{
    if (!g_pProject)
        return -1;
    g_pProject->GetTimeline(&m_Timeline);
    if (redraw && m_hWnd)
        Invalidate();
    return 0;
}
