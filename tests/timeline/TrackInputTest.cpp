// Presses, moves and the wheel on the track windows of the running program:
// a press selects and Ctrl or Shift extend, a press in an empty part moves
// the play cursor, the header grip resizes, the enable icon switches a track
// off, the gap under the pointer, the empty-area menu.

#include "tests/timeline/TimelineTestSupport.h"

#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "platform/ui/TestHooks.h"
#include "res/CommandIds.h"
#include "timeline/ClipSelection.h"
#include "timeline/ComponentItems.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineTracks.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Zoom level 9: two pixels a frame, 25 frames a second (40 ms a frame).
// Track 0: One at frames 0-100, Two at 150-300; track 1: Three at 50-225;
// track 2: a gap of 100 frames from frame 1000.
std::vector<TimelineSpec> Tracks()
{
    // Clip times are in milliseconds, 40 to a frame: 6000 / 40 puts Two at frame 150, and the gap
    // of track 2 runs from 40000 to 44000, frames 1000 to 1100. Frame numbers in the tests below
    // depend on these values.
    return {{"Input",
             "Input",
             60000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "One"}, {COMPONENT_VIDEO, 6000, 12000, "Two"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 2000, 9000, "Three"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 40000, "Long"}, {COMPONENT_VIDEO, 44000, 50000, "After"}}}}}};
}

// The running program with the three tracks, plus mouse helpers in view coordinates. The edit
// state, drag context and key states are globals that outlive a test, so they are reset on the way
// in, and the keys and edit state on the way out too.
struct Fixture {
    // The session is declared before view and so is built first; view is read from it. A
    // constructor cannot end a test with ASSERT, so each test using this checks view for null
    // before its first click.
    Fixture() : s(Tracks()), view(s.View())
    {
        g_EditState = 0;
        g_DragContext.Clear();
        SetInputKeyState(VK_CONTROL, false);
        SetInputKeyState(VK_SHIFT, false);
    }
    // The body of a destructor runs before the members go, so the keys are up and the edit state
    // is 0 by the time the session shuts the program down.
    ~Fixture()
    {
        SetInputKeyState(VK_CONTROL, false);
        SetInputKeyState(VK_SHIFT, false);
        g_EditState = 0;
    }
    void Pump() { s.program->ui.Pump(); }
    CTimelineBaseTrack* Track(int w) { return view->GetTrackWindow(w); }
    // A view point in window w's clip area at a frame.
    POINT AtFrame(int w, int frame)
    {
        CTimelineBaseTrack* t = Track(w);
        // Two pixels a frame holds for zoom level 9 only. Unscrolled, frame 50 lies 1 + 100 pixels
        // right of the clip area's left edge. The y is the middle of the track.
        return POINT{t->m_Rect.left + t->GetClipAreaLeft() + 1 + 2 * frame - t->m_ScrollX,
                     (t->m_Rect.top + t->m_Rect.bottom) / 2};
    }
    // x counts from the track window's left edge, dy from its vertical middle, negative upwards.
    POINT InHeader(int w, int x, int dy = 0)
    {
        CTimelineBaseTrack* t = Track(w);
        return POINT{t->m_Rect.left + x, (t->m_Rect.top + t->m_Rect.bottom) / 2 + dy};
    }
    // The modifier keys stay down for both press and release but are up again before Pump, so
    // whatever is handled from the queue sees no modifier.
    void Click(POINT p, bool ctrl = false, bool shift = false)
    {
        SetInputKeyState(VK_CONTROL, ctrl);
        SetInputKeyState(VK_SHIFT, shift);
        s.program->ui.MouseDown(view->m_hWnd, p);
        s.program->ui.MouseUp(view->m_hWnd, p);
        SetInputKeyState(VK_CONTROL, false);
        SetInputKeyState(VK_SHIFT, false);
        Pump();
    }
    TimelineSession s;
    CTimelineView* view;
};

// "title:state" of the selected clips, in track order.
std::string Selection(CTimelineView* view)
{
    // Gives text such as "One:1 Two:2". In the tests below 2 marks the clip pressed last, alone or
    // with Ctrl, and 1 the other selected clips; after a Shift press both ends show 1.
    CComponentList list;
    view->GetSelectedComponents(&list, FALSE);
    std::string text;
    // The loop has no count to stop at: it ends when GetAt answers null for the index past the
    // last clip.
    for (int32_t i = 0; CComponent* c = list.GetAt(i); ++i)
        text += (text.empty() ? "" : " ") + std::string(c->title) + ":" + std::to_string(ClipSelState(*c));
    return text;
}

