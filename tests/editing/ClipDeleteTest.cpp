// Delete, cut, ripple delete, slice and remove audio or video on small
// timelines of the project: each edit as it leaves the timeline, its undo
// entries, and undo and redo restoring both states exactly.

#include "tests/timeline/TimelineTestSupport.h"

#include "CutTestSupport.h"
#include "EditTestSupport.h"
#include "editing/ClipDelete.h"
#include "editing/GapDelete.h"
#include "editing/TransitionPass.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "model/Track.h"
#include "model/UndoData.h"
#include "res/CommandIds.h"
#include "res/EditDeleteIds.h"
#include "timeline/ClipSelection.h"
#include "timeline/EditState.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using cuttest::Build;
using cuttest::CheckInvariants;
using cuttest::Describe;
using edittest::Current;
using cuttest::Titles;
using cuttest::NewTimeline;
using Spec = cuttest::ClipSpec;

namespace {

// Each value stands for one call in RunEdit. Ripple and RippleSingle share a function and differ
// in its flag for closing the hole on the clip's own track only.
enum class Op { Delete, Cut, Slice, RemoveAudio, RemoveVideo, Ripple, RippleSingle };

// One row of the edit table: a timeline, an edit and the text of the timeline afterwards. The
// order of clips matters, because picked and unsynced are positions in it and CopyOfSpec finds a
// clip by counting the specs of its track.
struct EditCase {
    const char* name;
    std::string kinds;
    std::vector<Spec> clips;
    Op op;
    std::vector<int> picked;       // indices into clips: the selection, or the current clip
    int64_t frame = 0;             // the play position for Slice
    const char* after;
    // The entries expected after the edit, which is not the same as whether something changed:
    // slicing a sound that is in sync leaves the timeline as it was but still makes an entry,
    // while a ripple delete refused for a collision makes none.
    int undoCount;
    std::vector<int> unsynced = {};   // clips unsynced from their partner before the edit
    bool soundOnlyMedia = false;      // the clips' media hold no picture
};

std::string TopLabel(CProject& project)
{
    char label[kUndoLabelSize + 1] = {};
    return project.GetUndoInfo(label) ? std::string(label) : std::string();
}

// Converts through CTimecode instead of multiplying by a frame length, so that clip starts can be
// compared for exact equality, as ClipAt does.
double MsOf(int64_t frames)
{
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frames));
    return tc.GetMilliseconds();
}

// The clip made from clips[index], as the editor hands it out: a copy with its track index.
CComponent* CopyOfSpec(CTimeline& timeline, const std::vector<Spec>& clips, int index)
{
    // k counts the earlier specs on the same track, which is the clip's position in that track's
    // list. In kTwoPairs index 3 is on track 1 with one earlier spec there, so k is 1, the sound
    // of b. This holds while the timeline still has its clips in spec order, so copies are taken
    // before an edit. The caller owns the copy.
    int k = 0;
    for (int i = 0; i < index; ++i)
        k += clips[static_cast<size_t>(i)].track == clips[static_cast<size_t>(index)].track ? 1 : 0;
    const int track = clips[static_cast<size_t>(index)].track;
    auto* copy = new CComponent;
    *copy = *timeline.m_Tracks.GetAt(track)->m_Components.GetAt(k);
    copy->m_TrackIndex = track;
    return copy;
}

// Makes the row's timeline, 400 frames long, with media that have sound and, unless the row says
// otherwise, a picture. The removal of a video or audio half looks at what the media hold, so the
// stream counts must be set before the edit.
CTimeline* NewCaseTimeline(const EditCase& row)
{
    CTimeline* timeline = NewTimeline(row.kinds, row.clips);
    timeline->length = MsOf(400);
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; CComponent* c = track->m_Components.GetAt(i); ++i) {
            c->videoStreams = row.soundOnlyMedia ? 0 : 1;
            c->audioChannels = 2;
        }
    for (int index : row.unsynced) {
        std::unique_ptr<CComponent> copy(CopyOfSpec(*timeline, row.clips, index));
        CComponentList* own = &timeline->m_Tracks.GetAt(copy->m_TrackIndex)->m_Components;
        // The flag is set on the timeline's own clip, found by id. Setting it on the copy would be
        // lost when the copy is freed at the end of the loop.
        own->FindById(copy->id)->unsynced = 1;
    }
    return timeline;
}

