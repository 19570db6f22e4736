// The transport panel under the timeline tabs: its buttons reach the kernel
// and keep the play range the editor set, the loop switch is stored with the
// timeline, the timecode, faces and shuttle label follow the kernel, the mark
// texts follow the timeline, and the panel's own keys.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "kernel/AppPlayKernel.h"
#include "model/Timecode.h"
#include "monitor/PreviewTool.h"
#include "res/MonitorIds.h"
#include "res/CommandIds.h"
#include "res/TimelineToolIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constexpr double kLengthMs = 20000;

struct Panel {
    TimelineSession s{{{"Main", "Concert", kLengthMs, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Cam 1"}}}}}}};
    CTimelineTool* tool = g_pTimelineTool;

    void Press(UINT id) { tool->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The status pass as the timer runs it, n times.
    void Poll(int n)
    {
        for (int i = 0; i < n; ++i)
            tool->PollStatus();
    }
    bool PlayFace() const { return tool->m_PlayButton.IsWindowVisible() && !tool->m_PauseButton.IsWindowVisible(); }
    PlayStatus Status() const
    {
        PlayStatus status;
        g_pPlayKernel->GetPlayStatus(&status);
        return status;
    }
    CString Text(CWnd& control) const
    {
        CString text;
        control.GetWindowText(text);
        return text;
    }
    // The project's own timeline, changed as the editor would change it.
    template <class F>
    void EditTimeline(F change)
    {
        CTimeline copy;
        copy = *g_pProject->m_Timelines.GetAt(0);
        change(copy);
        g_pProject->SetTimeline(&copy);
    }
};

bool Contains(const std::vector<UINT>& ids, UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
}  // namespace

TEST(TransportPanel, IsPublishedPausedAndPlacedUnderTheTabs)
{
    Panel p;
    ASSERT_NE(p.tool, nullptr);
    ASSERT_TRUE(p.tool->m_hWnd && p.tool->IsWindowVisible());
    EXPECT_EQ(p.tool, p.s.Tabs()->m_pTool);
    EXPECT_TRUE(p.PlayFace());
    EXPECT_NE(p.Status().state, KERNEL_PLAYING);
    for (UINT hidden : {IDC_TT_SET_MARK_IN, IDC_TT_SET_MARK_OUT, IDC_TT_GOTO_MARK_IN, IDC_TT_GOTO_MARK_OUT,
                        IDC_TT_MARK_IN, IDC_TT_MARK_OUT, IDC_TT_BUFFER_FILL, IDC_TT_SLIDER, IDC_TT_SEPARATOR1})
        EXPECT_FALSE(p.tool->GetDlgItem(hidden)->IsWindowVisible()) << hidden;
    EXPECT_STREQ(p.tool->m_Timecode.m_Text.GetString(), "00:00:00:00");
    EXPECT_EQ(p.tool->m_PlayButton.m_BitmapMode, 1) << "the buttons draw their strips";
    EXPECT_EQ(p.tool->m_SetMarkInButton.m_BitmapMode, 1);
}

TEST(TransportPanel, ButtonsReachTheKernelAndKeepThePlayRange)
{
    Panel p;
    CWnd* main = AfxGetMainWnd();
    ASSERT_NE(main, nullptr);
    g_pPlayKernel->Locate(4000, 0);
    // A highlighted stretch the editor plays in a loop.
    g_pPlayKernel->SetRange(2000, 6000);
    struct Case {
        UINT button;
        int state;        // the kernel's state afterwards
        bool playFace;
        bool postsTimecode;
    };
    const Case cases[] = {
        {IDC_TT_PLAY, KERNEL_PLAYING, false, false},   {IDC_TT_PAUSE, KERNEL_PAUSED, true, true},
        {IDC_TT_FORWARD_FRAME, KERNEL_PAUSED, true, true}, {IDC_TT_BACK_FRAME, KERNEL_PAUSED, true, true},
        {IDC_TT_NEXT_SEGMENT, KERNEL_PAUSED, true, true},  {IDC_TT_PREV_SEGMENT, KERNEL_PAUSED, true, true},
        {IDC_TT_GOTO_MARK_IN, KERNEL_PAUSED, true, true},
    };
    for (const Case& c : cases) {
        if (c.button != IDC_TT_PLAY)
            g_pPlayKernel->SetRange(2000, 6000);
        CommandSpy spy(*main);
        p.Press(c.button);
        const PlayStatus status = p.Status();
        EXPECT_EQ(status.state, c.state) << c.button;
        EXPECT_EQ(p.PlayFace(), c.playFace) << c.button;
        EXPECT_EQ(Contains(spy.Posted(), ID_TIMELINE2_UPDATE_RELATIVE_TC), c.postsTimecode) << c.button;
        if (c.button != IDC_TT_PLAY) {
            EXPECT_EQ(status.rangeStartMs, 2000) << c.button << " keeps the range";
            EXPECT_EQ(status.rangeEndMs, 6000) << c.button << " keeps the range";
        }
    }

    // A frame step moves one frame from where the kernel stands.
    g_pPlayKernel->Locate(4000, 0);
    p.Press(IDC_TT_FORWARD_FRAME);
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentTime(), 4040);
    p.Press(IDC_TT_BACK_FRAME);
    p.Press(IDC_TT_BACK_FRAME);
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentTime(), 3960);

    // The mark buttons ask the editor view, through the main window.
    CommandSpy marks(*main);
    p.Press(IDC_TT_SET_MARK_IN);
    p.Press(IDC_TT_SET_MARK_OUT);
    EXPECT_EQ(marks.Posted(), (std::vector<UINT>{ID_TIMELINE2_SET_MARK_IN, ID_TIMELINE2_SET_MARK_OUT}));

    // The hand-over of a timeline is what sets the whole range.
    p.tool->ApplyPlayRange();
    EXPECT_EQ(p.Status().rangeStartMs, 0);
    EXPECT_EQ(p.Status().rangeEndMs, int64_t(kLengthMs));
}

TEST(TransportPanel, LoopSwitchIsStoredWithTheTimelineAndTurnsTheKernelsLoopOver)
{
    Panel p;
    ASSERT_EQ(g_pPlayKernel->GetLoop(), 0);
    g_pPlayKernel->SetRange(2000, 6000);
    p.Press(IDC_TT_LOOP);
    EXPECT_EQ(g_pPlayKernel->GetLoop(), 1);
    EXPECT_EQ(p.tool->m_LoopButton.m_Pressed, 1);
    EXPECT_EQ(g_pProject->m_Timelines.GetAt(0)->byte2C4, 1) << "stored with the timeline";
    EXPECT_EQ(p.Status().rangeStartMs, 2000) << "the loop keeps the range";

    // Saved and read again, the timeline keeps its loop.
    char path[MAX_PATH] = {};
    ASSERT_EQ(g_pProject->GetProjectFilePath(path), 0);
    ASSERT_EQ(g_pProject->SaveProject(path, 0), 0);
    CProject reread;
    ASSERT_EQ(reread.LoadProject(path, 1), 0);
    ASSERT_GT(reread.m_Timelines.GetCount(), 0);
    EXPECT_EQ(reread.m_Timelines.GetAt(0)->byte2C4, 1);

    // A loop switched off elsewhere shows here; one press switches it on again.
    g_pPlayKernel->SetLoop(0);
    p.Poll(5);
    EXPECT_EQ(p.tool->m_LoopButton.m_Pressed, 0);
    p.Press(IDC_TT_LOOP);
    EXPECT_EQ(g_pPlayKernel->GetLoop(), 1) << "the press turns over what the switch shows";
    EXPECT_EQ(p.tool->m_LoopButton.m_Pressed, 1);
    p.Press(IDC_TT_LOOP);
    EXPECT_EQ(g_pPlayKernel->GetLoop(), 0);
    EXPECT_EQ(g_pProject->m_Timelines.GetAt(0)->byte2C4, 0);
}

TEST(TransportPanel, TimecodeFacesAndShuttleLabelFollowTheKernel)
{
    Panel p;
    struct TimeCase {
        double ms, startOffsetMs;
        const char* text;
    };
    const TimeCase times[] = {{1040, 0, "00:00:01:01"}, {19000, 0, "00:00:19:00"}, {40, 36000000, "10:00:00:01"}};
    for (const TimeCase& c : times) {
        p.EditTimeline([&](CTimeline& t) { t.startOffset = c.startOffsetMs; });
        p.tool->UpdateMarkTexts();
        g_pPlayKernel->Locate(c.ms, 0);
        p.Poll(1);
        EXPECT_STREQ(p.tool->m_Timecode.m_Text.GetString(), c.text) << c.ms;
        EXPECT_STREQ(p.tool->m_LastText, c.text);
    }

    // Started elsewhere: the pause face within five passes, and back.
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    p.Poll(5);
    EXPECT_FALSE(p.PlayFace());
    g_pPlayKernel->Pause();
    p.Poll(5);
    EXPECT_TRUE(p.PlayFace());

    struct ShuttleCase {
        int step;
        const char* label;
    };
    const ShuttleCase steps[] = {{1, "0.25"}, {3, "1.00"}, {4, "2x"}, {-4, "-2x"}, {-10, "-64x"}, {0, ""}};
    for (const ShuttleCase& c : steps) {
        g_pPlayKernel->shuttleStep = c.step;
        p.Poll(11);
        EXPECT_STREQ(p.Text(p.tool->m_ShuttleLabel).GetString(), c.label) << "step " << c.step;
    }
    // Standing still, the label is cleared once and then left alone.
    p.tool->m_ShuttleLabel.SetWindowText("kept");
    p.Poll(11);
    EXPECT_STREQ(p.Text(p.tool->m_ShuttleLabel).GetString(), "kept");
}

TEST(TransportPanel, PlayShowsPauseAtOnceAndThePlayFaceReturnsAtTheEnd)
{
    Panel p;
    g_pPlayKernel->Locate(kLengthMs - 120, 0);
    p.Press(IDC_TT_PLAY);
    EXPECT_FALSE(p.PlayFace()) << "at once";
    for (int i = 0; i < 20 && p.Status().state == KERNEL_PLAYING; ++i)
        StepOutput(1);
    ASSERT_NE(p.Status().state, KERNEL_PLAYING) << "playback ends at the end of the range";
    // Five passes of 30 ms: about 160 ms.
    p.Poll(5);
    EXPECT_TRUE(p.PlayFace());
}

TEST(TransportPanel, MarkTextsFollowTheTimelineAndTypedMarksReadBackFromTheStart)
{
    Panel p;
    struct Case {
        double in, out, startOffset;
        const char* inText;
        const char* outText;
        const char* duration;
    };
    const Case cases[] = {
        {1000, 3000, 0, "00:00:01:00", "00:00:03:00", "00:00:02:00"},
        {1000, 3000, 36000000, "10:00:01:00", "10:00:03:00", "00:00:02:00"},
        {5000, 2000, 0, "00:00:05:00", "00:00:02:00", ""},
        {2000, 2000, 0, "00:00:02:00", "00:00:02:00", ""},
    };
    CTimelinesView* tabs = p.s.Tabs();
    for (const Case& c : cases) {
        p.EditTimeline([&](CTimeline& t) {
            t.markIn = c.in;
            t.markOut = c.out;
            t.startOffset = c.startOffset;
        });
        // The editor view's MarkChange reaches the panel through the tab view.
        tabs->SendMessage(WM_COMMAND, ID_TIMELINE2_MARK_CHANGE, 0);
        EXPECT_STREQ(p.Text(p.tool->m_MarkInEdit).GetString(), c.inText);
        EXPECT_STREQ(p.Text(p.tool->m_MarkOutEdit).GetString(), c.outText);
        EXPECT_STREQ(p.Text(p.tool->m_MarkDuration).GetString(), c.duration) << c.in << " to " << c.out;
    }

    // Typed as shown, with the start of 10 hours: the mark lands 2 s into the timeline.
    p.EditTimeline([](CTimeline& t) { t.startOffset = 36000000; });
    p.tool->UpdateMarkTexts();
    CommandSpy spy(*AfxGetMainWnd());
    p.tool->m_MarkInEdit.SetWindowText("10:00:02:00");
    p.tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TT_MARK_IN, EN_KILLFOCUS),
                        reinterpret_cast<LPARAM>(p.tool->m_MarkInEdit.m_hWnd));
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentTime(), 2000);
    EXPECT_DOUBLE_EQ(p.tool->m_Timeline.markIn, 2000);
    EXPECT_STREQ(p.Text(p.tool->m_MarkInEdit).GetString(), "10:00:02:00");
    EXPECT_EQ(spy.Sent(), std::vector<UINT>{ID_TIMELINE2_SET_MARK_IN}) << "the editor sets the mark there";

    // Before the start, or not a timecode at all: the timeline's start.
    for (const char* typed : {"09:00:00:00", "garbage"}) {
        p.tool->m_MarkOutEdit.SetWindowText(typed);
        p.tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TT_MARK_OUT, EN_KILLFOCUS),
                            reinterpret_cast<LPARAM>(p.tool->m_MarkOutEdit.m_hWnd));
        EXPECT_DOUBLE_EQ(p.tool->m_Timeline.markOut, 0) << typed;
        EXPECT_STREQ(p.Text(p.tool->m_MarkOutEdit).GetString(), "10:00:00:00") << typed;
    }
}