// Tests compare the exact number, so a command sent twice fails as surely as one not sent.
int Count(const std::vector<UINT>& ids, UINT id) { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }

}  // namespace

TEST(TrackInput, PressSelectsAndCtrlOrShiftExtend)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    f.Click(f.AtFrame(0, 50));
    EXPECT_EQ(Selection(f.view), "One:2");
    f.Click(f.AtFrame(1, 100));
    EXPECT_EQ(Selection(f.view), "Three:2") << "a plain press drops the others";

    // A plain press first, so that One is the whole selection before Ctrl adds to it.
    f.Click(f.AtFrame(0, 50));
    f.Click(f.AtFrame(0, 200), true);
    EXPECT_EQ(Selection(f.view), "One:1 Two:2") << "Ctrl keeps the others";
    f.Click(f.AtFrame(1, 100), true);
    EXPECT_EQ(Selection(f.view), "One:1 Two:1 Three:2");

    // Shift from One to Two: every clip of their track lying from One's
    // start to Two's end; Three on the next track stays out.
    f.Click(f.AtFrame(0, 50));
    // Three, at frames 50 to 225, lies wholly within One's start and Two's end, 0 to 300. Only its
    // being on another track keeps it out.
    f.Click(f.AtFrame(0, 200), false, true);
    EXPECT_EQ(Selection(f.view), "One:1 Two:1");
    EXPECT_EQ(g_EditState.load(), 0);

    // A press outside every track window unselects.
    RECT client{};
    f.view->GetClientRect(&client);
    CTimelineBaseTrack* last = f.Track(f.view->GetTrackWindowCount() - 1);
    // The check needs five free pixels below the last track; where the window is too low for that,
    // it is left out.
    if (last->m_Rect.bottom + 5 < client.bottom) {
        f.Click(POINT{200, last->m_Rect.bottom + 5});
        EXPECT_EQ(Selection(f.view), "");
    }
}

TEST(TrackInput, EmptyPressMovesThePlayCursorAndCtrlPressDoesNothing)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    f.Click(f.AtFrame(0, 50));
    ASSERT_EQ(Selection(f.view), "One:2");

    // Set up after the click that selects One, so only commands from the following press and drag
    // are counted.
    CommandSpy spy(*f.view);
    // Frame 120 lies in the gap between One, which ends at 100, and Two, which starts at 150.
    f.s.program->ui.MouseDown(f.view->m_hWnd, f.AtFrame(0, 120));
    f.Pump();
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_CURSOR_DRAG);
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), 120);
    EXPECT_EQ(Selection(f.view), "") << "the press unselects";
    EXPECT_EQ(Count(spy.Sent(), ID_TIMELINE2_UNSELECT_MULTIPLE), 1);
    // The play cursor follows the pointer, over clips too, until the release.
    f.s.program->ui.MouseMove(f.view->m_hWnd, f.AtFrame(0, 135));
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), 135);
    // Frame 160 is inside Two, so here the pointer has crossed from the gap onto a clip with the
    // button still down.
    f.s.program->ui.MouseMove(f.view->m_hWnd, f.AtFrame(0, 160));
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), 160);
    EXPECT_EQ(g_DragContext.currentFrame, 160);
    f.s.program->ui.MouseUp(f.view->m_hWnd, f.AtFrame(0, 160));
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);

    f.Click(f.AtFrame(0, 50));
    CommandSpy ctrl(*f.view);
    f.Click(f.AtFrame(0, 130), true);
    // 160 is where the drag left the cursor: neither the plain press on One nor the Ctrl press in
    // the gap has moved it.
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), 160);
    EXPECT_EQ(Count(ctrl.Sent(), ID_TIMELINE2_UNSELECT_MULTIPLE), 0);
    EXPECT_EQ(g_EditState.load(), 0);
}