// Runs the edit as the editor view does, on the project's timeline.
void RunEdit(CProject& project, const EditCase& row)
{
    CTimeline timeline;
    Current(project, &timeline);
    const int64_t id = timeline.id;
    // The clips are divided in two: picked holds the selection in the row's order, and others gets
    // each remaining clip. The test by id keeps a clip from being in both lists.
    CComponentList picked, others;
    for (int index : row.picked)
        picked.Add(CopyOfSpec(timeline, row.clips, index));
    for (int i = 0; i < static_cast<int>(row.clips.size()); ++i) {
        std::unique_ptr<CComponent> clip(CopyOfSpec(timeline, row.clips, i));
        // release passes the copy to the list. For a picked clip the copy is not needed a second
        // time, and the unique_ptr frees it.
        if (picked.FindById(clip->id) == nullptr)
            others.Add(clip.release());
    }
    const CComponentRange none{0, 0};
    switch (row.op) {
    case Op::Delete:
        RemoveProjectComponents(&project, nullptr, id, &picked, &none, kDeleteUndoLabel);
        break;
    case Op::Cut:
        CutProjectComponents(&project, nullptr, id, &picked, &others, &none);
        break;
    case Op::Slice:
        // With an empty selection the slice is given every clip of the timeline, and the time
        // decides which are cut. A clip that merely begins or ends at that time is left whole, as
        // the row for a clip's edge shows.
        SliceProjectComponents(&project, nullptr, id, picked.GetCount() > 0 ? &picked : &others,
                               static_cast<int64_t>(MsOf(row.frame)), &none);
        break;
    case Op::RemoveAudio:
        RemoveProjectAudioOrVideo(&project, nullptr, id, &picked, COMPONENT_AUDIO);
        break;
    case Op::RemoveVideo:
        RemoveProjectAudioOrVideo(&project, nullptr, id, &picked, COMPONENT_VIDEO);
        break;
    case Op::Ripple:
    case Op::RippleSingle:
        // Ripple delete works on one current clip, so a ripple row needs at least one picked
        // index, and further ones would be ignored.
        RippleDeleteComponent(&project, nullptr, id, picked.GetAt(0), &none, row.op == Op::RippleSingle, nullptr);
        break;
    }
}

// A picture "a" and its sound, then "b" and its sound: the usual pairs of a recording.
const std::vector<Spec> kTwoPairs{{0, "a", 0, 50, true, 1}, {1, "a", 0, 50, true, 1},
                                      {0, "b", 50, 100, true, 2, 1, 50}, {1, "b", 50, 100, true, 2, 1, 50}};

