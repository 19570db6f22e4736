// The clip moves and trims of the editor view in the running program: the
// one-frame keys of the main accelerator table, the trim to the play
// position and the razor's end, each written to the project with its undo
// entry and shown on the view at once.

#include "tests/timeline/TimelineTestSupport.h"

#include "editing/EditFrames.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/Track.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<TimelineSpec> TwoClips()
{
    return {{"Moves",
             "Moves",
             20000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 2000, 4000, "A"}, {COMPONENT_VIDEO, 6000, 8000, "B"}}}}}};
}

// The clips' spans on track 0 of the view's copy, in frames.
std::string Spans(const CTimeline& timeline)
{
    std::string out;
    for (int32_t i = 0; const CComponent* c = timeline.m_Tracks.GetAt(0)->m_Components.GetAt(i); ++i)
        out += std::string(c->title) + "[" + std::to_string(EditFrameOf(c->start)) + "," +
               std::to_string(EditFrameOf(c->stop)) + ") ";
    return out;
}

std::string UndoLabel()
{
    char label[kUndoLabelSize] = {};
    g_pProject->GetUndoInfo(label);
    return label;
}

// The clips' media runs 100 s, as a recorded file's would.
void GiveMedia(CTimelineView* view)
{
    CTimeline copy;
    copy.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    for (int32_t i = 0; CComponent* c = copy.m_Tracks.GetAt(0)->m_Components.GetAt(i); ++i)
        c->sourceDuration = 100000;
    g_pProject->SetTimeline(&copy);
    view->ReloadTimeline(TRUE);
}

// Clip A selected and current, the drag lists taken as a press over it takes them.
void PickFirstClip(CTimelineView* view)
{
    GiveMedia(view);
    const int64_t id = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    view->UnselectAll();
    view->SetComponentSelState(id, 1);
    view->FocusComponent(id);
    CComponentList selected, others;
    view->GetSelectedComponents(&selected, FALSE);
    view->GetSelectedComponents(&others, TRUE);
    CLightLockHolder hold(g_DragClips.m_OuterLock);
    g_DragClips = selected;
}

} // namespace

TEST(ClipMoveView, CtrlArrowsMoveTheSelectedClipFrameByFrame)
{
    TimelineSession s(TwoClips());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    PickFirstClip(view);
    ASSERT_EQ(Spans(view->m_Timeline), "A[50,100) B[150,200) ");

    s.program->ui.KeyPress(view->m_hWnd, VK_RIGHT, true);
    s.program->ui.KeyPress(view->m_hWnd, VK_RIGHT, true);
    EXPECT_EQ(Spans(view->m_Timeline), "A[52,102) B[150,200) ") << "the view shows the move at once";
    CTimeline stored;
    stored.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&stored);
    EXPECT_EQ(Spans(stored), "A[52,102) B[150,200) ");
    EXPECT_EQ(g_pProject->GetUndoCount(), 2);
    EXPECT_EQ(UndoLabel(), "Move");

    s.program->ui.KeyPress(view->m_hWnd, VK_LEFT, true);
    EXPECT_EQ(Spans(view->m_Timeline), "A[51,101) B[150,200) ");

    // Undo restores the timeline and the view follows it.
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    s.program->ui.Pump();
    EXPECT_EQ(Spans(view->m_Timeline), "A[52,102) B[150,200) ");

    // With horizontal moves switched off the keys move nothing, and make no undo entry.
    const int undoCount = g_pProject->GetUndoCount();
    g_AppConfig.m_MainConfig.iDisableOrizMove = 1;
    s.program->ui.KeyPress(view->m_hWnd, VK_RIGHT, true);
    g_AppConfig.m_MainConfig.iDisableOrizMove = 0;
    EXPECT_EQ(Spans(view->m_Timeline), "A[52,102) B[150,200) ");
    EXPECT_EQ(g_pProject->GetUndoCount(), undoCount);

    // Nothing picked: the keys change nothing.
    view->UnselectAll();
    s.program->ui.KeyPress(view->m_hWnd, VK_RIGHT, true);
    EXPECT_EQ(Spans(view->m_Timeline), "A[52,102) B[150,200) ");
    view->RefreshView();
    view->UpdateWindow();
    s.program->ui.SavePng(*view, "clip-move-view.png");
}

