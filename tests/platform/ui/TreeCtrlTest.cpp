/*
 * Drives a CTreeCtrl inside a small dialog with direct calls and simulated mouse and key input,
 * then checks the control's state and the WM_NOTIFY codes its parent received. Each test builds
 * its own Fixture and so starts from the same four items. A test steers the control by assigning
 * host.answer, whose return value serves as the parent's reply to a notification; host.Count tells
 * how often a code arrived. Simulated input is followed by a Pump before its outcome is checked.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDialog = 31002;
constexpr int kTree = 200;
// TVS_EDITLABELS is what lets EditLabel open an edit box; without it the label test could not
// start.
const UiDialogItemRes kItems[] = {
    {"SysTreeView32", "", kTree, 4, 4, 150, 110,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS |
         TVS_SHOWSELALWAYS,
     0},
};
const TestTemplate kTemplate(kDialog, 160, 120, kItems, 1, "Tree");

// The items form two roots, Program (10) with the children Timeline (11) and Keys (12), then VU
// meters (13). Members are built in declaration order, so app exists before the windows and
// outlives them.
struct Fixture {
    UiTestApp app;
    ControlHost host{kDialog};
    CTreeCtrl tree;
    HTREEITEM program = nullptr, timeline = nullptr, keys = nullptr, vu = nullptr;
    Fixture()
    {
        EXPECT_TRUE(host.Create(kDialog, nullptr));
        host.ShowWindow(SW_SHOW);
        tree.SubclassDlgItem(kTree, &host);
        // The mask names only text and param, so the zeros for images and state are ignored. The
        // numbers 10 to 13 are the item data by which tests recognise an item.
        program = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Program", 0, 0, 0, 0, 10, TVI_ROOT, TVI_LAST);
        timeline = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Timeline", 0, 0, 0, 0, 11, program, TVI_LAST);
        keys = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Keys", 0, 0, 0, 0, 12, program, TVI_LAST);
        vu = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "VU meters", 0, 0, 0, 0, 13, TVI_ROOT, TVI_LAST);
        app.Pump();
    }
    ~Fixture()
    {
        // The tree object lets go of its window first, because destroying the host also destroys
        // the child control.
        tree.UnsubclassWindow();
        host.DestroyWindow();
    }
    // TRUE asks for the rectangle of the text alone, so the point lands on the label and not on
    // the button or indent. The item must be showing: one under a closed parent has no rectangle,
    // so expand the parent first.
    POINT LabelPoint(HTREEITEM item)
    {
        RECT r;
        EXPECT_TRUE(tree.GetItemRect(item, &r, TRUE));
        return POINT{r.left + 5, (r.top + r.bottom) / 2};
    }
};

TEST(TreeCtrl, ItemsParentsAndData)
{
    Fixture f;
    EXPECT_EQ(f.tree.GetCount(), 4u);
    EXPECT_EQ(f.tree.GetRootItem(), f.program);
    EXPECT_EQ(f.tree.GetChildItem(f.program), f.timeline);
    EXPECT_EQ(f.tree.GetNextSiblingItem(f.timeline), f.keys);
    EXPECT_EQ(f.tree.GetParentItem(f.keys), f.program);
    EXPECT_EQ(f.tree.GetNextSiblingItem(f.program), f.vu);
    EXPECT_EQ(f.tree.GetItemData(f.keys), 12u);
    EXPECT_STREQ(f.tree.GetItemText(f.vu), "VU meters");
    HTREEITEM first = f.tree.InsertItem("Audio", f.program, TVI_FIRST);
    EXPECT_EQ(f.tree.GetChildItem(f.program), first);
    // Deleting a parent takes its children; their handles are then refused.
    EXPECT_TRUE(f.tree.DeleteItem(f.program));
    // Five items existed after Audio was added; Program takes Audio, Timeline and Keys with it,
    // which leaves VU meters.
    EXPECT_EQ(f.tree.GetCount(), 1u);
    EXPECT_EQ(f.tree.GetItemData(f.keys), 0u);
    EXPECT_FALSE(f.tree.SetItemText(f.keys, "gone"));
    EXPECT_EQ(f.tree.GetRootItem(), f.vu);
}

TEST(TreeCtrl, SelectionNotifiesAndCanBeRefused)
{
    Fixture f;
    EXPECT_TRUE(f.tree.SelectItem(f.vu));
    EXPECT_EQ(f.tree.GetSelectedItem(), f.vu);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kTree, TVN_SELCHANGING), 1);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kTree, TVN_SELCHANGED), 1);
    EXPECT_EQ(f.tree.GetItemState(f.vu, TVIS_SELECTED), (UINT)TVIS_SELECTED);

    // Selecting a hidden child opens its parent.
    EXPECT_TRUE(f.tree.SelectItem(f.keys));
    EXPECT_EQ(f.tree.GetItemState(f.program, TVIS_EXPANDED), (UINT)TVIS_EXPANDED);
    EXPECT_EQ(f.tree.GetItemState(f.vu, TVIS_SELECTED), 0u);

    // A nonzero reply to TVN_SELCHANGING vetoes the change, so the selection stays on Keys.
    f.host.answer = [](NMHDR* nm) -> LRESULT { return nm->code == TVN_SELCHANGING ? 1 : 0; };
    EXPECT_FALSE(f.tree.SelectItem(f.timeline));
    EXPECT_EQ(f.tree.GetSelectedItem(), f.keys);
}

TEST(TreeCtrl, MouseAndKeys)
{
    Fixture f;
    // Opens Program so that Keys has a label to click.
    f.tree.Expand(f.program, TVE_EXPAND);
    f.app.Pump();
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kTree, TVN_ITEMEXPANDED), 1);
    f.app.Click(f.tree.m_hWnd, f.LabelPoint(f.keys));
    f.app.Pump();
    EXPECT_EQ(f.tree.GetSelectedItem(), f.keys);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kTree, NM_CLICK), 1);
    // Arrow keys walk the visible rows, here Program, Timeline, Keys, VU meters, so Down from Keys
    // leaves the branch.
    f.app.KeyPress(VK_DOWN);
    f.app.Pump();
    EXPECT_EQ(f.tree.GetSelectedItem(), f.vu);
    f.app.KeyPress(VK_UP);
    f.app.Pump();
    EXPECT_EQ(f.tree.GetSelectedItem(), f.keys);
    f.app.KeyPress(VK_LEFT);   // to the parent
    f.app.Pump();
    f.app.KeyPress(VK_LEFT);   // which closes
    f.app.Pump();
    f.app.Pump();
    EXPECT_EQ(f.tree.GetSelectedItem(), f.program);
    EXPECT_EQ(f.tree.GetItemState(f.program, TVIS_EXPANDED), 0u);

    // A right click only tells the parent; the parent picks the item (as the settings tree does).
    f.host.answer = [&](NMHDR* nm) -> LRESULT {
        if (nm->code != NM_RCLICK)
            return 0;
        POINT pt;
        ::GetCursorPos(&pt);
        // The cursor position is in screen coordinates, while HitTest expects client coordinates.
        f.tree.ScreenToClient(&pt);
        f.tree.Select(f.tree.HitTest(CPoint(pt.x, pt.y)), TVGN_CARET);
        return 1;
    };
    f.app.Click(f.tree.m_hWnd, f.LabelPoint(f.vu), true);
    f.app.Pump();
    EXPECT_EQ(f.tree.GetSelectedItem(), f.vu);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kTree, NM_RCLICK), 1);

    // Program was closed by the Left key, so one toggle opens it. The handler still installed
    // returns 0 for NM_DBLCLK, which leaves the default action to the control.
    f.app.DoubleClick(f.tree.m_hWnd, f.LabelPoint(f.program));
    f.app.Pump();
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kTree, NM_DBLCLK), 1);
    EXPECT_EQ(f.tree.GetItemState(f.program, TVIS_EXPANDED), (UINT)TVIS_EXPANDED) << "a double click toggles";
}

TEST(TreeCtrl, LabelEditWithALimitKeepsOrDropsTheText)
{
    Fixture f;
    f.host.answer = [&](NMHDR* nm) -> LRESULT {
        // The edit box already exists when this notification is sent, so the limit is in force
        // before anything is typed.
        if (nm->code == TVN_BEGINLABELEDIT)
            f.tree.GetEditControl()->LimitText(5);   // as the settings tree limits its labels
        // The text is null when the edit was cancelled; a nonzero reply makes the control store
        // the new label.
        if (nm->code == TVN_ENDLABELEDIT)
            return reinterpret_cast<NMTVDISPINFO*>(nm)->item.pszText != nullptr;   // keep what was typed
        return 0;
    };
    struct Case { UINT endKey; const char* typed; const char* after; };
    // The cases run in order on one item: the second expects the "Setti" left by the first.
    const Case cases[] = {
        {VK_RETURN, "Settings", "Setti"},   // cut to the limit
        {VK_ESCAPE, "Other", "Setti"},      // Escape drops the edit
    };
    for (const Case& c : cases) {
        CEdit* edit = f.tree.EditLabel(f.vu);
        ASSERT_NE(edit, nullptr);
        // The limit restricts typing, not text already there, so the old label must go first.
        // Twelve backspaces from the end cover the nine characters of "VU meters"; the surplus
        // ones do nothing.
        f.app.KeyPress(edit->m_hWnd, VK_END);
        for (int i = 0; i < 12; ++i)
            f.app.KeyPress(edit->m_hWnd, VK_BACK);
        f.app.TypeText(c.typed);
        f.app.KeyPress(edit->m_hWnd, c.endKey);
        f.app.Pump();
        EXPECT_EQ(f.tree.GetEditControl(), nullptr);
        EXPECT_STREQ(f.tree.GetItemText(f.vu), c.after) << c.typed;
    }
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kTree, TVN_BEGINLABELEDIT), 2);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kTree, TVN_ENDLABELEDIT), 2);

    // The parent may refuse the edit.
    f.host.answer = [](NMHDR* nm) -> LRESULT { return nm->code == TVN_BEGINLABELEDIT; };
    EXPECT_EQ(f.tree.EditLabel(f.vu), nullptr);
}

TEST(TreeCtrl, CustomDrawAndColours)
{
    Fixture f;
    f.tree.SetBkColor(RGB(230, 230, 230));
    f.tree.SetTextColor(RGB(0, 0, 0));
    int items = 0;
    f.host.answer = [&](NMHDR* nm) -> LRESULT {
        if (nm->code != NM_CUSTOMDRAW)
            return 0;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(nm);
        // Without this reply to the first stage, no notifications for single items would follow.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            ++items;
            if (cd->nmcd.lItemlParam == 13)
                cd->clrText = RGB(200, 0, 0);   // the VU item in red
        }
        return 0;
    };
    f.tree.Expand(f.program, TVE_EXPAND);
    f.tree.SelectItem(f.timeline);
    f.tree.SetFocus();
    // Nothing is pumped after the handler is set, so the changes above gather into one paint and
    // each of the four visible items is counted once. A Pump in between could raise the count.
    f.tree.Invalidate();
    f.tree.UpdateWindow();
    EXPECT_EQ(items, 4);
    EXPECT_EQ(f.tree.GetBkColor(), RGB(230, 230, 230));
    EXPECT_FALSE(f.app.SavePng(f.host, "treectrl.png").empty());
}

}  // namespace
