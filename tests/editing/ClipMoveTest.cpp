// The clip move engine on small timelines: one-frame moves, collisions, track
// changes and the sound of a picture looking for a free track, each written
// with its undo entry and undone exactly; the snapping rule; the grouping of
// the clips that stay; the commit into a short gap and its dialog.

#include "CutTestSupport.h"
#include "EditTestSupport.h"
#include "editing/ClipCollision.h"
#include "editing/ClipInsertDialog.h"
#include "editing/ClipMove.h"
#include "editing/EditFrames.h"
#include "editing/SortGroupList.h"
#include "model/Project.h"
#include "model/Track.h"
#include "platform/ui/UiTestApp.h"
#include "res/EditMovesIds.h"
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace cuttest;
using namespace edittest;

namespace {

// The table tests and the single tests follow one path: build a timeline, hand it to a project,
// take copies of some clips as the dragged set, run the move, then read the project back as text.
// The project is the shared state, and the dragged copies mainly say which clips to move. A
// successful move adds one undo entry and a blocked one adds none, so the undo count doubles as a
// check that nothing was written. The insert tests add a planning step that sorts clips into
// changed and kept before the same write is used.
constexpr int64_t kLengthFrames = 200;

CTimeline* NewLongTimeline(const std::string& kinds, const std::vector<ClipSpec>& clips)
{
    CTimeline* timeline = NewTimeline(kinds, clips);
    timeline->length = EditMsOf(kLengthFrames);
    return timeline;
}

struct MoveCase {
    const char* name;
    std::string kinds;
    std::vector<ClipSpec> clips;
    std::vector<std::pair<int, int>> dragged;
    int frames;
    int tracks;
    int written;       // 1 moved, 0 blocked
    const char* after;
};

// Clips are half-open frame ranges, so a clip ending at 10 and one starting at 10 touch without
// colliding. In the expected text the number after @ is the media frame at the clip's start, left
// out when it equals the start frame. When the wanted track is occupied or of the wrong kind, the
// track change is dropped but the frame move still happens: "a" stays on its track and goes from
// 10 to 11. A sound that is blocked moves to another sound track, and if there is none the picture
// stays put too.
const MoveCase kMoveCases[] = {
    {"OneFrameLater", "V", {{0, "a", 10, 20, true}}, {{0, 0}}, 1, 0, 1, "V: a[11,21)+@0"},
    {"OneFrameEarlier", "V", {{0, "a", 10, 20, true}}, {{0, 0}}, -1, 0, 1, "V: a[9,19)+@0"},
    {"IntoTheNextClip", "V", {{0, "a", 10, 20, true}, {0, "b", 20, 30, true}}, {{0, 0}}, 1, 0, 0,
     "V: a[10,20)+@0 b[20,30)+@0"},
    {"BackToTouchIsFree", "V", {{0, "a", 0, 10, true}, {0, "b", 11, 30, true}}, {{0, 1}}, -1, 0, 1,
     "V: a[0,10)+ b[10,29)+@0"},
    {"BeforeTheStart", "V", {{0, "a", 0, 10, true}}, {{0, 0}}, -1, 0, 0, "V: a[0,10)+"},
    {"PastTheEnd", "V", {{0, "a", 190, 200, true}}, {{0, 0}}, 1, 0, 0, "V: a[190,200)+@0"},
    {"TwoClipsTogether", "VV", {{0, "a", 10, 20, true}, {1, "b", 15, 25, true}}, {{0, 0}, {1, 0}}, 1, 0, 1,
     "V: a[11,21)+@0 | V: b[16,26)+@0"},
    {"DownOneTrack", "VV", {{0, "a", 10, 20, true}}, {{0, 0}}, 1, 1, 1, "V: | V: a[11,21)+@0"},
    {"DownIntoAClipTriesTheOtherWay", "VVV", {{1, "a", 10, 20, true}, {2, "b", 0, 40, true}}, {{1, 0}}, 1, 1, 1,
     "V: | V: a[11,21)+@0 | V: b[0,40)+"},
    {"SoundTrackTakesNoPicture", "VA", {{0, "a", 10, 20, true}}, {{0, 0}}, 1, 1, 1, "V: a[11,21)+@0 | A:"},
    {"SoundFindsAFreeTrack", "VAA",
     {{0, "a", 10, 20, true, 1}, {1, "a", 10, 20, true, 1}, {1, "c", 20, 30, true}}, {{0, 0}, {1, 0}}, 1, 0, 1,
     "V: a[11,21)+@0 | A: c[20,30)+@0 | A: a[11,21)+@0"},
    {"SoundWithNoFreeTrack", "VA", {{0, "a", 10, 20, true, 1}, {1, "a", 10, 20, true, 1}, {1, "c", 20, 30, true}},
     {{0, 0}, {1, 0}}, 1, 0, 0, "V: a[10,20)+@0 | A: a[10,20)+@0 c[20,30)+@0"},
};

// The test framework picks this overload up by argument type and prints the row's name instead of
// the object's bytes.
void PrintTo(const MoveCase& row, std::ostream* out) { *out << row.name; }

class MoveTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTable, MovesAndUndoesExactly)
{
    const MoveCase& row = GetParam();
    CProject project;
    project.AddTimeline(NewLongTimeline(row.kinds, row.clips));
    const std::string before = Now(project);
    CComponentList dragged, placed;
    TakeClips(project, row.dragged, &dragged);
    MovePlacement move;
    move.frameDelta = row.frames;
    move.trackDelta = row.tracks;
    // Without a sound track find returns its largest value, which becomes -1 in an int, and the
    // count below is 0.
    move.firstAudioTrack = static_cast<int>(row.kinds.find('A'));
    move.audioTrackCount = static_cast<int>(std::count(row.kinds.begin(), row.kinds.end(), 'A'));
    EXPECT_EQ(MoveClipsByFrames(&project, nullptr, TimelineIdOf(project), &dragged, move, &placed), row.written);
    EXPECT_EQ(Now(project), row.after);
    CTimeline after;
    EXPECT_EQ(CheckTimeline(*Current(project, &after)), "");
    EXPECT_EQ(project.GetUndoCount(), row.written);
    // The placed list has one entry for each dragged clip, or stays empty when the move is
    // blocked.
    EXPECT_EQ(placed.GetCount(), row.written != 0 ? dragged.GetCount() : 0);
    if (row.written != 0) {
        char label[kUndoLabelSize];
        ASSERT_TRUE(project.GetUndoInfo(label));
        EXPECT_STREQ(label, "Move");
        ASSERT_TRUE(Undo(project));
        EXPECT_EQ(Now(project), before);
    }
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTable, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each press starts from where the clips are now, not from the copies taken
// when they were picked: two presses move two frames, and a trim made in
// between is kept.
TEST(ClipMove, EachPressMovesOnFromTheTimelineAsItIs)
{
    CProject project;
    project.AddTimeline(NewLongTimeline("V", {{0, "a", 10, 20, true}}));
    CComponentList dragged;
    TakeClips(project, {{0, 0}}, &dragged);
    MovePlacement move;
    move.frameDelta = 1;
    ASSERT_EQ(MoveClipsByFrames(&project, nullptr, TimelineIdOf(project), &dragged, move, nullptr), 1);
    // The dragged list still names the same clip; the second call has to find it at 11 in the
    // project and take it to 12.
    ASSERT_EQ(MoveClipsByFrames(&project, nullptr, TimelineIdOf(project), &dragged, move, nullptr), 1);
    EXPECT_EQ(Now(project), "V: a[12,22)+@0");

    CTimeline copy;
    Current(project, &copy);
    // The clip is now [12,22); cutting its end to 18 outside the move engine makes it [12,18), so
    // the next press must give [13,19) and not bring the old length back.
    copy.m_Tracks.GetAt(0)->m_Components.GetAt(0)->SetTimelineOut(static_cast<int64_t>(EditMsOf(18)));
    project.SetTimeline(&copy);
    ASSERT_EQ(MoveClipsByFrames(&project, nullptr, TimelineIdOf(project), &dragged, move, nullptr), 1);
    EXPECT_EQ(Now(project), "V: a[13,19)+@0");
    // SetTimeline adds no undo entry of its own: the three entries are the three moves, and
    // undoing the last returns to the trimmed clip.
    EXPECT_EQ(project.GetUndoCount(), 3);
    ASSERT_TRUE(Undo(project));
    EXPECT_EQ(Now(project), "V: a[12,18)+@0");

    // A clip that has gone is not brought back; nothing is left to move.
    Current(project, &copy);
    copy.m_Tracks.GetAt(0)->m_Components.RemoveAll();
    project.SetTimeline(&copy);
    EXPECT_EQ(MoveClipsByFrames(&project, nullptr, TimelineIdOf(project), &dragged, move, nullptr), 0);
    EXPECT_EQ(project.GetUndoCount(), 2);
    CComponentList none;
    EXPECT_EQ(MoveClipsByFrames(&project, nullptr, TimelineIdOf(project), &none, move, nullptr), 0);
    // A timeline id the project does not hold is an error, -1, while having nothing to move is 0.
    EXPECT_EQ(MoveClipsByFrames(&project, nullptr, TimelineIdOf(project) + 1, &dragged, move, nullptr), -1);
}

// The end of a move writes the moved clips' placement onto the clips as the
// project holds them then: a volume set during the drag stays; so does the
// one-frame move at 29.97 fps, which lands on the frame grid.
TEST(ClipMove, EndOfAMoveKeepsAChangeMadeDuringTheDrag)
{
    CProject project;
    project.AddTimeline(NewLongTimeline("V", {{0, "a", 10, 20, true}}));
    CComponentList dragged;
    TakeClips(project, {{0, 0}}, &dragged);
    CComponent* copy = dragged.GetAt(0);
    // Shifting the copy by five frames plays the part of the drag. The volume is then changed in
    // the project alone, so the copy still has the old one, and writing the whole copy back would
    // lose the change.
    copy->start += EditMsOf(5);
    copy->stop += EditMsOf(5);
    ASSERT_EQ(project.SetComponentVolume(copy->id, 0.5f), 0);
    CComponentRange range{0, 0};
    ASSERT_EQ(WriteMovedClips(&project, nullptr, TimelineIdOf(project), &dragged, &range, kMoveUndoLabel), 1);
    EXPECT_EQ(Now(project), "V: a[15,25)+@0");
    CTimeline now;
    EXPECT_FLOAT_EQ(Current(project, &now)->m_Tracks.GetAt(0)->m_Components.GetAt(0)->volume, 0.5f);
}

TEST(ClipMove, OneFrameMovesAt2997StayOnTheFrameGrid)
{
    const double saved = g_DefaultFrameRate;
    // The frame rate is a global that other tests rely on, hence the saved value put back at the
    // end.
    g_DefaultFrameRate = 29.97;
    CProject project;
    project.AddTimeline(NewLongTimeline("V", {{0, "a", 10, 20, true}}));
    CComponentList dragged;
    TakeClips(project, {{0, 0}}, &dragged);
    MovePlacement move;
    move.frameDelta = 1;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(MoveClipsByFrames(&project, nullptr, TimelineIdOf(project), &dragged, move, nullptr), 1);
    CTimeline now;
    const CComponent* a = Current(project, &now)->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    // A frame lasts about 33.37 ms here. Adding a rounded 33 ms five times would give 165 ms
    // instead of about 166.8, so the positions must be worked out from frame numbers each time.
    EXPECT_DOUBLE_EQ(a->start, EditMsOf(15));
    EXPECT_DOUBLE_EQ(a->stop, EditMsOf(25));
    g_DefaultFrameRate = saved;
}

// Fifty random one-frame moves of a picture and its sound among other clips:
// the timeline stays sound after every step and undo walks back exactly.
TEST(ClipMove, FiftyRandomMovesKeepTheTimelineSound)
{
    CProject project;
    project.AddTimeline(NewLongTimeline("VVAA", {{0, "a", 20, 40, true, 1}, {2, "a", 20, 40, true, 1},
                                                 {0, "b", 45, 60, true}, {1, "c", 0, 30, true},
                                                 {2, "d", 42, 70, true}, {3, "e", 10, 25, true}}));
    CComponentList dragged;
    TakeClips(project, {{0, 0}, {2, 0}}, &dragged);
    std::vector<std::string> states{Now(project)};
    unsigned seed = 11;
    for (int i = 0; i < 50; ++i) {
        // The fixed seed makes each run take the same steps. The unsigned product wraps by
        // definition, and the choice uses the upper bits because the low bits of such a generator
        // repeat quickly. About one step in three goes back.
        seed = seed * 1103515245u + 12345u;
        MovePlacement move;
        move.frameDelta = (seed >> 16) % 3 == 0 ? -1 : 1;
        move.firstAudioTrack = 2;
        move.audioTrackCount = 2;
        // Blocked steps leave no state and no undo entry, which keeps the two counts in step for
        // the check after the loop.
        if (MoveClipsByFrames(&project, nullptr, TimelineIdOf(project), &dragged, move, nullptr) == 1)
            states.push_back(Now(project));
        CTimeline now;
        ASSERT_EQ(CheckTimeline(*Current(project, &now)), "") << "step " << i << ": " << Now(project);
    }
    ASSERT_EQ(project.GetUndoCount(), static_cast<int>(states.size()) - 1);
    // The test of i comes before its decrement, so the body starts at the state before the last
    // move and ends at index 0, and is skipped if no move succeeded.
    for (size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(Undo(project));
        ASSERT_EQ(Now(project), states[i]);
    }
}

TEST(ClipMove, StartEdgeSnapsBeforeTheEndEdge)
{
    // Targets at 100 and 130; the moved span runs from -5 to +20 of the pointer.
    auto snap = [](int64_t frame) -> int64_t {
        for (int64_t target : {100, 130})
            if (frame >= target - 3 && frame <= target + 3)
                return target;
        return -1;
    };
    // The result is a pointer frame, not an edge: start 104 - 5 = 99 moves up by 1 and so does the
    // pointer, giving 105. For 112 the start at 107 is out of reach, so the end at 132 pulls the
    // pointer back by 2.
    EXPECT_EQ(SnapMoveFrame(104, -5, 20, snap), 105) << "start 99 snaps to 100";
    EXPECT_EQ(SnapMoveFrame(110, -5, 20, snap), 110) << "the end at 130 snaps exactly";
    EXPECT_EQ(SnapMoveFrame(112, -5, 20, snap), 110) << "end 132 snaps to 130";
    EXPECT_EQ(SnapMoveFrame(50, -5, 20, snap), 50) << "nothing near";
    // Both edges near a target: the start wins.
    auto both = [](int64_t frame) -> int64_t { return frame == 95 ? 96 : frame == 120 ? 118 : -1; };
    // The start goes from 95 to 96 and gives 101; had the end been used, 120 to 118 would give 98.
    EXPECT_EQ(SnapMoveFrame(100, -5, 20, both), 101);
}

TEST(SortGroupList, GroupsByTrackInStartOrder)
{
    CComponentList clips;
    const int tracks[] = {2, 0, 2, 2};
    const double starts[] = {500, 100, 40, 300};
    for (int i = 0; i < 4; ++i) {
        auto* c = new CComponent;
        c->m_TrackIndex = tracks[i];
        c->start = starts[i];
        c->stop = starts[i] + 20.9;
        clips.Add(c);
    }
    CSortGroupList groups;
    ASSERT_EQ(groups.Build(&clips), 0);
    ASSERT_EQ(groups.GetCount(), 2);
    const CSortDataList* first = groups.GetAt(0);
    // Groups come in the order their tracks first appear in the list, so track 2 is ahead of track
    // 0. Within a group the position keeps the clip's index in the source list: the clip starting
    // at 40 was the third, index 2.
    EXPECT_EQ(first->m_GroupKey, 2);
    EXPECT_EQ(first->m_SortMode, 8);
    ASSERT_EQ(first->GetCount(), 3);
    EXPECT_EQ(first->GetAt(0)->start, 40);
    EXPECT_EQ(first->GetAt(0)->position, 2);
    EXPECT_EQ(first->GetAt(1)->start, 300);
    EXPECT_EQ(first->GetAt(2)->start, 500);
    EXPECT_EQ(first->GetAt(2)->stop, 520) << "truncated";
    EXPECT_EQ(groups.GetAt(1)->m_GroupKey, 0);
    EXPECT_EQ(groups.GetAt(1)->GetCount(), 1);
    EXPECT_EQ(groups.GetAt(1)->m_SortMode, 8);

    CComponentList empty;
    // Building again replaces the former groups, so an empty list leaves none; a null list is an
    // error.
    ASSERT_EQ(groups.Build(&empty), 0);
    EXPECT_EQ(groups.GetCount(), 0);
    EXPECT_EQ(groups.Build(nullptr), -1);
}

TEST(SortGroupList, GroupMoveCollisionMeetsOnlyTheClipsTrack)
{
    CTimeline timeline;
    timeline.length = EditMsOf(kLengthFrames);
    CComponentList staying;
    for (int track : {0, 1}) {
        auto* c = new CComponent;
        c->m_TrackIndex = track;
        c->start = EditMsOf(track == 0 ? 50 : 20);
        c->stop = EditMsOf(track == 0 ? 60 : 30);
        staying.Add(c);
    }
    CSortGroupList groups;
    groups.Build(&staying);
    CComponentList moved;
    auto* m = new CComponent;
    m->m_TrackIndex = 0;
    m->start = EditMsOf(20);
    m->stop = EditMsOf(50);
    moved.Add(m);
    // The moved clip covers [20,50) on track 0, which also spans the staying clip at [20,30), but
    // that one is on track 1 and must not count.
    EXPECT_EQ(TestGroupMoveCollision(&timeline, &moved, &groups, nullptr), 0) << "touching at 50 is free";
    m->stop = EditMsOf(51);
    EXPECT_EQ(TestGroupMoveCollision(&timeline, &moved, &groups, nullptr), 2);
    EXPECT_EQ(CollisionMark(*m), COLLISION_OVERLAP);
    m->start = EditMsOf(-1);
    // The clip still overlaps the one at 50, yet leaving the timeline takes precedence in the
    // mark. The return value is 2 in both cases, so the mark is what tells them apart.
    EXPECT_EQ(TestGroupMoveCollision(&timeline, &moved, &groups, nullptr), 2);
    EXPECT_EQ(CollisionMark(*m), COLLISION_OUT_OF_BOUNDS);
}

// The gap under the pointer is 10 frames (400 ms) shorter than the moved clip.
struct InsertFixture {
    CProject project;
    CComponentList moved, others;
    InsertMoveGap gap;

