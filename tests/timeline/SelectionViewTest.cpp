// The editor view's selection and clip queries in the running program:
// states by id and by range, the current clip, the selection commands, the
// rubber band on locked tracks, copies that carry their track's index.

#include "tests/timeline/TimelineTestSupport.h"

#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "platform/ui/WindowSystem.h"
#include "platform/win32/Clock.h"
#include "res/CommandIds.h"
#include "timeline/ClipSelection.h"
#include "timeline/ComponentBase.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>

namespace {

// The movie track gets no window: the last video track is window 4 but track 5.
std::vector<TimelineSpec> Tracks()
{
    return {{"Sel",
             "Sel",
             20000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "A"}, {COMPONENT_VIDEO, 4000, 8000, "B"}}},
              {TRACK_EFFECT, {}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 3000, 6000, "C"}}},
              {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 4000, "SoundA"}}},
              {TRACK_MOVIE, {{COMPONENT_MOVIE, 0, 20000, "Movie"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 10000, 12000, "D"}}}}}};
}

std::string TitleOf(const CComponent& c) { return std::string(c.title); }

// Clip ids of the project timeline by title.
std::map<std::string, int64_t> Ids(CTimelineView* view)
{
    std::map<std::string, int64_t> ids;
    for (int32_t t = 0; const CTrack* track = view->m_Timeline.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            ids[TitleOf(*c)] = c->id;
    return ids;
}

// The sound follows picture A; track `locked` is locked when not -1.
void Prepare(CTimelineView* view, int locked = -1)
{
    CTimeline copy;
    copy.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    copy.m_Tracks.GetAt(3)->m_Components.GetAt(0)->linkedId = copy.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    if (locked >= 0)
        copy.m_Tracks.GetAt(locked)->locked = 1;
    g_pProject->SetTimeline(&copy);
    view->ReloadTimeline(TRUE);
}

// "title:state" of the selected clips, or of all with `all`, in track order.
std::string Selection(CTimelineView* view, bool all = false)
{
    CComponentList list;
    if (all)
        view->GetAllComponents(&list);
    else
        view->GetSelectedComponents(&list, FALSE);
    std::string text;
    for (int32_t i = 0; CComponent* c = list.GetAt(i); ++i)
        if (!all || ClipSelState(*c) != CLIP_UNSELECTED)
            text += (text.empty() ? "" : " ") + TitleOf(*c) + ":" + std::to_string(ClipSelState(*c));
    return text;
}

std::string Titles(CComponentList& list)
{
    std::string text;
    for (int32_t i = 0; CComponent* c = list.GetAt(i); ++i)
        text += (text.empty() ? "" : " ") + TitleOf(*c);
    return text;
}

void Command(CTimelineView* view, UINT id) { view->SendMessage(WM_COMMAND, id, 0); }

DWORD g_Now = 1000;
DWORD FakeNow() { return g_Now; }

} // namespace

TEST(SelectionView, StatesByIdRangeAndCommands)
{
    TimelineSession s(Tracks());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    Prepare(view);
    auto ids = Ids(view);

    view->SetComponentSelState(ids["A"], CLIP_SELECTED);
    view->FocusComponent(ids["C"]);
    EXPECT_EQ(Selection(view), "A:1 C:2");
    CComponent focused;
    ASSERT_TRUE(view->GetFocusedComponent(&focused));
    EXPECT_EQ(TitleOf(focused), "C");
    EXPECT_EQ(focused.m_TrackIndex, 2);
    CComponentList others;
    EXPECT_EQ(view->GetSelectedComponents(&others, TRUE), 3);
    EXPECT_EQ(view->GetSelectedComponents(nullptr, FALSE), -1);

    Command(view, ID_TIMELINE2_UNSELECT_SINGLE);   // the current clip stays selected
    EXPECT_EQ(Selection(view), "A:1 C:1");
    EXPECT_FALSE(view->GetFocusedComponent(&focused));
    Command(view, ID_TIMELINE2_UNSELECT_MULTIPLE);
    EXPECT_EQ(Selection(view), "");

    // Only clips lying wholly inside the range.
    view->SelectRange(3000, 8000);
    EXPECT_EQ(Selection(view), "B:1 C:1");
    view->SelectRange(0, 4000);
    EXPECT_EQ(Selection(view), "A:1 SoundA:1");

    // The sound linked to a selected picture joins it.
    view->UnselectAll();
    view->SetComponentSelState(ids["A"], CLIP_SELECTED);
    Command(view, ID_TIMELINE_UPDATE_PARENT_SELECTION);
    EXPECT_EQ(Selection(view), "A:1 SoundA:1");

    CComponentList listed;
    auto* entry = new CComponent;
    entry->id = ids["D"];
    ClipSelState(*entry) = CLIP_CURRENT;
    listed.Add(entry);
    auto* plain = new CComponent;
    plain->id = ids["B"];
    listed.Add(plain);
    view->SelectComponents(&listed);
    EXPECT_EQ(Selection(view), "A:1 B:1 SoundA:1 D:2");

    // Unselecting lets go of the clips of a drag; Select All ends the drag.
    g_DragClips.Add(new CComponent);
    view->UnselectAll();
    EXPECT_EQ(g_DragClips.GetCount(), 0);
    g_EditState = EDIT_STATE_DRAGGING;
    g_DragContext.pendingDrag = 1;
    Command(view, ID_EDIT_SELECT_ALL);
    EXPECT_EQ(Selection(view), "A:1 B:1 C:1 SoundA:1 D:1");
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_EQ(g_DragContext.pendingDrag, 0);
}

