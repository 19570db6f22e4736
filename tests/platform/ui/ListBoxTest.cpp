/*
 * Checks a sorted list box with single selection and an unsorted one with multiple selection, side
 * by side in one test dialog. The Fixture creates the dialog, attaches a CListBox object to each
 * control and gives both the same four strings. The tests then click rows or press keys through
 * UiTestApp and read the selection from the list and the notification counts from the host.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDialog = 31009;
constexpr int kSingle = 800, kMulti = 801;
// LBS_NOTIFY is set on both, because without it a list box does not tell its parent about
// selection changes and double clicks.
const UiDialogItemRes kItems[] = {
    {"ListBox", "", kSingle, 4, 4, 80, 60, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_SORT, 0},
    {"ListBox", "", kMulti, 90, 4, 80, 60, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_MULTIPLESEL, 0},
};
const TestTemplate kTemplate(kDialog, 176, 70, kItems, 2, "Lists");

struct Fixture {
    UiTestApp app;
    ControlHost host{kDialog};
    CListBox single, multi;
    Fixture()
    {
        EXPECT_TRUE(host.Create(kDialog, nullptr));
        host.ShowWindow(SW_SHOW);
        // The dialog creates the controls from its template, so the objects can only be attached
        // after host.Create.
        single.SubclassDlgItem(kSingle, &host);
        multi.SubclassDlgItem(kMulti, &host);
        // Added out of order on purpose: the sorted list ends as Alpha, Bravo, charlie, delta,
        // while the other keeps delta first.
        for (const char* s : {"delta", "Alpha", "charlie", "Bravo"}) {
            single.AddString(s);
            multi.AddString(s);
        }
        app.Pump();
    }
    ~Fixture()
    {
        // The objects let go of the controls before the host destroys the windows.
        single.UnsubclassWindow();
        multi.UnsubclassWindow();
        host.DestroyWindow();
    }
    // Gives a point in the middle of a row, in client coordinates of the list.
    POINT Row(CListBox& list, int index)
    {
        RECT r;
        list.GetItemRect(index, &r);
        return POINT{10, (r.top + r.bottom) / 2};
    }
};

TEST(ListBox, SortedStringsAndSelection)
{
    Fixture f;
    CString text;
    f.single.GetText(0, text);
    EXPECT_STREQ(text, "Alpha");
    f.single.GetText(3, text);
    EXPECT_STREQ(text, "delta");
    // The search starts at the top with -1 and ignores case, so BRAVO finds Bravo at index 1.
    EXPECT_EQ(f.single.FindStringExact(-1, "BRAVO"), 1);
    f.multi.GetText(0, text);
    EXPECT_STREQ(text, "delta") << "unsorted keeps the order of adding";

    f.app.Click(f.single.m_hWnd, f.Row(f.single, 2));
    f.app.Pump();
    EXPECT_EQ(f.single.GetCurSel(), 2);
    EXPECT_EQ(f.host.Count(WM_COMMAND, kSingle, LBN_SELCHANGE), 1);
    f.app.KeyPress(VK_DOWN);
    EXPECT_EQ(f.single.GetCurSel(), 3);
    f.app.KeyPress(VK_DOWN);
    // The first Down went from 2 to 3 and was told. The second changes nothing, so the count stays
    // at 2.
    EXPECT_EQ(f.host.Count(WM_COMMAND, kSingle, LBN_SELCHANGE), 2) << "nothing below the last item";
    f.app.DoubleClick(f.single.m_hWnd, f.Row(f.single, 0));
    EXPECT_EQ(f.host.Count(WM_COMMAND, kSingle, LBN_DBLCLK), 1);

    f.single.SetCurSel(1);
    // Bravo was selected at index 1 and moves to 0 when Alpha goes, and the selection has to move
    // with it.
    f.single.DeleteString(0);
    EXPECT_EQ(f.single.GetCurSel(), 0) << "the selection follows its item";
    EXPECT_EQ(f.single.DeleteString(9), LB_ERR);
    EXPECT_EQ(f.single.GetText(9, text.GetBuffer(8)), LB_ERR);
    text.ReleaseBuffer();
}

TEST(ListBox, SeveralSelectedItems)
{
    Fixture f;
    // Plain clicks without Ctrl add up in this list, since each click switches only its own row.
    f.app.Click(f.multi.m_hWnd, f.Row(f.multi, 1));
    f.app.Click(f.multi.m_hWnd, f.Row(f.multi, 3));
    f.app.Pump();
    EXPECT_EQ(f.multi.GetSelCount(), 2);
    // Filled with -1 so that an entry the call did not write cannot pass for an index.
    int items[4] = {-1, -1, -1, -1};
    EXPECT_EQ(f.multi.GetSelItems(4, items), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    EXPECT_EQ(f.multi.GetSelItems(1, items), 1) << "never more than the caller's room";
    f.app.Click(f.multi.m_hWnd, f.Row(f.multi, 1));
    EXPECT_EQ(f.multi.GetSelCount(), 1) << "a second click takes an item out";
    EXPECT_EQ(f.multi.SetCurSel(0), LB_ERR) << "multiple selection has no single selection";
    // Index -1 addresses every item at once, so all four become selected.
    f.multi.SetSel(-1, TRUE);
    EXPECT_EQ(f.multi.GetSelCount(), 4);
    EXPECT_FALSE(f.app.SavePng(f.host, "listbox.png").empty());
}

}  // namespace
