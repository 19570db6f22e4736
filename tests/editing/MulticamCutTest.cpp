/*
 * Checks cutting between camera angles: from a given frame up to the next cut, the chosen video
 * track goes on air and the others go off, with clips split, switched or merged back as needed.
 * The table cases run LiveCutToCamera on a project, which also makes undo entries, then undo and
 * redo everything; several later tests call CutTimelineToCamera on a bare timeline to look at
 * links, durations and merging. Timelines are compared as the text Describe makes of them, and
 * CheckInvariants compares the states around a cut. Frame rate is a global, so a test needing
 * another one must set it before building its clips.
 */
#include "CutTestSupport.h"
#include "editing/LiveCut.h"
#include "editing/MulticamCut.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "model/Track.h"
#include "model/UndoData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace cuttest;

namespace {

struct Step {
    int key;          // 1..9 as pressed
    int64_t frame;
};

// The expected text gives each clip as name[first frame,end frame), then + for on air or - for
// off. An @ number is the frame of the media the clip starts from, and appears where it differs
// from the clip's start frame on the timeline.
struct CutCase {
    const char* name;
    std::string kinds;
    std::vector<ClipSpec> clips;
    std::vector<Step> steps;
    int outcome;       // of the last step
    const char* after;
    int undoCount;
    double fps = 25.0;
};

// Changes the global frame rate for one scope. The destructor puts the old rate back even when a
// failed ASSERT leaves the test early, so later tests are not affected.
class FrameRate {
public:
    explicit FrameRate(double fps) : m_Saved(g_DefaultFrameRate) { g_DefaultFrameRate = fps; }
    ~FrameRate() { g_DefaultFrameRate = m_Saved; }

private:
    double m_Saved;
};

// The project must hold at least one timeline. The id is read while the list's lock is held and
// returned by value, so nothing in the list is used after the lock is released.
int64_t TimelineIdOf(CProject& project)
{
    CLightLockHolder hold(project.m_Timelines.m_OuterLock);
    return project.m_Timelines.GetAt(0)->id;
}

// GetTimeline looks the timeline up by the id already in the copy, so the id must be set first.
// The returned pointer is the caller's own copy, which lets calls be nested in Describe.
CTimeline* Current(CProject& project, CTimeline* copy)
{
    copy->id = TimelineIdOf(project);
    project.GetTimeline(copy);
    return copy;
}

// Undo and redo as the application does them: the state left goes on the other stack.
bool Undo(CProject& project)
{
    CUndoData entry;
    if (!project.PopUndo(&entry))
        return false;
    // The present state has to be saved for redo before SetTimeline replaces it. It takes the
    // label of the popped entry, so the step keeps its name on either stack.
    CTimeline now;
    project.PushRedo(Current(project, &now), entry.GetLabel().c_str());
    project.SetTimeline(&entry.m_Timeline);
    return true;
}

// Mirror of Undo. Several redos in a row, as the tests do them, depend on PushUndo leaving the
// remaining redo entries in place.
bool Redo(CProject& project)
{
    CUndoData entry;
    if (!project.PopRedo(&entry))
        return false;
    CTimeline now;
    project.PushUndo(Current(project, &now), entry.GetLabel().c_str(), 0);
    project.SetTimeline(&entry.m_Timeline);
    return true;
}

const std::vector<ClipSpec> kTwoAngles{{0, "a", 0, 100, true}, {1, "b", 0, 100, false}};

// Media positions follow speed and direction. DoubleSpeed starts at media frame 7, so its cuts at
// 41 and 60 lie at 7 + 82 = 89 and 7 + 120 = 127; Reversed starts at 99 and has reached 69 after
// 30 frames; HalfSpeed shows 20 for 41 / 2. A cut to the angle already on air changes nothing but
// still makes an undo entry, whereas a missing clip or angle makes none. Two cuts in one frame
// restore the original text but count as two entries.
const CutCase kCases[] = {
    {"InsideTheChosenClip", "VV", kTwoAngles, {{2, 40}}, MULTICAM_CUT_DONE,
     "V: a[0,40)+ a[40,100)- | V: b[0,40)- b[40,100)+", 1},
    {"AtTheFirstFrame", "VV", kTwoAngles, {{2, 0}}, MULTICAM_CUT_DONE, "V: a[0,100)- | V: b[0,100)+", 1},
    {"AtTheLastFrame", "VV", kTwoAngles, {{2, 99}}, MULTICAM_CUT_DONE,
     "V: a[0,99)+ a[99,100)- | V: b[0,99)- b[99,100)+", 1},
    {"PastTheEndChangesNothing", "VV", kTwoAngles, {{2, 100}}, MULTICAM_CUT_NO_CLIP,
     "V: a[0,100)+ | V: b[0,100)-", 0},
    {"AngleOnAirAlready", "VV", kTwoAngles, {{1, 40}}, MULTICAM_CUT_ON_AIR, "V: a[0,100)+ | V: b[0,100)-", 1},
    {"TwoCutsInOneFrameMergeBack", "VV", kTwoAngles, {{2, 40}, {1, 40}}, MULTICAM_CUT_DONE,
     "V: a[0,100)+ | V: b[0,100)-", 2},
    {"BackAndForth", "VV", kTwoAngles, {{2, 20}, {1, 50}, {2, 70}}, MULTICAM_CUT_DONE,
     "V: a[0,20)+ a[20,50)- a[50,70)+ a[70,100)- | V: b[0,20)- b[20,50)+ b[50,70)- b[70,100)+", 3},
    {"UpToTheNextCut", "VV", {{0, "a", 0, 60, true}, {0, "c", 60, 100, true}, {1, "b", 0, 100, false}},
     {{2, 20}}, MULTICAM_CUT_DONE, "V: a[0,20)+ a[20,60)- c[60,100)+@0 | V: b[0,20)- b[20,60)+ b[60,100)-", 1},
    {"GapUnderThePlayTime", "VV", {{0, "a", 0, 100, true}, {1, "b", 0, 30, false}, {1, "b", 50, 100, false, 0, 1, 50}},
     {{2, 40}}, MULTICAM_CUT_NO_CLIP, "V: a[0,100)+ | V: b[0,30)- b[50,100)-", 0},
    {"NoAngleOnAir", "VV", {{0, "a", 0, 30, true}, {1, "b", 0, 100, false}}, {{2, 50}}, MULTICAM_CUT_DONE,
     "V: a[0,30)+ | V: b[0,50)- b[50,100)+", 1},
    {"At2997", "VV", {{0, "a", 0, 90, true}, {1, "b", 0, 90, false}}, {{2, 37}, {1, 61}}, MULTICAM_CUT_DONE,
     "V: a[0,37)+ a[37,61)- a[61,90)+ | V: b[0,37)- b[37,61)+ b[61,90)-", 2, 29.97},
    {"HalfSpeed", "VV", {{0, "a", 0, 100, true, 0, 0.5}, {1, "b", 0, 100, false, 0, 0.5}}, {{2, 41}}, MULTICAM_CUT_DONE,
     "V: a[0,41)+ a[41,100)-@20 | V: b[0,41)- b[41,100)+@20", 1},
    {"DoubleSpeed", "VV", {{0, "a", 0, 100, true, 0, 2.0, 7}, {1, "b", 0, 100, false, 0, 2.0, 7}}, {{2, 41}, {1, 60}},
     MULTICAM_CUT_DONE, "V: a[0,41)+@7 a[41,60)-@89 a[60,100)+@127 | V: b[0,41)-@7 b[41,60)+@89 b[60,100)-@127", 2},
    {"Reversed", "VV", {{0, "a", 0, 100, true, 0, 1, 0, true}, {1, "b", 0, 100, false, 0, 1, 0, true}}, {{2, 30}},
     MULTICAM_CUT_DONE, "V: a[0,30)+@99 a[30,100)-@69 | V: b[0,30)-@99 b[30,100)+@69", 1},
    {"LinkedSoundFollowsItsPicture", "VVAA",
     {{0, "a", 0, 100, true, 1}, {1, "b", 0, 100, false, 2}, {2, "a", 0, 100, true, 1}, {3, "b", 0, 100, false, 2}},
     {{2, 40}}, MULTICAM_CUT_DONE,
     "V: a[0,40)+ a[40,100)- | V: b[0,40)- b[40,100)+ | A: a[0,40)+ a[40,100)- | A: b[0,40)- b[40,100)+", 1},
    {"LinkedSoundStartingLaterKeepsItsStart", "VVA",
     {{0, "a", 0, 60, true}, {1, "b", 0, 100, false, 2}, {2, "b", 20, 100, false, 2, 1, 20}}, {{2, 10}},
     MULTICAM_CUT_DONE, "V: a[0,10)+ a[10,60)- | V: b[0,10)- b[10,60)+ b[60,100)- | A: b[20,60)+ b[60,100)-", 1},
    {"CameraIsTheNthVideoTrack", "AVV", {{0, "s", 0, 100, true}, {1, "a", 0, 100, false}, {2, "b", 0, 100, true}},
     {{1, 50}}, MULTICAM_CUT_DONE, "A: s[0,100)+ | V: a[0,50)- a[50,100)+ | V: b[0,50)+ b[50,100)-", 1},
    {"KeyAboveTheAngles", "VV", kTwoAngles, {{3, 40}}, MULTICAM_CUT_NO_ANGLE, "V: a[0,100)+ | V: b[0,100)-", 0},
    {"OnlyContinuousMediaMerges", "VV",
     {{0, "a", 0, 40, false}, {0, "a", 40, 100, true, 0, 1, 40}, {1, "b", 0, 40, true}, {1, "b", 40, 100, false, 0, 1, 90}},
     {{2, 40}}, MULTICAM_CUT_DONE, "V: a[0,100)- | V: b[0,40)+ b[40,100)+@90", 1},
};

// GoogleTest finds this by the argument's type and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const CutCase& row, std::ostream* out) { *out << row.name; }

class CutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTable, CutsAndUndoes)
{
    const CutCase& row = GetParam();
    // Set before the clips are built and kept until the end, so that frames are turned into times
    // and back at the same rate.
    FrameRate rate(row.fps);
    CProject project;
    project.AddTimeline(NewTimeline(row.kinds, row.clips));
    CTimeline original;
    const std::string originalText = Describe(*Current(project, &original));

