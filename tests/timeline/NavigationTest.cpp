// Navigation in the running program: the marker, segment and page steps, the
// mark in and out, a typed timecode and the time of day move the kernel's
// play position; the right button marks a range that then plays in a loop.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/MainFrm.h"
#include "kernel/AppPlayKernel.h"
#include "model/MarkerPoint.h"
#include "model/RegistryHelper.h"
#include "model/Track.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Registry.h"
#include "platform/ui/TestHooks.h"
#include "res/ClipDialogIds.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Used both as the timeline's length and as the range end the kernel must return to after a loop.
// At 40 ms a frame it is 1500 frames.
constexpr double kLengthMs = 60000;

// The third clip overlaps both others, so the edges of the two tracks interleave as 2000, 3000,
// 5000, 8000, 9000 and 12000 ms. The segment steps and the movie extent rely on these numbers.
std::vector<TimelineSpec> Cuts()
{
    return {{"Cuts",
             "Cuts",
             kLengthMs,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 2000, 5000, "One"}, {COMPONENT_VIDEO, 8000, 12000, "Two"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 3000, 9000, "Three"}}}}}};
}

// Pauses first, so a run left over from an earlier step cannot carry the position on while the
// output is stepped. The two output steps come before any check of the new position.
void LocateAndSettle(double ms)
{
    g_pPlayKernel->Pause();
    g_pPlayKernel->Locate(ms, 0);
    StepOutput(2);
}

double KernelMs() { return g_pPlayKernel->GetCurrentTime(); }

// Returns a snapshot, so a test has to call it again after each command to see the new state.
PlayStatus Status()
{
    PlayStatus status;
    g_pPlayKernel->GetPlayStatus(&status);
    return status;
}

// Changes the project's copy of the timeline and lets the view read it again.
template <typename Change>
void EditTimeline(CTimelineView* view, Change change)
{
    CTimeline copy;
    // The id must be set before GetTimeline, because it tells the project which timeline to copy
    // out.
    copy.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    change(copy);
    g_pProject->SetTimeline(&copy);
    // The change goes to the project first. Without this reload the view would still hold the
    // timeline as it was before the edit.
    view->ReloadTimeline(TRUE);
}

// Adds to the markers already there, since the copy is read from the project first. All times go
// in with one edit, so the view reloads once.
void AddMarkers(CTimelineView* view, std::initializer_list<int64_t> times)
{
    EditTimeline(view, [&](CTimeline& copy) {
        for (int64_t t : times) {
            auto* marker = new CMarkerPoint;
            marker->time = t;
            copy.m_Markers.InsertSorted(marker);
        }
    });
}

// The commands arrive as the transport panel and the menus send them: at the tab view.
void Send(TimelineSession& s, UINT id)
{
    // SendMessage returns only after the handler has run; the pump then deals with whatever the
    // handler posted.
    s.Tabs()->SendMessage(WM_COMMAND, id, 0);
    s.program->ui.Pump();
}

// Shared by the tests that install RecordBox. It keeps its entries between tests, so it is cleared
// before each count.
std::vector<std::string> g_Boxes;
// Answers OK at once, so no modal box holds up the test. Null pointers become empty text because a
// std::string must not be built from null. An entry reads "caption: text".
int RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    g_Boxes.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
    return IDOK;
}

}  // namespace

TEST(Navigation, MarkerKeysStepBetweenTheTimelineMarkers)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestApp& ui = s.program->ui;

    // Without markers the next marker is the play position itself.
    LocateAndSettle(4000);
    ui.KeyPress(view->m_hWnd, VK_OEM_1, false, true);
    EXPECT_DOUBLE_EQ(KernelMs(), 4000);

    // From 4000 the steps go to 6000, 20000, back to 6000, then 1000. The last step finds nothing
    // earlier and stays at 1000.
    AddMarkers(view, {1000, 6000, 20000});
    struct Step {
        bool next;
        double expected;
    } steps[] = {{true, 6000}, {true, 20000}, {false, 6000}, {false, 1000}, {false, 1000}};
    for (const Step& step : steps) {
        // ':' for the next marker, ';' for the previous.
        ui.KeyPress(view->m_hWnd, VK_OEM_1, false, step.next);
        StepOutput(2);
        EXPECT_DOUBLE_EQ(KernelMs(), step.expected) << (step.next ? "next" : "previous");
    }
}