// In the expected texts @n gives the first media frame where it differs from the clip's start. At
// half speed a cut at 41 has used 20.5 media frames after a trim of 10, so the right piece shows
// @30. Reversed, the clip starts at media frame 99 and the piece from 30 on at 69. In the refused
// ripple a hole of 30 frames would pull t from 60 to 30, into s, which ends at 60.
const EditCase kCases[] = {
    {"DeleteTakesTheSelectedGroup", "VA", kTwoPairs, Op::Delete, {0, 1}, 0, "V: b[50,100)+ | A: b[50,100)+", 1},
    {"DeleteOnlyWhatIsSelected", "VA", kTwoPairs, Op::Delete, {3}, 0, "V: a[0,50)+ b[50,100)+ | A: a[0,50)+", 1},
    {"DeleteWithNothingSelectedMakesNoEntry", "VA", kTwoPairs, Op::Delete, {}, 0,
     "V: a[0,50)+ b[50,100)+ | A: a[0,50)+ b[50,100)+", 0},
    {"CutWithNothingSelectedMakesNoEntry", "VA", kTwoPairs, Op::Cut, {}, 0,
     "V: a[0,50)+ b[50,100)+ | A: a[0,50)+ b[50,100)+", 0},
    {"CutTakesTheSelection", "VA", kTwoPairs, Op::Cut, {2, 3}, 0, "V: a[0,50)+ | A: a[0,50)+", 1},
    {"SliceCutsTheSelectedGroup", "VA", kTwoPairs, Op::Slice, {0, 1}, 20, "V: a[0,20)+ a[20,50)+ b[50,100)+ | "
                                                                         "A: a[0,20)+ a[20,50)+ b[50,100)+", 1},
    {"SliceWithNothingSelectedCutsEveryClipUnderThePlayhead", "VV",
     {{0, "a", 0, 100, true}, {1, "b", 20, 60, true}, {1, "c", 70, 90, true}}, Op::Slice, {}, 40,
     "V: a[0,40)+ a[40,100)+ | V: b[20,40)+@0 b[40,60)+@20 c[70,90)+@0", 1},
    {"SliceAtAClipsEdgeCutsNothing", "V", {{0, "a", 0, 40, true}, {0, "b", 40, 100, true, 0, 1, 40}}, Op::Slice, {}, 40,
     "V: a[0,40)+ b[40,100)+", 1},
    {"SliceLeavesSoundInSyncAlone", "VA", kTwoPairs, Op::Slice, {1}, 20,
     "V: a[0,50)+ b[50,100)+ | A: a[0,50)+ b[50,100)+", 1},
    {"SliceCutsAnUnsyncedSoundOnItsOwn", "VA", kTwoPairs, Op::Slice, {1}, 20,
     "V: a[0,50)+ b[50,100)+ | A: a[0,20)+ a[20,50)+ b[50,100)+", 1, {0, 1}},
    {"SliceKeepsMediaAtHalfSpeed", "V", {{0, "a", 0, 100, true, 0, 0.5, 10}}, Op::Slice, {0}, 41,
     "V: a[0,41)+@10 a[41,100)+@30", 1},
    {"SliceKeepsMediaReversed", "V", {{0, "a", 0, 100, true, 0, 1, 0, true}}, Op::Slice, {0}, 30,
     "V: a[0,30)+@99 a[30,100)+@69", 1},
    {"RemoveAudioKeepsThePicture", "VA", kTwoPairs, Op::RemoveAudio, {0, 1}, 0,
     "V: a[0,50)+ b[50,100)+ | A: b[50,100)+", 1},
    {"RemoveVideoKeepsTheSound", "VA", kTwoPairs, Op::RemoveVideo, {0, 1}, 0,
     "V: b[50,100)+ | A: a[0,50)+ b[50,100)+", 1},
    {"RemoveAudioWithOnlyThePictureSelected", "VA", kTwoPairs, Op::RemoveAudio, {0}, 0,
     "V: a[0,50)+ b[50,100)+ | A: b[50,100)+", 1},
    {"RemoveVideoOfSoundOnlyMediaRemovesNothing", "VA", kTwoPairs, Op::RemoveVideo, {0, 1}, 0,
     "V: a[0,50)+ b[50,100)+ | A: a[0,50)+ b[50,100)+", 1, {}, true},
    {"RippleDeleteClosesTheHoleOnEveryTrack", "VAV", {{0, "a", 0, 50, true, 1}, {1, "a", 0, 50, true, 1},
                                                      {0, "b", 50, 100, true, 2, 1, 50}, {1, "b", 50, 100, true, 2, 1, 50},
                                                      {2, "c", 60, 90, true}},
     Op::Ripple, {0}, 0, "V: b[0,50)+@50 | A: b[0,50)+@50 | V: c[10,40)+@0", 1},
    {"RippleDeleteOnOneTrackLeavesTheOthers", "VA",
     {{0, "a", 0, 50, true}, {0, "b", 50, 100, true, 0, 1, 50}, {1, "s", 0, 100, true}}, Op::RippleSingle, {0}, 0,
     "V: b[0,50)+@50 | A: s[0,100)+", 1},
    {"RippleDeleteThatWouldCollideChangesNothing", "VA",
     {{0, "a", 20, 50, true}, {0, "b", 50, 100, true}, {1, "s", 0, 60, true}, {1, "t", 60, 100, true}}, Op::Ripple,
     {0}, 0, "V: a[20,50)+@0 b[50,100)+@0 | A: s[0,60)+ t[60,100)+@0", 0},
};