    // Clips whose media path starts with "m" become the moved set and the rest the others. Each is
    // copied with its track index set from the loop, because the timeline read here ends with the
    // constructor. GetAt gives null past the last entry, which ends both loops.
    explicit InsertFixture(const std::vector<ClipSpec>& clips, int64_t lengthFrames = kLengthFrames)
    {
        CTimeline* timeline = NewTimeline("VV", clips);
        timeline->length = EditMsOf(lengthFrames);
        project.AddTimeline(timeline);
        CTimeline copy;
        Current(project, &copy);
        for (int32_t t = 0; const CTrack* track = copy.m_Tracks.GetAt(t); ++t)
            for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i) {
                auto* clip = new CComponent;
                *clip = *c;
                clip->m_TrackIndex = t;
                (clip->mediaPath[0] == 'm' ? moved : others).Add(clip);
            }
        gap.gapStartMs = EditMsOf(40);
        gap.gapEndMs = EditMsOf(50);
        gap.dragLengthMs = EditMsOf(20);
        gap.timelineLengthMs = copy.length;
        gap.track = 0;
        gap.trackDelta = -1;
    }

    std::string Commit(int option)
    {
        CComponentList changed, kept;
        // The plan sorts the clips into those that change and those that stay, without touching
        // the project. The changed ones are tested against the kept ones before anything is
        // written. CheckTimeline's text is put in front of the result, so an unsound timeline also
        // fails the comparison.
        PlanInsertMove(gap, option, &moved, &others, nullptr, &changed, &kept);
        CTimeline copy;
        Current(project, &copy);
        if (TestCollision(&copy, &changed, &kept, nullptr, false) != 0)
            return "collides";
        CComponentRange range{0, 0};
        changed.GetTimeRange(&range, 0, 0);
        WriteMovedClips(&project, nullptr, TimelineIdOf(project), &changed, &range, kMoveUndoLabel);
        const std::string text = Now(project);
        return CheckTimeline(*Current(project, &copy)) + text;
    }
};