TEST(Navigation, SegmentKeysStopAtClipEdgesAndMarkKeysAtTheMarks)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestApp& ui = s.program->ui;
    LocateAndSettle(2500);
    // The edges of both tracks after 2500, in time order. 2000 is missing because it lies behind
    // the start position.
    const double edges[] = {3000, 5000, 8000, 9000, 12000};
    for (double edge : edges) {
        ui.KeyPress(view->m_hWnd, VK_NEXT);
        EXPECT_DOUBLE_EQ(KernelMs(), edge) << "Page Down";
        // The drag context must follow the kernel in frames: 3000 ms / 40 is frame 75.
        EXPECT_DOUBLE_EQ(g_DragContext.currentFrame, edge / 40);
    }
    ui.KeyPress(view->m_hWnd, VK_PRIOR);
    EXPECT_DOUBLE_EQ(KernelMs(), 9000) << "Page Up";

    // Neither mark lies on a clip edge, so a segment step could not land there by chance.
    EditTimeline(view, [](CTimeline& copy) {
        copy.markIn = 7000;
        copy.markOut = 11000;
    });
    // Starts a run so that the mark command has something to stop; the paused state checked below
    // would otherwise prove nothing.
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    Send(s, 1073);
    EXPECT_EQ(Status().state, KERNEL_PAUSED);
    EXPECT_DOUBLE_EQ(KernelMs(), 7000) << "go to mark in";
    Send(s, 1074);
    EXPECT_DOUBLE_EQ(KernelMs(), 11000) << "go to mark out";
}

TEST(Navigation, PagesStepByTwoThirdsOfTheView)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    RECT client{};
    view->GetClientRect(&client);
    float ppf = 0;
    view->GetTrackGeometry(&ppf, nullptr);
    ASSERT_GT(ppf, 0.0f);
    // The integer division by 3 comes before the doubling, and the order shows in the result: a
    // width of 1001 pixels gives 333 * 2 = 666, not 667. Dividing by pixels per frame then drops
    // any part frame.
    const int64_t page = static_cast<int64_t>(((client.right - client.left) / 3 * 2) / ppf);
    // With a page of 0 the checks below would pass without any movement.
    ASSERT_GT(page, 0);
    LocateAndSettle(20000);
    const int64_t start = std::llround(g_pPlayKernel->GetCurrentFrame());
    view->SendMessage(WM_COMMAND, 33066, 0);
    EXPECT_EQ(std::llround(g_pPlayKernel->GetCurrentFrame()), start + page);
    // Two steps back from start + page end at start - page, which is held at frame 0 when a page
    // is longer than the 500 frames before the start.
    view->SendMessage(WM_COMMAND, ID_TIMELINE2_GO_PAGE_PREV, 0);
    view->SendMessage(WM_COMMAND, ID_TIMELINE2_GO_PAGE_PREV, 0);
    EXPECT_EQ(std::llround(g_pPlayKernel->GetCurrentFrame()), std::max<int64_t>(start - page, 0));
}

TEST(Navigation, TypedTimecodeIsReadUnderTheStartOffset)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // The expected position is the typed time minus the offset, not below 0. Ten frames are 400
    // ms, so 00:00:05:10 gives 5400. 36000000 ms is ten hours, so 10:00:02:00 gives 2000.
    struct Case {
        double offsetMs;
        const char* text;
        double expected;
    } cases[] = {
        {0, "00:00:05:00", 5000},
        {0, "00:00:05:10", 5400},
        {36000000, "10:00:02:00", 2000},
        {36000000, "09:59:00:00", 0},   // before the timeline's start
    };
    for (const Case& c : cases) {
        // Set on the view's own copy, without going through the project, as the text is handed
        // straight to the view.
        view->m_Timeline.startOffset = c.offsetMs;
        // Starting each case from 30000 makes even the landing at 0 a real move.
        LocateAndSettle(30000);
        view->GotoTimecodeText(c.text);
        EXPECT_DOUBLE_EQ(KernelMs(), c.expected) << c.text;
    }
}

