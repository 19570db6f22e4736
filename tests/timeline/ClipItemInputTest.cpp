// A clip item's input: its hit zones and markers, a marker dragged in the
// running program and committed with its undo entry, the double click and
// the context menus.

#include "tests/timeline/TimelineTestSupport.h"

#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/MarkerPoint.h"
#include "model/Track.h"
#include "model/UndoData.h"
#include "platform/ui/TestHooks.h"
#include "res/CommandIds.h"
#include "timeline/ClipSelection.h"
#include "timeline/ComponentItems.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Zoom level 9: two pixels a frame, 40 ms a frame.
std::vector<TimelineSpec> Tracks()
{
    // At 40 ms and two pixels a frame, clip One covers frames 0 to 100, or 200 pixels, so the
    // tests can press at item x 51, 101 or 150 and stay on it. The picture track is window 0 and
    // the sound track window 1.
    return {{"Items",
             "Items",
             60000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "One"}, {COMPONENT_VIDEO, 6000, 12000, "Two"}}},
              {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 4000, "Sound"}}}}}};
}

// The marker comes from new and nothing here deletes it, so callers hand it straight to an
// m_Markers list.
CMarkerPoint* Marker(int64_t ms, int number)
{
    auto* marker = new CMarkerPoint;
    marker->time = ms;
    marker->number = number;
    return marker;
}

// Clip One gets markers at 1000 and 2000 ms of its 10-second media.
void AddMarkers(CTimelineView* view)
{
    // The project is changed through a copy: the id picks the timeline to read, the edit goes into
    // the copy, and SetTimeline writes the whole of it back.
    CTimeline copy;
    copy.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    CComponent* one = copy.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    one->sourceDuration = 10000;
    one->m_Markers.Add(Marker(1000, 1));
    one->m_Markers.Add(Marker(2000, 2));
    g_pProject->SetTimeline(&copy);
    // The view keeps its own timeline and items, so they have to be built from the project again
    // before a press can find the new markers. The tests fetch their item pointers after this
    // call, not before.
    view->ReloadTimeline(TRUE);
}

// Reads the stored clip, not the view's item, which lets a test tell a marker that is only being
// dragged from one already committed. If the clip can't be read the list is empty, and a
// comparison with expected times fails.
std::vector<int64_t> ProjectMarkers(int64_t id)
{
    CComponent clip;
    clip.id = id;
    std::vector<int64_t> times;
    if (g_pProject->GetComponent(&clip) != 0)
        return times;
    for (int32_t i = 0; const CMarkerPoint* m = clip.m_Markers.GetAt(i); ++i)
        times.push_back(m->time);
    return times;
}

// Holds a running session and its view for one test. The edit state, drag context and settings are
// globals that outlive a test, so the constructor puts them in a known state first. The view may
// be null, which each test checks before using it.
struct Fixture {
    Fixture() : s(Tracks()), view(s.View())
    {
        g_EditState = 0;
        g_DragContext.Clear();
        // With this at 0 a plain press may start a marker drag; the locked-marker test turns it on
        // for itself.
        g_AppConfig.m_MainConfig.iUseShiftToUnlock = 0;
    }
    // The body runs before the members are destroyed, so the session closes with no edit in
    // progress.
    ~Fixture() { g_EditState = 0; }
    void Pump() { s.program->ui.Pump(); }
    CComponentBase* Item(int window, int index) { return view->GetTrackWindow(window)->GetItem(index); }
    // The view point of an item point.
    POINT At(CComponentBase* item, int x, int y) { return POINT{item->m_Rect.left + x, item->m_Rect.top + y}; }
    // Must stay declared before the view: members are built in declaration order, and the view is
    // asked from the session.
    TimelineSession s;
    CTimelineView* view;
};

}  // namespace