// Makes GoogleTest print the row's name in failure messages instead of the bytes of the struct.
void PrintTo(const EditCase& row, std::ostream* out) { *out << row.name; }

class EditTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTable, EditsAndUndoesExactly)
{
    const EditCase& row = GetParam();
    CProject project;
    project.AddTimeline(NewCaseTimeline(row));
    // The state before the edit is kept twice: as a timeline for the frame by frame comparison of
    // a slice, and as text for the check after undoing.
    CTimeline original;
    const std::string originalText = Describe(*Current(project, &original));

    RunEdit(project, row);
    CTimeline result;
    // Current fills result as well as returning it, and the slice comparison and the overlap loops
    // below read that same copy. The call has to come before them.
    EXPECT_EQ(Describe(*Current(project, &result)), row.after);
    EXPECT_EQ(project.GetUndoCount(), row.undoCount);
    // A slice shows every frame as before, from the same media.
    if (row.op == Op::Slice) {
        EXPECT_EQ(CheckInvariants(original, result), "");
    }
    // No edit leaves a piece shorter than a frame or two clips overlapping.
    for (int32_t t = 0; const CTrack* track = result.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i) {
            // A piece shorter than one frame could not be shown, so a cut has to leave at least a
            // full frame on both sides.
            EXPECT_GE(c->stop - c->start, MsOf(1)) << "track " << t;
            // Starting at i + 1 compares each pair once. Either clip may come first, because the
            // list is not assumed to be in start order. Touching clips, where one stops exactly
            // where the other starts, are allowed.
            for (int32_t k = i + 1; const CComponent* d = track->m_Components.GetAt(k); ++k)
                EXPECT_TRUE(c->stop <= d->start || d->stop <= c->start) << "track " << t << " overlaps";
        }