TEST(Navigation, CtrlGAsksForTheTimecodeAndGoesThereOnOk)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    EditTimeline(view, [](CTimeline& copy) { copy.startOffset = 36000000; });
    struct Case {
        int press;
        const char* typed;
        double expected;
    } cases[] = {{IDOK, "10:00:07:00", 7000}, {IDCANCEL, "10:00:09:00", 3000}};
    for (const Case& c : cases) {
        LocateAndSettle(3000);
        std::string shown;
        // Registered before the key press, because the dialog opens and closes within it. The
        // lambda holds references to this round's variables, so it must be registered anew for
        // each case.
        UiTestHooks::AnswerDialogWhen(IDD_GOTO_SEL_TC, [&](CDialog& d, int* result) {
            CString text;
            d.GetDlgItemText(IDC_GOTO_TIMECODE, text);
            // Read before the new text overwrites it; this is what the dialog offered on opening.
            shown = text.GetString();
            d.SetDlgItemText(IDC_GOTO_TIMECODE, c.typed);
            d.GetDlgItem(c.press)->SendMessage(BM_CLICK);
            *result = d.ModalResult();
            return true;
        });
        s.program->ui.KeyPress(view->m_hWnd, 'G', true);
        EXPECT_EQ(shown, "10:00:03:00") << "the play position under the start offset";
        EXPECT_DOUBLE_EQ(KernelMs(), c.expected) << c.typed;
    }
}

TEST(Navigation, TimeOfDayLandsBeforeTheClockOrWarnsOutsideTheTimeline)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    // Relative to the base key "Software" set above, while the direct registry call below needs
    // the whole path.
    const char* key = "Qor\\Tessaro\\Configuration";
    HKEY config = nullptr;
    // Removes a value left by an earlier run, so that the default is really exercised. If the key
    // does not exist there is nothing to delete.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qor\\Tessaro\\Configuration", 0, KEY_ALL_ACCESS, &config) == 0) {
        RegDeleteValue(config, "iGotoCurTimecodeDiff");
        RegCloseKey(config);
    }
    ASSERT_EQ(registry.GetDword(key, "iGotoCurTimecodeDiff", -1), -1) << "the value is missing";

    const MessageBoxHook previous = SetMessageBoxHook(RecordBox);
    g_Boxes.clear();
    // A timeline of one second lies behind the time of day unless it is midnight.
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    if (now.wHour == 0 && now.wMinute == 0 && now.wSecond == 0)
        ::Sleep(1100);
    EditTimeline(view, [](CTimeline& copy) { copy.length = 500; });
    LocateAndSettle(100);
    view->SendMessage(WM_COMMAND, 33693, 0);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "Warning: Current Time out of timeline range");
    EXPECT_DOUBLE_EQ(KernelMs(), 100) << "nothing moves";
    // The fallback of -1 tells a stored 2000 from a value that is still missing.
    EXPECT_EQ(registry.GetDword(key, "iGotoCurTimecodeDiff", -1), 2000) << "the default is written at the first use";

    // A whole day: the play position goes 2 s before the time of day.
    EditTimeline(view, [](CTimeline& copy) { copy.length = 86400000; });
    // The kernel's range is widened along with the timeline, so that a position hours past the
    // original minute lies inside it.
    g_pPlayKernel->SetRange(0, 86400000);
    g_Boxes.clear();
    ::GetLocalTime(&now);
    // Time of day in ms, without the part second: 01:02:03 gives 3723000, so the expected position
    // is about 3721000.
    const double clock = ((now.wHour * 60.0 + now.wMinute) * 60.0 + now.wSecond) * 1000.0;
    view->SendMessage(WM_COMMAND, 33693, 0);
    EXPECT_TRUE(g_Boxes.empty());
    // The clock runs on between reading it here and the command reading it, hence the tolerance.
    // The next check allows no earlier position, except that the first two seconds of the day are
    // held at 0.
    EXPECT_NEAR(KernelMs(), clock - 2000, 3000);
    EXPECT_GE(KernelMs(), std::max(clock - 2000, 0.0));
    SetMessageBoxHook(previous);
}

TEST(Navigation, PlayToNextMarkStopsAtTheMarkerAheadOnly)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    AddMarkers(view, {1000, 6000});
    // Between the markers, so the one at 1000 is behind and only 6000 can end the run.
    LocateAndSettle(2000);
    Send(s, ID_TIMELINE_PLAY_TO_NEXT_MARK);
    PlayStatus status = Status();
    EXPECT_EQ(status.state, KERNEL_PLAYING);
    EXPECT_EQ(status.endMode, PLAYEND_PLAY_TO_MARK);
    // A run to a marker reports its start and end in the loop fields, although it does not loop.
    EXPECT_EQ(status.loopStartMs, 2000);
    EXPECT_EQ(status.loopEndMs, 6000);
    EXPECT_EQ(g_HighlightRange.active, 1) << "the run is marked";

    // The kernel ends the run at the marker and clears the mark.
    for (int i = 0; i < 200 && Status().state == KERNEL_PLAYING; ++i)
        StepOutput(5);
    // The wait above is bounded, so a run that never ends fails here instead of hanging the test.
    EXPECT_EQ(Status().state, KERNEL_PAUSED);
    // The tolerance is one frame of 40 ms.
    EXPECT_NEAR(KernelMs(), 6000, 40);
    EXPECT_EQ(g_HighlightRange.active, 0);

    // No marker ahead: the search would answer the one behind; nothing plays.
    LocateAndSettle(7000);
    ASSERT_DOUBLE_EQ(KernelMs(), 7000);
    Send(s, ID_TIMELINE_PLAY_TO_NEXT_MARK);
    status = Status();
    EXPECT_EQ(status.state, KERNEL_PAUSED);
    EXPECT_DOUBLE_EQ(KernelMs(), 7000);
    EXPECT_EQ(g_HighlightRange.active, 0);
}