TEST(ClipItemInput, HitZonesByWidth)
{
    // The item is built with nullptr and gets its rectangle by hand, so this test needs no running
    // program.
    CComponentVideo item(nullptr);
    struct Case { int width; int x; int zone; };
    // Zone 2 is the left edge up to x 4, zone 3 the last four pixels, zone 1 the body between. At
    // width 100 that gives 0 to 4, 5 to 95 and 96 to 99. At width 8 the edges meet: x 4 is within
    // reach of both and the left one wins, leaving no body at all.
    const Case cases[] = {{8, 0, 2}, {8, 4, 2}, {8, 5, 3}, {8, 7, 3}, {100, 4, 2},
                          {100, 5, 1}, {100, 95, 1}, {100, 96, 3}};
    for (const Case& c : cases) {
        item.SetRect(0, 0, c.width, 30, 0);
        EXPECT_EQ(item.HitTestZone(c.x, 10), c.zone) << "width " << c.width << " x " << c.x;
    }
}

TEST(ClipItemInput, MarkerHitTestTakesTheNearestAndTheLaterOnATie)
{
    CComponentVideo item(nullptr);
    item.SetRect(0, 0, 400, 40, 0);
    CComponent clip;
    clip.speed = 1;
    clip.m_Markers.Add(Marker(static_cast<int64_t>(MsOfFrame(20)), 1));   // anchor x 1 + 20 = 21 at ppf 1
    clip.m_Markers.Add(Marker(static_cast<int64_t>(MsOfFrame(23)), 2));   // x 24
    clip.m_Markers.Add(Marker(static_cast<int64_t>(MsOfFrame(100)), 3));  // x 101
    item.SetComponent(&clip);
    // One pixel a frame makes an anchor's x its frame number plus one, which keeps the distances
    // below easy to check.
    item.SetScale(0, 1.0f);
    // The anchors lie two pixels above the lower edge, here at y 38. A press on that line differs
    // from an anchor in x alone.
    const int y = 40 - 2;
    struct Case { int x; int y; int hit; };
    // Anchors are at x 21, 24 and 101. A press at 22 is 1 from the first and 2 from the second, so
    // index 0 is hit; at 23 the distances are 2 and 1, so index 1 is. The result is an index into
    // the marker list, and -1 means no hit.
    const Case cases[] = {
        {21, y, 0}, {22, y, 0}, {23, y, 1},      // nearest wins
        {22, y + 1, 0},                          // 1.41 against 2.23
        {101 + 6, y, 2}, {101 + 7, y, -1},       // closer than 7 pixels only
        {60, y, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(item.HitTestMarker(0, c.x, c.y), c.hit) << "x " << c.x << " y " << c.y;
    // Between anchors 21 and 23 both are 1 away: the later wins.
    clip.m_Markers.RemoveAll();
    clip.m_Markers.Add(Marker(static_cast<int64_t>(MsOfFrame(20)), 1));
    clip.m_Markers.Add(Marker(static_cast<int64_t>(MsOfFrame(22)), 2));
    // The clip's markers were replaced, so it is handed to the item again before the next hit
    // test.
    item.SetComponent(&clip);
    EXPECT_EQ(item.HitTestMarker(0, 22, y), 1);
    // The point is the one that has just hit a marker, so only the mode can explain the miss.
    item.SetMode(1);
    EXPECT_EQ(item.HitTestMarker(0, 22, y), -1) << "compact items have no markers to hit";
}

TEST(ClipItemInput, MarkerDragStopsBeforeTheNextMarkerAndCommitsWithUndo)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    AddMarkers(f.view);
    CComponentBase* one = f.Item(0, 0);
    ASSERT_NE(one, nullptr);
    const int64_t id = one->GetId();
    const int y = one->Height() - 2;
    // Marker 1 at frame 25 sits at item x 1 + 50.
    const POINT press = f.At(one, 51, y);
    f.s.program->ui.MouseDown(f.view->m_hWnd, press);
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_MARKER_DRAG);
    // Zero means that no marker was hit, as the locked-marker test shows after a press elsewhere.
    EXPECT_EQ(g_DragContext.markerHit, 1);
    EXPECT_EQ(one->GetSelState(), CLIP_CURRENT);
    EXPECT_EQ(g_pProject->GetUndoCount(), 0) << "the entry waits for a move";

    // 10 frames on: 400 ms, and the play cursor goes to the marker.
    f.s.program->ui.MouseMove(f.view->m_hWnd, POINT{press.x + 20, press.y});
    // 20 pixels are 10 frames, 400 ms, so 1000 becomes 1400 and the play cursor stands at 1400 /
    // 40 = frame 35. The drag changes the item's own clip; the project keeps the old times until
    // the release.
    EXPECT_EQ(one->m_Clip.m_Markers.GetAt(0)->time, 1400);
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), 35);
    EXPECT_EQ(ProjectMarkers(id), (std::vector<int64_t>{1000, 2000})) << "nothing written while it drags";
    // 30 frames on would pass marker 2: it stops a frame before it.
    f.s.program->ui.MouseMove(f.view->m_hWnd, POINT{press.x + 60, press.y});
    // 60 pixels are 30 frames, which would put the marker at 2200 ms. It is held one frame of 40
    // ms short of the marker at 2000, so the two keep their order.
    EXPECT_EQ(one->m_Clip.m_Markers.GetAt(0)->time, 1960);
    f.s.program->ui.MouseUp(f.view->m_hWnd, POINT{press.x + 60, press.y});
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_EQ(ProjectMarkers(id), (std::vector<int64_t>{1960, 2000}));

    // The undo entry holds the markers as they were.
    CUndoData undo;
    // The lines below read the entry, so the test stops here if there is none.
    ASSERT_TRUE(g_pProject->PopUndo(&undo));
    EXPECT_EQ(undo.GetLabel(), "Move Marker");
    const CComponent* before = undo.m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    ASSERT_NE(before, nullptr);
    // 1000 is the time before the first move. An entry taken during the drag would show 1400 or
    // 1960.
    EXPECT_EQ(before->m_Markers.GetAt(0)->time, 1000);
}

