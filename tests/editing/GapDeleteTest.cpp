// Closing gaps on small timelines of the project: on one track or all, with
// the clips linked to the moved ones, refused when something would collide;
// then the editor view's commands in the running program.

#include "tests/timeline/TimelineTestSupport.h"

#include "CutTestSupport.h"
#include "EditTestSupport.h"
#include "editing/ClipDelete.h"
#include "editing/GapDelete.h"
#include "editing/TransitionPass.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "model/Track.h"
#include "model/UndoData.h"
#include "res/EditDeleteIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cuttest::Describe;
using edittest::Current;
using cuttest::Titles;

struct GapCase {
    const char* name;
    std::string kinds;
    std::vector<cuttest::ClipSpec> clips;
    CGapSpan gap;
    bool singleTrack;
    int outcome;
    const char* after;
    int64_t lengthFrames = 400;
};

double MsOf(double frames)
{
    CTimecode tc;
    tc.SetFrames(frames);
    return tc.GetMilliseconds();
}

// V1: a, a gap of two seconds, b with its sound on A1; V2: x after the gap.
const std::vector<cuttest::ClipSpec> kGapOnV1{
    {0, "a", 0, 50, true}, {0, "b", 100, 150, true, 1}, {1, "x", 120, 160, true}, {2, "b", 100, 150, true, 1}};

const GapCase kCases[] = {
    {"SingleTrackMovesTheTrackAndTheLinkedSound", "VVA", kGapOnV1, {50, 100, 0}, true, GAP_DELETE_DONE,
     "V: a[0,50)+ b[50,100)+@0 | V: x[120,160)+@0 | A: b[50,100)+@0"},
    {"AllTracksMovesEveryClipAfterTheGapStart", "VVA", kGapOnV1, {50, 100, 0}, false, GAP_DELETE_DONE,
     "V: a[0,50)+ b[50,100)+@0 | V: x[70,110)+@0 | A: b[50,100)+@0"},
    {"AllTracksRefusedWhenAClipThatStaysIsInTheWay", "VVA",
     {{0, "a", 0, 50, true}, {0, "b", 100, 150, true}, {1, "y", 0, 80, true}, {1, "x", 120, 160, true}},
     {50, 100, 0}, false, GAP_DELETE_COLLISION, "V: a[0,50)+ b[100,150)+@0 | V: y[0,80)+ x[120,160)+@0 | A:"},
    {"LinkedSoundPushedBeforeTheStartIsRefused", "VA", {{0, "a", 0, 30, true}, {0, "b", 100, 150, true, 1},
                                                        {1, "b", 20, 150, true, 1}},
     {30, 100, 0}, true, GAP_DELETE_COLLISION, "V: a[0,30)+ b[100,150)+@0 | A: b[20,150)+@0"},
    {"GapAtTheTimelineEndFindsNoClips", "V", {{0, "a", 0, 50, true}}, {400, 450, 0}, false, GAP_DELETE_NOTHING,
     "V: a[0,50)+"},
    {"StartBeyondTheEnd", "V", {{0, "a", 0, 50, true}, {0, "b", 60, 100, true}}, {401, 450, 0}, false,
     GAP_DELETE_NOTHING, "V: a[0,50)+ b[60,100)+@0"},
    {"NoGap", "V", {{0, "a", 0, 50, true}, {0, "b", 60, 100, true}}, {-1, 60, 0}, false, GAP_DELETE_NOTHING,
     "V: a[0,50)+ b[60,100)+@0"},
    {"EmptyGap", "V", {{0, "a", 0, 50, true}, {0, "b", 60, 100, true}}, {50, 50, 0}, false, GAP_DELETE_NOTHING,
     "V: a[0,50)+ b[60,100)+@0"},
    {"OtherTrackAloneIsNotTouched", "VV", {{0, "a", 0, 50, true}, {1, "x", 70, 90, true}}, {50, 60, 0}, true,
     GAP_DELETE_NOTHING, "V: a[0,50)+ | V: x[70,90)+@0"},
};