TEST(Navigation, RightButtonMarksARangeThatPlaysInALoopUntilEsc)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestApp& ui = s.program->ui;
    RECT client{};
    view->GetClientRect(&client);
    // Below the tracks, where no track window takes the release.
    const int y = client.bottom - 5;
    // Frames 300 and 120 are 12000 and 4800 ms. The drag goes backwards, and the loop must still
    // come out with the smaller time as its start.
    const int x300 = view->XOfFrame(300);
    const int x120 = view->XOfFrame(120);
    ASSERT_LT(x300, client.right) << "both ends on screen";
    ASSERT_GT(x120, 0);
    LocateAndSettle(1000);

    // From frame 300 back to frame 120.
    ui.MouseMove(view->m_hWnd, POINT{x300, y});
    ui.MouseDown(view->m_hWnd, POINT{x300, y}, true);
    EXPECT_EQ(g_HighlightRange.dragging, 1);
    ui.MouseMove(view->m_hWnd, POINT{x120, y});
    ui.MouseUp(view->m_hWnd, POINT{x120, y}, true);
    // The loop starts from a timer once the locate has settled.
    ui.PumpUntil([] { return Status().state == KERNEL_PLAYING; }, 2000);
    // The wait above can also end by its timeout, so the state is checked again from a fresh
    // snapshot.
    PlayStatus status = Status();
    EXPECT_EQ(status.state, KERNEL_PLAYING);
    EXPECT_EQ(status.endMode, PLAYEND_LOOP);
    EXPECT_EQ(status.loopStartMs, 4800);
    EXPECT_EQ(status.loopEndMs, 12000);
    EXPECT_EQ(g_HighlightRange.active, 1);
    EXPECT_EQ(g_HighlightRange.dragging, 0);
    ui.SavePng(*s.Dialog(), "highlight.png");

    // Esc must drop the highlight and also give the kernel back the whole timeline as its range.
    ui.KeyPress(view->m_hWnd, VK_ESCAPE);
    status = Status();
    EXPECT_EQ(g_HighlightRange.active, 0);
    EXPECT_EQ(status.rangeStartMs, 0);
    EXPECT_EQ(status.rangeEndMs, static_cast<int64_t>(kLengthMs));
    // The run is stopped by hand here, so the click test below begins from a paused kernel.
    g_pPlayKernel->Pause();

    // A click without a move clears and plays nothing.
    LocateAndSettle(1000);
    ui.MouseMove(view->m_hWnd, POINT{x300, y});
    ui.MouseDown(view->m_hWnd, POINT{x300, y}, true);
    ui.MouseUp(view->m_hWnd, POINT{x300, y}, true);
    EXPECT_EQ(g_HighlightRange.active, 0);
    EXPECT_EQ(Status().state, KERNEL_PAUSED);
}

// The marker keys step between the ruler markers; past the last one the
// next-marker key stays put and says so, instead of jumping back.
TEST(Navigation, NextMarkerPastTheLastStaysAndSaysSo)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    AddMarkers(view, {1000, 6000});
    LocateAndSettle(2000);
    Send(s, ID_MARKER_GOTONEXT);
    EXPECT_DOUBLE_EQ(KernelMs(), 6000);
    LocateAndSettle(7000);
    Send(s, ID_MARKER_GOTONEXT);
    EXPECT_DOUBLE_EQ(KernelMs(), 7000) << "no jump back to the last marker";
    CString pane;
    g_StatusBar.GetPaneText(0, pane);
    EXPECT_STREQ(pane, "No marker after the play position");
    // After the refused step the previous-marker command still works from 7000 and finds 6000.
    Send(s, ID_MARKER_GOTOPREV);
    EXPECT_DOUBLE_EQ(KernelMs(), 6000);
}

