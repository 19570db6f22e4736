// The timeline dialog during playback: the shuttle keys and Space reach the
// kernel, the view follows the play cursor on the UI thread's timer, and the
// scroll model and movie range keep their values in range.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"
#include "timeline/ZoomScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Ten minutes at five pixels a frame: far wider than the view.
constexpr int kPixelsPerFrame = 5;
// At 25 frames a second the 600000 ms are 15000 frames, or 75000 pixels at zoom level 12, which
// ComputeZoomScale turns into kPixelsPerFrame. The level and the constant have to change together,
// since the tests convert pixels to frames with the constant.
std::vector<TimelineSpec> LongTimeline()
{
    TimelineSpec spec{"Long", "Long", 600000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 600000, "Cam"}}}}};
    spec.zoomLevel = 12;
    return {spec};
}

// Playback in step with the dialog's timer: one output frame a pass.
void PlayFrames(TimelineDialog* dialog, int frames)
{
    // Output and tick alternate, so the view gets a chance to follow after each frame. Stepping
    // all the frames first would let the cursor run ahead of the view, which the manual scroll
    // test does on purpose.
    for (int i = 0; i < frames; ++i) {
        StepOutput(1);
        dialog->PollTick();
    }
}

int PlayState()
{
    PlayStatus status;
    g_pPlayKernel->GetPlayStatus(&status);
    return status.state;
}
}  // namespace

TEST(PlaybackKeys, ShuttleKeysAndSpaceReachTheKernel)
{
    TimelineSession s(LongTimeline());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // Far from both ends, so a backward shuttle never reaches the start.
    g_pPlayKernel->Locate(300000, 0);
    StepOutput(2);
    // The keys are handled by the window they reach, so the view takes the focus before the first
    // one is sent.
    view->SetFocus();
    UiTestApp& ui = s.program->ui;
    struct Case {
        UINT key;
        bool ctrl, shift;
        int step;
    } cases[] = {
        {'J', false, false, -1}, {'J', false, false, -2}, {'J', false, false, -3}, {'J', true, false, -1},
        {'J', false, true, -2},  {'J', true, true, -3},   {'K', false, false, 0},  {'L', false, false, 1},
        {'L', true, false, 1},   {'L', false, true, 2},   {'L', true, true, 3},    {'P', false, false, 4},
        {'P', true, false, 5},   {'P', false, true, 6},   {'P', true, true, 7},    {'U', false, false, -4},
        {'U', true, false, -5},  {'U', false, true, -6},  {'U', true, true, -7},   {'K', true, true, 0},
    };
    // The rows build on each other and must stay in this order. Plain J and L count from the step
    // before, so three Js give -1, -2, -3, while a modifier sets a fixed step: Ctrl+J goes from -3
    // straight to -1, and Ctrl+L stays at 1 where a plain L would give 2.
    for (const Case& c : cases) {
        ui.KeyPress(view->m_hWnd, c.key, c.ctrl, c.shift);
        ui.Pump();
        EXPECT_EQ(g_pPlayKernel->shuttleStep.load(), c.step)
            << char(c.key) << (c.ctrl ? " ctrl" : "") << (c.shift ? " shift" : "");
    }
    // Steps stop at 10.
    g_pPlayKernel->SetShuttleStep(10);
    // Plain L is the form that adds one, so without the limit this press would give 11.
    ui.KeyPress(view->m_hWnd, 'L');
    ui.Pump();
    EXPECT_EQ(g_pPlayKernel->shuttleStep.load(), 10);
    ui.KeyPress(view->m_hWnd, 'K');
    ui.Pump();
    EXPECT_EQ(PlayState(), KERNEL_PAUSED) << "K pauses";

    // Space toggles, and this half relies on K having just paused the kernel: the first press must
    // play and the second pause again.
    ui.KeyPress(view->m_hWnd, VK_SPACE);
    ui.Pump();
    EXPECT_EQ(PlayState(), KERNEL_PLAYING);
    ui.KeyPress(view->m_hWnd, VK_SPACE);
    ui.Pump();
    EXPECT_EQ(PlayState(), KERNEL_PAUSED);
}

