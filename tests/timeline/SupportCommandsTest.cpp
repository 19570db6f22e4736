// The editor view's support commands in the running program: the arrow keys
// step one frame, Home and End jump to the first and the last clip, and the
// clip commands of the menus follow the selection and the playhead.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "platform/ui/CmdUI.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Two angles, the second clip reaching far beyond the view.
std::vector<TimelineSpec> TwoClips()
{
    TimelineSpec spec{"Cuts",
                      "Cuts",
                      200000,
                      {{TRACK_VIDEO, {{COMPONENT_VIDEO, 2000, 5000, "One"}}},
                       {TRACK_VIDEO, {{COMPONENT_VIDEO, 3000, 100000, "Two"}}}}};
    spec.zoomLevel = 12;
    return {spec};
}

void LocateAndSettle(double ms)
{
    g_pPlayKernel->Locate(ms, 0);
    StepOutput(2);
}

int64_t KernelFrame() { return std::llround(g_pPlayKernel->GetCurrentFrame()); }

int PlayState()
{
    PlayStatus status;
    g_pPlayKernel->GetPlayStatus(&status);
    return status.state;
}

class EnableRecorder : public CCmdUI {
public:
    BOOL enabled = TRUE;
    void Enable(BOOL on = TRUE) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
};

// The item's state as the main frame's menu and toolbar ask for it.
bool Enabled(TimelineSession& s, UINT id)
{
    EnableRecorder ui;
    ui.m_nID = id;
    ui.DoUpdate(s.program->Frame(), TRUE);
    return ui.enabled != FALSE;
}

// The clip commands the tab view passes on, and those only the editor view
// takes. The razor and Resync act on the current clip, and follow it instead.
const std::vector<UINT> kForwardedCommands = {32812, 32813, 32905, 32906, 32910, 32912, 32913, 42769};
const std::vector<UINT> kEditorCommands = {42796, ID_EDIT_COPY, ID_EDIT_CUT, 32938};
constexpr UINT kMatchFrame = 32918;
constexpr UINT kSpeedChange = 32905;
constexpr UINT kRazor = 32811;

}  // namespace

TEST(SupportCommands, ArrowKeysStepOneFrameAndPause)
{
    TimelineSession s(TwoClips());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestApp& ui = s.program->ui;
    LocateAndSettle(4000);
    ASSERT_EQ(KernelFrame(), 100);

    ui.KeyPress(view->m_hWnd, VK_RIGHT);
    EXPECT_EQ(KernelFrame(), 101);
    ui.KeyPress(view->m_hWnd, VK_RIGHT);
    EXPECT_EQ(KernelFrame(), 102);
    ui.KeyPress(view->m_hWnd, VK_LEFT);
    EXPECT_EQ(KernelFrame(), 101);

    // While playing, the step pauses first.
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    StepOutput(5);
    const int64_t playing = KernelFrame();
    ui.KeyPress(view->m_hWnd, VK_RIGHT);
    EXPECT_EQ(PlayState(), KERNEL_PAUSED);
    EXPECT_EQ(KernelFrame(), playing + 1);

    // Backwards it stops at the start.
    LocateAndSettle(0);
    ui.KeyPress(view->m_hWnd, VK_LEFT);
    EXPECT_EQ(KernelFrame(), 0);
}

TEST(SupportCommands, HomeAndEndJumpToTheFirstAndTheLastClip)
{
    TimelineSession s(TwoClips());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestApp& ui = s.program->ui;
    LocateAndSettle(6000);
    g_DragContext.currentFrame = -7;

    ui.KeyPress(view->m_hWnd, VK_END);
    ui.Pump();
    EXPECT_EQ(KernelFrame(), 2500) << "the stop of the second clip, 100 s";
    EXPECT_EQ(g_DragContext.currentFrame, -7) << "the end leaves the drag context alone";
    // The tab view heard "ZoomChange" and centred the play cursor.
    EXPECT_GT(view->m_ScrollX, 0);
    const int scrolledToEnd = view->m_ScrollX;

    ui.KeyPress(view->m_hWnd, VK_HOME);
    ui.Pump();
    EXPECT_EQ(KernelFrame(), 50) << "the start of the first clip, 2 s";
    EXPECT_EQ(g_DragContext.currentFrame, 50);
    EXPECT_LT(view->m_ScrollX, scrolledToEnd);
}