TEST(TrackInput, WheelStepsThePlayCursorByFrames)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CTimelineBaseTrack* track = f.Track(0);
    g_pPlayKernel->LocateFrame(100);
    struct Case { UINT flags; short delta; int state; double frame; };
    // The rows run in order on one kernel, each starting from the frame the last one left. 240 is
    // two notches of 120, so 100 becomes 102; 100 and then 20 make one more, 103. The two 120s
    // that are ignored are not saved up either, since -120 then goes straight back to 102.
    const Case cases[] = {
        {0, 240, 0, 102},
        {0, 100, 0, 102},                    // less than a notch: no step
        {0, 20, 0, 103},                     // the parts add up to a notch
        {MK_MBUTTON, 120, 0, 103},           // the middle button held
        {0, 120, EDIT_STATE_CURSOR_DRAG, 103},
        {0, -120, 0, 102},
    };
    for (const Case& c : cases) {
        g_EditState = c.state;
        track->OnMouseWheel(c.flags, c.delta, POINT{});
        EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), c.frame) << "delta " << c.delta << " state " << c.state;
    }
    g_EditState = 0;
}

TEST(TrackInput, HeaderGripDragResizesAndEndsOverAClip)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    {
        // The inner scope ends this spy before the second one starts, so the counts of the missed
        // press and the real drag stay apart.
        CommandSpy spy(*f.view);
        f.s.program->ui.MouseDown(f.view->m_hWnd, f.InHeader(0, 37, -6));
        f.Pump();
        EXPECT_EQ(g_EditState.load(), 0) << "x 37 is left of the grip";
        f.s.program->ui.MouseUp(f.view->m_hWnd, f.InHeader(0, 37, -6));
        f.Pump();
        EXPECT_EQ(Count(spy.Posted(), ID_TIMELINE_START_RESIZE_TRACK), 0);
    }
    CommandSpy spy(*f.view);
    const POINT grip = f.InHeader(0, 38);
    f.s.program->ui.MouseDown(f.view->m_hWnd, grip);
    f.Pump();
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_RESIZE_TRACK);
    EXPECT_EQ(g_DragContext.resizeTrack, 0);
    // Six pixels down from the press point, which is the difference the drag context must hold
    // between its current and start y.
    f.s.program->ui.MouseMove(f.view->m_hWnd, POINT{grip.x, grip.y + 6});
    EXPECT_EQ(g_DragContext.resizeCurrentY - g_DragContext.resizeStartY, 6);
    // Released over a clip of the track: the resize still ends, once.
    f.s.program->ui.MouseUp(f.view->m_hWnd, f.AtFrame(0, 50));
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
    // One press, one move and one release must give one command of each kind, even though the
    // release lands on a clip item rather than on the header.
    const std::vector<UINT> posted = spy.Posted();
    EXPECT_EQ(Count(posted, ID_TIMELINE_START_RESIZE_TRACK), 1);
    EXPECT_EQ(Count(posted, ID_TIMELINE_MOVE_RESIZE_TRACK), 1);
    EXPECT_EQ(Count(posted, ID_TIMELINE_END_RESIZE_TRACK), 1);
}

TEST(TrackInput, EnableIconSwitchesTheTrackOffAndOn)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CTimelineBaseTrack* track = f.Track(1);
    // Two presses more than 4 pixels apart, so the second is no double click.
    const POINT icon{track->m_Rect.left + 5, track->m_Rect.top + 10};
    const POINT again{track->m_Rect.left + 15, track->m_Rect.top + 10};
    CComponent three;
    // Only the id is filled in; the project finds the clip's track state from it.
    three.id = f.view->m_Timeline.m_Tracks.GetAt(1)->m_Components.GetAt(0)->id;

    CommandSpy spy(*f.view);
    f.Click(icon);
    EXPECT_EQ(g_pProject->GetComponentTrackState(&three, 1), 1) << "the track is off";
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_GE(Count(spy.Posted(), ID_TIMELINE_UPDATE_TIMELINE), 1);
    EXPECT_EQ(track->m_Track.mute, 1);
    EXPECT_EQ(track->m_EnableIconState, 1);

    f.Click(again);
    EXPECT_EQ(g_pProject->GetComponentTrackState(&three, 1), 0) << "and on again";
    EXPECT_EQ(f.Track(1)->m_EnableIconState, 2) << "the pointer hovers it";

    // Each switch is an undo entry of its own: one undo switches it off again.
    EXPECT_EQ(g_pProject->GetUndoCount(), 2);
    f.s.program->ui.KeyPress(f.view->m_hWnd, 'Z', true);
    f.s.program->ui.Pump();
    // The two clicks went off, then on. Undoing just the second gives off, 1; had they been joined
    // in one entry, the undo would have given 0.
    EXPECT_EQ(g_pProject->GetComponentTrackState(&three, 1), 1) << "undone: off";
}

