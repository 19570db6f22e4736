// Trims, the extension into the gap and the razor cut on small timelines:
// each written with its undo entry and undone exactly, the timeline sound
// after every step.

#include "CutTestSupport.h"
#include "EditTestSupport.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipTrim.h"
#include "editing/EditFrames.h"
#include "model/Project.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace cuttest;
using namespace edittest;

namespace {

// The edits are small function objects: a factory such as OnPlayhead or Drag fixes the parameters
// and returns a function that runs the edit on a project with the selected clips. Apart from the
// razor, they pass a callback to RunClipEdit, which writes the timeline and one undo entry when
// the callback returns true and nothing when it returns false. One table test runs them all,
// comparing the return value, timeline text, undo label and undone state. The later tests call the
// limiting, applying and link group functions directly to check numbers the text does not show.
int64_t Ms(int64_t frames) { return static_cast<int64_t>(EditMsOf(frames)); }

using Edit = std::function<int(CProject&, const CComponentList&)>;

struct TrimCase {
    const char* name;
    std::string kinds;
    std::vector<ClipSpec> clips;
    std::vector<std::pair<int, int>> selected;
    Edit edit;
    const char* label;   // null: nothing written
    const char* after;
};

Edit OnPlayhead(int64_t frame, bool out)
{
    // The outer function captures by value because it runs after the factory has returned, when
    // frame and out no longer exist.
    return [=](CProject& p, const CComponentList& selected) {
        return RunClipEdit(&p, nullptr, TimelineIdOf(p), out ? kTrimOutOnPlayheadUndoLabel : kTrimInOnPlayheadUndoLabel,
                           nullptr, [&](CTimeline& t) { return TrimToPlayhead(&t, &selected, Ms(frame), out) > 0; });
    };
}

Edit Extend(bool right)
{
    return [=](CProject& p, const CComponentList& selected) {
        return RunClipEdit(&p, nullptr, TimelineIdOf(p), right ? kExtendRightUndoLabel : kExtendLeftUndoLabel, nullptr,
                           [&](CTimeline& t) { return ExtendToGap(&t, &selected, right) > 0; });
    };
}

Edit Scissor(int64_t frame)
{
    // The razor takes one clip and makes its own undo entry, so it does not go through
    // RunClipEdit; the first selected clip is the one cut.
    return [=](CProject& p, const CComponentList& selected) {
        return ScissorAt(&p, nullptr, TimelineIdOf(p), Ms(frame), selected.GetAt(0), nullptr);
    };
}

// An edge drag from the clips' edge by `frames`, written as its end does.
Edit Drag(int frames, bool out)
{
    return [=](CProject& p, const CComponentList& selected) {
        CComponentList copies;
        copies = selected;
        // The drag's origin of 100 is arbitrary, as only the distance from it counts.
        // LimitEdgeTrim must run first because it pulls the pointer back to what the clips allow,
        // and ApplyEdgeTrim then uses that value. A trim in of 60 frames on [10,50) is held at 39,
        // so the pointer ends at 139 and the clip starts at 49.
        double current = 100.0 + frames;
        int blocked = 0;
        LimitEdgeTrim(&copies, 100.0, &current, out, false, &blocked);
        ApplyEdgeTrim(&copies, 100.0, current, out, false);
        return RunClipEdit(&p, nullptr, TimelineIdOf(p), out ? kTrimOutUndoLabel : kTrimInUndoLabel, nullptr,
                           [&](CTimeline& t) { return WriteClipsToTimeline(&t, &copies, false) > 0; });
    };
}

// The last three values of a clip are its link group, speed and first media frame. A trim in
// cannot pass media frame 0: with 6 frames of media before the clip, a drag of -20 stops at -6 and
// the start goes from 10 to 4. An extension moves the media start along with the edge, so 25 to 10
// turns media frame 40 into 25. For a link group the nearest obstacle counts: the picture could
// reach 0, but the sound stops at 10, so both do.
const TrimCase kTrimCases[] = {
    {"TrimInByDrag", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, Drag(5, false), "Trim In", "V: a[15,50)+"},
    {"TrimOutByDrag", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, Drag(-8, true), "Trim Out", "V: a[10,42)+"},
    {"TrimInStopsAtOneFrame", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, Drag(60, false), "Trim In",
     "V: a[49,50)+"},
    {"TrimOutKeepsOneFrame", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, Drag(-60, true), "Trim Out",
     "V: a[10,11)+"},
    {"TrimInCannotReachBeforeTheMedia", "V", {{0, "a", 10, 50, true, 0, 1, 6}}, {{0, 0}}, Drag(-20, false), "Trim In",
     "V: a[4,50)+@0"},
    {"TrimInOnPlayhead", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, OnPlayhead(30, false), "TrimIn",
     "V: a[30,50)+"},
    {"TrimOutOnPlayhead", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, OnPlayhead(30, true), "TrimOut",
     "V: a[10,30)+"},
    {"TrimOnPlayheadTakesTheLinkGroup", "VA", {{0, "a", 10, 50, true, 1, 1, 10}, {1, "a", 10, 50, true, 1, 1, 10}},
     {{0, 0}}, OnPlayhead(30, true), "TrimOut", "V: a[10,30)+ | A: a[10,30)+"},
    {"TrimOnPlayheadOnAnEdgeChangesNothing", "V", {{0, "a", 10, 30, true, 0, 1, 10}, {0, "b", 30, 50, true, 0, 1, 30}},
     {{0, 0}, {0, 1}}, OnPlayhead(30, false), nullptr, "V: a[10,30)+ b[30,50)+"},
    {"TrimOnPlayheadOutsideTheClip", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, OnPlayhead(60, true), nullptr,
     "V: a[10,50)+"},
    {"SoundInSyncIsNotTrimmedAlone", "VA", {{0, "a", 10, 50, true, 1, 1, 10}, {1, "a", 10, 50, true, 1, 1, 10}},
     {{1, 0}}, OnPlayhead(30, true), nullptr, "V: a[10,50)+ | A: a[10,50)+"},
    {"ExtendLeftIntoTheGap", "V", {{0, "a", 0, 10, true}, {0, "b", 25, 50, true, 0, 1, 40}}, {{0, 1}}, Extend(false),
     "Extend Left", "V: a[0,10)+ b[10,50)+@25"},
    {"ExtendRightIntoTheGap", "V", {{0, "a", 0, 10, true, 0, 1, 0}, {0, "b", 25, 50, true, 0, 1, 40}}, {{0, 0}},
     Extend(true), "Extend Right", "V: a[0,25)+ b[25,50)+@40"},
    {"ExtendRightFillsAOneFrameGap", "V", {{0, "a", 0, 10, true}, {0, "b", 11, 50, true, 0, 1, 40}}, {{0, 0}},
     Extend(true), "Extend Right", "V: a[0,11)+ b[11,50)+@40"},
    {"ExtendTakesEachClipToItsOwnGap", "VV",
     {{0, "a", 0, 10, true}, {0, "b", 30, 50, true, 0, 1, 50}, {1, "c", 20, 40, true, 0, 1, 50}}, {{0, 1}, {1, 0}},
     Extend(false), "Extend Left", "V: a[0,10)+ b[10,50)+@30 | V: c[0,40)+@30"},
    {"ExtendTakesTheLinkGroupToItsNearestGapEdge", "VA",
     {{0, "a", 20, 50, true, 1, 1, 50}, {1, "s", 0, 10, true}, {1, "a", 20, 50, true, 1, 1, 50}}, {{0, 0}},
     Extend(false), "Extend Left", "V: a[10,50)+@40 | A: s[0,10)+ a[10,50)+@40"},
    {"ExtendWithoutAGapLeavesTheClip", "V", {{0, "a", 0, 10, true}, {0, "b", 10, 50, true, 0, 1, 40}}, {{0, 1}},
     Extend(false), nullptr, "V: a[0,10)+ b[10,50)+@40"},
    {"ScissorAtThePlayPosition", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, Scissor(30), "Scissor",
     "V: a[10,30)+ a[30,50)+"},
    {"ScissorCutsPictureAndSound", "VA", {{0, "a", 10, 50, true, 1, 1, 10}, {1, "a", 10, 50, true, 1, 1, 10}},
     {{0, 0}}, Scissor(22), "Scissor", "V: a[10,22)+ a[22,50)+ | A: a[10,22)+ a[22,50)+"},
    {"ScissorOnTheEdgeCutsNothing", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, Scissor(50), nullptr,
     "V: a[10,50)+"},
    {"ScissorOnTheStartCutsNothing", "V", {{0, "a", 10, 50, true, 0, 1, 10}}, {{0, 0}}, Scissor(10), nullptr,
     "V: a[10,50)+"},
};

void PrintTo(const TrimCase& row, std::ostream* out) { *out << row.name; }

class TrimTable : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTable, EditsAndUndoesExactly)
{
    const TrimCase& row = GetParam();
    CProject project;
    CTimeline* timeline = NewTimeline(row.kinds, row.clips);
    timeline->length = EditMsOf(200);
    project.AddTimeline(timeline);
    const std::string before = Now(project);
    CComponentList selected;
    TakeClips(project, row.selected, &selected);
    // An edit that finds nothing to do returns 0, and then neither the timeline nor the undo list
    // may change.
    EXPECT_EQ(row.edit(project, selected), row.label != nullptr ? 1 : 0);
    EXPECT_EQ(Now(project), row.after);
    CTimeline after;
    EXPECT_EQ(CheckTimeline(*Current(project, &after)), "") << Now(project);
    ASSERT_EQ(project.GetUndoCount(), row.label != nullptr ? 1 : 0);
    if (row.label == nullptr)
        return;
    char label[kUndoLabelSize];
    ASSERT_TRUE(project.GetUndoInfo(label));
    EXPECT_STREQ(label, row.label);
    ASSERT_TRUE(Undo(project));
    EXPECT_EQ(Now(project), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimTable, ::testing::ValuesIn(kTrimCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The right pieces of a cut group are linked among themselves, the left
// pieces keep the old ids and links.
TEST(ClipTrim, ScissorKeepsEachSideLinked)
{
    CProject project;
    CTimeline* timeline = NewTimeline("VAA", {{0, "a", 10, 50, true, 1, 1, 10}, {1, "a", 10, 50, true, 1, 1, 10},
                                              {2, "a", 10, 50, true, 1, 1, 10}});
    timeline->length = EditMsOf(200);
    project.AddTimeline(timeline);
    CComponentList picture;
    TakeClips(project, {{0, 0}}, &picture);
    const int64_t pictureId = picture.GetAt(0)->id;
    ASSERT_EQ(ScissorAt(&project, nullptr, TimelineIdOf(project), Ms(30), picture.GetAt(0), nullptr), 1);
    CTimeline now;
    Current(project, &now);
    int64_t rightPicture = 0;
    // The pieces start at 10 and 30, so any start past 20 marks the right one. Its id is not known
    // beforehand, as the cut gives it a new one.
    for (int32_t i = 0; const CComponent* c = now.m_Tracks.GetAt(0)->m_Components.GetAt(i); ++i)
        if (c->start > EditMsOf(20))
            rightPicture = c->id;
    ASSERT_NE(rightPicture, 0);
    EXPECT_NE(rightPicture, pictureId);
    for (int track : {1, 2}) {
        const CComponentList& clips = now.m_Tracks.GetAt(track)->m_Components;
        ASSERT_EQ(clips.GetCount(), 2);
        for (int32_t i = 0; const CComponent* c = clips.GetAt(i); ++i) {
            // Both sounds on the left must still point to the picture's old id, and both on the
            // right to the new picture.
            const int64_t linked = c->linkedId;   // a packed field: no reference to it
            EXPECT_EQ(linked, c->start < EditMsOf(20) ? pictureId : rightPicture) << "track " << track;
        }
    }
}

// Several clips dragged by their in point: the shortest reaches one frame
// first and holds the others back.
TEST(ClipTrim, FirstClipAtTheLimitHoldsTheOthers)
{
    CComponentList copies;
    for (int64_t stop : {20, 50}) {
        auto* c = new CComponent;
        c->type = COMPONENT_VIDEO;
        c->speed = 1;
        c->start = EditMsOf(10);
        c->stop = EditMsOf(stop);
        c->duration = c->stop - c->start;
        c->trimIn = EditMsOf(10);
        c->sourceDuration = 100000;
        copies.Add(c);
    }
    // Five frames take both starts to 15, which leaves the shorter clip 5 frames, so nothing is
    // held back and the pointer is unchanged.
    double current = 105;
    int blocked = 0;
    LimitEdgeTrim(&copies, 100, &current, false, false, &blocked);
    EXPECT_EQ(blocked, 0);
    EXPECT_EQ(current, 105);
    // The shorter clip is [10,20) and may lose 9 of its 10 frames, so the pointer goes from 130 to
    // 109 although the longer clip could follow much further.
    current = 130;
    LimitEdgeTrim(&copies, 100, &current, false, false, &blocked);
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(current, 109) << "the 10-frame clip keeps one frame";
    // Here the result is the first clip's new edge, 10 + 9 = 19, a timeline frame and not the
    // pointer's 109.
    EXPECT_EQ(ApplyEdgeTrim(&copies, 100, current, false, false), 19);
    EXPECT_EQ(EditFrameOf(copies.GetAt(0)->start), 19);
    EXPECT_EQ(EditFrameOf(copies.GetAt(1)->start), 19);
}

// The picked clip's change of trim reaches its whole link group, each member
// from its own trim (the sound starts 4 frames later in its file); with the
// position kept the start stays, else it follows the trim in; a collision
// writes nothing.
TEST(ClipTrim, TrimClipAppliesToTheLinkGroup)
{
    for (const bool preserve : {true, false}) {
        CProject project;
        CTimeline* timeline = NewTimeline("VA", {{0, "a", 10, 50, true, 1, 1, 10}, {1, "a", 10, 50, true, 1, 1, 14},
                                                 {0, "b", 70, 90, true}});
        timeline->length = EditMsOf(200);
        project.AddTimeline(timeline);
        CComponentList picked;
        TakeClips(project, {{0, 0}}, &picked);
        CComponent work, trim;
        // Two copies of the picked clip are needed: the untouched one is the base, and the
        // difference between the two is what the other members of the group receive.
        work = *picked.GetAt(0);
        trim = work;
        trim.trimIn += EditMsOf(10);   // 400 ms later into the media, same length
        CComponentList group;
        CTimeline copy;
        CollectLinkGroup(Current(project, &copy), trim.id, trim.linkedId, trim.type, &group);
        ASSERT_EQ(group.GetCount(), 2);
        ASSERT_EQ(RunClipEdit(&project, nullptr, TimelineIdOf(project), kTrimClipUndoLabel, nullptr,
                              [&](CTimeline& t) {
                                  return ApplyTrimClip(&t, trim, work, preserve, &group) &&
                                         WriteClipsToTimeline(&t, &group, false) > 0;
                              }),
                  1);
        // The change of 10 frames is added to each member's own trim, 10 to 20 for the picture and
        // 14 to 24 for the sound, so their offset of 4 stays. Without the kept position both also
        // start 10 frames later, at 20, and end at 60, still clear of "b" at 70.
        EXPECT_EQ(Now(project), preserve ? "V: a[10,50)+@20 b[70,90)+@0 | A: a[10,50)+@24"
                                         : "V: a[20,60)+ b[70,90)+@0 | A: a[20,60)+@24");

        // Longer by 30 frames at the tail: the picture would run into b.
        trim = work;
        // The length grows from 40 to 70 frames, so even from its first start at 10 the clip would
        // end at 80, past the start of "b" at 70.
        trim.duration += EditMsOf(30);
        CComponentList again;
        // The group is collected afresh because the first one was already changed by the edit
        // above. The call works on a copy of the timeline, so the project stays as it was.
        CollectLinkGroup(Current(project, &copy), trim.id, trim.linkedId, trim.type, &again);
        EXPECT_FALSE(ApplyTrimClip(&copy, trim, work, true, &again));
    }
}

} // namespace

namespace {

// A clip whose record gives its media no length would be clamped to nothing
// by a trim: it is left whole, and no undo entry is made. The razor keeps the
// media where the clip has it, so it cuts such a clip in two.
TEST(ClipTrim, ClipWithoutMediaLengthIsNotCutToNothing)
{
    CProject project;
    CTimeline* timeline = NewTimeline("V", {{0, "a", 10, 50, true, 0, 1, 10}});
    timeline->length = EditMsOf(200);
    // Set before the project takes the timeline, so the clips read back from it carry the missing
    // length as well.
    timeline->m_Tracks.GetAt(0)->m_Components.GetAt(0)->sourceDuration = 0;
    project.AddTimeline(timeline);
    CComponentList selected;
    TakeClips(project, {{0, 0}}, &selected);
    EXPECT_EQ(OnPlayhead(30, true)(project, selected), 0);
    EXPECT_EQ(Now(project), "V: a[10,50)+");
    EXPECT_EQ(project.GetUndoCount(), 0);
    // The cut divides the range without measuring it against the media length. The right piece
    // starts at media frame 30, the same as its timeline frame, so the text shows no separate
    // number.
    EXPECT_EQ(Scissor(30)(project, selected), 1);
    EXPECT_EQ(Now(project), "V: a[10,30)+ a[30,50)+");
}

} // namespace

namespace {

// The variable-speed drag keeps the media used and changes the speed; with
// two clips dragged the drag does not follow the first one's edge, and every
// clip that reaches the one-frame limit holds the drag back.
TEST(ClipTrim, VariableSpeedDragKeepsTheMedia)
{
    CComponentList copies;
    for (int64_t stop : {50, 30}) {
        auto* c = new CComponent;
        c->type = COMPONENT_VIDEO;
        c->speed = 1;
        c->start = EditMsOf(10);
        c->stop = EditMsOf(stop);
        c->duration = c->stop - c->start;
        c->sourceDuration = 100000;
        copies.Add(c);
    }
    // The clips are 40 and 20 frames long. Moving the out edge 20 frames earlier would leave the
    // second with nothing, so the drag stops at 19 and the pointer at 81, although the second clip
    // is not the first in the list.
    double current = 80;   // 20 frames earlier
    int blocked = 0;
    LimitEdgeTrim(&copies, 100, &current, true, true, &blocked);
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(current, 81) << "the 20-frame clip keeps one frame";
    // With variable speed and more than one clip the pointer itself is returned; the first clip's
    // new edge would be 31.
    EXPECT_EQ(ApplyEdgeTrim(&copies, 100, current, true, true), 81) << "two clips: the drag stays where it is";
    const CComponent* first = copies.GetAt(0);
    EXPECT_EQ(EditFrameOf(first->stop), 31);
    // The first clip now shows its 40 frames of media in 50 - 19 - 10 = 21 timeline frames, so it
    // plays at about 1.905 times the speed. The small tolerance allows for the speed being stored
    // as a float.
    EXPECT_NEAR(first->speed, 40.0 / 21.0, 1e-4);
    EXPECT_DOUBLE_EQ(first->duration, EditMsOf(40)) << "the media used is kept";
    EXPECT_EQ(EditFrameOf(copies.GetAt(1)->stop), 11);
}

} // namespace