TEST(SupportCommands, JumpsOnAnEmptyTimelineGoToFrameZero)
{
    TimelineSession s({{"Empty", "Empty", 60000, {{TRACK_VIDEO, {}}}}});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    for (UINT key : {VK_END, VK_HOME}) {
        LocateAndSettle(8000);
        s.program->ui.KeyPress(view->m_hWnd, key);
        EXPECT_EQ(KernelFrame(), 0) << "key " << key;
    }
}

// The menus ask through the main frame, whether the tab view, the editor
// view or another child frame is active.
TEST(SupportCommands, ClipCommandsFollowTheSelectionAndThePlayhead)
{
    TimelineSession s(TwoClips());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    auto* mainFrame = static_cast<CMainFrame*>(s.program->Frame());
    const int64_t first = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;

    // With the tab view active the commands it does not pass on stay
    // disabled; from another frame only those it passes on are asked.
    bool editorActive = false;
    bool otherFrame = false;
    auto check = [&](bool selected, bool matchFrame, const char* step) {
        SCOPED_TRACE(step);
        // The count is kept for a moment: every menu item asks for it.
        view->m_SelectedCountTime = 0;
        for (UINT id : kForwardedCommands)
            EXPECT_EQ(Enabled(s, id), selected) << id;
        for (UINT id : kEditorCommands)
            if (!otherFrame)
                EXPECT_EQ(Enabled(s, id), selected && editorActive) << id;
        EXPECT_EQ(Enabled(s, kMatchFrame), matchFrame);
    };

    LocateAndSettle(2500);
    check(false, false, "nothing selected, a clip under the playhead");
    view->SetComponentSelState(first, 1);
    // Picked just after the count of none was kept: the command still runs.
    EXPECT_TRUE(Enabled(s, kSpeedChange));
    EXPECT_FALSE(Enabled(s, kRazor)) << "selected is not current";
    check(true, true, "selected, a clip under the playhead");
    LocateAndSettle(150000);
    check(true, false, "selected, no clip under the playhead");

    // The same answers with the editor view active, and with another frame active.
    LocateAndSettle(2500);
    g_pTimelineFrame->SetActiveView(view);
    editorActive = true;
    view->SetComponentSelState(first, 1);
    check(true, true, "editor view active");
    mainFrame->MDIActivate(g_pVUMeterFrame);
    ASSERT_NE(mainFrame->MDIGetActive(), static_cast<CMDIChildWnd*>(g_pTimelineFrame));
    otherFrame = true;
    check(true, true, "another frame active");
    view->UnselectAll();
    check(false, false, "another frame active, nothing selected");
}

TEST(SupportCommands, ClipVolumeChangedGivesTheItemsTheNewGains)
{
    TimelineSession s(TwoClips());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    LocateAndSettle(4000);
    CTimeline copy;
    copy.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&copy);
    for (int32_t t = 0; t < 2; ++t)
        copy.m_Tracks.GetAt(t)->m_Components.GetAt(0)->volume = 0.25f;
    g_pProject->SetTimeline(&copy);

    s.Tabs()->SendMessage(WM_COMMAND, ID_TIMELINE2_CLIP_VOLUME_CHANGED, 0);
    CComponentList items;
    view->GetSelectedComponents(&items, TRUE);
    ASSERT_EQ(items.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const float volume = items.GetAt(i)->volume;
        EXPECT_FLOAT_EQ(volume, 0.25f) << i;
    }
}

TEST(SupportCommands, MoveStartCopiesTheSelectedAndTheOtherClipsIntoTheDragLists)
{
    TimelineSession s(TwoClips());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    const int64_t second = view->m_Timeline.m_Tracks.GetAt(1)->m_Components.GetAt(0)->id;
    struct Case {
        bool select;
        int32_t dragged, staying;
    } cases[] = {{false, 0, 2}, {true, 1, 1}};
    for (const Case& c : cases) {
        if (c.select)
            view->SetComponentSelState(second, 1);
        view->SendMessage(WM_COMMAND, ID_TIMELINE_UPDATE_START_MOVE, 0);
        EXPECT_EQ(g_DragClips.GetCount(), c.dragged) << c.select;
        EXPECT_EQ(g_StaticClips.GetCount(), c.staying) << c.select;
    }
    ASSERT_EQ(g_DragClips.GetCount(), 1);
    const int64_t dragged = g_DragClips.GetAt(0)->id;
    EXPECT_EQ(dragged, second);
}