TEST(TransportPanel, KeysOfThePanel)
{
    Panel p;
    HWND button = p.tool->m_LoopButton.m_hWnd;
    CommandSpy spy(*AfxGetMainWnd());
    MSG space{button, WM_KEYDOWN, VK_SPACE, 0};
    EXPECT_TRUE(p.tool->PreTranslateMessage(&space));
    EXPECT_EQ(p.Status().state, KERNEL_PLAYING);
    EXPECT_TRUE(p.tool->PreTranslateMessage(&space));
    EXPECT_EQ(p.Status().state, KERNEL_PAUSED);
    EXPECT_TRUE(spy.All().empty()) << "Space posts nothing";

    g_EditState = 9;
    MSG escape{button, WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(p.tool->PreTranslateMessage(&escape));
    EXPECT_EQ(g_EditState.load(), 0);

    // The camera keys and the shuttle keys go on to the frame.
    for (UINT vk : {UINT('1'), UINT('9'), UINT('J'), UINT('L')}) {
        MSG key{button, WM_KEYDOWN, vk, 0};
        EXPECT_FALSE(p.tool->PreTranslateMessage(&key)) << vk;
    }

    // Return in the mark-in box commits it, as leaving the box does.
    p.EditTimeline([](CTimeline& t) { t.startOffset = 0; });
    p.tool->m_MarkInEdit.ShowWindow(SW_SHOW);
    p.tool->m_SetMarkInButton.ShowWindow(SW_SHOW);
    p.tool->m_MarkInEdit.SetFocus();
    p.tool->m_MarkInEdit.SetWindowText("00:00:03:00");
    p.s.program->ui.KeyPress(p.tool->m_MarkInEdit.m_hWnd, VK_RETURN);
    p.s.program->ui.Pump();
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentTime(), 3000);
}

