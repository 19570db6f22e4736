// Clips to and from a repository: the copies a repository keeps with their
// links, the tracks dragged clips start on, the stored speed, the paste's
// placement with hostile stored lanes, speeds and pair moves, the replace
// that keeps the target's group; then the commands in the running program.

#include "tests/timeline/TimelineTestSupport.h"

#include "editing/RepositoryClips.h"
#include "editing/RepositoryPaste.h"
#include "model/RecordText.h"
#include "model/Track.h"
#include "monitor/RepositoryPanel.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Duration equals the span on the timeline because the speed is 1; a test that changes speed or
// duration has to keep the two in step itself, or leave them apart on purpose. The tests never
// delete the result, they add it to a list.
CComponent* Clip(int64_t id, int32_t type, double start, double stop, int track = 0)
{
    auto* c = new CComponent;
    c->id = id;
    c->type = type;
    c->start = start;
    c->stop = stop;
    c->duration = stop - start;
    c->sourceDuration = 60000;
    c->speed = 1.0f;
    c->m_TrackIndex = track;
    return c;
}

// Tracks of the given kinds, 60 s long.
void MakeTracks(CTimeline* timeline, std::initializer_list<int32_t> kinds)
{
    timeline->length = 60000;
    for (int32_t kind : kinds) {
        auto* track = new CTrack;
        track->type = kind;
        timeline->m_Tracks.Add(track);
    }
}

// Gives null for an id the list lacks, which the tests use to show that a clip was left out.
const CComponent* ById(const CComponentList& list, int64_t id) { return list.FindById(id); }

} // namespace

TEST(RepositoryCopy, LinksStayWholeAndTimesStartAtZero)
{
    // V1+A1 in sync, V2 unsynced from A2, V3 whose sound was removed, and
    // a 4 s clip at 10 s playing at double speed.
    CComponentList timeline;
    timeline.Add(Clip(1, COMPONENT_VIDEO, 0, 4000));
    timeline.Add(Clip(2, COMPONENT_AUDIO, 0, 4000, 1));
    // The sound names its picture by id, while picture 1 is given no link back, so the pair can be
    // found only from the sound's side.
    timeline.GetAt(1)->linkedId = 1;
    timeline.Add(Clip(3, COMPONENT_VIDEO, 5000, 6000));
    timeline.GetAt(2)->linkedId = 4;
    timeline.GetAt(2)->unsynced = 1;
    timeline.Add(Clip(4, COMPONENT_AUDIO, 5000, 6000, 1));
    timeline.GetAt(3)->linkedId = 3;
    timeline.Add(Clip(5, COMPONENT_VIDEO, 7000, 8000));
    // No clip in this list has id 99, which stands for a sound that is no longer there.
    timeline.GetAt(4)->linkedId = 99;
    timeline.Add(Clip(6, COMPONENT_VIDEO, 10000, 12000));
    // Duration counts media and not time on the timeline: 4000 ms at speed 2 fills 2000 ms, which
    // agrees with the span 10000 to 12000.
    timeline.GetAt(5)->duration = 4000;
    timeline.GetAt(5)->speed = 2.0f;

    CComponentList selected, copies;
    // Sounds 2 and 4 are left out of the selection, so either can reach the copies only by way of
    // its picture.
    for (int64_t id : {1, 3, 5, 6}) {
        auto* c = new CComponent;
        *c = *timeline.FindById(id);
        selected.Add(c);
    }
    // Four clips are selected and five copied: 1, 3, 5 and 6, plus the sound 2.
    EXPECT_EQ(MakeRepositoryCopies(&selected, &timeline, &copies), 5);
    ASSERT_NE(ById(copies, 2), nullptr) << "the sound of a clip in sync comes along";
    EXPECT_EQ(int64_t{ById(copies, 2)->linkedId}, 1);
    EXPECT_EQ(ById(copies, 4), nullptr) << "an unsynced partner stays on the timeline";
    // Clip 4 is not among the copies, so a link kept here would name a clip the repository does
    // not hold.
    EXPECT_EQ(int64_t{ById(copies, 3)->linkedId}, 0);
    EXPECT_EQ(int64_t{ById(copies, 5)->linkedId}, 0) << "a link to removed sound is cleared";
    EXPECT_DOUBLE_EQ(ById(copies, 6)->start, 0);
    EXPECT_DOUBLE_EQ(ById(copies, 6)->stop, 2000) << "length at the clip's speed";

    CComponentList repository;
    EXPECT_EQ(AppendWithNewIds(&copies, &repository), 5);
    // Positions 0 and 1 are read as clip 1 and its sound, so this relies on the copies keeping the
    // picture directly ahead of the sound that came along.
    const CComponent* video = repository.GetAt(0);
    const CComponent* sound = repository.GetAt(1);
    EXPECT_NE(int64_t{video->id}, 1);
    EXPECT_EQ(int64_t{sound->linkedId}, int64_t{video->id}) << "the link follows the new ids";
}

