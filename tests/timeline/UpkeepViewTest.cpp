// The editor view's upkeep in the running program: invalid clips when a
// timeline opens, clips added with their dissolve, the transition pass
// committed, offline marks shown but never stored->

#include "tests/timeline/TimelineTestSupport.h"

#include "kernel/AppPlayKernel.h"
#include "model/RecordText.h"
#include "model/Track.h"
#include "platform/win32/Path.h"
#include "timeline/ComponentBase.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace {

// Boxes compares whole strings, so this has to match the message box text exactly, the four dots
// included.
constexpr const char* kInvalidText = "Invalid objects detected.... removed.";

// Counts over whatever MessageTexts has gathered so far. A second call that still gives the same
// number therefore shows that no further box came up in between.
int Boxes(const char* text)
{
    const auto texts = MessageTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), std::string(text)));
}

// The project's own timeline, not the view's copy.
std::unique_ptr<CTimeline> ProjectCopy(CTimelineView* view)
{
    // The id goes in before the call because it is the only thing that tells GetTimeline which
    // timeline to fill in. The caller owns the result, and edits to it reach the project only
    // through SetTimeline.
    auto copy = std::make_unique<CTimeline>();
    copy->id = view->m_Timeline.id;
    g_pProject->GetTimeline(copy.get());
    return copy;
}

// Makes a video clip for the list and returns the same pointer, so the test can still read the
// clip after Add. The track is a zero-based index into m_Tracks and is not checked here, which
// lets a test pass one that does not exist.
CComponent* Picture(CComponentList* list, double start, double stop, int track)
{
    auto* c = new CComponent;
    c->type = COMPONENT_VIDEO;
    c->start = start;
    c->stop = stop;
    c->duration = stop - start;
    c->m_TrackIndex = track;
    list->Add(c);
    return c;
}

int CountOn(const CTimeline& timeline, int track) { return timeline.m_Tracks.GetAt(track)->m_Components.GetCount(); }

} // namespace

// A clip of no length goes with one warning; the clip past the end stays and
// the timeline grows to hold it; none of it is an undo entry.
TEST(UpkeepView, InvalidClipsGoWhenTheTimelineOpens)
{
    // Two of the four clips have no positive length: 5000 to 5000 and 3000 to 2000. "Good" and
    // "Past" remain, at indexes 0 and 1.
    TimelineSession s({{"Bad",
                        "Bad",
                        20000,
                        {{TRACK_VIDEO,
                          {{COMPONENT_VIDEO, 5000, 5000, "Empty"},
                           {COMPONENT_VIDEO, 1000, 3000, "Good"},
                           {COMPONENT_VIDEO, 3000, 2000, "Backwards"},
                           {COMPONENT_VIDEO, 18000, 25000, "Past"}}}}}});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // Two clips were removed, yet the warning is shown once for the whole pass.
    EXPECT_EQ(Boxes(kInvalidText), 1);
    auto stored = ProjectCopy(view);
    ASSERT_EQ(CountOn(*stored, 0), 2);
    EXPECT_STREQ(stored->m_Tracks.GetAt(0)->m_Components.GetAt(1)->title, "Past");
    // The length was 20000 and is now the stop of "Past", the latest one on the timeline.
    EXPECT_DOUBLE_EQ(stored->length, 25000);
    EXPECT_EQ(view->GetTrackWindow(0)->GetItemCount(), 2);
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
    // A second pass finds nothing to remove, returns 0 and shows no new box.
    EXPECT_EQ(view->RemoveInvalidComponents(), 0);
    EXPECT_EQ(Boxes(kInvalidText), 1);
}

