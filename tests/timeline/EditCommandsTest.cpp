// The editing commands as a user reaches them in the running program: the
// clip and track menus, the one-frame keys and Clip Info on its key.

#include "tests/timeline/TimelineTestSupport.h"

#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "platform/ui/TestHooks.h"
#include "res/ClipDialogIds.h"
#include "timeline/ComponentBase.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineView.h"
#include "timeline/TrackInputCommands.h"
#include "res/TrackMenuIds.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Zoom level 9: two pixels a frame, 40 ms a frame. A and B meet; a gap of
// two seconds lies before C.
std::vector<TimelineSpec> Clips()
{
    return {{"Edits",
             "Edits",
             60000,
             {{TRACK_VIDEO,
               {{COMPONENT_VIDEO, 0, 2000, "A"}, {COMPONENT_VIDEO, 2000, 4000, "B"}, {COMPONENT_VIDEO, 6000, 8000, "C"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 3000, "Y"}}}}}};
}

// " A@0 B@2000 C@6000 | Y@0": each track's clip titles and starts in start order, as the project holds them.
std::string Titles()
{
    CTimeline t;
    {
        CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
        t.id = g_pProject->m_Timelines.GetAt(0)->id;
    }
    g_pProject->GetTimeline(&t);
    std::ostringstream out;
    for (int32_t i = 0; const CTrack* track = t.m_Tracks.GetAt(i); ++i) {
        if (track->type != TRACK_VIDEO)
            continue;
        std::vector<const CComponent*> clips;
        for (int32_t k = 0; const CComponent* c = track->m_Components.GetAt(k); ++k)
            clips.push_back(c);
        std::sort(clips.begin(), clips.end(), [](auto* a, auto* b) { return a->start < b->start; });
        out << (i == 0 ? "" : " |");
        for (const CComponent* c : clips)
            out << ' ' << c->title << '@' << static_cast<int64_t>(c->start);
    }
    return out.str();
}

struct Session {
    Session() : s(Clips()), view(s.View())
    {
        g_EditState = 0;
        g_DragContext.Clear();
        UiTestHooks::Reset();
    }
    ~Session() { g_EditState = 0; }
    void Pump() { s.program->ui.Pump(); }
    CComponentBase* Clip(int window, const char* title)
    {
        CTimelineBaseTrack* track = view->GetTrackWindow(window);
        for (int i = 0; i < track->GetItemCount(); ++i)
            if (std::string(track->GetItem(i)->m_Clip.title) == title)
                return track->GetItem(i);
        return nullptr;
    }
    POINT At(CComponentBase* item, int x, int y) { return POINT{item->m_Rect.left + x, item->m_Rect.top + y}; }
    void RightClick(POINT p)
    {
        s.program->ui.Click(view->m_hWnd, p, true);
        Pump();
    }
    TimelineSession s;
    CTimelineView* view;
};

}  // namespace

// Each edit of the clip menu, chosen as a person would: right-click the clip, pick the item.
TEST(EditCommands, ClipMenuItemsReachTheirEdits)
{
    struct Case {
        const char* item;
        const char* clip;
        const char* after;
    };
    const Case cases[] = {
        {"Delete\tCANC", "A", " B@2000 C@6000 | Y@0"},
        {"Ripple Delete (Single Track)", "B", " A@0 C@4000 | Y@0"},
        {"Ripple Delete", "B", " A@0 C@4000 | Y@0"},
        {"Move one frame forward Selected Clips \tCTRL+RIGHT", "C", " A@0 B@2000 C@6040 | Y@0"},
        {"Move one frame back Selected Clips \tCTRL+LEFT", "C", " A@0 B@2000 C@5960 | Y@0"},
    };
    for (const Case& c : cases) {
        Session f;
        ASSERT_NE(f.view, nullptr);
        CComponentBase* item = f.Clip(0, c.clip);
        ASSERT_NE(item, nullptr) << c.item;
        UiTestHooks::AnswerPopupMenuText(c.item);
        f.RightClick(f.At(item, 20, 5));
        f.Pump();
        EXPECT_EQ(Titles(), c.after) << c.item;
        EXPECT_EQ(g_pProject->GetUndoCount(), 1) << c.item << ": one entry";
    }
}

// The clip menu's Razor arms the razor tool on the clip, as its key X does.
TEST(EditCommands, ClipMenuRazorArmsTheTool)
{
    Session f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* b = f.Clip(0, "B");
    ASSERT_NE(b, nullptr);
    UiTestHooks::AnswerPopupMenuText("Razor\tX");
    f.RightClick(f.At(b, 20, 5));
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_RAZOR);
    EXPECT_EQ(g_pProject->GetUndoCount(), 0) << "nothing is cut before the click";
}

// The empty part of a track: its menu closes the gap the right press was on.
TEST(EditCommands, TrackMenuDeletesTheGapUnderThePress)
{
    Session f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* b = f.Clip(0, "B");
    ASSERT_NE(b, nullptr);
    UiTestHooks::AnswerPopupMenuText("Delete Gap (Single Track)");
    f.RightClick(f.At(b, b->m_Rect.right - b->m_Rect.left + 40, 5));
    EXPECT_EQ(Titles(), " A@0 B@2000 C@4000 | Y@0");
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
}