TEST(TrackInput, GapUnderThePointer)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CTimelineBaseTrack* track = f.Track(2);
    // Track coordinates, as FindGapAtX and ShowGapInfo take them: no window offset is added,
    // unlike in AtFrame.
    auto xOf = [&](int frame) { return track->m_HeaderWidth + 1 + 2 * frame - track->m_ScrollX; };
    struct Case { int frame; bool onClip; int inGap; };
    // The gap covers frames 1000 to 1100, but m_InGap is set only more than 30 frames from both
    // ends: 1031 to 1069 count, 1030 and 1070 do not. 999 is the last frame of Long and 1100 the
    // first of After.
    const Case cases[] = {{1030, false, 0}, {1031, false, 1}, {1050, false, 1}, {1069, false, 1},
                          {1070, false, 0}, {999, true, 0},   {1100, true, 0}};
    for (const Case& c : cases) {
        // Fresh -1 values for each row, so bounds left from an earlier row cannot pass for an
        // answer.
        int64_t start = -1, end = -1;
        EXPECT_EQ(track->FindGapAtX(xOf(c.frame), &start, &end), c.onClip) << "frame " << c.frame;
        EXPECT_EQ(track->m_InGap, c.inGap) << "frame " << c.frame;
        if (!c.onClip) {
            EXPECT_EQ(start, 1000);
            EXPECT_EQ(end, 1100);
            EXPECT_EQ(track->m_GapDuration, 100);
        }
    }
    int64_t start = 0, end = 0;
    // FindGap takes a frame instead of an x, with the same sense: false in a gap, true on a clip.
    // On a clip the end is the clip's own, 1000 for Long.
    EXPECT_FALSE(track->FindGap(1040, &start, &end));
    EXPECT_EQ(start, 1000);
    EXPECT_TRUE(track->FindGap(500, &start, &end));
    EXPECT_EQ(end, 1000);

    // The transport panel shows the gap, and the drag context its neighbours.
    ASSERT_NE(g_pTimelineTool, nullptr);
    track->ShowGapInfo(xOf(1040), 0);
    EXPECT_EQ(std::string(g_pTimelineTool->m_InfoCaption), "Gap Start            Gap Stop            Duration ");
    // 100 frames at 25 a second are 4 seconds. The search covers the whole text, since start and
    // stop stand in it as well.
    EXPECT_GE(g_pTimelineTool->m_InfoValues.Find("00:00:04:00"), 0) << (const char*)g_pTimelineTool->m_InfoValues;
    track->ShowGapInfo(xOf(500), 0);
    EXPECT_EQ(std::string(g_pTimelineTool->m_InfoValues), "");
}

TEST(TrackInput, RightReleaseInAnEmptyPartShowsTheTrackMenu)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    // The hook's list may already hold menus, so the test looks for one more than before and reads
    // the last.
    const size_t before = UiTestHooks::PopupMenusShown().size();
    f.s.program->ui.MouseMove(f.view->m_hWnd, f.AtFrame(0, 120));
    f.s.program->ui.MouseDown(f.view->m_hWnd, f.AtFrame(0, 120), true);
    f.Pump();
    // The press alone stores the gap's bounds, the end of One and the start of Two; the menu comes
    // with the release.
    EXPECT_EQ(g_DragContext.menuGapStart, 100);
    EXPECT_EQ(g_DragContext.menuGapEnd, 150);
    f.s.program->ui.MouseUp(f.view->m_hWnd, f.AtFrame(0, 120), true);
    f.Pump();
    const auto menus = UiTestHooks::PopupMenusShown();
    ASSERT_EQ(menus.size(), before + 1);
    const std::vector<std::string>& items = menus.back();
    EXPECT_NE(std::find(items.begin(), items.end(), "Virtual Clip"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "Track Heigh"), items.end());
}

