#pragma once
// The zoom panel of a timeline dialog: the zoom level 1..16 with its "-" and
// "+" buttons and the text naming the ruler's major tick spacing, and the
// fine zoom percent 0..100 on a slider. Both values live in the timeline, so
// every view of it follows; the panel tells its dialog with ZoomChange.

#include "app/ChildDialog.h"
#include "app/GradientButton.h"
#include "app/SkinnedControls.h"
#include "model/Timeline.h"

class CTimelineZoom : public CChildDialog {
public:
    CTimelineZoom(CWnd* host, const CTimeline* timeline);
    ~CTimelineZoom() override;

    // Re-reads the copy from the project; with the flag the texts follow.
    int Reload(BOOL redraw);
    void UpdateLabels();
    // The ruler's major tick spacing at a zoom level; null outside 1..16.
    static const char* ScaleText(int level);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CTimeline m_Timeline;
    CStatic m_ScaleText;
    CCustomSliderCtrl m_Slider;
    GradientButton m_ZoomOutButton;
    GradientButton m_ZoomInButton;

    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();

protected:
    BOOL OnInitDialog() override;
    void StepZoom(int delta);
    void ReadProjectCopy();
    void NotifyZoomChange();

    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()
};

extern CTimelineZoom* g_pActiveZoom;
