// The tab view: one tab per timeline, the kernel follows the selected tab,
// the tabs are rebuilt safely.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "kernel/AppPlayKernel.h"
#include "res/CommandIds.h"
#include "res/TimelineResource.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

namespace {
// The two timelines differ in length and in track count, so a view with two track windows can only
// be showing the first. The audio track has no clips on purpose: an empty track counts too.
std::vector<TimelineSpec> TwoTimelines()
{
    return {
        {"Main", "Concert", 20000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Cam 1"}}}, {TRACK_AUDIO, {}}}},
        {"Second", "", 10000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "Cam 2"}}}}},
    };
}

std::string TabText(CTabCtrl& tabs, int index)
{
    // Zeroed first, because the result of GetItem is not checked: if the call fails, the text
    // comes back empty and the comparison fails cleanly instead of reading stray bytes.
    char text[128] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    tabs.GetItem(index, &item);
    return text;
}

// Relies on tabs and project timelines having the same order. The index must exist, since the
// entry is dereferenced unchecked; after a removal, index 0 means whichever timeline is now first.
int64_t TimelineIdOfTab(int index) { return g_pProject->m_Timelines.GetAt(index)->id; }
}  // namespace

TEST(TabView, ProjectWithTwoTimelinesOpensWithTwoTabsAndTheFirstActiveInTheKernel)
{
    TimelineSession s(TwoTimelines());
    ASSERT_TRUE(s.program->started);
    CTimelinesView* tabs = s.Tabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabs().GetItemCount(), 2);
    EXPECT_EQ(TabText(tabs->GetTabs(), 0), "Concert") << "a title names the tab";
    EXPECT_EQ(TabText(tabs->GetTabs(), 1), "Second") << "without a title the file name does";
    ASSERT_EQ(tabs->GetDialogCount(), 2);
    // The dialog list runs opposite to the tabs: with two timelines, tab 0 is back() and tab 1 is
    // front().
    EXPECT_EQ(tabs->GetActiveDialog(), tabs->m_Dialogs.back()) << "tab 0 is the last dialog";
    EXPECT_EQ(g_pPlayKernel->timelineId.load(), TimelineIdOfTab(0));
    ASSERT_NE(s.View(), nullptr);
    EXPECT_EQ(s.View()->GetTrackWindowCount(), 2);
    s.program->ui.SavePng(*g_pTimelineFrame, "two-tabs.png");
}

TEST(TabView, SwitchingTabsHandsTheTimelineToTheKernelOnce)
{
    TimelineSession s(TwoTimelines());
    CTimelinesView* tabs = s.Tabs();
    ASSERT_NE(tabs, nullptr);
    // SetCurSel does not send TCN_SELCHANGE itself, so the notification a user's click would cause
    // is built and sent by hand.
    tabs->GetTabs().SetCurSel(1);
    NMHDR header{tabs->GetTabs().m_hWnd, IDC_TIMELINE_TABS, TCN_SELCHANGE};
    tabs->SendMessage(WM_NOTIFY, IDC_TIMELINE_TABS, reinterpret_cast<LPARAM>(&header));
    s.program->ui.Pump();
    EXPECT_EQ(tabs->GetSelectedTab(), 1);
    EXPECT_EQ(g_pPlayKernel->timelineId.load(), TimelineIdOfTab(1));
    EXPECT_EQ(tabs->GetActiveDialog(), tabs->m_Dialogs.front());
    const int32_t savedTab = g_pProject->m_Header.activeTab;
    EXPECT_EQ(savedTab, 1) << "kept for the next start";

    // The selected tab again: the kernel is not told again.
    g_pPlayKernel->SetTimeline(g_pProject->m_Timelines.GetAt(0));
    // The kernel was just pointed at timeline 0 while tab 1 stayed selected. If SelectTab(1)
    // passed its timeline on again, the id checked next would be that of tab 1.
    EXPECT_EQ(tabs->SelectTab(1), 0);
    EXPECT_EQ(g_pPlayKernel->timelineId.load(), TimelineIdOfTab(0));
}

TEST(TabView, SavedActiveTabIsActiveAtStart)
{
    TimelineSession s(TwoTimelines(), 1);
    ASSERT_NE(s.Tabs(), nullptr);
    EXPECT_EQ(s.Tabs()->GetSelectedTab(), 1);
    EXPECT_EQ(g_pPlayKernel->timelineId.load(), TimelineIdOfTab(1));
}