    // Undoes until there is no entry left, using the variant that keeps redo so that the second
    // loop can go forward again. For a row without an entry both loops end at once, and the two
    // texts have to be equal anyway.
    while (cuttest::UndoKeepingRedo(project)) {
    }
    EXPECT_EQ(Describe(*Current(project, &result)), originalText);
    while (cuttest::RedoKeepingUndo(project)) {
    }
    EXPECT_EQ(Describe(*Current(project, &result)), row.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Finds a clip by its exact start on the given track, or returns null. The exact comparison works
// because callers pass 0 or a value from MsOf; they have to check the result before using it.
const CComponent* ClipAt(const CTimeline& timeline, int track, double start)
{
    for (int32_t i = 0; const CComponent* c = timeline.m_Tracks.GetAt(track)->m_Components.GetAt(i); ++i)
        if (c->start == start)
            return c;
    return nullptr;
}

// The undo labels the menu shows.
TEST(ClipDelete, UndoLabels)
{
    struct Row {
        Op op;
        std::vector<int> picked;
        const char* label;
    };
    // Only the picture is picked for delete, cut, slice and ripple, while the two removals get
    // picture and sound. Each edit must leave one entry, however many clips it touches.
    const Row rows[] = {{Op::Delete, {0}, "Delete"},           {Op::Cut, {0}, "Cut"},
                        {Op::Slice, {0}, "Slice"},             {Op::RemoveAudio, {0, 1}, "Remove Audio"},
                        {Op::RemoveVideo, {0, 1}, "Remove Video"}, {Op::Ripple, {0}, "RippleDelete"}};
    for (const Row& r : rows) {
        CProject project;
        // The frame 20 is used by the slice alone. The expected text and count at the end of the
        // row are left empty because this test does not read them.
        EditCase row{"", "VA", kTwoPairs, r.op, r.picked, 20, "", 0};
        project.AddTimeline(NewCaseTimeline(row));
        RunEdit(project, row);
        EXPECT_EQ(TopLabel(project), r.label);
        EXPECT_EQ(project.GetUndoCount(), 1) << r.label << ": one entry per edit";
    }
}

// The right pieces of a sliced picture and its sound share one new link.
TEST(ClipDelete, SlicedGroupStaysLinkedOnBothSides)
{
    CTimeline timeline;
    Build(&timeline, "VA", kTwoPairs);
    CComponentList picked;
    picked.Add(CopyOfSpec(timeline, kTwoPairs, 0));
    // The result is 2 although one clip was picked: the picture is cut and its synced sound with
    // it. Frame 20 lies inside both clips, which run from 0 to 50.
    ASSERT_EQ(SliceTimeline(&timeline, &picked, static_cast<int64_t>(MsOf(20))), 2);
    const CComponent* leftPicture = ClipAt(timeline, 0, 0);
    const CComponent* rightPicture = ClipAt(timeline, 0, MsOf(20));
    const CComponent* leftSound = ClipAt(timeline, 1, 0);
    const CComponent* rightSound = ClipAt(timeline, 1, MsOf(20));
    ASSERT_TRUE(leftPicture && rightPicture && leftSound && rightSound) << Describe(timeline);
    // Packed fields are read into values before they are compared.
    const int64_t pickedId = picked.GetAt(0)->id, leftId = leftPicture->id, rightId = rightPicture->id;
    const int64_t leftLink = leftSound->linkedId, rightLink = rightSound->linkedId;
    // The left piece keeps the id of the clip that was cut, so its sound's link stays valid
    // unchanged. The right piece has a new id, and the right sound must point to that one; with
    // the old link it would belong to the left picture.
    EXPECT_EQ(leftId, pickedId);
    EXPECT_EQ(leftLink, leftId);
    EXPECT_NE(rightId, leftId);
    EXPECT_EQ(rightLink, rightId);
}

// A sliced clip whose unsynced partner is listed as well is cut once: the
// partner's own turn finds its group cut at the time already.
TEST(ClipDelete, SliceCutsEachClipOnce)
{
    CTimeline timeline;
    Build(&timeline, "VA", {{0, "a", 0, 100, true, 1}, {1, "a", 0, 100, true, 1}});
    CComponent* sound = timeline.m_Tracks.GetAt(1)->m_Components.GetAt(0);
    // The flag is set before the copies are made, so the listed sound carries it too. An unsynced
    // sound can be cut on its own, which is what gives the second entry in the list a turn.
    sound->unsynced = 1;
    CComponentList picked;
    picked.Add(CopyOfSpec(timeline, {{0, "a", 0, 100, true, 1}, {1, "a", 0, 100, true, 1}}, 0));
    picked.Add(CopyOfSpec(timeline, {{0, "a", 0, 100, true, 1}, {1, "a", 0, 100, true, 1}}, 1));
    SliceTimeline(&timeline, &picked, static_cast<int64_t>(MsOf(30)));
    EXPECT_EQ(Describe(timeline), "V: a[0,30)+ a[30,100)+ | A: a[0,30)+ a[30,100)+");
}

// Cut fills the clipboard with the selected clips and the static clips with
// the others, and empties the valid drag clips.
TEST(ClipDelete, CutFillsTheClipboard)
{
    CProject project;
    project.AddTimeline(NewTimeline("VA", kTwoPairs));
    CTimeline timeline;
    Current(project, &timeline);
    // The list gets a dummy clip first, since emptying a list that was empty already would prove
    // nothing.
    g_DragValidClips.Add(new CComponent);
    CComponentList selected, others;
    // Index 2 is the picture of b. Its sound, index 3, goes to the others, so the clipboard ends
    // with one clip: cut takes what it is given and does not add the linked partner.
    selected.Add(CopyOfSpec(timeline, kTwoPairs, 2));
    for (int i : {0, 1, 3})
        others.Add(CopyOfSpec(timeline, kTwoPairs, i));
    const CComponentRange none{0, 0};
    EXPECT_EQ(CutProjectComponents(&project, nullptr, timeline.id, &selected, &others, &none), 1);
    ASSERT_EQ(g_ClipClipboard.GetCount(), 1);
    const int64_t onClipboard = g_ClipClipboard.GetAt(0)->id, cut = selected.GetAt(0)->id;
    EXPECT_EQ(onClipboard, cut);
    EXPECT_EQ(g_StaticClips.GetCount(), 3);
    EXPECT_EQ(g_DragValidClips.GetCount(), 0);
    // These lists are globals and outlive the test, so they are emptied here to keep the clips
    // from showing up in a later one.
    g_ClipClipboard.RemoveAll();
    g_StaticClips.RemoveAll();
}

// Deleting the lower picture of two overlapping ones removes their dissolve.
TEST(ClipDelete, DeleteTakesTheDissolveWithIt)
{
    CProject project;
    CTimeline* timeline = NewTimeline("VV", {{0, "a", 0, 100, true}, {1, "b", 80, 150, true}});
    auto* effects = new CTrack;
    effects->type = TRACK_EFFECT;
    // The effect track goes between the two picture tracks, which moves b from track 1 to track 2.
    // The clip picked below is therefore fetched from index 2 and marked with that track.
    timeline->m_Tracks.InsertAt(1, effects);
    timeline->length = MsOf(400);
    UpdateTimelineTransitions(timeline, nullptr);
    // The pictures overlap from frame 80 to 100, which gives exactly one dissolve. Without this
    // check the later count of 0 could pass on a timeline that had none to begin with.
    ASSERT_EQ(effects->m_Components.GetCount(), 1);
    project.AddTimeline(timeline);
    CComponentList picked;
    auto* lower = new CComponent;
    *lower = *timeline->m_Tracks.GetAt(2)->m_Components.GetAt(0);
    lower->m_TrackIndex = 2;
    picked.Add(lower);
    const CComponentRange none{0, 0};
    EXPECT_EQ(RemoveProjectComponents(&project, nullptr, timeline->id, &picked, &none, kDeleteUndoLabel), 1);
    CTimeline now;
    EXPECT_EQ(Current(project, &now)->m_Tracks.GetAt(1)->m_Components.GetCount(), 0);
    // A single undo step brings the dissolve back, so its removal belongs to the same entry as the
    // deletion of the picture.
    ASSERT_TRUE(cuttest::UndoKeepingRedo(project));
    EXPECT_EQ(Current(project, &now)->m_Tracks.GetAt(1)->m_Components.GetCount(), 1);
}

// Takes the place of the play kernel and records the calls an edit makes: how often the timeline
// was reported changed, how often playback was paused, and the ids of the clips whose players were
// released.
struct KernelLog : PlayKernel {
    int changed = 0, paused = 0;
    std::vector<int64_t> released;
    int TimelineChanged() override { return ++changed; }
    int Pause() override { return ++paused; }
    int ReleaseComponentPlayer(CComponent* clip) override
    {
        // The id is copied into a local because it is a packed field and push_back takes its
        // argument by reference.
        const int64_t id = clip->id;
        released.push_back(id);
        return 0;
    }
};

// The half that stays is unsynced and its source rebuilt; the kernel pauses.
TEST(ClipDelete, RemoveAudioUnsyncsThePictureAndRebuildsItsSource)
{
    CProject project;
    EditCase row{"", "VA", kTwoPairs, Op::RemoveAudio, {0, 1}, 0, "", 0};
    CTimeline* timeline = NewCaseTimeline(row);
    project.AddTimeline(timeline);
    CComponentList picked;
    for (int i : {0, 1})
        picked.Add(CopyOfSpec(*timeline, kTwoPairs, i));
    KernelLog kernel;
    EXPECT_EQ(RemoveProjectAudioOrVideo(&project, &kernel, timeline->id, &picked, COMPONENT_AUDIO), 1);
    CTimeline now;
    Current(project, &now);
    const CComponent* picture = now.m_Tracks.GetAt(0)->m_Components.FindById(picked.GetAt(0)->id);
    ASSERT_NE(picture, nullptr);
    const int32_t unsynced = picture->unsynced;
    EXPECT_EQ(unsynced, 1);
    EXPECT_EQ(now.m_Tracks.GetAt(1)->m_Components.FindById(picked.GetAt(1)->id), nullptr);
    // At least one change notice is required and the exact number is left open, while the pause
    // has to come once.
    EXPECT_GE(kernel.changed, 1);
    EXPECT_EQ(kernel.paused, 1);
    const int64_t pictureId = picked.GetAt(0)->id;
    // The comparison is of the whole list: the player of the picture that stays is released, once,
    // and none is released for the removed sound.
    EXPECT_EQ(kernel.released, std::vector<int64_t>{pictureId});
}

// Edits on a timeline the project does not hold, or without a project, change nothing.
TEST(ClipDelete, WithoutTheTimelineNothingHappens)
{
    CProject project;
    CTimeline* timeline = NewTimeline("VA", kTwoPairs);
    project.AddTimeline(timeline);
    CComponentList picked;
    picked.Add(CopyOfSpec(*timeline, kTwoPairs, 0));
    const CComponentRange none{0, 0};
    // The project holds a single timeline, so the next id is one it cannot find. The -1 expected
    // from these calls differs from the 0 and 1 that other edits return, and no entry may be left
    // behind.
    const int64_t missing = timeline->id + 1;
    EXPECT_EQ(RemoveProjectComponents(&project, nullptr, missing, &picked, &none, kDeleteUndoLabel), -1);
    EXPECT_EQ(RemoveProjectComponents(nullptr, nullptr, timeline->id, &picked, &none, kDeleteUndoLabel), -1);
    EXPECT_EQ(SliceProjectComponents(&project, nullptr, missing, &picked, 800, &none), -1);
    EXPECT_EQ(RemoveProjectAudioOrVideo(&project, nullptr, missing, &picked, COMPONENT_AUDIO), -1);
    EXPECT_EQ(RippleDeleteComponent(&project, nullptr, timeline->id, nullptr, &none, false, nullptr), -1);
    EXPECT_EQ(project.GetUndoCount(), 0);
    // A current clip that is no longer on the timeline deletes nothing either.
    CComponent gone;
    gone = *picked.GetAt(0);
    gone.id = missing;
    // The link is cleared along with the id change, so the clip cannot be matched to the timeline
    // through a partner either.
    gone.linkedId = 0;
    EXPECT_EQ(RippleDeleteComponent(&project, nullptr, timeline->id, &gone, &none, false, nullptr), -1);
    EXPECT_EQ(project.GetUndoCount(), 0);
}

// In the running program ------------------------------------------------------

// V1 "One" 0-4 s and "Two" 4-8 s, each with its sound on A1.
std::vector<TimelineSpec> PicturesWithSound()
{
    return {{"Edit",
             "Edit",
             8000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "One"}, {COMPONENT_VIDEO, 4000, 8000, "Two"}}},
              {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 4000, "One"}, {COMPONENT_AUDIO, 4000, 8000, "Two"}}}}}};
}