// The moved clip "m" comes from track 1 into the gap [40,50) of track 0.
const std::vector<ClipSpec> kAroundTheGap{
    {0, "a", 20, 40, true}, {0, "b", 50, 70, true}, {1, "c", 60, 80, true}, {1, "m", 100, 120, true}};

TEST(ClipMove, InsertMoveMakesRoomAsChosen)
{
    struct Row {
        int option;
        const char* after;
    };
    // The clip of 20 frames overflows the gap [40,50) by 10. The ripple options shift clips on
    // both tracks, so "c" goes from 60 to 70, while the shift options leave it at 60. Making room
    // earlier ends "m" at 50 and pushes "a" back by 10; "c" lies after the gap and stays. Trimming
    // the head starts "m" at media frame 10, trimming the tail at 0, and trimming both takes 5
    // frames from each end.
    const Row rows[] = {
        {INSERT_RIPPLE_FOLLOWING, "V: a[20,40)+@0 m[40,60)+@0 b[60,80)+@0 | V: c[70,90)+@0"},
        {INSERT_RIPPLE_EARLIER, "V: a[10,30)+@0 m[30,50)+@0 b[50,70)+@0 | V: c[60,80)+@0"},
        {INSERT_SHIFT_FOLLOWING, "V: a[20,40)+@0 m[40,60)+@0 b[60,80)+@0 | V: c[60,80)+@0"},
        {INSERT_SHIFT_EARLIER, "V: a[10,30)+@0 m[30,50)+@0 b[50,70)+@0 | V: c[60,80)+@0"},
        {INSERT_TRIM_HEAD, "V: a[20,40)+@0 m[40,50)+@10 b[50,70)+@0 | V: c[60,80)+@0"},
        {INSERT_TRIM_TAIL, "V: a[20,40)+@0 m[40,50)+@0 b[50,70)+@0 | V: c[60,80)+@0"},
        {INSERT_TRIM_BOTH, "V: a[20,40)+@0 m[40,50)+@5 b[50,70)+@0 | V: c[60,80)+@0"},
    };
    for (const Row& row : rows) {
        InsertFixture f(kAroundTheGap);
        const std::string before = Now(f.project);
        EXPECT_EQ(f.Commit(row.option), row.after) << "option " << row.option;
        ASSERT_TRUE(Undo(f.project));
        EXPECT_EQ(Now(f.project), before);
    }
}

