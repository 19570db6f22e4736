#pragma once
// The panels around the editor view: the zoom panel and the time ruler of
// each timeline dialog, and the transport panel under the tabs. Each is a
// panel of its own template; what they show and do comes with their own
// work. Here they hold their timeline copy, their place and the scale the
// dialog's scroll model needs.

#include "app/ChildDialog.h"
#include "model/Timeline.h"

#include <string>

class CTimelineZoom : public CChildDialog {
public:
    CTimelineZoom(CWnd* host, const CTimeline* timeline);
    ~CTimelineZoom() override;
    int Reload(BOOL redraw);

    CTimeline m_Timeline;
};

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

class CTimelineTool : public CChildDialog {
public:
    CTimelineTool(CWnd* host, const CTimeline* timeline);
    ~CTimelineTool() override;

    void SetTimeline(const CTimeline* timeline);
    void ApplyPlayRange() {}
    void UpdateMarkTexts() {}
    // The two info lines; a null text counts as empty.
    void SetInfoText(const char* caption, const char* values);

    CTimeline m_Timeline;
    double m_TimecodeOffsetMs = 0;
    std::string m_InfoCaption;
    std::string m_InfoValues;
};

extern CTimelineTool* g_pTimelineTool;
extern CTimelineZoom* g_pActiveZoom;