// Ctrl+Right and Ctrl+Left move the clips the user selected, a frame a press.
TEST(EditCommands, CtrlArrowsMoveTheSelectedClips)
{
    Session f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* c = f.Clip(0, "C");
    ASSERT_NE(c, nullptr);
    f.s.program->ui.Click(f.view->m_hWnd, f.At(c, 20, 5));
    f.Pump();
    f.s.program->ui.KeyPress(f.view->m_hWnd, VK_RIGHT, true);
    f.s.program->ui.KeyPress(f.view->m_hWnd, VK_RIGHT, true);
    f.s.program->ui.KeyPress(f.view->m_hWnd, VK_LEFT, true);
    f.Pump();
    EXPECT_EQ(Titles(), " A@0 B@2000 C@6040 | Y@0");
    EXPECT_EQ(g_pProject->GetUndoCount(), 3);
    // The clip clicked stays the current one: C opens Clip Info on it.
    bool info = false;
    UiTestHooks::AnswerDialogWhen(IDD_CLIP_INFO, [&](CDialog&, int* result) {
        info = true;
        *result = IDCANCEL;
        return true;
    });
    f.s.program->ui.KeyPress(f.view->m_hWnd, 'C');
    f.Pump();
    EXPECT_TRUE(info);
    // With nothing selected nothing moves.
    f.view->UnselectAll();
    f.s.program->ui.KeyPress(f.view->m_hWnd, VK_RIGHT, true);
    f.Pump();
    EXPECT_EQ(Titles(), " A@0 B@2000 C@6040 | Y@0");
    EXPECT_EQ(g_pProject->GetUndoCount(), 3);
}

// The C key opens Clip Info on the current clip; OK stores its edits on the
// clip as the project holds it then, so a change made meanwhile stays.
TEST(EditCommands, CKeyOpensClipInfoOnTheCurrentClip)
{
    Session f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* a = f.Clip(0, "A");
    ASSERT_NE(a, nullptr);
    const int64_t id = a->GetId();
    f.s.program->ui.Click(f.view->m_hWnd, f.At(a, 20, 5));
    f.Pump();
    bool shown = false;
    UiTestHooks::AnswerDialogWhen(IDD_CLIP_INFO, [&](CDialog& d, int* result) {
        shown = true;
        d.SetDlgItemText(IDC_INFO_TITLE, "Renamed");
        g_pProject->SetComponentVolume(id, 0.25f);    // meanwhile, from the meters
        d.SendMessage(WM_COMMAND, IDOK);
        *result = d.ModalResult();
        return true;
    });
    f.s.program->ui.KeyPress(f.view->m_hWnd, 'C');
    f.Pump();
    ASSERT_TRUE(shown) << "the C key opens the dialog";
    CComponent clip;
    clip.id = id;
    ASSERT_EQ(g_pProject->GetComponent(&clip), 0);
    EXPECT_STREQ(clip.title, "Renamed");
    EXPECT_FLOAT_EQ(clip.volume, 0.25f);
    EXPECT_STREQ(a->m_Clip.title, "Renamed") << "the item shows the new title";
}


// "Movie Info" opens the movie range in its dialog; OK stores what was typed.
TEST(EditCommands, MovieInfoEditsTheMovieRange)
{
    Session f;
    ASSERT_NE(f.view, nullptr);
    bool shown = false;
    UiTestHooks::AnswerDialogWhen(IDD_MOVIE_EDIT, [&](CDialog& d, int* result) {
        shown = true;
        d.GetDlgItem(IDC_START_TIME)->SetFocus();
        d.SetDlgItemText(IDC_START_TIME, "00:00:04:00");
        d.GetDlgItem(IDC_DURATION_TIME)->SetFocus();
        d.SetDlgItemText(IDC_DURATION_TIME, "00:00:10:00");
        d.GetDlgItem(IDOK)->SetFocus();
        d.SendMessage(WM_COMMAND, IDOK);
        *result = d.ModalResult();
        return true;
    });
    f.s.Tabs()->SendMessage(WM_COMMAND, 32894, 0);
    f.Pump();
    ASSERT_TRUE(shown);
    CTimeline t;
    t.id = f.view->m_Timeline.id;
    g_pProject->GetTimeline(&t);
    EXPECT_DOUBLE_EQ(t.movieStart, 4000);
    EXPECT_DOUBLE_EQ(t.movieLength, 10000);
}

// The clip menu greys what nothing answers yet; the built commands stay enabled.
TEST(EditCommands, ClipMenuGreysCommandsNotBuilt)
{
    Session f;
    ASSERT_NE(f.view, nullptr);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MENU_CLIP));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // Every command of the clip menu is built now: an item no handler answers stands for one that is not.
    constexpr UINT kNotBuilt = 0xBFF0;
    popup->AppendMenu(MF_STRING, kNotBuilt, "Not built");
    DisableUnhandledItems(popup, f.view);
    struct Case {
        UINT id;
        bool enabled;
    };
    const Case cases[] = {{32925, true}, {33618, true}, {33326, true}, {42794, true},
                          {33274, true}, {33110, true}, {kNotBuilt, false}};
    for (const Case& c : cases) {
        const UINT state = popup->GetMenuState(c.id, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled) << c.id;
    }
}