TEST(RepositoryCopy, DraggedClipsTakeTheFirstTrackThatHoldsThem)
{
    CTimeline timeline;
    MakeTracks(&timeline, {TRACK_VIDEO, TRACK_AUDIO, TRACK_AUDIO});
    CComponentList dragged;
    dragged.Add(Clip(1, COMPONENT_VIDEO, 0, 1000));
    dragged.Add(Clip(2, COMPONENT_AUDIO, 0, 1000));
    dragged.GetAt(1)->sharedAudio = 1;
    dragged.Add(Clip(3, COMPONENT_AUDIO, 0, 1000));
    dragged.GetAt(2)->sharedAudio = 40;
    dragged.Add(Clip(4, COMPONENT_DMX, 0, 1000));
    // Starts at -1, so the 0 expected below must have been written by the call.
    int first = -1;
    // The returned 1 counts the clip without a track. That clip also leaves the list, which
    // shrinks from 4 to 3, so the indexes checked below still fit the first three clips.
    EXPECT_EQ(AssignRepositoryTracks(&timeline, &dragged, &first), 1) << "no track holds the DMX clip";
    EXPECT_EQ(first, 0);
    ASSERT_EQ(dragged.GetCount(), 3);
    EXPECT_EQ(dragged.GetAt(1)->m_TrackIndex, 2) << "shared-source flag 1: the track after the first audio track";
    EXPECT_EQ(dragged.GetAt(2)->m_TrackIndex, 1) << "a lane past the tracks stays on the first";
}

TEST(RepositoryCopy, StoredSpeedIsClampedAndChainsLayClipsEndToEnd)
{
    struct Case { int32_t stored; double factor; };
    // The stored number is the factor times 10000: 20000 / 10000 = 2.0. The result is held between
    // 0.01 and 200, so 2000000000, which would give 200000, ends at 200, and 0 or a negative
    // number ends at 0.01 and can still be used as a divisor.
    for (const Case c : {Case{0, 0.01}, Case{10000, 1.0}, Case{20000, 2.0}, Case{2000000000, 200.0}, Case{-5, 0.01}})
        EXPECT_DOUBLE_EQ(StoredSpeedFactor(c.stored), c.factor) << c.stored;

    for (double factor : {1.0, 2.0}) {
        CComponentList clips;
        clips.Add(Clip(1, COMPONENT_VIDEO, 1000, 6000));
        clips.Add(Clip(2, COMPONENT_AUDIO, 1000, 6000));
        clips.Add(Clip(3, COMPONENT_VIDEO, 20000, 25000));
        clips.Add(Clip(4, COMPONENT_VIDEO, 40000, 45000));
        RepositorySpeed speed;
        speed.factor = factor;
        ASSERT_EQ(AdaptClipsToSpeed(&clips, speed, true), 0);
        ASSERT_EQ(clips.GetCount(), 3) << "the sound is dropped";
        // At factor 2 a clip of 5000 ms shrinks to 2500. The chain begins at the first clip's
        // start, so the three pictures are expected at 1000, 3500 and 6000, and the gaps before
        // 20000 and 40000 are gone.
        const double length = 5000 / factor;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(clips.GetAt(i)->start, 1000 + i * length, 40) << factor;
            EXPECT_NEAR(clips.GetAt(i)->stop - clips.GetAt(i)->start, length, 40) << factor;
        }
    }
    EXPECT_EQ(AdaptClipsToSpeed(nullptr, RepositorySpeed{}, false), -1);
}

