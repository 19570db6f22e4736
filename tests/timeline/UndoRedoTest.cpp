// Undo and redo in the running program: Ctrl+Z and Ctrl+Y restore the
// timeline as it was before and after a live cut, the view, the project and
// the kernel follow, and the menu items name the entry on top of each stack,
// whichever child frame is active.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "platform/ui/CmdUI.h"
#include "res/CommandIds.h"
#include "res/TimelineToolIds.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<TimelineSpec> ThreeAngles(double lengthMs = 8000)
{
    return {{"Angles",
             "Angles",
             lengthMs,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, lengthMs, "One"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, lengthMs, "Two"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, lengthMs, "Three"}}}}}};
}

// The angles above the first off air, as a multicam recording starts.
void TakeOffAir(CTimelineView* view)
{
    CTimeline copy;
    copy.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    for (int32_t track = 1; track < copy.m_Tracks.GetCount(); ++track) {
        CComponent* clip = copy.m_Tracks.GetAt(track)->m_Components.GetAt(0);
        clip->sourceDuration = 100000;
        clip->videoDisabled = clip->audioDisabled = 1;
    }
    g_pProject->SetTimeline(&copy);
    view->ReloadTimeline(TRUE);
}

// Per track: the clip count and the start of the piece on air (-1 for none).
std::vector<double> Shape(const CTimeline& timeline)
{
    std::vector<double> shape;
    for (int32_t t = 0; const CTrack* track = timeline.m_Tracks.GetAt(t); ++t) {
        shape.push_back(track->m_Components.GetCount());
        double onAir = -1;
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            if (c->videoDisabled == 0)
                onAir = c->start;
        shape.push_back(onAir);
    }
    return shape;
}

std::vector<double> ProjectShape(int64_t id)
{
    CTimeline copy;
    copy.id = id;
    g_pProject->GetTimeline(&copy);
    return Shape(copy);
}

std::vector<double> KernelShape()
{
    CLightLockHolder hold(g_pPlayKernel->timelineCopy.m_Lock);
    return Shape(g_pPlayKernel->timelineCopy);
}

// The kernel takes the project's timeline at its next update pass.
bool KernelReaches(TimelineSession& s, const std::vector<double>& shape)
{
    for (int i = 0; i < 200; ++i) {
        if (KernelShape() == shape)
            return true;
        StepOutput(1);
        s.program->ui.Pump();
    }
    return KernelShape() == shape;
}

struct MenuState {
    std::string text;
    bool enabled;
};

class RecordingCmdUI : public CCmdUI {
public:
    std::string text;
    BOOL enabled = TRUE;
    void Enable(BOOL on = TRUE) override { enabled = on; m_bEnableChanged = TRUE; }
    void SetText(const char* t) override { text = t ? t : ""; }
};

// The item's state as the main frame's menu and toolbar ask for it.
MenuState Item(TimelineSession& s, UINT id)
{
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(s.program->Frame(), TRUE);
    return {ui.text, ui.enabled != FALSE};
}

void CutAt(TimelineSession& s, CTimelineView* view, double ms, UINT key)
{
    g_pPlayKernel->Locate(ms, 0);
    StepOutput(3);
    s.program->ui.Pump();
    s.program->ui.KeyPress(view->m_hWnd, key);
}

}  // namespace