// A marker drag cut off by a lost capture ends there, under its own undo
// entry; a later press that moves nothing makes no entry and writes nothing.
// On a half-speed clip the play cursor goes where the clip shows the marker.
TEST(ClipItemInput, MarkerDragEndsOnALostCaptureAndAPressAloneMakesNoEntry)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    AddMarkers(f.view);
    {
        CTimeline copy;
        copy.id = f.view->m_Timeline.id;
        g_pProject->GetTimeline(&copy);
        CComponent* one = copy.m_Tracks.GetAt(0)->m_Components.GetAt(0);
        // Speed and duration change together: the clip still fills 4000 ms of the timeline, and at
        // half speed that uses 2000 ms of media.
        one->speed = 0.5f;
        one->duration = 2000;
        g_pProject->SetTimeline(&copy);
        f.view->ReloadTimeline(TRUE);
    }
    CComponentBase* one = f.Item(0, 0);
    const int64_t id = one->GetId();
    // At half speed marker 1 (1000 ms of media) shows at frame 50: item x 1 + 100.
    const POINT press = f.At(one, 101, one->Height() - 2);
    f.s.program->ui.MouseDown(f.view->m_hWnd, press);
    ASSERT_EQ(g_EditState.load(), EDIT_STATE_MARKER_DRAG);
    // Ten frames on: 400 ms of the timeline, 200 ms of media.
    f.s.program->ui.MouseMove(f.view->m_hWnd, POINT{press.x + 20, press.y});
    // The pointer's travel is timeline time and markers are media time, so the 400 ms are
    // multiplied by the speed of 0.5. The cursor goes the other way: 1200 / 0.5 = 2400 ms, frame
    // 60.
    EXPECT_EQ(one->m_Clip.m_Markers.GetAt(0)->time, 1200);
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), 60) << "the marker's frame on the clip";
    ::ReleaseCapture();
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
    // Losing the capture keeps what the drag had reached; the marker does not go back to 1000.
    EXPECT_EQ(ProjectMarkers(id), (std::vector<int64_t>{1200, 2000}));
    ASSERT_EQ(g_pProject->GetUndoCount(), 1);

    // Marker 2 (2000 ms, frame 100 at x 201) pressed and let go where it was.
    Sleep(520);   // no double click
    const POINT second = f.At(one, 201, one->Height() - 2);
    f.s.program->ui.MouseDown(f.view->m_hWnd, second);
    f.s.program->ui.MouseUp(f.view->m_hWnd, second);
    f.Pump();
    EXPECT_EQ(ProjectMarkers(id), (std::vector<int64_t>{1200, 2000}));
    EXPECT_EQ(g_pProject->GetUndoCount(), 1) << "a press that moves nothing makes no entry";
    CUndoData undo;
    ASSERT_TRUE(g_pProject->PopUndo(&undo));
    EXPECT_EQ(undo.GetLabel(), "Move Marker");
    // This is still the entry of the first drag, with the marker at its time before that drag.
    EXPECT_EQ(undo.m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->m_Markers.GetAt(0)->time, 1000);
}

