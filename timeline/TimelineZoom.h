#pragma once

#include "app/ChildDialog.h"
#include "model/Timeline.h"

// The zoom panel of a timeline dialog.
class CTimelineZoom : public CChildDialog {
public:
    CTimelineZoom(CWnd* host, const CTimeline* timeline);
    ~CTimelineZoom() override;
    int Reload(BOOL redraw);

    CTimeline m_Timeline;
};

extern CTimelineZoom* g_pActiveZoom;