    int outcome = -1;
    for (const Step& step : row.steps) {
        // Fetched anew for each step, so the invariants are checked over a single cut and a
        // failure names the step that broke them.
        CTimeline before;
        Current(project, &before);
        // Keys count from 1 and cameras from 0. The camera counts video tracks only: in the "AVV"
        // row key 1 means camera 0, which is track 1.
        outcome = LiveCutToCamera(&project, nullptr, TimelineIdOf(project), step.key - 1, step.frame);
        CTimeline after;
        EXPECT_EQ(CheckInvariants(before, *Current(project, &after)), "")
            << "key " << step.key << " at " << step.frame << ": " << Describe(after);
    }
    EXPECT_EQ(outcome, row.outcome);
    CTimeline result;
    EXPECT_EQ(Describe(*Current(project, &result)), row.after);
    EXPECT_EQ(project.GetUndoCount(), row.undoCount);

    // Pops until the stack is empty, so the comparison after it is with the state before the first
    // step. Rows without entries skip both loops and still have to match.
    while (Undo(project)) {
    }
    EXPECT_EQ(Describe(*Current(project, &result)), originalText);
    while (Redo(project)) {
    }
    EXPECT_EQ(Describe(*Current(project, &result)), row.after);
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, CutTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A replay timeline is refused although it has two angles. A null project and an id the project
// does not hold get the same answer, and no undo entry is made.
TEST(MulticamCut, ReplayTimelineTakesNoCut)
{
    CProject project;
    CTimeline* timeline = NewTimeline("VV", kTwoAngles);
    timeline->kind = TIMELINE_REPLAY;
    project.AddTimeline(timeline);
    EXPECT_EQ(LiveCutToCamera(&project, nullptr, timeline->id, 1, 40), MULTICAM_CUT_NO_ANGLE);
    EXPECT_EQ(project.GetUndoCount(), 0);
    EXPECT_EQ(LiveCutToCamera(nullptr, nullptr, timeline->id, 1, 40), MULTICAM_CUT_NO_ANGLE);
    EXPECT_EQ(LiveCutToCamera(&project, nullptr, timeline->id + 1, 1, 40), MULTICAM_CUT_NO_ANGLE);
}

// Pieces each side of a cut form link groups of their own: the left and the
// right pieces of a picture and its sound are not linked with the middle.
TEST(MulticamCut, PiecesEachSideGetTheirOwnLinkGroup)
{
    CTimeline timeline;
    Build(&timeline, "VVA", {{0, "a", 0, 100, true}, {1, "b", 0, 100, false, 2}, {2, "b", 0, 100, false, 2}});
    const CComponent* picture = timeline.m_Tracks.GetAt(1)->m_Components.GetAt(0);
    // Copied before the cuts, as the search at the end goes by id.
    const int64_t pictureId = picture->id;
    CComponentList flagged;
    ASSERT_EQ(CutTimelineToCamera(&timeline, 1, 20, nullptr), MULTICAM_CUT_DONE);
    // Only this second cut is given the list, so what is found in it later was flagged by the cut
    // at 60 and not by the one at 20.
    ASSERT_EQ(CutTimelineToCamera(&timeline, 0, 60, &flagged), MULTICAM_CUT_DONE);

    // b on track 1 and its sound are now cut at 20 and 60.
    std::vector<int64_t> groupOf[2];
    for (int track : {1, 2}) {
        std::vector<CComponent*> clips;
        for (int32_t i = 0; CComponent* c = timeline.m_Tracks.GetAt(track)->m_Components.GetAt(i); ++i)
            clips.push_back(c);
        ASSERT_EQ(clips.size(), 3u) << Describe(timeline);
        // Sorting by start makes index 0, 1 and 2 the left, middle and right piece on both tracks,
        // whatever order the list holds them in.
        std::sort(clips.begin(), clips.end(), [](auto* x, auto* y) { return x->start < y->start; });
        for (CComponent* c : clips) {
            const int64_t linked = c->linkedId, id = c->id;
            // A clip without a link stands for a group under its own id, so the clip that others
            // link to and the clips linking to it yield the same number.
            groupOf[track - 1].push_back(linked != 0 ? linked : id);
        }
    }
    // Piece by piece the picture and its sound share a group, and the three groups all differ.
    EXPECT_EQ(groupOf[0], groupOf[1]);
    EXPECT_NE(groupOf[0][0], groupOf[0][1]);
    EXPECT_NE(groupOf[0][1], groupOf[0][2]);
    EXPECT_NE(groupOf[0][0], groupOf[0][2]);

    // The middle piece kept its id and went off air: the kernel hears of it.
    bool found = false;
    for (int32_t i = 0; const CComponent* c = flagged.GetAt(i); ++i)
        if (c->id == pictureId) {
            found = true;
            EXPECT_EQ(c->videoDisabled, 1);
        }
    EXPECT_TRUE(found);
}

// Fifty cuts at random frames and keys, each undone and redone exactly.
TEST(MulticamCut, FiftyCutsUndoAndRedoExactly)
{
    CProject project;
    // "c" ends at frame 480 while frames are drawn up to 499, so some draws for key 3 can find no
    // clip.
    project.AddTimeline(NewTimeline("VVVA", {{0, "a", 0, 500, true, 1}, {1, "b", 0, 500, false},
                                             {2, "c", 0, 480, false}, {3, "a", 0, 500, true, 1}}));
    // A fixed seed gives the same cuts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> states;
    CTimeline now;
    states.push_back(Describe(*Current(project, &now)));
    int pushed = 0;
    while (pushed < 50) {
        CTimeline before;
        Current(project, &before);
        const int key = 1 + static_cast<int>(random() % 3);
        const int64_t frame = static_cast<int64_t>(random() % 500);
        const int outcome = LiveCutToCamera(&project, nullptr, TimelineIdOf(project), key - 1, frame);
        // Such a cut makes no undo entry, so it is neither counted nor recorded. A cut to the
        // angle already on air does make one and is counted.
        if (outcome == MULTICAM_CUT_NO_CLIP)
            continue;
        ++pushed;
        // Keeps states[n] as the text after n entries, with the untouched timeline at index 0. The
        // same call fills now, which the check below needs.
        states.push_back(Describe(*Current(project, &now)));
        ASSERT_EQ(CheckInvariants(before, now), "") << "key " << key << " at " << frame;
    }
    ASSERT_EQ(project.GetUndoCount(), 50);
    // The first undo leaves 49 entries and must give states[49]; the last must give states[0]. The
    // redo loop climbs back from 1 to 50 in the same way.
    for (int i = 49; i >= 0; --i) {
        ASSERT_TRUE(Undo(project));
        ASSERT_EQ(Describe(*Current(project, &now)), states[static_cast<size_t>(i)]) << "undo to " << i;
    }
    for (int i = 1; i <= 50; ++i) {
        ASSERT_TRUE(Redo(project));
        ASSERT_EQ(Describe(*Current(project, &now)), states[static_cast<size_t>(i)]) << "redo to " << i;
    }
}

// A volume set on the project between cuts survives the cut and is not
// undone by it: the cut starts from the project's own timeline.
TEST(MulticamCut, ChangeMadeMeanwhileIsKept)
{
    CProject project;
    CTimeline* timeline = NewTimeline("VV", kTwoAngles);
    project.AddTimeline(timeline);
    const int64_t clipId = timeline->m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    // Set through the project after the timeline was added, so the cut sees it only if it starts
    // from the project's current state.
    project.SetComponentVolume(clipId, 0.25f);
    ASSERT_EQ(LiveCutToCamera(&project, nullptr, timeline->id, 1, 40), MULTICAM_CUT_DONE);
    CTimeline now;
    // Both pieces of the cut clip must carry the volume. The timeline is fetched again on each
    // pass, so c is good only until the next one.
    for (int32_t i = 0; const CComponent* c = Current(project, &now)->m_Tracks.GetAt(0)->m_Components.GetAt(i); ++i)
        EXPECT_FLOAT_EQ(c->volume, 0.25f);
    ASSERT_TRUE(Undo(project));
    // Undo returns to the state just before the cut, which already had the new volume.
    EXPECT_FLOAT_EQ(Current(project, &now)->m_Tracks.GetAt(0)->m_Components.GetAt(0)->volume, 0.25f);
}

} // namespace

