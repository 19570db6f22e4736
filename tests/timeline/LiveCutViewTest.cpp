// The camera keys in the running program: a press cuts the project's
// timeline at the play frame and the editor view shows it at once; a held
// key cuts once; no cut while a drag owns the timeline.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/MainFrm.h"
#include "kernel/AppPlayKernel.h"
#include "model/Timecode.h"
#include "model/Track.h"
#include "timeline/EditState.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<TimelineSpec> TwoAngles()
{
    return {{"Angles",
             "Angles",
             8000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "One"}}}, {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Two"}}}}}};
}

// Angle two off air, as a multicam recording starts.
void TakeOffAir(CTimelineView* view, int track)
{
    CTimeline copy;
    copy.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    CComponent* clip = copy.m_Tracks.GetAt(track)->m_Components.GetAt(0);
    clip->sourceDuration = 100000;
    clip->videoDisabled = clip->audioDisabled = 1;
    g_pProject->SetTimeline(&copy);
    view->ReloadTimeline(TRUE);
}

int ClipCount(const CTimeline& timeline, int track) { return timeline.m_Tracks.GetAt(track)->m_Components.GetCount(); }

// The ms where the piece of `track` that is on air starts; -1 for none.
double OnAirStart(const CTimeline& timeline, int track)
{
    for (int32_t i = 0; const CComponent* c = timeline.m_Tracks.GetAt(track)->m_Components.GetAt(i); ++i)
        if (c->videoDisabled == 0)
            return c->start;
    return -1;
}

}  // namespace

TEST(LiveCutView, CameraKeysCutAtThePlayFrameOncePerPress)
{
    TimelineSession s(TwoAngles());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    TakeOffAir(view, 1);
    g_pPlayKernel->Locate(2000, 0);
    StepOutput(3);
    s.program->ui.Pump();
    const int64_t frame = std::llround(g_pPlayKernel->GetCurrentFrame());
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frame));
    const double cutMs = tc.GetMilliseconds();

    s.program->ui.KeyPress(view->m_hWnd, '2');
    // The view's own copy shows the cut at once.
    ASSERT_EQ(ClipCount(view->m_Timeline, 1), 2);
    EXPECT_DOUBLE_EQ(OnAirStart(view->m_Timeline, 1), cutMs);
    EXPECT_DOUBLE_EQ(OnAirStart(view->m_Timeline, 0), 0);
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    char label[kUndoLabelSize];
    ASSERT_TRUE(g_pProject->GetUndoInfo(label));
    EXPECT_STREQ(label, "Multicam 2");

    // Held down: the repeats of the key are no new presses.
    SetFocus(view->m_hWnd);
    InjectKey(WM_KEYDOWN, '1');
    InjectKey(WM_KEYDOWN, '1');
    InjectKey(WM_KEYDOWN, '1');
    s.program->ui.Pump();
    InjectKey(WM_KEYUP, '1');
    s.program->ui.Pump();
    EXPECT_EQ(g_pProject->GetUndoCount(), 2);
    EXPECT_EQ(ClipCount(view->m_Timeline, 1), 1) << "cut back in the same frame: merged again";

    // A drag owns the timeline: the key does nothing.
    g_EditState = EDIT_STATE_DRAGGING;
    s.program->ui.KeyPress(view->m_hWnd, '2');
    g_EditState = 0;
    EXPECT_EQ(g_pProject->GetUndoCount(), 2);

    // A key above the angles does nothing either.
    s.program->ui.KeyPress(view->m_hWnd, '5');
    EXPECT_EQ(g_pProject->GetUndoCount(), 2);
}

// Ten cuts over four angles while the output steps on: every cut is on the
// view at once and exactly one angle is on air at every cut frame.
TEST(LiveCutView, TenCutsOverFourAnglesShowOnTheTimeline)
{
    TimelineSession s({{"Angles",
                        "Angles",
                        20000,
                        {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 20000, "Cam 1"}}},
                         {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 20000, "Cam 2"}}},
                         {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 20000, "Cam 3"}}},
                         {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 20000, "Cam 4"}}}}}});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    for (int track = 1; track < 4; ++track)
        TakeOffAir(view, track);
    const int keys[10] = {2, 3, 1, 4, 2, 1, 3, 4, 1, 2};
    for (int i = 0; i < 10; ++i) {
        g_pPlayKernel->Locate(1000.0 + 1600.0 * i, 0);
        StepOutput(2);
        s.program->ui.Pump();
        const double frame = std::round(g_pPlayKernel->GetCurrentFrame());
        s.program->ui.KeyPress(view->m_hWnd, static_cast<UINT>('0' + keys[i]));
        int onAir = 0;
        CTimecode tc;
        tc.SetFrames(frame);
        for (int track = 0; track < 4; ++track)
            for (int32_t k = 0; const CComponent* c = view->m_Timeline.m_Tracks.GetAt(track)->m_Components.GetAt(k); ++k)
                if (c->videoDisabled == 0 && c->start <= tc.GetMilliseconds() && tc.GetMilliseconds() < c->stop) {
                    ++onAir;
                    EXPECT_EQ(track, keys[i] - 1) << "cut " << i;
                }
        EXPECT_EQ(onAir, 1) << "cut " << i;
    }
    EXPECT_EQ(g_pProject->GetUndoCount(), 10);
    view->RefreshView();
    view->UpdateWindow();
    s.program->ui.SavePng(*view, "live-cut-ten-cuts.png");
}

// The chosen angle has a gap under the play position: nothing changes, no
// undo entry, and the status bar says why.
TEST(LiveCutView, AngleWithoutAClipAtThePlayPositionSaysSo)
{
    TimelineSession s({{"Gap",
                        "Gap",
                        8000,
                        {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "One"}}},
                         {TRACK_VIDEO, {{COMPONENT_VIDEO, 4000, 8000, "Two"}}}}}});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    TakeOffAir(view, 1);
    g_pPlayKernel->Locate(2000, 0);
    StepOutput(2);
    s.program->ui.Pump();
    s.program->ui.KeyPress(view->m_hWnd, '2');
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
    EXPECT_EQ(ClipCount(view->m_Timeline, 0), 1);
    EXPECT_EQ(OnAirStart(view->m_Timeline, 0), 0);
    ASSERT_TRUE(g_StatusBar.m_hWnd != nullptr);
    EXPECT_STREQ(static_cast<const char*>(g_StatusBar.GetPaneText(0)), "Camera 2 has no clip at the play position");
}