TEST(RepositoryPaste, HostileLanesAndClipsWithoutLengthAreRefusedBeforeAnythingMoves)
{
    CTimeline timeline;
    MakeTracks(&timeline, {TRACK_VIDEO, TRACK_AUDIO, TRACK_VIDEO});
    // The sound's first track is audio track 1; the track below it holds video.
    struct Case { const char* name; int32_t lane; double duration; };
    // A lane is an offset from the sound's first track, 1: -3 leads to track -2, 7 to track 8, and
    // 1 to track 2, which holds video. The last case has a usable lane and is refused for its
    // duration alone.
    for (const Case c : {Case{"negative lane", -3, 1000}, Case{"lane past the tracks", 7, 1000},
                         Case{"lane onto a video track", 1, 1000}, Case{"no length", 0, 0}}) {
        CComponentList work, others;
        work.Add(Clip(1, COMPONENT_VIDEO, 0, 1000));
        work.Add(Clip(2, COMPONENT_AUDIO, 0, 1000, 1));
        work.GetAt(1)->linkedId = 1;
        work.GetAt(1)->sharedSourceChannel = c.lane;
        // The span 0 to 1000 stays as it was, so the case with 0 shows that the duration is what
        // counts, not start and stop.
        work.GetAt(0)->duration = c.duration;
        PasteOutcome outcome;
        // The clips are aimed at 5000, so a sound placed before the refusal would no longer start
        // at 0.
        EXPECT_EQ(PlaceRepositoryClips(&timeline, &work, &others, 5000, 0, &outcome), PASTE_NO_TRACK) << c.name;
        EXPECT_DOUBLE_EQ(work.GetAt(1)->start, 0) << c.name << ": nothing moved";
    }
}

TEST(RepositoryPaste, SpeedsSetTheLengthAndSoundMovesDownToFit)
{
    CTimeline timeline;
    MakeTracks(&timeline, {TRACK_VIDEO, TRACK_AUDIO, TRACK_AUDIO});
    for (float speed : {0.5f, 2.0f}) {
        CComponentList work, others;
        work.Add(Clip(1, COMPONENT_VIDEO, 0, 1000));
        work.GetAt(0)->speed = speed;
        // Disagrees with the span of 1000 ms on purpose: the placed length must come from duration
        // and speed, 4000 / 0.5 = 8000 and 4000 / 2 = 2000.
        work.GetAt(0)->duration = 4000;
        ASSERT_EQ(PlaceRepositoryClips(&timeline, &work, &others, 2000, 0, nullptr), PASTE_PLACED);
        EXPECT_NEAR(work.GetAt(0)->start, 2000, 1);
        EXPECT_NEAR(work.GetAt(0)->stop - work.GetAt(0)->start, 4000 / speed, 1) << speed;
    }
    // The first audio track is taken where the pair lands: its sound goes one track down.
    CComponentList work, others;
    work.Add(Clip(1, COMPONENT_VIDEO, 0, 1000));
    work.Add(Clip(2, COMPONENT_AUDIO, 0, 1000, 1));
    work.GetAt(1)->linkedId = 1;
    // Covers 0 to 20000 on track 1, so the sound landing at 2000 to 3000 collides there and goes
    // to track 2. The picture has nothing in its way and stays on track 0.
    others.Add(Clip(9, COMPONENT_AUDIO, 0, 20000, 1));
    ASSERT_EQ(PlaceRepositoryClips(&timeline, &work, &others, 2000, 0, nullptr), PASTE_PLACED);
    EXPECT_EQ(work.GetAt(0)->m_TrackIndex, 0);
    EXPECT_EQ(work.GetAt(1)->m_TrackIndex, 2);
    // Both audio tracks taken: no room below the last one.
    others.Add(Clip(10, COMPONENT_AUDIO, 0, 20000, 2));
    // A fresh pair is needed because the first placement changed the clips in work: they now start
    // at 2000 and the sound sits on track 2.
    CComponentList again;
    again.Add(Clip(1, COMPONENT_VIDEO, 0, 1000));
    again.Add(Clip(2, COMPONENT_AUDIO, 0, 1000, 1));
    again.GetAt(1)->linkedId = 1;
    PasteOutcome overflow;
    EXPECT_GT(PlaceRepositoryClips(&timeline, &again, &others, 2000, 0, &overflow), 0);
    EXPECT_EQ(overflow.audioOverflow, 1);
    // A clip alone that collides is dropped, never written over another.
    CComponentList single, taken;
    single.Add(Clip(1, COMPONENT_VIDEO, 0, 1000));
    taken.Add(Clip(8, COMPONENT_VIDEO, 1500, 3000));
    // The clip would cover 2000 to 3000, inside the taken 1500 to 3000. The returned 1 goes with
    // the one clip removed, and the list ends empty.
    EXPECT_EQ(PlaceRepositoryClips(&timeline, &single, &taken, 2000, 0, nullptr), 1);
    EXPECT_EQ(single.GetCount(), 0);
}