TEST(PlaybackKeys, ViewFollowsThePlayCursorDuringPlaybackOnlyWhenNotScrolledByHand)
{
    g_AppConfig.m_MainConfig.isAutoScrollEnabled = 1;
    g_AppConfig.m_MainConfig.iAutoScrollSize = 100;
    TimelineSession s(LongTimeline());
    TimelineDialog* dialog = s.Dialog();
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // Without room to scroll, the check below for an unmoved view would pass for the wrong reason.
    ASSERT_GT(dialog->GetRuler()->GetScrollableWidth(), 0);
    RECT client{};
    dialog->GetClientRect(&client);
    int left = 0;
    view->GetTrackGeometry(nullptr, &left);
    // The play cursor reaches the last 80 pixels after this many frames.
    const int frames = (client.right - left - 60) / kPixelsPerFrame;
    // With a client width of 900 and left at 100, for example, frames is 740 / 5 = 148 and the
    // cursor ends at x 840. Integer division loses at most 4 pixels, so the cursor lands 60 to 64
    // pixels from the right edge, inside the last 80.
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    EXPECT_EQ(PlayState(), KERNEL_PLAYING);

    // Scrolled by hand: the view stays where the user put it.
    g_ManualScroll = 1;
    StepOutput(frames);
    // Twelve passes are twice as many as the six that are enough to move the view once the manual
    // scroll has ended.
    for (int i = 0; i < 12; ++i)
        dialog->PollTick();
    EXPECT_EQ(view->m_ScrollX, 0);
    EXPECT_GT(view->GetPlayheadX(0), client.right - 80);
    // Letting go of the bar ends the manual scroll.
    dialog->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(dialog->GetScrollBar().m_hWnd));
    EXPECT_EQ(g_ManualScroll, 0);

    // Taken before the passes, because the scroll distance is worked out from where the cursor
    // stood. No output is stepped in between, so a change in its x comes from scrolling alone.
    const int x = view->GetPlayheadX(0);
    for (int i = 0; i < 6; ++i)
        dialog->PollTick();
    const int w = client.right - left;
    // With w 800 and x 840 this is 440 / 3, cut to 146. The six passes must add up to one such
    // step: a second one would start from x 694 and bring the total to 244.
    const int expected = static_cast<int>(static_cast<float>(x - w / 2) / 3.0f);
    EXPECT_EQ(view->m_ScrollX, expected) << "a third of the way to the middle";
    EXPECT_LT(view->GetPlayheadX(0), x);
    EXPECT_GT(dialog->GetScrollBar().GetScrollPos(), 0);

    // The dialog's own timer runs the same pass on the UI thread.
    EXPECT_EQ(dialog->m_TimerRunning, 1);
    // Read before pumping, as the wait ends when this value changes. PollTick is not called here,
    // so the change has to come from the dialog's timer message.
    const int64_t polled = dialog->m_LastPolledMs;
    StepOutput(2);
    EXPECT_TRUE(s.program->ui.PumpUntil([&] { return dialog->m_LastPolledMs != polled; }, 2000));

    // Playback goes on and the view keeps up.
    const int before = view->m_ScrollX;
    // 200 frames move the cursor 1000 pixels along the timeline. The view closes the gap in
    // partial steps and may lag, so half that distance is enough, as long as the cursor stays on
    // screen.
    PlayFrames(dialog, 200);
    EXPECT_GT(view->m_ScrollX, before + 500);
    EXPECT_LT(view->GetPlayheadX(0), client.right);
    EXPECT_GT(view->GetPlayheadX(0), left + 80);
    // The header's source timecode moved on with the play cursor.
    view->UpdateWindow();
    ASSERT_FALSE(view->m_TrackClipInfo.empty());
    EXPECT_EQ(view->m_TrackClipInfo[0].found, 1);
    // The one clip starts at 0, so its source frame and the timeline's frame are the same number.
    // The tolerance of 2 allows for the header being drawn slightly earlier than the kernel is
    // asked.
    EXPECT_NEAR(static_cast<double>(view->m_TrackClipInfo[0].mediaFrame), g_pPlayKernel->GetCurrentFrame(), 2);
    s.program->ui.Pump();
    s.program->ui.SavePng(*dialog, "follow-cursor.png");
    g_pPlayKernel->Pause();
}

TEST(PlaybackKeys, FollowingLeavesThePointerAloneUnlessTheRazorIsArmed)
{
    g_AppConfig.m_MainConfig.isAutoScrollEnabled = 1;
    g_AppConfig.m_MainConfig.iAutoScrollSize = 100;
    TimelineSession s(LongTimeline());
    TimelineDialog* dialog = s.Dialog();
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    ::SetCursorPos(3, 3);
    RECT client{};
    dialog->GetClientRect(&client);
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    // The flag is a global that outlives a session, and a value of 1 left behind would keep the
    // view from following.
    g_ManualScroll = 0;
    // client.right / 5 frames already cover the full client width and 10 more go past it, so the
    // view has to scroll, whatever size the window has.
    PlayFrames(dialog, client.right / kPixelsPerFrame + 10);
    ASSERT_GT(view->m_ScrollX, 0);
    POINT p{};
    ::GetCursorPos(&p);
    EXPECT_EQ(p.x, 3) << "the mouse stays the user's while playing";

    g_EditState = 9;
    const int scrolled = view->m_ScrollX;
    // Stops at the first pass that scrolls, so the pointer is compared with the playhead of that
    // same pass. The cap of 200 frames, or 1000 pixels, ends the loop if the view never moves.
    for (int i = 0; i < 200 && view->m_ScrollX == scrolled; ++i)
        PlayFrames(dialog, 1);
    ASSERT_GT(view->m_ScrollX, scrolled);
    ::GetCursorPos(&p);
    POINT head{view->GetPlayheadX(0), 0};
    // GetPlayheadX counts from the view's client area and GetCursorPos from the screen, so the two
    // can't be compared before this conversion.
    view->ClientToScreen(&head);
    EXPECT_EQ(p.x, head.x) << "the razor rides on the play cursor";
    // The edit state is global too and would carry over into the next test.
    g_EditState = 0;
    g_pPlayKernel->Pause();
}