TEST(ClipMoveView, TrimToThePlayheadAndScissor)
{
    TimelineSession s(TwoClips());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    PickFirstClip(view);
    g_pPlayKernel->Locate(3000, 0);
    StepOutput(2);
    s.program->ui.Pump();
    const auto playFrame = static_cast<int64_t>(g_pPlayKernel->GetDisplayedFrame());
    view->SendMessage(WM_COMMAND, ID_TIMELINE_TRIM_OUTON_PLAYHEAD);
    EXPECT_EQ(Spans(view->m_Timeline), "A[50," + std::to_string(playFrame) + ") B[150,200) ");
    EXPECT_EQ(UndoLabel(), "TrimOut");

    // The razor ends on B at frame 170: two pieces, one undo entry.
    const int64_t b = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(1)->id;
    view->UnselectAll();
    view->SetComponentSelState(b, 1);
    view->FocusComponent(b);
    g_DragContext.currentFrame = 170;
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_SCISSOR);
    EXPECT_EQ(Spans(view->m_Timeline), "A[50," + std::to_string(playFrame) + ") B[150,170) B[170,200) ");
    EXPECT_EQ(UndoLabel(), "Scissor");
    EXPECT_EQ(g_pProject->GetUndoCount(), 2);
}

// The group-move tool: the press picks the clips from the pointer to the end,
// the release moves them by the pointer's travel. The clips are read again at
// the release, so an edit made in between is kept, and the undo entry holds
// the project as it was just before the move.
TEST(ClipMoveView, GroupMoveMovesTheClipsAfterThePressByThePointersTravel)
{
    TimelineSession s(TwoClips());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    GiveMedia(view);
    const int undosBefore = g_pProject->GetUndoCount();

    // A press and a release on one frame move nothing and leave no entry.
    view->SendMessage(WM_COMMAND, ID_TIMELINE_GROUP_MOVE_TOOL);
    g_DragContext.currentFrame = 120;
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP);
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP);
    EXPECT_EQ(Spans(view->m_Timeline), "A[50,100) B[150,200) ");
    EXPECT_EQ(g_pProject->GetUndoCount(), undosBefore);

    view->SendMessage(WM_COMMAND, ID_TIMELINE_GROUP_MOVE_TOOL);
    g_DragContext.currentFrame = 120;
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP);   // the press: B only
    // B is renamed in the project while the pointer travels.
    {
        CTimeline copy;
        copy.id = view->m_Timeline.id;
        g_pProject->GetTimeline(&copy);
        CComponent* b = copy.m_Tracks.GetAt(0)->m_Components.GetAt(1);
        strncpy(b->title, "B2", sizeof(b->title) - 1);
        g_pProject->SetTimeline(&copy);
    }
    g_DragContext.currentFrame = 145;
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP);   // the release
    EXPECT_EQ(Spans(view->m_Timeline), "A[50,100) B2[175,225) ");
    EXPECT_EQ(UndoLabel(), "Move Group");
    EXPECT_EQ(g_pProject->GetUndoCount(), undosBefore + 1);

    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    EXPECT_EQ(Spans(view->m_Timeline), "A[50,100) B2[150,200) ") << "the entry holds the rename";

    // A travel that lands the group on A is refused.
    view->SendMessage(WM_COMMAND, ID_TIMELINE_GROUP_MOVE_TOOL);
    g_DragContext.currentFrame = 120;
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP);
    g_DragContext.currentFrame = 60;
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP);
    EXPECT_EQ(Spans(view->m_Timeline), "A[50,100) B2[150,200) ");
}