TEST(UndoRedo, CtrlZAndCtrlYStepThroughTwoLiveCuts)
{
    TimelineSession s(ThreeAngles());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    TakeOffAir(view);
    const int64_t id = view->m_Timeline.id;
    const std::vector<double> before = Shape(view->m_Timeline);
    EXPECT_FALSE(Item(s, ID_EDIT_UNDO).enabled);
    EXPECT_EQ(Item(s, ID_EDIT_UNDO).text, "&Undo");

    CutAt(s, view, 2000, '3');
    const std::vector<double> afterFirst = Shape(view->m_Timeline);
    CutAt(s, view, 4000, '2');
    const std::vector<double> afterSecond = Shape(view->m_Timeline);
    ASSERT_EQ(g_pProject->GetUndoCount(), 2);
    ASSERT_NE(afterFirst, afterSecond);
    ASSERT_NE(before, afterFirst);

    struct Expect {
        const char* undo;
        bool undoEnabled;
        const char* redo;
        bool redoEnabled;
    };
    auto check = [&](const Expect& e, const std::vector<double>& shape, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Shape(view->m_Timeline), shape);
        EXPECT_EQ(ProjectShape(id), shape);
        // The tab's own copy, which a redo pushes, follows every undo and redo.
        if (std::string(step) != "two cuts") {
            CTimeline dialogCopy;
            s.Dialog()->GetTimeline(&dialogCopy);
            EXPECT_EQ(Shape(dialogCopy), shape);
        }
        EXPECT_TRUE(KernelReaches(s, shape));
        const MenuState undo = Item(s, ID_EDIT_UNDO);
        const MenuState redo = Item(s, ID_EDIT_REDO);
        EXPECT_EQ(undo.text, e.undo);
        EXPECT_EQ(undo.enabled, e.undoEnabled);
        EXPECT_EQ(redo.text, e.redo);
        EXPECT_EQ(redo.enabled, e.redoEnabled);
    };
    const HWND frame = s.program->Frame()->m_hWnd;
    check({"&Undo Multicam 2\tCTRL+Z", true, "&Redo", false}, afterSecond, "two cuts");
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    check({"&Undo Multicam 3\tCTRL+Z", true, "&Redo Multicam 2\tCTRL+Y", true}, afterFirst, "one undo");
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    check({"&Undo", false, "&Redo Multicam 3\tCTRL+Y", true}, before, "two undos");
    // Nothing left to undo: the key changes nothing.
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    check({"&Undo", false, "&Redo Multicam 3\tCTRL+Y", true}, before, "undo on an empty stack");
    s.program->ui.KeyPress(frame, 'Y', true);
    check({"&Undo Multicam 3\tCTRL+Z", true, "&Redo Multicam 2\tCTRL+Y", true}, afterFirst, "one redo");
    s.program->ui.KeyPress(frame, 'Y', true);
    check({"&Undo Multicam 2\tCTRL+Z", true, "&Redo", false}, afterSecond, "two redos");
}

// The toolbar and the keys reach the timeline while another child frame is
// active; an entry whose timeline has no tab is dropped on the way.
TEST(UndoRedo, UndoWorksWhileAnotherFrameIsActive)
{
    TimelineSession s(ThreeAngles());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    TakeOffAir(view);
    const std::vector<double> before = Shape(view->m_Timeline);
    CutAt(s, view, 2000, '2');
    const std::vector<double> afterCut = Shape(view->m_Timeline);
    ASSERT_NE(before, afterCut);
    CTimeline stranger;
    stranger.id = view->m_Timeline.id + 1000;
    g_pProject->PushUndo(&stranger, "Elsewhere", 0);

    auto* mainFrame = static_cast<CMainFrame*>(s.program->Frame());
    ASSERT_NE(g_pVUMeterFrame, nullptr);
    mainFrame->MDIActivate(g_pVUMeterFrame);
    ASSERT_NE(mainFrame->MDIGetActive(), static_cast<CMDIChildWnd*>(g_pTimelineFrame));
    const MenuState undo = Item(s, ID_EDIT_UNDO);
    EXPECT_TRUE(undo.enabled);
    EXPECT_EQ(undo.text, "&Undo Elsewhere\tCTRL+Z");

    s.program->ui.KeyPress(mainFrame->m_hWnd, 'Z', true);
    EXPECT_EQ(Shape(view->m_Timeline), before);
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
    EXPECT_EQ(g_pProject->GetRedoCount(), 1) << "the entry without a tab is not redone";
    EXPECT_EQ(Item(s, ID_EDIT_REDO).text, "&Redo Multicam 2\tCTRL+Y");
    EXPECT_TRUE(Item(s, ID_EDIT_REDO).enabled);

    // The toolbar's button sends the command the same way.
    mainFrame->MDIActivate(g_pVUMeterFrame);
    mainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_REDO, 0), 0);
    s.program->ui.Pump();
    EXPECT_EQ(Shape(view->m_Timeline), afterCut);
    EXPECT_FALSE(Item(s, ID_EDIT_REDO).enabled);
}