TEST(TabView, IndexesOutsideTheTabsSelectNothingAndCrashNothing)
{
    TimelineSession s(TwoTimelines());
    CTimelinesView* tabs = s.Tabs();
    ASSERT_NE(tabs, nullptr);
    // Valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int index : {-1, -7, 2, 99})
        EXPECT_EQ(tabs->SelectTab(index), -1) << index;
    EXPECT_EQ(tabs->GetSelectedTab(), 0);
    // A forced selection of -1 leaves no active dialog, and routed commands do nothing.
    tabs->m_Selected = -1;
    EXPECT_EQ(tabs->GetActiveDialog(), nullptr);
    // Nothing is checked after these two commands: the test passes if both return without a crash.
    tabs->SendMessage(WM_COMMAND, ID_MULTICAM_SEL_CAM1, 0);
    tabs->SendMessage(WM_COMMAND, ID_TIMELINE2_ZOOM_CHANGE, 0);
}

TEST(TabView, RemovingTheLastTimelineSelectsTheNewLastTab)
{
    // Starts on tab 1, so the removal takes away the selected tab and leaves its index out of
    // range; the rebuild must fall back to 0.
    TimelineSession s(TwoTimelines(), 1);
    CTimelinesView* tabs = s.Tabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetSelectedTab(), 1);
    // The id is read before the removal, as index 1 no longer exists afterwards.
    const int64_t second = TimelineIdOfTab(1);
    g_pProject->m_Timelines.RemoveById(second);
    // The view that asks for the rebuild is deleted by it: the request is posted.
    s.View()->PostTimelineListChanged();
    // The rebuild runs here. View and dialog pointers fetched earlier are stale from now on, while
    // the tab view itself stays.
    s.program->ui.Pump();
    EXPECT_EQ(tabs->GetTabs().GetItemCount(), 1);
    EXPECT_EQ(tabs->GetSelectedTab(), 0);
    ASSERT_NE(tabs->GetActiveDialog(), nullptr);
    EXPECT_EQ(g_pPlayKernel->timelineId.load(), TimelineIdOfTab(0));
}

TEST(TabView, TimelineRemovedWhileShownKeepsItsLastCopy)
{
    TimelineSession s(TwoTimelines());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // No rebuild is requested, so the view still shows a timeline the project no longer holds. The
    // reload must return 0 and leave both track windows standing.
    g_pProject->m_Timelines.RemoveById(TimelineIdOfTab(0));
    EXPECT_EQ(view->ReloadTimeline(TRUE), 0);
    EXPECT_EQ(view->GetTrackWindowCount(), 2);
    s.Dialog()->SetMovieOut();
    s.program->ui.Pump();
}

TEST(TabView, ResizeKeepsTheHighlightAndTheDialogFollowsTheWindow)
{
    TimelineSession s(TwoTimelines());
    CTimelinesView* tabs = s.Tabs();
    ASSERT_NE(tabs, nullptr);
    {
        // The inner scope releases the lock before WM_SIZE is sent, because SendMessage runs the
        // handler at once.
        CLightLockHolder hold(g_HighlightRange.lock);
        g_HighlightRange.active = 1;
        g_HighlightRange.endMs = 2000;
    }
    tabs->SendMessage(WM_SIZE, 0, MAKELPARAM(900, 400));
    EXPECT_EQ(g_HighlightRange.active, 1) << "a resize is no tab switch";
    RECT dialog{};
    s.Dialog()->GetWindowRect(&dialog);
    EXPECT_EQ(dialog.right - dialog.left, 900);
    // Smaller than the tabs, the panel and 100 pixels: the dialog keeps 100.
    tabs->SendMessage(WM_SIZE, 0, MAKELPARAM(900, 60));
    s.Dialog()->GetWindowRect(&dialog);
    // A height of 60 less the tabs and panel would leave under 60 pixels, so exactly 100 shows
    // that the minimum applied.
    EXPECT_EQ(dialog.bottom - dialog.top, 100);
    // The highlight is global and outlives the session; left active, it would carry over into
    // later tests.
    g_HighlightRange.Clear();
}