TEST(RepositoryPaste, ReplaceKeepsTheTargetsIdsAndItsGroup)
{
    CTimeline timeline;
    MakeTracks(&timeline, {TRACK_VIDEO, TRACK_AUDIO});
    CComponentList others;
    others.Add(Clip(100, COMPONENT_VIDEO, 10000, 14000));
    others.Add(Clip(101, COMPONENT_AUDIO, 10000, 14000, 1));
    others.GetAt(1)->linkedId = 100;
    others.Add(Clip(200, COMPONENT_VIDEO, 20000, 24000));
    CComponentList moved;
    moved.Add(Clip(7, COMPONENT_VIDEO, 0, 3000));

    CComponentList made;
    // The 0 after the target's id keeps the source's own length: 3000 ms from the target's start
    // at 10000 ends at 13000, not at the target's 14000.
    ASSERT_EQ(BuildReplacement(&timeline, &moved, &others, 100, 0, 2, &made), REPLACE_DONE);
    ASSERT_EQ(made.GetCount(), 1);
    EXPECT_EQ(int64_t{made.GetAt(0)->id}, 100) << "the update writes the clip in place";
    // The group hangs on the link from sound 101 to id 100. Keeping that id keeps the sound
    // attached, so the new picture needs no link of its own.
    EXPECT_EQ(int64_t{made.GetAt(0)->linkedId}, 0);
    EXPECT_DOUBLE_EQ(made.GetAt(0)->start, 10000);
    EXPECT_DOUBLE_EQ(made.GetAt(0)->stop, 13000);

    // The target's speed comes with its effects: the stop follows it, and
    // a stop past the next clip is a collision.
    others.GetAt(0)->speed = 0.5f;
    CComponentList slow;
    EXPECT_EQ(BuildReplacement(&timeline, &moved, &others, 100, 0, 0, &slow), REPLACE_DONE);
    ASSERT_EQ(slow.GetCount(), 1);
    EXPECT_DOUBLE_EQ(slow.GetAt(0)->stop, 16000);
    // At a quarter of the speed the same 3000 ms last 12000 and would end at 22000, past the start
    // of clip 200. The output list must then stay empty.
    others.GetAt(0)->speed = 0.25f;
    CComponentList tooSlow;
    EXPECT_EQ(BuildReplacement(&timeline, &moved, &others, 100, 0, 0, &tooSlow), REPLACE_COLLISION);
    EXPECT_EQ(tooSlow.GetCount(), 0);
    // Back to normal speed, so the refusals below come from the source's media and from the target
    // id, not from the collision above.
    others.GetAt(0)->speed = 1.0f;

    // Taking the target's length from a source with no media left.
    moved.GetAt(0)->sourceDuration = 500;
    // Leaves 500 - 499 = 1 ms of source for a target 4000 ms long. The 1 passed after the target's
    // id is what asks for the target's length.
    moved.GetAt(0)->trimIn = 499;
    CComponentList none;
    EXPECT_EQ(BuildReplacement(&timeline, &moved, &others, 100, 1, 2, &none), REPLACE_NO_LENGTH);
    // No clip has id 555, so there is no place to put the source.
    EXPECT_EQ(BuildReplacement(&timeline, &moved, &others, 555, 0, 2, &none), REPLACE_NO_TARGET);
}

// --- In the running program ---