TEST(TransportPanel, InfoLinesAndPicture)
{
    Panel p;
    p.tool->SetInfoText("Clip Start             Clip Stop", nullptr);
    EXPECT_STREQ(p.tool->m_InfoLine1.m_Text.GetString(), "Clip Start             Clip Stop");
    EXPECT_STREQ(p.tool->m_InfoLine2.m_Text.GetString(), "");
    p.tool->SetInfoText("Level Value", "075");
    EXPECT_STREQ(p.tool->m_InfoLine2.m_Text.GetString(), "075");

    p.EditTimeline([](CTimeline& t) {
        t.markIn = 1000;
        t.markOut = 5000;
    });
    p.tool->UpdateMarkTexts();
    g_pPlayKernel->Locate(12345, 0);
    g_pPlayKernel->shuttleStep = 5;
    p.Poll(11);
    g_pPlayKernel->shuttleStep = 0;
    EXPECT_STREQ(p.Text(p.tool->m_ShuttleLabel).GetString(), "4x");
    EXPECT_STREQ(p.Text(p.tool->m_MarkDuration).GetString(), "00:00:04:00");
    // Wide enough for the shuttle label and the mark range's duration.
    RECT r{};
    p.tool->GetClientRect(&r);
    p.tool->MoveWindow(0, 0, 1400, r.bottom);
    p.s.program->ui.Pump();
    p.s.program->ui.SavePng(*p.tool, "transport-panel.png");
}

