/*
 * Drives a report-style list control with simulated mouse and keyboard input and checks what it
 * shows, selects, scrolls and reports. A test builds a Fixture, which creates a dialog from the
 * template, attaches the list object to the dialog's control and fills in three rows. Input goes
 * to the list's window; the list's notifications go to the dialog host, which counts them for the
 * tests. Positions in the scrolling tests rest on fixed sizes: a header of 22 pixels, rows of 19
 * and scroll bars of 16.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDialog = 31003;
constexpr int kList = 300;
const UiDialogItemRes kItems[] = {
    {"SysListView32", "", kList, 4, 4, 232, 100,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0},
};
const TestTemplate kTemplate(kDialog, 240, 110, kItems, 1, "Keys");

// A list whose columns keep their widths, as the keyboard page's list does.
class CFixedListCtrl : public CListCtrl {
public:
    // The header sends its notifications to its parent, the list, so they can be answered here. A
    // TRUE in the result refuses the drag, while the TRUE returned says that the message was
    // handled; other notifications go on to the base class.
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override
    {
        if (reinterpret_cast<NMHDR*>(l)->code == HDN_BEGINTRACK) {
            *result = TRUE;
            return TRUE;
        }
        return CListCtrl::OnNotify(w, l, result);
    }
};

struct Fixture {
    // Declared first so that it is built before the dialog and the list and destroyed after them.
    UiTestApp app;
    ControlHost host{kDialog};
    CFixedListCtrl list;
    Fixture()
    {
        EXPECT_TRUE(host.Create(kDialog, nullptr));
        host.ShowWindow(SW_SHOW);
        // Attaches to the control that the template made, so the host must already have been
        // created.
        list.SubclassDlgItem(kList, &host);
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        list.InsertColumn(0, "Description", LVCFMT_LEFT, 180);
        list.InsertColumn(1, "Shift Key", LVCFMT_CENTER, 80);
        list.InsertColumn(2, "Key", LVCFMT_LEFT, 90);
        const char* rows[][3] = {{"Play / Stop", "", "Space"}, {"Cut to camera 1", "", "1"}, {"Mark in", "Shift", "I"}};
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, rows[i][0]);
            list.SetItemText(i, 1, rows[i][1]);
            list.SetItemText(i, 2, rows[i][2]);
            // The data is 100 plus the starting index, so a test can tell a row by its data after
            // it has moved.
            list.SetItemData(i, (uintptr_t)(100 + i));
        }
        app.Pump();
    }
    ~Fixture()
    {
        // The list object lets go of the control before the dialog destroys its windows.
        list.UnsubclassWindow();
        host.DestroyWindow();
    }
    // Gives a client point halfway down a row at the caller's x, which lets a test pick the column
    // it hits.
    POINT RowPoint(int item, int x)
    {
        RECT r;
        list.GetItemRect(item, &r, 0);
        return POINT{x, (r.top + r.bottom) / 2};
    }
};

TEST(ListCtrl, ColumnsRowsAndData)
{
    Fixture f;
    EXPECT_EQ(f.list.GetColumnCount(), 3);
    EXPECT_EQ(f.list.GetItemCount(), 3);
    EXPECT_STREQ(f.list.GetItemText(2, 1), "Shift");
    EXPECT_STREQ(f.list.GetItemText(2, 7), "") << "a sub-item past the columns is empty";
    EXPECT_EQ(f.list.GetItemData(1), 101u);
    f.list.InsertItem(0, "First");
    // The row that was at index 1 with data 101 is now at index 2.
    EXPECT_EQ(f.list.GetItemData(2), 101u) << "rows after an insert move down";
    EXPECT_TRUE(f.list.DeleteItem(0));
    EXPECT_FALSE(f.list.DeleteItem(5));
    char small[4];
    // Row 1 is "Cut to camera 1" again after the delete. Four bytes hold three characters and the
    // terminator, and the terminator is not counted in the result.
    EXPECT_EQ(f.list.GetItemText(1, 0, small, sizeof small), 3) << "a short buffer gets what fits";
    EXPECT_STREQ(small, "Cut");
    EXPECT_EQ(f.list.GetColumnWidth(1), 80);
}

TEST(ListCtrl, ClickSelectsTheWholeRowAndNotifies)
{
    Fixture f;
    // Full-row selection: a click on the last column selects the row.
    f.app.Click(f.list.m_hWnd, f.RowPoint(1, 300));
    f.app.Pump();
    // The first two columns end at 180 + 80 = 260, so the click at x = 300 was in the third.
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_GE(f.host.Count(WM_NOTIFY, kList, LVN_ITEMCHANGED), 1);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kList, NM_CLICK), 1);
    f.app.Click(f.list.m_hWnd, f.RowPoint(2, 20));
    f.app.Pump();
    EXPECT_EQ(f.list.GetSelectedCount(), 1u) << "single selection";
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_SELECTED), 2);
    // No window is named here, so the key depends on the click before it having given the list the
    // focus.
    f.app.KeyPress(VK_UP);
    f.app.Pump();
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_SELECTED), 1);
    f.app.DoubleClick(f.list.m_hWnd, f.RowPoint(0, 20));
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kList, NM_DBLCLK), 1);
}

TEST(ListCtrl, ColumnWidthsStayWhenTheOwnerRefusesTracking)
{
    Fixture f;
    // The divider between the first two columns, in the header.
    f.app.MouseDown(f.list.m_hWnd, POINT{180, 10});
    f.app.MouseMove(f.list.m_hWnd, POINT{120, 10});
    f.app.MouseUp(f.list.m_hWnd, POINT{120, 10});
    f.app.Pump();
    EXPECT_EQ(f.list.GetColumnWidth(0), 180);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kList, HDN_ENDTRACK), 0);

    // Without the refusal the same drag resizes the column.
    f.list.UnsubclassWindow();
    // The same control is now driven through a plain CListCtrl, which has no override to refuse
    // the drag.
    CListCtrl plain;
    plain.SubclassDlgItem(kList, &f.host);
    f.app.MouseDown(plain.m_hWnd, POINT{180, 10});
    f.app.MouseMove(plain.m_hWnd, POINT{120, 10});
    f.app.MouseUp(plain.m_hWnd, POINT{120, 10});
    f.app.Pump();
    EXPECT_EQ(plain.GetColumnWidth(0), 120);
    // The count runs from the start of the test; the refused drag added nothing, so this one drag
    // makes it 1.
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kList, HDN_ENDTRACK), 1);
    plain.UnsubclassWindow();
    // Attached again because the Fixture's destructor detaches this list object.
    f.list.SubclassDlgItem(kList, &f.host);
}

TEST(ListCtrl, RowsThatDoNotFitScrollWithTheBar)
{
    Fixture f;
    for (int i = 3; i < 40; ++i)
        f.list.InsertItem(i, ("Command " + std::to_string(i)).c_str());
    RECT client;
    f.list.GetClientRect(&client);
    // The client rectangle still includes the bar, so 8 pixels in from the right is the middle of
    // its width.
    const int x = client.right - 8;
    const int before = f.host.Count(WM_NOTIFY, kList, LVN_ITEMCHANGED);
    f.app.Click(f.list.m_hWnd, POINT{x, client.bottom - 4});   // the lower arrow
    EXPECT_EQ(f.list.GetTopIndex(), 1);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kList, LVN_ITEMCHANGED), before) << "a press on the bar selects nothing";
    f.app.Click(f.list.m_hWnd, POINT{x, client.bottom - 24});   // the track under the thumb: a page
    // One more line would have given 2, so a larger index shows that a whole page was scrolled.
    EXPECT_GT(f.list.GetTopIndex(), 2);
    // Dragging the thumb to the bottom shows the last rows.
    f.list.EnsureVisible(0, FALSE);
    ASSERT_EQ(f.list.GetTopIndex(), 0);
    f.app.MouseDown(f.list.m_hWnd, POINT{x, 22 + 16 + 3});   // the thumb, under the header and the upper arrow
    f.app.MouseMove(f.list.m_hWnd, POINT{x, client.bottom + 50});
    f.app.MouseUp(f.list.m_hWnd, POINT{x, client.bottom + 50});
    f.app.Pump();
    const int rows = (client.bottom - 22) / 19;
    // Only whole rows count: a client height of 200 would give (200 - 22) / 19 = 9 rows and a last
    // top index of 31.
    EXPECT_EQ(f.list.GetTopIndex(), 40 - rows);
    f.list.EnsureVisible(0, FALSE);
    EXPECT_EQ(f.list.GetTopIndex(), 0);
    f.list.EnsureVisible(20, FALSE);
    f.app.Pump();
    EXPECT_FALSE(f.app.SavePng(f.host, "listctrl-scrolled.png").empty());
}

TEST(ListCtrl, LooksLikeAReportList)
{
    Fixture f;
    f.list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    f.list.SetFocus();
    EXPECT_FALSE(f.app.SavePng(f.host, "listctrl.png").empty());
}

}  // namespace

namespace {

TEST(ListCtrl, ColumnsWiderThanTheListScrollAcross)
{
    Fixture f;
    RECT client;
    f.list.GetClientRect(&client);
    f.list.SetColumnWidth(0, client.right + 200);   // now wider than the list
    f.app.Pump();
    RECT before;
    f.list.GetItemRect(0, &before, 0);
    EXPECT_EQ(before.left, 0);
    const std::string path = f.app.SavePng(f.host, "listctrl-across.png");
    f.app.Click(f.list.m_hWnd, POINT{client.right - 8, client.bottom - 8});   // the right arrow of the bar across
    RECT after;
    f.list.GetItemRect(0, &after, 0);
    EXPECT_LT(after.left, 0) << "the columns moved left";
    // The row's left edge goes negative as the columns scroll, so the sign is turned to get the
    // distance of one arrow click.
    const int step = -after.left;
    f.app.MouseDown(f.list.m_hWnd, POINT{40, client.bottom - 8});   // the thumb, after the left arrow
    f.app.MouseMove(f.list.m_hWnd, POINT{client.right + 100, client.bottom - 8});
    f.app.MouseUp(f.list.m_hWnd, POINT{client.right + 100, client.bottom - 8});
    f.list.GetItemRect(0, &after, 0);
    // The row's width less the client width is the farthest scroll: 200 + 80 + 90 = 370 pixels
    // here.
    EXPECT_EQ(after.right - after.left - client.right, -after.left) << "dragged to the end: the last column's edge shows";
    EXPECT_GT(-after.left, step);
    // The rows under the bar are not hidden behind it.
    EXPECT_EQ(f.list.GetCountPerPage(), (client.bottom - 22 - 16) / 19);
}

}  // namespace