namespace {

// A sound clip that two pictures link to lies in both their groups: it is cut
// once, with the first group the cut meets (the chosen angle's).
TEST(MulticamCut, ClipInTwoLinkGroupsIsCutOnce)
{
    CTimeline timeline;
    Build(&timeline, "VVA", {{0, "a", 0, 100, true}, {1, "b", 0, 100, false}, {2, "b", 0, 100, false}});
    CComponent* first = timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    CComponent* second = timeline.m_Tracks.GetAt(1)->m_Components.GetAt(0);
    CComponent* sound = timeline.m_Tracks.GetAt(2)->m_Components.GetAt(0);
    // The sound links to the first picture and the second picture links to the sound, which puts
    // the sound in both groups.
    sound->linkedId = first->id;
    second->linkedId = sound->id;
    second->unsynced = 1;
    CTimeline before;
    // Copied after the links are set, so that the invariants compare the same linked clips before
    // and after the cut.
    before = timeline;
    ASSERT_EQ(CutTimelineToCamera(&timeline, 1, 40, nullptr), MULTICAM_CUT_DONE);
    // The sound ends up as two pieces, not more, and the right one goes on air with "b", the
    // chosen angle.
    EXPECT_EQ(Describe(timeline), "V: a[0,40)+ a[40,100)- | V: b[0,40)- b[40,100)+ | A: b[0,40)- b[40,100)+");
    EXPECT_EQ(CheckInvariants(before, timeline), "");
}


// Trims and speed changes leave a clip's stop apart from start plus duration
// over speed: the cut takes the stop, so the clip's last frame is cut like
// any other and stays on air.
TEST(MulticamCut, CutTakesTheClipsStopAtAnySpeed)
{
    // The stop at frame 29 is 1160 ms at 25 fps, but 560 ms of media at half speed last just 1120
    // ms, which is frame 28. A cut at 28 therefore lies inside the clip by its stop and at its
    // very end by its duration.
    CTimeline timeline;
    Build(&timeline, "VV", {{0, "a", 0, 29, true, 0, 0.5}, {1, "b", 0, 29, false, 0, 0.5}});
    for (int t : {0, 1})
        timeline.m_Tracks.GetAt(t)->m_Components.GetAt(0)->duration = 560.0;    // 1120 ms at half speed
    CTimeline before;
    before = timeline;
    ASSERT_EQ(CutTimelineToCamera(&timeline, 1, 28, nullptr), MULTICAM_CUT_DONE);
    EXPECT_EQ(Describe(timeline), "V: a[0,28)+ a[28,29)-@14 | V: b[0,28)- b[28,29)+@14");
    EXPECT_EQ(CheckInvariants(before, timeline), "");
    // Each half keeps exactly the media the clip had.
    for (int t : {0, 1}) {
        // Adds up the media of the pieces on one track: the split may share out the 560 ms but
        // must not add or lose any.
        double media = 0;
        for (int32_t i = 0; const CComponent* c = timeline.m_Tracks.GetAt(t)->m_Components.GetAt(i); ++i)
            media += c->duration;
        EXPECT_DOUBLE_EQ(media, 560.0);
    }
}

// Cutting away and back at 29.97 fps leaves the merged clip ending exactly
// where its neighbour starts, with whole-millisecond durations as the model
// makes them.
TEST(MulticamCut, MergedClipEndsExactlyAtItsNeighbour)
{
    FrameRate rate(29.97);
    CTimeline timeline;
    Build(&timeline, "VV", {{0, "a", 0, 61, true}, {0, "c", 61, 90, true}, {1, "b", 0, 90, false}});
    // 61 frames at 29.97 fps are about 2035.37 ms, so the floored duration of "a" is 2035. An end
    // worked out from start plus duration would then miss the neighbour by a fraction of a
    // millisecond.
    for (int32_t i = 0; CComponent* c = timeline.m_Tracks.GetAt(0)->m_Components.GetAt(i); ++i)
        c->duration = std::floor(c->duration);
    const double neighbourStart = timeline.m_Tracks.GetAt(0)->m_Components.GetAt(1)->start;
    // Cutting to "b" and back in the same frame splits and merges "a" again. Three rounds at
    // different frames let a small error in the end add up.
    for (int64_t frame : {13, 37, 52}) {
        ASSERT_EQ(CutTimelineToCamera(&timeline, 1, frame, nullptr), MULTICAM_CUT_DONE);
        ASSERT_EQ(CutTimelineToCamera(&timeline, 0, frame, nullptr), MULTICAM_CUT_DONE);
    }
    ASSERT_EQ(Describe(timeline), "V: a[0,61)+ c[61,90)+@0 | V: b[0,90)-");
    const CTrack* track = timeline.m_Tracks.GetAt(0);
    // Picks the clip by its start, since after the merges the list need not hold the clips in
    // order of time.
    const CComponent* a = track->m_Components.GetAt(0)->start == 0 ? track->m_Components.GetAt(0)
                                                                     : track->m_Components.GetAt(1);
    const double stop = a->stop;   // packed: copied out
    // Compares for exact equality on purpose: the stop must be the neighbour's start to the last
    // bit, not just close to it.
    EXPECT_EQ(stop, neighbourStart);
}

// Two angles whose pictures are unsynced from their sounds, the sounds cut
// from one file and meeting on one track: a cut next to their meeting point
// leaves each angle its own sound.
TEST(MulticamCut, SoundOfTwoAnglesFromOneFileIsNotMerged)
{
    CTimeline timeline;
    // The second "s" starts at media frame 50, right where the first ends, so the two would pass
    // for continuous media of one file. Only their link groups, 1 and 2, tell them apart.
    Build(&timeline, "VVVA",
          {{0, "a", 0, 100, false, 1}, {1, "b", 0, 100, false, 2}, {2, "c", 0, 100, true},
           {3, "s", 0, 50, false, 1}, {3, "s", 50, 100, false, 2, 1, 50}});
    CComponent* pictureA = timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    const CComponent* soundA = timeline.m_Tracks.GetAt(3)->m_Components.GetAt(0);
    const int64_t soundAId = soundA->id, pictureAId = pictureA->id;
    pictureA->unsynced = 1;
    timeline.m_Tracks.GetAt(1)->m_Components.GetAt(0)->unsynced = 1;
    // Splits the second sound at 70. Its left piece is then off air just like the first sound
    // beside it, yet the two must stay separate clips.
    ASSERT_EQ(CutTimelineToCamera(&timeline, 1, 70, nullptr), MULTICAM_CUT_DONE);
    EXPECT_EQ(Describe(timeline),
              "V: a[0,100)- | V: b[0,70)- b[70,100)+ | V: c[0,70)+ c[70,100)- | A: s[0,50)- s[50,70)- s[70,100)+");
    bool kept = false;
    // The first sound must still exist under its id, link to its own picture and end at 2000 ms,
    // which is frame 50 at 25 fps.
    for (int32_t i = 0; const CComponent* c = timeline.m_Tracks.GetAt(3)->m_Components.GetAt(i); ++i)
        if (c->id == soundAId) {
            kept = true;
            const int64_t linked = c->linkedId;   // packed: copied out
            const double stop = c->stop;
            EXPECT_EQ(linked, pictureAId);
            EXPECT_EQ(stop, 2000.0);
        }
    // Without this the loop would pass silently if no clip with that id were left.
    EXPECT_TRUE(kept);
}

} // namespace
