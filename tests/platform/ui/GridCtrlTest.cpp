/*
 * Puts a CGridCtrl into a small test dialog and checks it through direct calls and through
 * simulated mouse and keyboard input. Each test builds its own Fixture, which creates the host
 * window, fills a grid of four rows and four columns with row 0 and column 0 fixed, and pumps the
 * messages. Input goes to the grid window through UiTestApp. The results are read back from the
 * grid or from the host, which counts the notifications it received.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDialog = 31005;
constexpr int kGridId = 500;
// Built at namespace scope, so it exists before a Fixture asks the host to create dialog kDialog.
const TestTemplate kTemplate(kDialog, 260, 140, nullptr, 0, "Repository");

struct Fixture {
    // Members are destroyed in reverse order, so the grid goes before the host, and the
    // application object outlives both.
    UiTestApp app;
    ControlHost host{kDialog};
    CGridCtrl grid;
    Fixture()
    {
        EXPECT_TRUE(host.Create(kDialog, nullptr));
        host.ShowWindow(SW_SHOW);
        RECT r;
        host.GetClientRect(&r);
        EXPECT_TRUE(grid.Create(RECT{0, 20, r.right, r.bottom}, &host, kGridId));
        // As the repository panel builds it: a header row, a fixed column, centred cells.
        grid.SetDefCellWidth(180);
        // The defaults are set before the counts, so that the rows and columns made by the counts
        // start with them.
        grid.SetDefCellHeight(32);
        grid.SetDefCellFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        grid.SetColumnCount(4);
        grid.SetRowCount(4);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        // Only the header row leaves the default height, with 28 in place of 32.
        grid.SetRowHeight(0, 28);
        const int widths[] = {20, 120, 90, 240};
        const char* headers[] = {"", "Name", "Duration", "File"};
        for (int c = 0; c < 4; ++c) {
            grid.SetColumnWidth(c, widths[c]);
            grid.SetItemText(0, c, headers[c]);
        }
        const char* rows[][3] = {{"Camera 1", "00:01:00:00", "C:\\Media\\cam1.avi"},
                                 {"Camera 2", "00:01:00:00", "C:\\Media\\cam2.avi"},
                                 {"Offline clip", "00:00:10:00", "C:\\Media\\gone.avi"}};
        // The table holds data cells only, and the + 1 steps over the fixed row and column:
        // rows[0][0] lands in cell (1,1).
        for (int r0 = 0; r0 < 3; ++r0)
            for (int c = 0; c < 3; ++c)
                grid.SetItemText(r0 + 1, c + 1, rows[r0][c]);
        grid.SetItemData(2, 0, 4242);
        // Only the data cells of row 3 get a colour of their own. Cells that never got one report
        // CLR_DEFAULT.
        for (int c = 1; c < 4; ++c)
            grid.SetItemBkColour(3, c, RGB(127, 40, 40));
        app.Pump();
    }
    // The host window takes its child windows down with it while the grid object still exists.
    ~Fixture() { host.DestroyWindow(); }
    // Gives the centre of a cell in client coordinates of the grid, the point the simulated clicks
    // need.
    POINT CellPoint(int row, int col)
    {
        RECT r;
        EXPECT_TRUE(grid.GetCellRect(row, col, &r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST(GridCtrl, CellsKeepTextFormatColourAndData)
{
    Fixture f;
    EXPECT_EQ(f.grid.GetRowCount(), 4);
    EXPECT_EQ(f.grid.GetColumnCount(), 4);
    EXPECT_STREQ(f.grid.GetItemText(2, 1), "Camera 2");
    EXPECT_EQ(f.grid.GetItemData(2, 0), 4242);
    EXPECT_EQ(f.grid.GetItemFormat(1, 2), (UINT)(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS));
    EXPECT_EQ(f.grid.GetItemBkColour(3, 2), RGB(127, 40, 40));
    EXPECT_EQ(f.grid.GetItemBkColour(2, 2), CLR_DEFAULT);
    EXPECT_EQ(f.grid.GetColumnWidth(3), 240);
    EXPECT_EQ(f.grid.GetRowHeight(0), 28);
    EXPECT_EQ(f.grid.GetRowHeight(1), 32);
    EXPECT_TRUE(f.grid.GetItemState(0, 2) & GVIS_FIXED);
    // Out of range: refused, never followed.
    EXPECT_FALSE(f.grid.SetItemText(9, 0, "x"));
    EXPECT_EQ(f.grid.GetCell(0, 9), nullptr);
    EXPECT_STREQ(f.grid.GetItemText(-1, 0), "");
    // Shrinking drops the cells that fell off and keeps the rest.
    f.grid.SetRowCount(2);
    EXPECT_EQ(f.grid.GetCell(3, 1), nullptr);
    EXPECT_STREQ(f.grid.GetItemText(1, 1), "Camera 1");
    f.grid.SetColumnCount(6);
    EXPECT_STREQ(f.grid.GetItemText(1, 5), "");
    EXPECT_EQ(f.grid.GetColumnWidth(5), 180) << "new columns take the default width";
}

TEST(GridCtrl, ClicksSelectAndNotify)
{
    Fixture f;
    f.app.Click(f.grid.m_hWnd, f.CellPoint(2, 2));
    f.app.Pump();
    EXPECT_EQ(f.grid.GetFocusCell(), CCellID(2, 2));
    EXPECT_TRUE(f.grid.IsCellSelected(2, 2));
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kGridId, GVN_SELCHANGED), 1);
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kGridId, NM_CLICK), 1);
    // A fixed cell is not selected; the click is still told.
    f.app.Click(f.grid.m_hWnd, f.CellPoint(0, 1));
    f.app.Pump();
    EXPECT_EQ(f.grid.GetFocusCell(), CCellID(2, 2));
    // The host's counts add up over the whole test, so 2 means one further click.
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kGridId, NM_CLICK), 2);
    f.grid.SetFocus();
    f.app.KeyPress(VK_DOWN);
    f.app.Pump();
    EXPECT_EQ(f.grid.GetFocusCell(), CCellID(3, 2));
    // From row 3 the first two presses lead to rows 2 and 1. The third has to stay, because row 0
    // is fixed.
    f.app.KeyPress(VK_UP);
    f.app.KeyPress(VK_UP);
    f.app.KeyPress(VK_UP);
    f.app.Pump();
    EXPECT_EQ(f.grid.GetFocusCell(), CCellID(1, 2)) << "keys stop at the fixed row";
    f.app.DoubleClick(f.grid.m_hWnd, f.CellPoint(1, 3));
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kGridId, NM_DBLCLK), 1);
    // The owner may refuse a selection.
    f.host.answer = [](NMHDR* nm) -> LRESULT { return nm->code == GVN_SELCHANGING; };
    // A nonzero answer to GVN_SELCHANGING refuses the change, so the click must not move the focus
    // to this cell.
    f.app.Click(f.grid.m_hWnd, f.CellPoint(3, 1));
    f.app.Pump();
    EXPECT_NE(f.grid.GetFocusCell(), CCellID(3, 1));
}

TEST(GridCtrl, HeaderDragResizesAColumn)
{
    Fixture f;
    RECT name;
    // The right edge of the header cell is the border that can be dragged, and y = 10 lies inside
    // the header row, which is 28 high.
    f.grid.GetCellRect(0, 1, &name);
    f.app.MouseDown(f.grid.m_hWnd, POINT{name.right, 10});
    f.app.MouseMove(f.grid.m_hWnd, POINT{name.right + 30, 10});
    f.app.MouseUp(f.grid.m_hWnd, POINT{name.right + 30, 10});
    f.app.Pump();
    // The column started at 120 and the mouse moved 30 to the right.
    EXPECT_EQ(f.grid.GetColumnWidth(1), 150);
    f.grid.EnableColumnResize(FALSE);
    // The border moved with the first drag, so its position is read again. Otherwise the second
    // drag would miss it and prove nothing about the switch.
    f.grid.GetCellRect(0, 1, &name);
    f.app.MouseDown(f.grid.m_hWnd, POINT{name.right, 10});
    f.app.MouseMove(f.grid.m_hWnd, POINT{name.right + 30, 10});
    f.app.MouseUp(f.grid.m_hWnd, POINT{name.right + 30, 10});
    EXPECT_EQ(f.grid.GetColumnWidth(1), 150);
}

TEST(GridCtrl, LooksLikeAGrid)
{
    Fixture f;
    f.grid.SetTextColor(RGB(230, 230, 230));
    f.grid.SetTextBkColor(RGB(60, 60, 60));
    f.grid.SetFocusCell(1, 1);
    f.grid.SetSelectedRange(1, 1, 1, 3);
    // The test only asks that a picture was saved and does not compare its pixels.
    EXPECT_FALSE(f.app.SavePng(f.host, "gridctrl.png").empty());
}

}  // namespace