void PrintTo(const GapCase& row, std::ostream* out) { *out << row.name; }

// At 29.97 fps a clip's exact stop can lie a fraction of a millisecond past
// the timeline's whole-millisecond length: it still moves with the close.
TEST(GapDelete, ClipEndingAtTheTimelinesEndMovesAt2997)
{
    const double saved = g_DefaultFrameRate;
    g_DefaultFrameRate = 29.97;
    CProject project;
    CTimeline* timeline = cuttest::NewTimeline("V", {{0, "a", 0, 30, true}, {0, "b", 60, 90, true}});
    CComponent* b = timeline->m_Tracks.GetAt(0)->m_Components.GetAt(1);
    b->stop = 3003.003;
    timeline->length = 3003;
    project.AddTimeline(timeline);
    EXPECT_EQ(DeleteProjectGap(&project, nullptr, timeline->id, {30, 60, 0}, false, nullptr), GAP_DELETE_DONE);
    CTimeline result;
    EXPECT_EQ(Describe(*Current(project, &result)), "V: a[0,30)+ b[30,60)+@0");
    g_DefaultFrameRate = saved;
}

class GapTable : public ::testing::TestWithParam<GapCase> {};

TEST_P(GapTable, ClosesAndUndoesExactly)
{
    const GapCase& row = GetParam();
    CProject project;
    CTimeline* timeline = cuttest::NewTimeline(row.kinds, row.clips);
    timeline->length = MsOf(static_cast<double>(row.lengthFrames));
    project.AddTimeline(timeline);
    CTimeline original;
    const std::string originalText = Describe(*Current(project, &original));

    CComponentList moved;
    EXPECT_EQ(DeleteProjectGap(&project, nullptr, timeline->id, row.gap, row.singleTrack, &moved), row.outcome);
    CTimeline result;
    EXPECT_EQ(Describe(*Current(project, &result)), row.after);
    EXPECT_EQ(project.GetUndoCount(), row.outcome == GAP_DELETE_DONE ? 1 : 0);
    if (row.outcome == GAP_DELETE_NOTHING) {
        EXPECT_EQ(moved.GetCount(), 0);
    }

    if (!cuttest::UndoKeepingRedo(project))
        return;
    char label[kUndoLabelSize + 1] = {};
    EXPECT_EQ(Describe(*Current(project, &result)), originalText);
    ASSERT_TRUE(cuttest::RedoKeepingUndo(project));
    ASSERT_TRUE(project.GetUndoInfo(label));
    EXPECT_STREQ(label, "GapDelete");
    EXPECT_EQ(Describe(*Current(project, &result)), row.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, GapTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The dissolve between the two pictures follows them through the gap and
// keeps its id.
TEST(GapDelete, DissolveFollowsTheMovedPictures)
{
    CProject project;
    CTimeline* timeline = cuttest::NewTimeline("VV", {{0, "a", 100, 200, true}, {1, "b", 180, 250, true}});
    auto* effects = new CTrack;
    effects->type = TRACK_EFFECT;
    timeline->m_Tracks.InsertAt(1, effects);
    timeline->length = MsOf(400);
    UpdateTimelineTransitions(timeline, nullptr);
    ASSERT_EQ(effects->m_Components.GetCount(), 1);
    const int64_t dissolve = effects->m_Components.GetAt(0)->id;
    project.AddTimeline(timeline);

    ASSERT_EQ(DeleteProjectGap(&project, nullptr, timeline->id, {0, 100, 0}, false, nullptr), GAP_DELETE_DONE);
    CTimeline now;
    const CComponent* moved = Current(project, &now)->m_Tracks.GetAt(1)->m_Components.GetAt(0);
    ASSERT_NE(moved, nullptr);
    const int64_t id = moved->id;
    const double start = moved->start, stop = moved->stop;
    EXPECT_EQ(id, dissolve);
    EXPECT_DOUBLE_EQ(start, MsOf(80));
    EXPECT_DOUBLE_EQ(stop, MsOf(100));
}

// Clips running past the timeline's end are not gathered: they are no
// clips of the timeline's span.
TEST(GapDelete, ClipPastTheEndStays)
{
    CProject project;
    CTimeline* timeline = cuttest::NewTimeline("V", {{0, "a", 0, 50, true}, {0, "b", 100, 450, true}});
    timeline->length = MsOf(400);
    project.AddTimeline(timeline);
    EXPECT_EQ(DeleteProjectGap(&project, nullptr, timeline->id, {50, 100, 0}, true, nullptr), GAP_DELETE_NOTHING);
    EXPECT_EQ(project.GetUndoCount(), 0);
}

// In the running program ------------------------------------------------------

// V1 "A" 0-2 s and "B" 4-6 s; V2 "Y" 0-3 s and "Z" 4-5 s.
std::vector<TimelineSpec> TwoTracksWithAGap()
{
    return {{"Gaps",
             "Gaps",
             8000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 2000, "A"}, {COMPONENT_VIDEO, 4000, 6000, "B"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 3000, "Y"}, {COMPONENT_VIDEO, 4000, 5000, "Z"}}}}}};
}