// The user clicks into the editor view before cutting, which makes it the
// timeline frame's active view: the menu, the toolbar and Ctrl+Z still reach
// the tab view's undo.
TEST(UndoRedo, UndoWorksAfterAClickInTheEditorView)
{
    TimelineSession s(ThreeAngles());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    TakeOffAir(view);
    const std::vector<double> before = Shape(view->m_Timeline);
    s.program->ui.Click(view->m_hWnd, POINT{400, 10});
    ASSERT_EQ(g_pTimelineFrame->GetActiveView(), static_cast<CView*>(view));
    CutAt(s, view, 2000, '2');
    ASSERT_NE(Shape(view->m_Timeline), before);

    EXPECT_TRUE(Item(s, ID_EDIT_UNDO).enabled);
    EXPECT_EQ(Item(s, ID_EDIT_UNDO).text, "&Undo Multicam 2\tCTRL+Z");
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    EXPECT_EQ(Shape(view->m_Timeline), before);
    EXPECT_TRUE(Item(s, ID_EDIT_REDO).enabled);
}

// Zooming and scrolling are not edits: an undo and a redo of a cut made
// after zooming in keep the zoom and the scroll the user has now.
TEST(UndoRedo, UndoAndRedoKeepTheZoomAndTheScroll)
{
    TimelineSession s(ThreeAngles(120000));
    CTimelineView* view = s.View();
    TimelineDialog* dialog = s.Dialog();
    ASSERT_NE(view, nullptr);
    TakeOffAir(view);
    const int64_t id = view->m_Timeline.id;
    CutAt(s, view, 2000, '2');
    ASSERT_EQ(g_pProject->GetUndoCount(), 1);
    auto zoom = [&] {
        CTimeline copy;
        copy.id = id;
        g_pProject->GetTimeline(&copy);
        return std::pair<int, int>{copy.zoomLevel, copy.zoomFine};
    };
    const std::pair<int, int> snapshotZoom = zoom();
    // Zoomed in twice and scrolled along, as the zoom panel and the scroll bar do it.
    for (int i = 0; i < 2; ++i)
        dialog->GetZoom()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ZOOM_IN, BN_CLICKED), 0);
    s.program->ui.Pump();
    dialog->ScrollToX(300);
    const std::pair<int, int> zoomed = zoom();
    ASSERT_NE(zoomed, snapshotZoom);
    float ppf = 0;
    view->GetTrackGeometry(&ppf, nullptr);

    for (const auto& [key, step] : {std::pair{'Z', "undo"}, std::pair{'Y', "redo"}}) {
        SCOPED_TRACE(step);
        s.program->ui.KeyPress(view->m_hWnd, key, true);
        EXPECT_EQ(zoom(), zoomed);
        float now = 0;
        view->GetTrackGeometry(&now, nullptr);
        EXPECT_FLOAT_EQ(now, ppf);
        EXPECT_EQ(view->m_ScrollX, 300);
        EXPECT_EQ(dialog->GetRuler()->m_ScrollX, 300);
        EXPECT_EQ(dialog->m_ScrollXPos, 300);
    }
    EXPECT_EQ(g_pProject->GetUndoCount(), 1) << "the cut was undone and redone";
}

// A redo puts the state it leaves on the undo stack as the project holds it,
// so a change made since (a volume from the meters) is not undone with it.
TEST(UndoRedo, RedoKeepsAChangeMadeAfterTheUndo)
{
    TimelineSession s(ThreeAngles());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    TakeOffAir(view);
    CutAt(s, view, 2000, '3');
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    const int64_t clipId = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    ASSERT_EQ(g_pProject->SetComponentVolume(clipId, 0.25f), 0);
    const HWND frame = s.program->Frame()->m_hWnd;
    s.program->ui.KeyPress(frame, 'Y', true);
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    CComponent clip;
    clip.id = clipId;
    ASSERT_EQ(g_pProject->GetComponent(&clip), 0);
    EXPECT_FLOAT_EQ(clip.volume, 0.25f);
}
