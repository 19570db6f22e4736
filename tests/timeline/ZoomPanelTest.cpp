// The zoom panel of a timeline dialog: "+" and "-" step the zoom level the
// timeline stores, the scale text names the ruler's tick spacing, the editor
// view and the ruler follow through the dialog's ZoomChange, the slider sets
// the fine percent, and each tab keeps its own zoom.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "kernel/AppPlayKernel.h"
#include "res/CommandIds.h"
#include "res/TimelineToolIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"
#include "timeline/ZoomScale.h"

#include <gtest/gtest.h>

namespace {
std::vector<TimelineSpec> TwoTimelines(int zoomLevel)
{
    TimelineSpec first{"Main", "Concert", 60000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Cam 1"}}}}};
    first.zoomLevel = zoomLevel;
    TimelineSpec second{"Second", "", 30000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "Cam 2"}}}}};
    second.zoomLevel = 5;
    return {first, second};
}

struct ZoomPanel {
    explicit ZoomPanel(int level) : s(TwoTimelines(level)) {}
    TimelineSession s;
    TimelineDialog* dialog = s.Dialog();
    CTimelineZoom* zoom = dialog ? dialog->GetZoom() : nullptr;

    void Press(UINT id)
    {
        zoom->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        s.program->ui.Pump();
    }
    const CTimeline& Stored(int index = 0) const { return *g_pProject->m_Timelines.GetAt(index); }
    CString ScaleText() const
    {
        CString text;
        zoom->m_ScaleText.GetWindowText(text);
        return text;
    }
    float ViewPixelsPerFrame() const
    {
        float ppf = 0;
        dialog->GetView()->GetTrackGeometry(&ppf, nullptr);
        return ppf;
    }
};
}  // namespace

TEST(ZoomPanel, ButtonsStepTheStoredLevelAndTheViewFollows)
{
    ZoomPanel p(8);
    ASSERT_NE(p.zoom, nullptr);
    ASSERT_TRUE(p.zoom->m_hWnd && p.zoom->IsWindowVisible());
    EXPECT_STREQ(p.ScaleText().GetString(), "1 second");
    EXPECT_EQ(p.zoom->m_ZoomInButton.m_BitmapMode, 1);

    struct Case {
        UINT button;
        int level;
        const char* text;
    };
    const Case cases[] = {{IDC_ZOOM_IN, 9, "15 frames"},  {IDC_ZOOM_IN, 10, "12 frames"},
                          {IDC_ZOOM_OUT, 9, "15 frames"}, {IDC_ZOOM_OUT, 8, "1 second"},
                          {IDC_ZOOM_OUT, 7, "2 seconds"}};
    for (const Case& c : cases) {
        CommandSpy spy(*p.dialog);
        p.Press(c.button);
        EXPECT_EQ(p.Stored().zoomLevel, c.level);
        EXPECT_STREQ(p.ScaleText().GetString(), c.text);
        EXPECT_EQ(spy.Posted(), std::vector<UINT>{ID_TIMELINE2_ZOOM_CHANGE});
        EXPECT_FLOAT_EQ(p.ViewPixelsPerFrame(), ComputeZoomScale(c.level, 0).pixelsPerFrame) << "level " << c.level;
    }
    EXPECT_EQ(p.Stored(1).zoomLevel, 5) << "the other tab's timeline keeps its zoom";

    // The editor view's zoom drag and wheel post the same button ids.
    p.zoom->PostMessage(WM_COMMAND, IDC_ZOOM_IN, 0);
    p.s.program->ui.Pump();
    EXPECT_EQ(p.Stored().zoomLevel, 8);

    // After a step the tab view centres the play cursor in the clip area.
    g_pPlayKernel->Locate(30000, 0);
    StepOutput(2);
    p.Press(IDC_ZOOM_IN);
    CTimelineView* view = p.dialog->GetView();
    RECT client{};
    p.dialog->GetClientRect(&client);
    int left = 0;
    view->GetTrackGeometry(nullptr, &left);
    EXPECT_GT(view->m_ScrollX, 0);
    EXPECT_NEAR(view->GetPlayheadX(0), (client.right - left) / 2, 2);
}