// The gap a right press on V1 between "A" and "B" leaves in the drag context.
void PressOnTheGap()
{
    g_DragContext.Clear();
    g_DragContext.menuGapStart = 50;
    g_DragContext.menuGapEnd = 100;
    g_DragContext.currentTrack = 0;
}

TEST(GapDeleteView, SingleTrackClosesTheGapOnItsTrackAndSelectsTheMovedClips)
{
    TimelineSession s(TwoTracksWithAGap());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    PressOnTheGap();
    view->SendMessage(WM_COMMAND, ID_TIMELINE_DELETE_GAP_SINGLE, 0);
    EXPECT_EQ(Titles(view->m_Timeline), " A@0 B@2000 | Y@0 Z@4000");
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    CComponentList selected;
    ASSERT_EQ(view->GetSelectedComponents(&selected, FALSE), 1);
    EXPECT_STREQ(selected.GetAt(0)->title, "B");
}

// On all tracks "Z" would run into "Y": nothing moves and the user is told.
TEST(GapDeleteView, AllTracksCollisionIsReportedAndChangesNothing)
{
    TimelineSession s(TwoTracksWithAGap());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestHooks::Reset();
    PressOnTheGap();
    view->SendMessage(WM_COMMAND, ID_TIMELINE_DELETE_GAP, 0);
    EXPECT_EQ(Titles(view->m_Timeline), " A@0 B@4000 | Y@0 Z@4000");
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Object Collision");
}

// Ripple delete of the current clip: it goes and the clips after it on its
// track close up; two undo entries take it back.
TEST(GapDeleteView, RippleDeleteOnOneTrackIsUndoneByOneUndo)
{
    TimelineSession s(TwoTracksWithAGap());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    view->FocusComponent(view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id);
    view->SendMessage(WM_COMMAND, ID_TIMELINE_RIPPLE_DELETE_SINGLE, 0);
    EXPECT_EQ(Titles(view->m_Timeline), " B@2000 | Y@0 Z@4000");
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    view->RefreshView();
    view->UpdateWindow();
    s.program->ui.SavePng(*view, "ripple-delete-single-track.png");
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    EXPECT_EQ(Titles(view->m_Timeline), " A@0 B@4000 | Y@0 Z@4000");

    // Without a current clip nothing happens and no entry is made.
    view->UnselectAll();
    view->SendMessage(WM_COMMAND, ID_TIMELINE_RIPPLE_DELETE, 0);
    EXPECT_EQ(Titles(view->m_Timeline), " A@0 B@4000 | Y@0 Z@4000");
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
}

} // namespace