namespace {

// Clip a covers 0 to 4000 and b 10000 to 13000. The 6000 ms between them leave room for a pasted
// copy of a, which the paste test depends on.
TimelineSpec DemoTimeline()
{
    return TimelineSpec{"T1", "Cut", 20000,
                        {TrackSpec{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "a"}, {COMPONENT_VIDEO, 10000, 13000, "b"}}},
                         TrackSpec{TRACK_AUDIO, {}}}};
}

// Counts what the project has stored, not what the view shows: an empty timeline is given the id
// of the project's first one and filled by GetTimeline. The track must exist, since the pointer is
// used unchecked.
int ClipsOnTrack(int track)
{
    CTimeline timeline;
    timeline.id = g_pProject->m_Timelines.GetAt(0)->id;
    g_pProject->GetTimeline(&timeline);
    return timeline.m_Tracks.GetAt(track)->m_Components.GetCount();
}

} // namespace

TEST(RepositoryCommands, CopyToTheRepositoryThenPasteBackAndPastThEnd)
{
    TimelineSession t({DemoTimeline()});
    CTimelineView* view = t.View();
    ASSERT_NE(view, nullptr);
    CComponentList all;
    view->GetAllComponents(&all);
    ASSERT_EQ(all.GetCount(), 2);
    view->SelectComponents(&all);
    view->SendMessage(WM_COMMAND, ID_TIMELINE2_COPY_TO_REPOSITORY, 0);
    // SendMessage returns when the handler is done; pumping then lets messages still in the queue
    // run before the panel is looked up.
    t.program->ui.Pump(100);
    CRepositoryPanel* panel = CRepositoryPanel::GetActivePanel();
    ASSERT_NE(panel, nullptr) << "the command opens the repository panel";
    ASSERT_EQ(panel->m_Repository.m_Components.GetCount(), 2);
    // The copy of b: 10000 to 13000 becomes 0 to 3000, so its distance from a is not kept.
    const CComponent* copy = panel->m_Repository.m_Components.GetAt(1);
    EXPECT_DOUBLE_EQ(copy->start, 0);
    EXPECT_DOUBLE_EQ(copy->stop, 3000);
    EXPECT_EQ(ClipsOnTrack(0), 2);
    EXPECT_NE(int64_t{copy->id}, int64_t{all.GetAt(1)->id});
    EXPECT_EQ(g_pProject->m_Repositories.GetAt(0)->m_Components.GetCount(), 2) << "written to the project";

    // Back onto the timeline at the play position (0, on clip a): the first
    // try collides, the second lands after clip a.
    panel->Select(0);
    // Taken just before the paste, so that a higher count afterwards shows the paste can be
    // undone.
    const int32_t undo = g_pProject->GetUndoCount();
    ASSERT_EQ(panel->CopySelectedToTimeline(), 0);
    t.program->ui.Pump(100);
    EXPECT_EQ(ClipsOnTrack(0), 3);
    EXPECT_GT(g_pProject->GetUndoCount(), undo);
    CComponentList pasted;
    t.View()->GetAllComponents(&pasted);
    bool afterA = false;
    // GetAt gives null past the last clip, which ends the loop. The copy is searched by position
    // because its id is new: 4000 ms long and placed behind a, it covers 4000 to 8000.
    for (int32_t i = 0; const CComponent* c = pasted.GetAt(i); ++i)
        afterA = afterA || (std::fabs(c->start - 4000) < 1 && std::fabs(c->stop - 8000) < 1);
    EXPECT_TRUE(afterA) << "the second try lands after the clip under the play position";

    // A paste past the end of the timeline makes it longer.
    CComponentList drag;
    drag.Add(Clip(77, COMPONENT_VIDEO, 0, 5000));
    {
        // The lock is held while the shared drag list is emptied and refilled, and the end of the
        // block releases it before the paste command is sent. The list gets a copy of its own,
        // since drag keeps its clip.
        CLightLockHolder hold(g_DragClips.m_OuterLock);
        g_DragClips.RemoveAll();
        auto* c = new CComponent;
        *c = *drag.GetAt(0);
        g_DragClips.Add(c);
    }
    // 0 makes this a plain paste at the position below; the replace test sets 2 here.
    g_DragContext.insertIndicator = 0;
    g_DragContext.currentTrack = 0;
    // The position is given in frames of 40 ms: 30000 / 40 = 750. A clip of 5000 ms placed there
    // ends at 35000, past the timeline's 20000.
    g_DragContext.currentFrame = 30000 / 40.0;
    t.View()->SendMessage(WM_COMMAND, ID_TIMELINE_PASTEFROMREP, 0);
    t.program->ui.Pump(100);
    CTimeline after;
    // The id has to be set before GetTimeline, as it tells which timeline to read.
    after.id = g_pProject->m_Timelines.GetAt(0)->id;
    g_pProject->GetTimeline(&after);
    EXPECT_GE(after.length, 35000);
    EXPECT_EQ(ClipsOnTrack(0), 4);
}