TEST(ClipItemInput, LockedMarkersNeedShiftAndMissesClearTheSelection)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    AddMarkers(f.view);
    g_AppConfig.m_MainConfig.iUseShiftToUnlock = 1;
    CComponentBase* one = f.Item(0, 0);
    const POINT press = f.At(one, 51, one->Height() - 2);
    f.s.program->ui.MouseDown(f.view->m_hWnd, press);
    EXPECT_EQ(g_EditState.load(), 0) << "no drag without Shift";
    // The lock stops only the drag: the press still records the hit and selects the marker.
    EXPECT_EQ(g_DragContext.markerHit, 1);
    EXPECT_EQ(one->CountSelectedMarkers(), 1);
    f.s.program->ui.MouseUp(f.view->m_hWnd, press);
    // A press on the body away from the markers clears their selection.
    f.s.program->ui.MouseDown(f.view->m_hWnd, f.At(one, 150, 3));
    f.s.program->ui.MouseUp(f.view->m_hWnd, f.At(one, 150, 3));
    f.Pump();
    EXPECT_EQ(g_DragContext.markerHit, 0);
    EXPECT_EQ(one->CountSelectedMarkers(), 0);
    // The setting is global and the fixture's destructor resets only the edit state, so it is put
    // back here.
    g_AppConfig.m_MainConfig.iUseShiftToUnlock = 0;
}

TEST(ClipItemInput, DoubleClickKeepsTheClipCurrent)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* two = f.Item(0, 1);
    // The spy is set up before the double click so that it sees the commands of both presses.
    CommandSpy spy(*f.view);
    f.s.program->ui.DoubleClick(f.view->m_hWnd, f.At(two, 40, 5));
    EXPECT_EQ(two->GetSelState(), CLIP_CURRENT);
    EXPECT_EQ(f.Item(0, 0)->GetSelState(), CLIP_UNSELECTED);
    EXPECT_EQ(g_EditState.load(), 0);
    // One press selected it; the double click added no selection commands.
    const std::vector<UINT> sent = spy.Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ID_TIMELINE_UPDATE_PARENT_SELECTION), 1);
}