TEST(TrackInput, RubberBandOverClipsEndsOnce)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CommandSpy spy(*f.view);
    // Shift is needed only for the press that starts the band; it is up again before the move and
    // the release, and the band goes on. The press must be in a gap, here at frame 110, as on a
    // clip Shift extends the selection.
    SetInputKeyState(VK_SHIFT, true);
    f.s.program->ui.MouseDown(f.view->m_hWnd, f.AtFrame(0, 110));
    SetInputKeyState(VK_SHIFT, false);
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_RUBBER_BAND);
    const POINT over = f.AtFrame(1, 160);
    f.s.program->ui.MouseMove(f.view->m_hWnd, over);
    EXPECT_EQ(g_DragContext.bandCurrentX, over.x) << "host coordinates over a clip as over a gap";
    EXPECT_EQ(g_DragContext.bandCurrentY, over.y);
    f.s.program->ui.MouseUp(f.view->m_hWnd, over);
    f.Pump();
    EXPECT_EQ(Count(spy.Posted(), ID_TIMELINE_END_MULTI_SEL), 1);
    EXPECT_EQ(g_EditState.load(), 0);
    // The band spans frames 110 to 160 on both tracks. It touches Two from 150 and crosses part of
    // Three, and that is enough to select them; One ended at 100.
    EXPECT_EQ(Selection(f.view), "Two:1 Three:1");
}

TEST(TrackInput, UpdateComponentReplacesTheTrackCopyAndMovesTheItem)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CTimelineBaseTrack* track = f.Track(0);
    CComponentBase* two = track->GetItem(1);
    CComponent moved;
    two->GetComponent(&moved);
    const int left = two->m_Rect.left;
    moved.start += 400;   // ten frames, twenty pixels
    moved.stop += 400;
    EXPECT_EQ(track->UpdateComponent(&moved), 0);
    EXPECT_EQ(two->m_Rect.left, left + 20);
    // Reads the clip in the track's own copy of the timeline, looked up anew at each call because
    // an update may replace it.
    auto startInCopy = [&] { return static_cast<double>(track->m_Track.m_Components.GetAt(1)->start); };
    EXPECT_EQ(startInCopy(), 6400);

    CComponentList list;
    // Allocated on the heap and handed to the list, so it is not deleted here.
    auto* back = new CComponent;
    *back = moved;
    back->start -= 400;
    back->stop -= 400;
    list.Add(back);
    EXPECT_EQ(track->UpdateComponents(&list), 0);
    EXPECT_EQ(two->m_Rect.left, left);
    EXPECT_EQ(startInCopy(), 6000);
    EXPECT_EQ(track->UpdateComponent(nullptr), -1);
    EXPECT_EQ(track->UpdateComponents(nullptr), -1);
}

namespace {

// An item that notes what reaches it.
class SpyItem : public CComponentVideo {
public:
    SpyItem() : CComponentVideo(nullptr) {}
    void OnLButtonDown(UINT, int x, int) override { calls.push_back("down@" + std::to_string(x)); }
    void OnMouseMove(UINT, int x, int) override { calls.push_back("move@" + std::to_string(x)); }
    void OnLButtonUp(UINT, int x, int) override { calls.push_back("up@" + std::to_string(x)); }
    void ClearLevelSelection() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
};

}  // namespace

// Overlapping items: the press reaches both, every other message the first only.
TEST(TrackInput, OverlappingItemsBothTakeThePressOnly)
{
    // There is no fixture and no running program here, so the global edit state is cleared by
    // hand.
    g_EditState = 0;
    CTimelineVideoTrack track(nullptr);
    track.SetRect(0, 0, 800, 40, 0);
    track.m_HeaderWidth = 68;
    auto* first = new SpyItem;
    auto* second = new SpyItem;
    auto* apart = new SpyItem;
    // Left, top, width and height: first covers x 100 to 200, second 150 to 250, and apart 400 to
    // 450. The press at 160 is thus in the first two and outside the third.
    first->SetRect(100, 1, 100, 30, 68);
    second->SetRect(150, 1, 100, 30, 68);
    apart->SetRect(400, 1, 50, 30, 68);
    for (SpyItem* item : {first, second, apart}) {
        item->Show();
        // The order of adding decides which of two overlapping items counts as the first.
        track.m_Items.push_back(item);
    }
    track.OnLButtonDown(0, 160, 10);
    track.OnMouseMove(MK_LBUTTON, 170, 10);
    track.OnLButtonUp(0, 170, 10);
    // Items get x from their own left edge: 160 - 100 is 60 for first, while 160 - 150 is 10 for
    // second.
    EXPECT_EQ(first->calls, (std::vector<std::string>{"down@60", "move@70", "up@70"}));
    EXPECT_EQ(second->calls, (std::vector<std::string>{"down@10"}));
    // An item the press misses is told to clear its level selection, and hears nothing of the move
    // or the release.
    EXPECT_EQ(apart->calls, (std::vector<std::string>{"clear"}));
    EXPECT_EQ(g_EditState.load(), 0);
}