// A band over the first four seconds of every track: the locked track keeps
// its clip out, as it does for a range; Select All takes it.
TEST(SelectionView, RubberBandPassesOverLockedTracks)
{
    TimelineSession s(Tracks());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    Prepare(view, 2);
    CTimelineBaseTrack* first = view->GetTrackWindow(0);
    CTimelineBaseTrack* last = view->GetTrackWindow(view->GetTrackWindowCount() - 1);
    const int left = first->m_Rect.left + first->GetClipAreaLeft();
    const int right = left + static_cast<int>(first->GetPixelsPerFrame() * 90);   // 3.6 s
    // Corners as dragged, from bottom right to top left.
    g_DragContext.bandAnchorX = right;
    g_DragContext.bandAnchorY = last->m_Rect.bottom - 1;
    g_DragContext.bandCurrentX = left + 1;
    g_DragContext.bandCurrentY = first->m_Rect.top + 2;
    view->SelectInRubberBand();
    EXPECT_EQ(Selection(view), "A:1 SoundA:1");
    EXPECT_EQ(view->GetTrackWindow(2)->SelectInRange(0, 20000), 0);
    view->GetTrackWindow(2)->SelectAll();
    EXPECT_EQ(Selection(view), "A:1 C:1 SoundA:1");
}

TEST(SelectionView, QueriesCopyTheClipsWithTheirTrackIndex)
{
    TimelineSession s(Tracks());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    Prepare(view);
    auto ids = Ids(view);

    CComponentList all;
    ASSERT_EQ(view->GetAllComponents(&all), 5);
    EXPECT_EQ(Titles(all), "A B C SoundA D");
    EXPECT_EQ(all.GetAt(4)->m_TrackIndex, 5) << "the track's index, not the window's";
    EXPECT_EQ(ClipTrackKind(*all.GetAt(3)), TRACK_AUDIO);

    CComponentList list;
    EXPECT_EQ(view->GetLinkedComponents(ids["A"], 0, 0, &list, FALSE), 2);
    EXPECT_EQ(Titles(list), "A SoundA");
    EXPECT_EQ(view->GetLinkedComponents(ids["D"], 0, 0, &list, TRUE), 3);
    EXPECT_EQ(view->GetLinkedComponents(ids["D"], ids["C"], 0, &list, FALSE), 2);
    EXPECT_EQ(Titles(list), "C D");
    EXPECT_EQ(view->GetComponentsById(ids["A"], &list), 2);
    EXPECT_EQ(view->GetComponentsNotIn(&all, &list), 5);
    EXPECT_EQ(list.GetCount(), 0);
    list.RemoveAll();
    view->GetTrackComponentsInRange(&list, 0, 8000, 0);
    EXPECT_EQ(Titles(list), "A B");
    view->GetComponentsInRange(&list, 3000, 6000);
    EXPECT_EQ(Titles(list), "A B C");

    EXPECT_EQ(view->GetComponentEndAt(5000), 8000);
    EXPECT_EQ(view->GetComponentEndAt(9000), 9000);
    g_pPlayKernel->Locate(10500, 0);
    StepOutput(2);
    s.program->ui.Pump();
    EXPECT_EQ(view->GetComponentIdAtPlayhead(), ids["D"]);

    EXPECT_EQ(view->CountTracksOfType(TRACK_VIDEO), 3);
    CComponent lights;
    lights.type = COMPONENT_DMX;
    EXPECT_EQ(view->FindTrackForComponent(&lights), -1) << "no track is not track 0";
    lights.type = COMPONENT_AUDIO;
    EXPECT_EQ(view->FindTrackForComponent(&lights), 3);

    // Far past the end the overhang outgrows an int and is kept whole.
    CComponentList moved;
    auto* far = new CComponent;
    *far = *all.GetAt(4);
    far->stop = 20000.0 + 3e9;
    moved.Add(far);
    int64_t overhang = 0;
    EXPECT_EQ(view->TestCollision(&moved, &all, &overhang, FALSE), 0);
    EXPECT_GT(overhang, static_cast<int64_t>(INT_MAX));
    EXPECT_EQ(overhang, static_cast<int64_t>(3e9) + 10000);
}

// Menu updates ask many times a second: within 100 ms the count is not recomputed.
TEST(SelectionView, SelectedCountIsKeptFor100Ms)
{
    TimelineSession s(Tracks());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    auto ids = Ids(view);
    g_Now = 1000;
    SetTimeHookForTests(FakeNow);
    EXPECT_EQ(view->GetSelectedCount(), 0);
    view->SetComponentSelState(ids["B"], CLIP_SELECTED);
    g_Now += 99;
    EXPECT_EQ(view->GetSelectedCount(), 0);
    g_Now += 1;
    EXPECT_EQ(view->GetSelectedCount(), 1);
    SetTimeHookForTests(nullptr);
}

// The dialog's timer redraws the selection frames a few times a second: the
// dots of a selected clip run, and a timeline with nothing selected is not
// drawn into at all.
TEST(SelectionView, OnlySelectedFramesAreDrawnAgain)
{
    TimelineSession s(Tracks());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    Prepare(view);
    auto redrawn = [&] {
        view->UpdateWindow();
        bool layout = false;
        uiwin::TakeDrawnWindows(&layout);
        view->RedrawSelectionFrames();
        const std::vector<HWND> drawn = uiwin::TakeDrawnWindows(&layout);
        return std::find(drawn.begin(), drawn.end(), view->m_hWnd) != drawn.end();
    };
    EXPECT_FALSE(redrawn()) << "a still timeline with nothing selected is drawn again";
    view->SetComponentSelState(Ids(view)["A"], CLIP_SELECTED);
    EXPECT_TRUE(redrawn()) << "the frame of a selected clip stands still";
    view->UnselectAll();   // the view's repaint takes the dots away
    EXPECT_FALSE(redrawn()) << "frames drawn as they stand are drawn again";
}