TEST(PlaybackKeys, ScrollModelAndZoomStayInRange)
{
    struct ZoomCase {
        int level, percent;
        float pixelsPerFrame;
    } zooms[] = {{0, 0, 5.0f / 750.0f}, {-5, -20, 5.0f / 750.0f}, {16, 100, 80.0f}, {99, 500, 80.0f},
                 {12, 0, 5.0f}, {13, 0, 5.0f}};
    // Values outside the range give the same scale as its ends: level -5 with -20 percent matches
    // level 0 with 0, and level 99 with 500 matches level 16 with 100.
    for (const ZoomCase& z : zooms) {
        const ZoomScale scale = ComputeZoomScale(z.level, z.percent);
        EXPECT_FLOAT_EQ(scale.pixelsPerFrame, z.pixelsPerFrame) << z.level << " " << z.percent;
        EXPECT_GT(scale.pixelsPerFrame, 0.0f);
    }

    TimelineSession s(LongTimeline());
    TimelineDialog* dialog = s.Dialog();
    ASSERT_NE(dialog, nullptr);
    // A scale so small that the page would cover the whole bar.
    dialog->m_ScrollScale = 0.001f;
    // The range is computed from m_ScrollScale as it stands, so each new scale needs its own call.
    // The result must stay positive and finite even when the page leaves no travel.
    dialog->UpdateScrollRange();
    EXPECT_GT(dialog->GetScrollScale(), 0.0f);
    EXPECT_TRUE(std::isfinite(dialog->GetScrollScale()));
    dialog->m_ScrollScale = 2.0f;
    dialog->UpdateScrollRange();
    SCROLLINFO info{};
    // GetScrollInfo needs the structure's size and the mask filled in beforehand; the mask asks
    // for the page alone.
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE;
    dialog->GetScrollBar().GetScrollInfo(&info);
    EXPECT_EQ(info.nPage, 330u);

    // The range editor's answer is kept inside the timeline.
    dialog->SetEditedMovieRange(900000, 5000);
    CTimeline stored;
    // GetTimeline finds the timeline by the id in the object it fills. That object is a copy, so
    // it is fetched again after each change.
    stored.id = g_pProject->m_Timelines.GetAt(0)->id;
    g_pProject->GetTimeline(&stored);
    // A start of 900000 is pulled back to the end at 600000, which leaves no room for the 5000
    // asked for.
    EXPECT_DOUBLE_EQ(stored.movieStart, 600000);
    EXPECT_DOUBLE_EQ(stored.movieLength, 0);
    dialog->SetEditedMovieRange(-50, 700000);
    g_pProject->GetTimeline(&stored);
    // Here the start rises from -50 to 0, and the length of 700000 is cut to the 600000 that fit.
    EXPECT_DOUBLE_EQ(stored.movieStart, 0);
    EXPECT_DOUBLE_EQ(stored.movieLength, 600000);
    // The movie already spans the whole timeline, so extending it must not push it past the end.
    dialog->ExtendMovieOnAll();
    g_pProject->GetTimeline(&stored);
    EXPECT_DOUBLE_EQ(stored.movieLength, 600000);
}

TEST(PlaybackKeys, TabSwitchDuringPlaybackPausesTheOldTimeline)
{
    std::vector<TimelineSpec> two = LongTimeline();
    two.push_back({"Other", "Other", 10000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 5000, "B"}}}}});
    TimelineSession s(two);
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    // A step other than 0 is needed here, or the check after the switch could not tell a reset
    // from a step that was never set.
    g_pPlayKernel->SetShuttleStep(6);
    StepOutput(5);
    ASSERT_EQ(s.Tabs()->SelectTab(1), 0);
    EXPECT_EQ(PlayState(), KERNEL_PAUSED);
    EXPECT_EQ(g_pPlayKernel->shuttleStep.load(), 0);
    const int64_t second = g_pProject->m_Timelines.GetAt(1)->id;
    EXPECT_EQ(g_pPlayKernel->timelineId.load(), second);
}

TEST(PlaybackKeys, ClickIntoTheViewThenSpacePlays)
{
    TimelineSession s(LongTimeline());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestApp& ui = s.program->ui;
    ui.Click(view->m_hWnd, POINT{300, 150});
    ui.Pump();
    EXPECT_EQ(::GetFocus(), view->m_hWnd) << "the tab view hands the focus on to the editor";
    // Unlike in the shuttle test, no window is named, so the key depends on the focus the click
    // has left behind.
    ui.KeyPress(VK_SPACE);
    ui.Pump();
    EXPECT_EQ(PlayState(), KERNEL_PLAYING);
    EXPECT_TRUE(s.Tabs()->IsWindowVisible());
    EXPECT_TRUE(s.Dialog()->IsWindowVisible());
    ui.SavePng(*g_pTimelineFrame, "click-space.png");
    g_pPlayKernel->Pause();
}