TEST(RepositoryCommands, ReplaceWritesInPlaceAndKeepsTheTargetsSound)
{
    TimelineSpec spec{"T1", "Cut", 20000,
                      {TrackSpec{TRACK_VIDEO, {{COMPONENT_VIDEO, 2000, 6000, "target"}}},
                       TrackSpec{TRACK_AUDIO, {{COMPONENT_AUDIO, 2000, 6000, "sound"}}}}};
    TimelineSession t({spec});
    ASSERT_NE(t.View(), nullptr);
    CComponentList all;
    t.View()->GetAllComponents(&all);
    ASSERT_EQ(all.GetCount(), 2);
    // Picture and sound are told apart by type, so the test does not depend on the order in which
    // the view lists them.
    CComponent* target = all.GetAt(0)->type == COMPONENT_VIDEO ? all.GetAt(0) : all.GetAt(1);
    CComponent* sound = target == all.GetAt(0) ? all.GetAt(1) : all.GetAt(0);
    {
        // Link the sound to the picture in the project.
        CComponentList linked;
        auto* c = new CComponent;
        *c = *sound;
        // Only the sound is written back, because the link is held on its side; the picture stays
        // unchanged in the project.
        c->linkedId = target->id;
        linked.Add(c);
        g_pProject->UpdateComponents(&linked, 0);
    }
    // Kept as plain numbers because the clips in all were read before the link was written. The
    // later checks look these ids up in freshly read lists.
    const int64_t targetId = target->id, soundId = sound->id;
    // The link went straight into the project, so the view must load the timeline again before it
    // can show the pair.
    t.View()->ReloadTimeline(TRUE);
    CComponentList linkedNow;
    t.View()->GetAllComponents(&linkedNow);
    ASSERT_NE(linkedNow.FindById(soundId), nullptr);
    ASSERT_EQ(int64_t{linkedNow.FindById(soundId)->linkedId}, targetId) << "the pair is linked";
    // A source of the target's length and no effects: no dialog is asked.
    {
        CLightLockHolder hold(g_DragClips.m_OuterLock);
        g_DragClips.RemoveAll();
        CComponent* source = Clip(555, COMPONENT_VIDEO, 0, 4000);
        // The title tells the two pictures apart afterwards: the result has the target's id but
        // must carry this text.
        SetRecordText(source->title, sizeof source->title, "source");
        g_DragClips.Add(source);
    }
    g_DragContext.insertIndicator = 2;
    g_DragContext.replaceTargetId = targetId;
    t.View()->SendMessage(WM_COMMAND, ID_TIMELINE_PASTEFROMREP, 0);
    // Both globals outlive this test; left set, they could turn a later paste into a replace of
    // this target.
    g_DragContext.insertIndicator = 0;
    g_DragContext.replaceTargetId = 0;
    t.program->ui.Pump(100);

    CComponentList after;
    t.View()->GetAllComponents(&after);
    ASSERT_EQ(after.GetCount(), 2) << "the sound of the group stays";
    const CComponent* replaced = after.FindById(targetId);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(std::string(replaced->title), "source");
    // The source lay at 0 to 4000 and now has the target's place, 2000 to 6000.
    EXPECT_DOUBLE_EQ(replaced->start, 2000);
    EXPECT_DOUBLE_EQ(replaced->stop, 6000);
    EXPECT_NE(after.FindById(soundId), nullptr);
}
