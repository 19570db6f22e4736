#include "timeline/TimelineTool.h"

#include "res/TimelineResource.h"

CTimelineTool* g_pTimelineTool = nullptr;

CTimelineTool::CTimelineTool(CWnd* host, const CTimeline* timeline) : CChildDialog(IDD_TIMELINE_TOOL, host)
{
    if (timeline)
        m_Timeline = *timeline;
}

CTimelineTool::~CTimelineTool()
{
    if (g_pTimelineTool == this)
        g_pTimelineTool = nullptr;
    DestroyChild();
}

void CTimelineTool::SetTimeline(const CTimeline* timeline)
{
    if (timeline)
        m_Timeline = *timeline;
}

void CTimelineTool::SetInfoText(const char* caption, const char* values)
{
    m_InfoCaption = caption ? caption : "";
    m_InfoValues = values ? values : "";
}