TEST(ZoomPanel, EndsOfTheScaleChangeNothing)
{
    struct Case {
        int level;
        UINT button;
        int stays;
    };
    for (const Case& c : {Case{16, IDC_ZOOM_IN, 16}, Case{1, IDC_ZOOM_OUT, 1}}) {
        ZoomPanel p(c.level);
        ASSERT_NE(p.zoom, nullptr);
        const float ppf = p.ViewPixelsPerFrame();
        CommandSpy spy(*p.dialog);
        p.Press(c.button);
        EXPECT_EQ(p.Stored().zoomLevel, c.stays);
        EXPECT_TRUE(spy.All().empty()) << "nothing posted at level " << c.level;
        EXPECT_FLOAT_EQ(p.ViewPixelsPerFrame(), ppf);
        EXPECT_STREQ(p.ScaleText().GetString(), CTimelineZoom::ScaleText(c.stays));
    }
}

TEST(ZoomPanel, ScaleTextsAndLevelsOutsideTheTable)
{
    const char* expected[] = {"5 minutes", "2 minutes", "1 minute", "20 seconds", "10 seconds", "4 seconds",
                              "2 seconds", "1 second",  "15 frames", "12 frames", "10 frames", "8 frames",
                              "6 frames",  "4 frames",  "2 frames",  "1 frame"};
    for (int level = 1; level <= 16; ++level)
        EXPECT_STREQ(CTimelineZoom::ScaleText(level), expected[level - 1]);
    EXPECT_EQ(CTimelineZoom::ScaleText(0), nullptr);
    EXPECT_EQ(CTimelineZoom::ScaleText(17), nullptr);

    // A level from a file outside 1..16 leaves the text as it was.
    ZoomPanel p(9);
    CTimeline copy;
    copy = p.Stored();
    copy.zoomLevel = 40;
    g_pProject->SetTimeline(&copy);
    p.zoom->Reload(TRUE);
    EXPECT_STREQ(p.ScaleText().GetString(), "15 frames");
    // "-" from there steps down from the top of the scale, not from 40.
    p.Press(IDC_ZOOM_OUT);
    EXPECT_EQ(p.Stored().zoomLevel, 15);
    EXPECT_STREQ(p.ScaleText().GetString(), "2 frames");
}

TEST(ZoomPanel, SliderSetsTheFinePercentByPagesOfTen)
{
    ZoomPanel p(9);
    ASSERT_NE(p.zoom, nullptr);
    CSliderCtrl& slider = p.zoom->m_Slider;
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetRangeMax(), 100);
    EXPECT_EQ(slider.GetPageSize(), 10);

    // The slider's own page step (the frame's accelerators hold Page Down).
    slider.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    p.s.program->ui.Pump();
    EXPECT_EQ(slider.GetPos(), 10);
    EXPECT_EQ(p.Stored().zoomFine, 10) << "a page moves the percent by 10";
    EXPECT_FLOAT_EQ(p.ViewPixelsPerFrame(), ComputeZoomScale(9, 10).pixelsPerFrame);

    slider.SetPos(55);
    CommandSpy spy(*p.dialog);
    p.zoom->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 55), reinterpret_cast<LPARAM>(slider.m_hWnd));
    EXPECT_EQ(p.Stored().zoomFine, 55);
    EXPECT_EQ(spy.Posted(), std::vector<UINT>{ID_TIMELINE2_ZOOM_CHANGE});

    // A reload puts the stored percent back on the slider.
    CTimeline copy;
    copy = p.Stored();
    copy.zoomFine = 30;
    g_pProject->SetTimeline(&copy);
    p.zoom->Reload(TRUE);
    EXPECT_EQ(slider.GetPos(), 30);

    // A step that lands where the slider was leaves the project unmodified.
    g_pProject->m_Modified = 0;
    p.zoom->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), reinterpret_cast<LPARAM>(slider.m_hWnd));
    EXPECT_FALSE(g_pProject->IsModified());
}

TEST(ZoomPanel, EscapeEndsTheEditToolAndThePanelIsPictured)
{
    ZoomPanel p(11);
    ASSERT_NE(p.zoom, nullptr);
    g_EditState = 10;
    MSG escape{p.zoom->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
    p.zoom->PreTranslateMessage(&escape);
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_STREQ(p.ScaleText().GetString(), "10 frames");
    p.s.program->ui.SavePng(*p.zoom, "zoom-panel.png");
    p.s.program->ui.SavePng(*g_pTimelineFrame, "timeline-with-panels.png");
}