// Links each sound to its picture, both from a file with picture and sound.
void LinkSounds(CTimelineView* view)
{
    // The links are made in a copy fetched by id and stored in the project. The view has a
    // timeline of its own, so it is reloaded at the end; otherwise the picks that follow would
    // work on clips without links.
    CTimeline copy;
    copy.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    for (int32_t i = 0; i < 2; ++i) {
        CComponent* picture = copy.m_Tracks.GetAt(0)->m_Components.GetAt(i);
        CComponent* sound = copy.m_Tracks.GetAt(1)->m_Components.GetAt(i);
        sound->linkedId = picture->id;
        for (CComponent* c : {picture, sound}) {
            c->videoStreams = 1;
            c->audioChannels = 2;
            // The media are far longer than the 4000 ms clips, so the edits in these tests are not
            // limited by the end of the media.
            c->sourceDuration = 100000;
        }
    }
    g_pProject->SetTimeline(&copy);
    view->ReloadTimeline(TRUE);
}

// Clicks "One" as the user would pick it: it becomes current, its sound follows.
void PickFirstPair(CTimelineView* view)
{
    // The old selection is dropped before the clip is focused, so that nothing else is deleted or
    // cut along with it. The message then brings in the linked sound, and SendMessage returns when
    // it has been handled, so the selection is ready for the next key.
    view->UnselectAll();
    view->FocusComponent(view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id);
    view->SendMessage(WM_COMMAND, ID_TIMELINE_UPDATE_PARENT_SELECTION, 0);
}