TEST(UpkeepView, AddedClipsJoinTheirTracksWithTheirDissolve)
{
    // The effect track lies between the two video tracks; the dissolve for an overlap of tracks 0
    // and 2 is expected there, at index 1.
    TimelineSession s({{"Add",
                        "Add",
                        20000,
                        {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "Up"}}}, {TRACK_EFFECT, {}}, {TRACK_VIDEO, {}}}}});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    CComponentList clips;
    CComponent* low = Picture(&clips, 2000, 6000, 2);
    // Only tracks 0 to 2 exist, so this clip is left out and AddComponents returns 1 for a list of
    // two.
    Picture(&clips, 0, 1000, 9);   // names no track
    const int64_t oldId = low->id;

    EXPECT_EQ(view->AddComponents(&clips, TRUE), 1);
    auto stored = ProjectCopy(view);
    ASSERT_EQ(CountOn(*stored, 2), 1);
    // Points into the copy held by stored, which must stay alive and unreplaced until the
    // GetEditRange calls at the end of the test.
    const CComponent* added = stored->m_Tracks.GetAt(2)->m_Components.GetAt(0);
    const int64_t addedId = added->id;
    EXPECT_NE(addedId, oldId);
    ASSERT_EQ(CountOn(*stored, 1), 1) << "the overlap has its dissolve";
    const CComponent* dissolve = stored->m_Tracks.GetAt(1)->m_Components.GetAt(0);
    // The dissolve covers just the overlap: "Up" runs from 0 to 4000 and the new clip from 2000 to
    // 6000, which leaves 2000 to 4000.
    EXPECT_DOUBLE_EQ(dissolve->start, 2000);
    EXPECT_DOUBLE_EQ(dissolve->stop, 4000);
    EXPECT_EQ(view->GetTrackWindow(1)->GetItemCount(), 1);
    EXPECT_EQ(view->GetTrackWindow(2)->GetItemCount(), 1);
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
    view->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    s.program->ui.SavePng(*view, "editor-added-dissolve.png");

    // Moved apart in the project, the committed pass takes the dissolve away.
    auto moved = ProjectCopy(view);
    // A start of 5000 lies past the 4000 where "Up" stops, so the two clips no longer overlap.
    moved->m_Tracks.GetAt(2)->m_Components.GetAt(0)->start = 5000;
    moved->m_Tracks.GetAt(2)->m_Components.GetAt(0)->stop = 9000;
    g_pProject->SetTimeline(moved.get());
    // Wide enough to take in both the old dissolve at 2000 to 4000 and the moved clip's stop at
    // 9000.
    const CComponentRange range{0, 9000};
    view->UpdateTransitions(TRUE, &range);
    EXPECT_EQ(CountOn(*ProjectCopy(view), 1), 0);
    EXPECT_EQ(view->GetTrackWindow(1)->GetItemCount(), 0);

    // The clip passed in still has its start of 2000, since the move was made in another copy.
    // Equal bounds of 1000 and 1000 give the clip's own start, while 1000 to 9000 comes back
    // unchanged although it reaches beyond the clip on both sides. A null result pointer gives -1.
    CComponentRange edit{};
    EXPECT_EQ(view->GetEditRange(added, &edit, 1000, 1000), 0);
    EXPECT_EQ(edit.from, 2000);
    EXPECT_EQ(view->GetEditRange(added, &edit, 1000, 9000), 0);
    EXPECT_EQ(edit.from, 1000);
    EXPECT_EQ(edit.to, 9000);
    EXPECT_EQ(view->GetEditRange(added, nullptr, 0, 0), -1);
}

// The check marks what the editor shows; the project keeps what it stored->
TEST(UpkeepView, OfflineMarksAreShownNotStored)
{
    TimelineSession s({{"Media",
                        "Media",
                        20000,
                        {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "Gone"}, {COMPONENT_VIDEO, 4000, 8000, "Here"}}},
                         {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 4000, "GoneToo"}}}}}});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    const std::string folder = WorkFolder("media");
    const std::string here = folder + "/here.mov";
    // The temporary stream closes at the end of the statement, so the file exists on disk before
    // the check looks for it.
    std::ofstream(here) << "x";
    auto copy = ProjectCopy(view);
    const std::string gone = HostToStoredPath(folder + "/gone.mov");
    SetRecordText(copy->m_Tracks.GetAt(0)->m_Components.GetAt(0)->mediaPath, 260, gone.c_str());
    SetRecordText(copy->m_Tracks.GetAt(0)->m_Components.GetAt(1)->mediaPath, 260, HostToStoredPath(here).c_str());
    SetRecordText(copy->m_Tracks.GetAt(1)->m_Components.GetAt(0)->mediaPath, 260, gone.c_str());
    g_pProject->SetTimeline(copy.get());

    // Counts clips, not files: the video clip and the audio clip both name the same missing file.
    EXPECT_EQ(view->CheckOfflineMedia(), 2);
    EXPECT_EQ(view->GetTrackWindow(0)->GetItem(0)->m_Clip.offline, 1);
    EXPECT_EQ(view->GetTrackWindow(0)->GetItem(1)->m_Clip.offline, 0);
    EXPECT_EQ(view->GetTrackWindow(1)->GetItem(0)->m_Clip.offline, 1);
    // Nor does the working copy hold them, which edits store.
    EXPECT_EQ(view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->offline, 0);
    // Read again after the check, because the earlier copy would show 0 whatever the check had
    // stored.
    auto stored = ProjectCopy(view);
    EXPECT_EQ(stored->m_Tracks.GetAt(0)->m_Components.GetAt(0)->offline, 0);
    EXPECT_EQ(stored->m_Tracks.GetAt(1)->m_Components.GetAt(0)->offline, 0);
}
