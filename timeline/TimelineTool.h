#pragma once

#include "app/ChildDialog.h"
#include "model/Timeline.h"

#include <string>

// The transport panel under the timeline tabs.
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
