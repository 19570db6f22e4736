#pragma once

#include "app/ChildDialog.h"
#include "model/Timeline.h"

// The time ruler of a timeline dialog.
class CTimelineTimeBand : public CChildDialog {
public:
    CTimelineTimeBand(CWnd* host, const CTimeline* timeline);
    ~CTimelineTimeBand() override;

    int Reload(BOOL redraw);
    void ApplyZoom();
    void SetScrollX(int x) { m_ScrollX = x; }
    // The timeline's length in pixels beyond what the ruler shows (less a
    // margin of 50 pixels), never negative.
    int GetScrollableWidth();
    void UpdatePlayhead(BOOL force) {}
    void RefreshMarkers();

    CTimeline m_Timeline;
    int m_ScrollX = 0;
    float m_PixelsPerFrame = 1.0f;
};