TEST(ClipItemInput, RightPressSelectsAndTheReleaseShowsTheClipMenu)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    struct Case { int window; const char* first; const char* only; };
    // A null last field marks the sound clip: for it the test checks that an entry of the picture
    // clip's menu is absent.
    const Case cases[] = {{0, "Clip Info\tC", "Move one frame back Selected Clips \tCTRL+LEFT"},
                          {1, "Clip Info\tC", nullptr}};
    for (const Case& c : cases) {
        CComponentBase* item = f.Item(c.window, 0);
        // The list of shown menus grows from case to case, so each case compares with the count
        // before its own click.
        const size_t before = UiTestHooks::PopupMenusShown().size();
        f.s.program->ui.Click(f.view->m_hWnd, f.At(item, 40, 5), true);
        f.Pump();
        EXPECT_EQ(item->GetSelState(), CLIP_CURRENT) << "window " << c.window;
        const auto menus = UiTestHooks::PopupMenusShown();
        ASSERT_EQ(menus.size(), before + 1) << "window " << c.window;
        const std::vector<std::string>& items = menus.back();
        // front() on an empty list is undefined, so this check has to stop the test.
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front(), c.first);
        EXPECT_NE(std::find(items.begin(), items.end(), "Disable Clip"), items.end());
        if (c.only)
            EXPECT_NE(std::find(items.begin(), items.end(), c.only), items.end());
        else
            EXPECT_EQ(std::find(items.begin(), items.end(), "Clear Shift Selected Clips"), items.end())
                << "the sound clip has a menu of its own";
    }
}

TEST(ClipItemInput, ShiftRangeTakesMarkersWithinSevenMs)
{
    CComponentVideo item(nullptr);
    CComponent clip;
    for (int64_t ms : {992, 993, 1500, 2007, 2008})
        clip.m_Markers.Add(Marker(ms, static_cast<int>(ms)));
    item.SetComponent(&clip);
    // The ends are given in reverse and are put in order. Seven ms are allowed on either side,
    // ends included: 993 to 2007, so 992 and 2008 stay out.
    EXPECT_EQ(item.SelectMarkersInRange(2000, 1000), 3);
    std::vector<int> selected;
    for (int32_t i = 0; const CMarkerPoint* m = item.m_Clip.m_Markers.GetAt(i); ++i)
        selected.push_back(m->selected);
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 1, 1, 0}));
    EXPECT_EQ(item.CountSelectedMarkers(), 3);
}

TEST(ClipItemInput, RazorPressOnTheCurrentClipEndsTheCut)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* one = f.Item(0, 0);
    f.s.program->ui.Click(f.view->m_hWnd, f.At(one, 40, 5));
    ASSERT_EQ(one->GetSelState(), CLIP_CURRENT);
    g_EditState = EDIT_STATE_RAZOR;
    CommandSpy spy(*f.view);
    // The handlers are called directly with item coordinates, the current clip first and then
    // another one. One posted command in total shows that the second press posted none.
    one->OnRButtonDown(0, 40, 5);
    f.Item(0, 1)->OnRButtonDown(0, 40, 5);
    const std::vector<UINT> posted = spy.Posted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), ID_TIMELINE_END_SCISSOR), 1) << "only the current clip";
    EXPECT_EQ(f.Item(0, 1)->GetSelState(), CLIP_UNSELECTED) << "the razor press selects nothing";
    g_EditState = 0;
}

TEST(ClipItemInput, PressOnALockedTrackSelectsNothing)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CTimeline copy;
    copy.id = f.view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    copy.m_Tracks.GetAt(0)->locked = 1;
    g_pProject->SetTimeline(&copy);
    f.view->ReloadTimeline(TRUE);
    CComponentBase* one = f.Item(0, 0);
    CComponentBase* sound = f.Item(1, 0);
    // The sound clip is made current first, so that a press on the locked track would show if it
    // cleared a selection elsewhere.
    f.s.program->ui.Click(f.view->m_hWnd, f.At(sound, 40, 5));
    ASSERT_EQ(sound->GetSelState(), CLIP_CURRENT);
    CommandSpy spy(*f.view);
    f.s.program->ui.Click(f.view->m_hWnd, f.At(one, 40, 5));
    EXPECT_EQ(one->GetSelState(), CLIP_UNSELECTED);
    EXPECT_EQ(sound->GetSelState(), CLIP_CURRENT) << "the press on the locked clip changed nothing";
    const std::vector<UINT> sent = spy.Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ID_TIMELINE2_UNSELECT_MULTIPLE), 0);
}