TEST(ClipDeleteView, DeleteKeyTakesThePickedPictureAndItsSoundAndUndoBringsThemBack)
{
    TimelineSession s(PicturesWithSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    LinkSounds(view);
    PickFirstPair(view);
    s.program->ui.KeyPress(view->m_hWnd, VK_DELETE);
    EXPECT_EQ(Titles(view->m_Timeline), " Two@4000 | Two@4000");
    EXPECT_EQ(TopLabel(*g_pProject), "Delete");
    // The last argument holds Ctrl down, so this is the undo key. It brings back picture and sound
    // together, as one entry.
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    EXPECT_EQ(Titles(view->m_Timeline), " One@0 Two@4000 | One@0 Two@4000");

    // The view's own removal, which other commands use, makes no undo entry.
    CComponentList listed;
    auto* two = new CComponent;
    *two = *view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(1);
    listed.Add(two);
    // The picture of Two is the one clip listed, and its sound stays: this removal does not follow
    // links. The undo count of 0 also shows that the earlier delete entry was used up by the undo.
    EXPECT_EQ(view->RemoveComponents(&listed), 1);
    EXPECT_EQ(Titles(view->m_Timeline), " One@0 | One@0 Two@4000");
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
}

TEST(ClipDeleteView, CtrlXPutsThePickedClipsOnTheClipboard)
{
    TimelineSession s(PicturesWithSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    LinkSounds(view);
    PickFirstPair(view);
    s.program->ui.KeyPress(view->m_hWnd, 'X', true);
    EXPECT_EQ(Titles(view->m_Timeline), " Two@4000 | Two@4000");
    EXPECT_EQ(TopLabel(*g_pProject), "Cut");
    // The two clips of the picked pair are on the clipboard, and the pair of Two is in the static
    // clips. The picture was clicked alone, so the second clip came from the linked selection.
    EXPECT_EQ(g_ClipClipboard.GetCount(), 2);
    EXPECT_EQ(g_StaticClips.GetCount(), 2);
    g_ClipClipboard.RemoveAll();
    g_StaticClips.RemoveAll();
}

// Nothing selected: every clip under the play position is sliced there, the
// sound with its picture.
TEST(ClipDeleteView, SliceCutsAtThePlayPosition)
{
    TimelineSession s(PicturesWithSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    LinkSounds(view);
    view->UnselectAll();
    g_pPlayKernel->Locate(2000, 0);
    StepOutput(3);
    s.program->ui.Pump();
    CTimecode tc;
    // The expected cut time is taken from the frame on display after the output has stepped, not
    // from the value given to Locate, because the slice happens at the displayed position.
    tc.SetFrames(g_pPlayKernel->GetDisplayedFrame());
    const std::string at = std::to_string(static_cast<int64_t>(tc.GetMilliseconds()));
    view->SendMessage(WM_COMMAND, ID_TIMELINE_SLICE, 0);
    EXPECT_EQ(Titles(view->m_Timeline), " One@0 One@" + at + " Two@4000 | One@0 One@" + at + " Two@4000");
    EXPECT_EQ(TopLabel(*g_pProject), "Slice");
}

TEST(ClipDeleteView, RemoveAudioLeavesThePictureOnItsOwn)
{
    TimelineSession s(PicturesWithSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    LinkSounds(view);
    PickFirstPair(view);
    view->SendMessage(WM_COMMAND, ID_TIMELINE_REMOVE_AUDIO, 0);
    // The sound of One is gone and its picture remains, now unsynced because it has no partner
    // left. The pair of Two was not selected and keeps both halves.
    EXPECT_EQ(Titles(view->m_Timeline), " One@0 Two@4000 | Two@4000");
    const int32_t unsynced = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->unsynced;
    EXPECT_EQ(unsynced, 1);
    CComponentList selected;
    EXPECT_EQ(view->GetSelectedComponents(&selected, FALSE), 1) << "the picture stays selected";
}

} // namespace