namespace {

// Picks an item of the main menu's "&Timeline" as a person would: Alt+T opens it.
void ChooseFromTimelineMenu(TimelineSession& s, const char* item)
{
    // The answer has to be in place before Alt+T, because the menu opens during the key press. The
    // key goes to the main frame, which owns the menu.
    UiTestHooks::AnswerPopupMenuText(item);
    s.program->ui.KeyPress(s.program->Frame()->m_hWnd, 'T', false, false, /*alt*/ true);
    s.program->ui.Pump();
}

struct MovieRange {
    double start;
    double length;
};

// Reads the project's timeline instead of the view's copy, so a check passes only if the command
// stored its result.
MovieRange ProjectMovieRange(CTimelineView* view)
{
    CTimeline t;
    t.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&t);
    return {t.movieStart, t.movieLength};
}

}  // namespace

// The commands the keys and the editor's menus give no way to: each an item of
// the Timeline menu, reaching the handler the tab view or the editor view has.
TEST(Navigation, TimelineMenuReachesPlayToolAndMovieCommands)
{
    TimelineSession s(Cuts());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    AddMarkers(view, {6000});
    // The cases run in order on one session and build on each other: "Set Movie Out" expects the
    // start of 4000 that "Set Movie In" left.
    struct Case {
        const char* item;
        double at;   // the play position when the item is chosen
        std::function<void()> check;
    };
    bool movieDialog = false;
    const Case cases[] = {
        {"Go to Clock Time", 4000,
         [] {
             // A failed ASSERT leaves only this lambda, which is enough to keep the next line from
             // reading an empty list.
             ASSERT_EQ(g_Boxes.size(), 1u) << "a minute long timeline lies behind the time of day";
             EXPECT_EQ(g_Boxes[0], "Warning: Current Time out of timeline range");
         }},
        {"Group Move Tool", 4000, [] { EXPECT_EQ(g_EditState.load(), EDIT_STATE_GROUP_MOVE); }},
        {"Movie Info...", 4000, [&] { EXPECT_TRUE(movieDialog); }},
        {"Extend Movie on All Clips", 4000,
         [&] {
             // The extent runs from the first clip's start at 2000 to the last clip's end at
             // 12000, across both tracks.
             const MovieRange t = ProjectMovieRange(view);
             EXPECT_DOUBLE_EQ(t.start, 2000);
             EXPECT_DOUBLE_EQ(t.length, 10000);
         }},
        {"Set Movie In", 4000, [&] { EXPECT_DOUBLE_EQ(ProjectMovieRange(view).start, 4000); }},
        {"Set Movie Out", 9000,
         [&] {
             // Moving the end keeps the start, so the length becomes 5000.
             const MovieRange t = ProjectMovieRange(view);
             EXPECT_DOUBLE_EQ(t.start, 4000);
             EXPECT_DOUBLE_EQ(t.start + t.length, 9000);
         }},
        {"Movie In View", 4000,
         [&] {
             double from = 0, to = 0;
             view->GetVisibleRangeMs(&from, &to);
             const MovieRange t = ProjectMovieRange(view);
             EXPECT_DOUBLE_EQ(t.start, from);
             EXPECT_DOUBLE_EQ(t.start + t.length, to);
         }},
        // Last: the run it starts keeps the kernel's range until the marker.
        {"Play to Next Marker", 4000,
         [] {
             EXPECT_EQ(Status().state, KERNEL_PLAYING);
             EXPECT_EQ(Status().loopEndMs, 6000);
         }},
    };
    const MessageBoxHook previous = SetMessageBoxHook(RecordBox);
    for (const Case& c : cases) {
        // Drops the answers of the previous case, so it must come before the dialog and menu
        // answers of this one are registered.
        UiTestHooks::Reset();
        g_Boxes.clear();
        UiTestHooks::AnswerDialogWhen(IDD_MOVIE_EDIT, [&](CDialog&, int* result) {
            movieDialog = true;
            *result = IDCANCEL;
            return true;
        });
        // Clears the tool chosen by an earlier case, so that each case starts without an edit
        // state.
        g_EditState = 0;
        LocateAndSettle(c.at);
        ChooseFromTimelineMenu(s, c.item);
        SCOPED_TRACE(c.item);
        c.check();
    }
    // The hook, the edit state and the kernel are global and outlive this test. The last case
    // leaves the kernel playing, so it is paused as well.
    SetMessageBoxHook(previous);
    g_EditState = 0;
    g_pPlayKernel->Pause();
}