TEST(ClipMove, InsertMoveAllowsOnlyShiftsThatStayInside)
{
    // Room for 10 more frames after the last clip (80 of 90) and 20 before the first.
    InsertFixture f(kAroundTheGap, 90);
    int allowed[4] = {};
    EXPECT_EQ(InsertMoveOverflow(f.gap, &f.others, allowed), static_cast<int64_t>(EditMsOf(10)));
    // The moved clip does not count, so the last end is 80, and 80 + 10 = 90 just fits. Going
    // earlier takes "a" from 20 to 10.
    EXPECT_EQ(allowed[INSERT_RIPPLE_FOLLOWING], 1);
    EXPECT_EQ(allowed[INSERT_RIPPLE_EARLIER], 1);
    // Now 80 + 30 = 110 passes the end at 90, and 20 - 30 falls before 0. The array is reused, so
    // the call must also clear the entries set to 1 above.
    f.gap.dragLengthMs = EditMsOf(40);   // overflow 30 frames
    InsertMoveOverflow(f.gap, &f.others, allowed);
    EXPECT_EQ(allowed[INSERT_RIPPLE_FOLLOWING], 0);
    EXPECT_EQ(allowed[INSERT_RIPPLE_EARLIER], 0);
    EXPECT_EQ(allowed[INSERT_SHIFT_FOLLOWING], 0) << "track 0 ends at 70";
    EXPECT_EQ(allowed[INSERT_SHIFT_EARLIER], 0);
}