// With the loop switched on by either transport, before play or during it,
// play passes the timeline's end again and again instead of stopping there.
TEST(TransportPanel, LoopButtonsOfBothTransportsLoopAtTheTimelinesEnd)
{
    constexpr double kShortMs = 1000;   // 25 frames
    TimelineSession s{{{"Main", "Short", kShortMs, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, kShortMs, "Cam 1"}}}}}}};
    ASSERT_NE(g_pTimelineTool, nullptr);
    ASSERT_NE(g_pPreviewTool, nullptr);
    struct Case { const char* name; CWnd* tool; UINT loop, play, pause; bool duringPlay; };
    const Case cases[] = {
        {"timeline, before play", g_pTimelineTool, IDC_TT_LOOP, IDC_TT_PLAY, IDC_TT_PAUSE, false},
        {"timeline, during play", g_pTimelineTool, IDC_TT_LOOP, IDC_TT_PLAY, IDC_TT_PAUSE, true},
        {"preview, before play", g_pPreviewTool, IDC_TOOL_LOOP, IDC_TOOL_PLAY, IDC_TOOL_PAUSE, false},
        {"preview, during play", g_pPreviewTool, IDC_TOOL_LOOP, IDC_TOOL_PLAY, IDC_TOOL_PAUSE, true},
    };
    auto press = [](CWnd* tool, UINT id) { tool->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    for (const Case& c : cases) {
        ASSERT_EQ(g_pPlayKernel->GetLoop(), 0) << c.name;
        g_pPlayKernel->Locate(0, 0);
        if (!c.duringPlay)
            press(c.tool, c.loop);
        press(c.tool, c.play);
        StepOutput(5);
        s.program->ui.Pump(0);
        if (c.duringPlay)
            press(c.tool, c.loop);
        ASSERT_EQ(g_pPlayKernel->GetLoop(), 1) << c.name;
        // Three times the timeline's length: each pass of the end starts it again.
        int wraps = 0;
        double last = g_pPlayKernel->GetCurrentTime();
        for (int step = 0; step < 200 && wraps < 2; ++step) {
            StepOutput(1);
            s.program->ui.Pump(0);
            const double now = g_pPlayKernel->GetCurrentTime();
            wraps += now < last ? 1 : 0;
            last = now;
            if (g_pPlayKernel->GetState() != KERNEL_PLAYING)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));   // the restart on its way
        }
        EXPECT_EQ(wraps, 2) << c.name << ": play stopped at the end";
        EXPECT_LT(last, kShortMs) << c.name;
        press(c.tool, c.loop);
        press(c.tool, c.pause);
        EXPECT_EQ(g_pPlayKernel->GetLoop(), 0) << c.name;
    }
}