// The real dialog: the forbidden options are disabled and the mode steps past them.
TEST(ClipInsertDialog, OpensPastTheForbiddenOptions)
{
    UiTestApp ui;
    RegisterProgramResources();
    struct Row {
        int allowed[4];   // ripple following, ripple earlier, shift following, shift earlier
        int checked;
    };
    const Row rows[] = {
        {{1, 1, 1, 1}, INSERT_RIPPLE_FOLLOWING},
        {{0, 0, 1, 1}, INSERT_SHIFT_FOLLOWING},
        {{0, 0, 0, 0}, INSERT_TRIM_HEAD},
        {{0, 1, 0, 0}, INSERT_RIPPLE_EARLIER},
    };
    // The order must match the insert mode values, since the checks below compare a button's index
    // with the mode.
    const int ids[7] = {IDC_INSERT_RIPPLE_FOLLOWING, IDC_INSERT_RIPPLE_EARLIER, IDC_INSERT_SHIFT_FOLLOWING,
                        IDC_INSERT_SHIFT_EARLIER,    IDC_INSERT_TRIM_HEAD,      IDC_INSERT_TRIM_TAIL,
                        IDC_INSERT_TRIM_BOTH};
    for (const Row& row : rows) {
        ClipInsertDialog dialog;
        dialog.m_RippleFollowingAllowed = row.allowed[0];
        dialog.m_RippleEarlierAllowed = row.allowed[1];
        dialog.m_ShiftFollowingAllowed = row.allowed[2];
        dialog.m_ShiftEarlierAllowed = row.allowed[3];
        std::vector<int> checked, enabled;
        CString caption;
        // DoModal does not return until the dialog closes, so the answer is set up first. The
        // controls exist only while it is open, hence their states are copied out here, before OK
        // is sent, and compared afterwards.
        UiTestHooks::AnswerDialogWhen(IDD_CLIP_INSERT, [&](CDialog& d, int* result) {
            d.GetWindowText(caption);
            for (int id : ids) {
                checked.push_back(d.IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0);
                enabled.push_back(d.GetDlgItem(id)->IsWindowEnabled() ? 1 : 0);
            }
            if (row.checked == INSERT_TRIM_HEAD)
                ui.SavePng(d, "clip-insert-dialog.png");
            d.SendMessage(WM_COMMAND, IDOK);
            *result = d.ModalResult();
            return true;
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_STREQ(caption, "Insert Clip");
        EXPECT_EQ(dialog.m_InsertMode, row.checked);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(checked[static_cast<size_t>(i)], i == row.checked ? 1 : 0) << "button " << i;
            EXPECT_EQ(enabled[static_cast<size_t>(i)], i < 4 ? row.allowed[i] : 1) << "button " << i;
        }
    }
}

} // namespace
