// The menu bar's popups run their own windows here (driven by the test as a
// person would): a click on a title leaves the popup open, the keyboard opens
// and walks the menus, popups are as wide as their items.

#include "platform/ui/Compositor.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <vector>

void RegisterUiTestResources();

namespace {

// Shared by the frame's command handler and the tests. The fixture empties it, and a test that
// checks twice empties it again in between.
std::vector<UINT> g_commands;

// A frame that records the commands it receives instead of carrying them out. Its update handlers
// keep ID_DEMO_CAM2 disabled and ID_DEMO_PANEL checked, states that the keyboard cases depend on.
class CMenuFrame : public CFrameWnd {
public:
    afx_msg void OnCommandSeen(UINT id) { g_commands.push_back(id); }
    afx_msg void OnUpdateCam2(CCmdUI* ui) { ui->Enable(FALSE); }
    afx_msg void OnUpdatePanel(CCmdUI* ui) { ui->SetCheck(TRUE); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuFrame, CFrameWnd)
    ON_COMMAND_RANGE(ID_DEMO_NEW, ID_DEMO_PANEL, OnCommandSeen)
    ON_UPDATE_COMMAND_UI(ID_DEMO_CAM2, OnUpdateCam2)
    ON_UPDATE_COMMAND_UI(ID_DEMO_PANEL, OnUpdatePanel)
END_MESSAGE_MAP()

struct MenuFixture {
    UiTestApp ui;
    CWinApp app{"Menus"};
    CMenuFrame* frame = new CMenuFrame;
    MenuFixture()
    {
        // Both sets of resources are registered before LoadFrame, which needs the IDR_DEMO
        // resources.
        RegisterProgramResources();
        RegisterUiTestResources();
        g_commands.clear();
        EXPECT_TRUE(frame->LoadFrame(IDR_DEMO, WS_OVERLAPPEDWINDOW));
        app.m_pMainWnd = frame;
        frame->MoveWindow(30, 30, 500, 300);
        frame->ShowWindow(SW_SHOW);
        ui.Pump();
    }
    ~MenuFixture()
    {
        // The window goes first, then the pump handles what its destruction left in the queue, and
        // only then is the frame object freed.
        frame->DestroyWindow();
        ui.Pump();
        delete frame;
    }
    // The screen point of a menu bar title.
    POINT Title(int index)
    {
        // The item's rectangle is relative to the window's corner, not to the client area, so
        // adding the window's origin gives screen coordinates. With the frame at x = 30, a title
        // from 40 to 80 gives 30 + 60 = 90.
        RECT r, wr;
        EXPECT_TRUE(UiMenuBarItemRect(frame->m_hWnd, index, &r));
        frame->GetWindowRect(&wr);
        return POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
    }
};

// The screen point of a popup's item.
POINT Item(HWND popup, int index)
{
    // Rows are 20 pixels high below a 2-pixel edge, so item 1 is hit at 2 + 20 + 10 = 32 pixels
    // from the top, the middle of its row.
    RECT r;
    GetWindowRect(popup, &r);
    return POINT{r.left + 40, r.top + 2 + 20 * index + 10};
}

void Key(UINT vk)
{
    InjectKey(WM_KEYDOWN, vk);
    InjectKey(WM_KEYUP, vk);
}

TEST(MenuBar, AClickOnATitleLeavesThePopupOpenAndAnItemIsPicked)
{
    MenuFixture f;
    HWND shown = nullptr;
    // The drive is set up before the press because the popup runs its own loop: the callback is
    // the test's chance to act while the popup is open.
    UiTestHooks::DrivePopupMenu([&](HWND popup) {
        shown = popup;
        const POINT title = f.Title(1);
        InjectMouse(WM_LBUTTONUP, title, 0);   // the release of the press that opened it
        InjectMouse(WM_MOUSEMOVE, Item(popup, 1), 0);
        InjectMouse(WM_LBUTTONDOWN, Item(popup, 1), 0);
        InjectMouse(WM_LBUTTONUP, Item(popup, 1), 0);
    });
    f.ui.Click(f.frame->m_hWnd, POINT{-1, -1});   // the client area opens nothing
    EXPECT_EQ(shown, nullptr);
    InjectMouse(WM_MOUSEMOVE, f.Title(1), 0);
    InjectMouse(WM_LBUTTONDOWN, f.Title(1), 0);
    // The popup opens, is driven and closes inside this call, so the checks below see the finished
    // result.
    f.ui.Pump();
    ASSERT_NE(shown, nullptr) << "the press on \"Play\" opened its popup";
    EXPECT_FALSE(IsWindow(shown)) << "closed once the item was picked";
    EXPECT_EQ(g_commands, std::vector<UINT>{ID_DEMO_CAM1});

    // A press outside an open popup closes it with nothing chosen.
    g_commands.clear();
    UiTestHooks::DrivePopupMenu([&](HWND) {
        InjectMouse(WM_LBUTTONUP, f.Title(0), 0);
        RECT fr;
        f.frame->GetWindowRect(&fr);
        // With the frame at (30, 30) and 500 by 300 in size, this is the point (510, 310), inside
        // the frame but away from the popup under the first title.
        InjectMouse(WM_LBUTTONDOWN, POINT{fr.right - 20, fr.bottom - 20}, 0);
    });
    InjectMouse(WM_LBUTTONDOWN, f.Title(0), 0);
    f.ui.Pump();
    EXPECT_TRUE(g_commands.empty());
}

TEST(MenuBar, KeyboardOpensAndWalksTheMenus)
{
    struct Case {
        const char* what;
        std::function<void(MenuFixture&)> open;
        // Moving left or right to another title closes one popup and opens the next, so those
        // cases need two drives.
        std::vector<std::function<void(HWND)>> drives;   // one per popup that opens
        std::vector<UINT> expected;
    };
    // A menu opened by key starts on its first item, so one Down in Play reaches ID_DEMO_CAM1 at
    // index 1. In File, Down and Up return to the first item and the second Up wraps to the last,
    // ID_DEMO_EXIT. The letter of a disabled item leaves the popup open, so that case still needs
    // Escape.
    const Case cases[] = {
        {"Alt+P, Down, Return", [](MenuFixture& f) { f.ui.KeyPress('P', false, false, true); },
         {[](HWND) { Key(VK_DOWN); Key(VK_RETURN); }}, {ID_DEMO_CAM1}},
        {"F10 opens File; Right moves to Play; its letter picks", [](MenuFixture& f) { f.ui.KeyPress(VK_F10); },
         {[](HWND) { Key(VK_RIGHT); }, [](HWND) { Key('1'); }}, {ID_DEMO_CAM1}},
        {"Alt alone opens File; Left wraps to View; Return on the checked item",
         [](MenuFixture& f) { f.ui.KeyPress(VK_MENU); }, {[](HWND) { Key(VK_LEFT); }, [](HWND) { Key(VK_RETURN); }},
         {ID_DEMO_PANEL}},
        {"Down skips the separator; Up wraps", [](MenuFixture& f) { f.ui.KeyPress('F', false, false, true); },
         {[](HWND) { Key(VK_DOWN); Key(VK_UP); Key(VK_UP); Key(VK_RETURN); }}, {ID_DEMO_EXIT}},
        {"Escape closes with nothing", [](MenuFixture& f) { f.ui.KeyPress('P', false, false, true); },
         {[](HWND) { Key(VK_ESCAPE); }}, {}},
        {"a disabled item is not chosen", [](MenuFixture& f) { f.ui.KeyPress('P', false, false, true); },
         {[](HWND) { Key('2'); Key(VK_ESCAPE); }}, {}},
    };
    for (const auto& c : cases) {
        // A new frame and an empty command list for each case, so no selection or command carries
        // over.
        MenuFixture f;
        f.frame->SetFocus();
        int opened = 0;
        for (const auto& drive : c.drives)
            UiTestHooks::DrivePopupMenu([&opened, drive](HWND popup) {
                ++opened;
                drive(popup);
            });
        c.open(f);
        f.ui.Pump();
        // Catches a popup that never opened, which an empty expected list alone would not show.
        EXPECT_EQ(opened, (int)c.drives.size()) << c.what;
        EXPECT_EQ(g_commands, c.expected) << c.what;
        // Clears the hooks so that a drive left unused by a failed case does not run in the next
        // one.
        UiTestHooks::Reset();
    }
}

TEST(MenuBar, PopupsAreAsWideAsTheirItemsAndShowCheckMarks)
{
    MenuFixture f;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_DEMO_NEW, "Apri un progetto recente con un nome molto lungo\tCtrl+Maiusc+O");
    menu.AppendMenu(MF_STRING | MF_CHECKED, ID_DEMO_PANEL, "&Pannello");
    int width = 0;
    QImage shot;
    UiTestHooks::DrivePopupMenu([&](HWND popup) {
        RECT r;
        GetWindowRect(popup, &r);
        width = r.right - r.left;
        // Paints the popup now, so that the picture taken on the next line has its contents.
        UpdateWindow(popup);
        shot = UiComposeWindow(popup);
        // TrackPopupMenu returns only once the menu closes, so the drive has to end it.
        Key(VK_ESCAPE);
    });
    menu.TrackPopupMenu(TPM_LEFTALIGN, 100, 100, f.frame);
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    CDC* dc = &measure;
    dc->SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    // The tab in the item's text parts the label from the shortcut, so the two are measured
    // separately and added.
    const int text = dc->GetTextExtent("Apri un progetto recente con un nome molto lungo").cx;
    const int keys = dc->GetTextExtent("Ctrl+Maiusc+O").cx;
    EXPECT_GT(width, text + keys + 20) << "text and shortcut both fit";
    ASSERT_FALSE(shot.isNull());
    if (const char* work = getenv("TESSARO_TEST_WORK"))
        shot.save(QString(work) + "/popup-menu.png");
    // The checked item's tick: dark pixels in the check column of the second row.
    int dark = 0;
    // The second row spans y = 2 + 20 = 22 up to 42. Gray values below 80 count as dark, and more
    // than 6 such pixels must be found among the 14 by 20 examined.
    for (int y = 22; y < 42; ++y)
        for (int x = 4; x < 18; ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(dark, 6);
    int plain = 0;
    for (int y = 2; y < 22; ++y)
        for (int x = 4; x < 18; ++x)
            plain += qGray(shot.pixel(x, y)) < 80;
    EXPECT_EQ(plain, 0) << "no mark on the unchecked item";
}

}  // namespace

namespace {
int TextWidth(const char* text)
{
    // A memory DC is enough for measuring, so no window is needed; it is freed on return.
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    measure.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    return measure.GetTextExtent(text, (int)strlen(text)).cx;
}
}  // namespace

// A context menu opened at the screen's corner moves in to show whole, and a
// submenu that opens in its place takes its own width and height: no item
// is cut off, wherever the menu opens.
TEST(MenuBar, PopupsAndSubmenusTakeTheirItemsSizeAndStayOnScreen)
{
    MenuFixture f;
    const char* longest = "Collapse Every Audio And Video Track To Its Smallest Height";
    CMenu heights;
    heights.CreatePopupMenu();
    for (const char* text : {"Collapse Audio", "Collapse Video", "Collapse All", "Expand All", longest})
        heights.AppendMenu(MF_STRING, ID_DEMO_CAM1, text);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_DEMO_NEW, "Virtual Clip");
    // Detach gives the submenu's handle to the outer menu, which destroys it with itself. Without
    // it both CMenu objects would own the same handle.
    menu.AppendMenu(MF_POPUP, (UINT_PTR)heights.Detach(), "Track Heigh");
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // Zeroed so that the size check after the menu closes fails if the drive never ran.
    RECT top{}, sub{};
    UiTestHooks::DrivePopupMenu([&](HWND popup) {
        GetWindowRect(popup, &top);
        // A menu opened this way starts with nothing selected: the first Down takes "Virtual
        // Clip", the second the submenu's item, and Right opens it.
        for (UINT vk : {VK_DOWN, VK_DOWN, VK_RIGHT})
            SendMessageA(popup, WM_KEYDOWN, vk, 0);
        // The submenu shows in the same popup window, so the same handle now gives the submenu's
        // rectangle.
        GetWindowRect(popup, &sub);
        f.ui.SavePng(popup, "submenu-in-place.png");
        SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    menu.TrackPopupMenu(TPM_LEFTALIGN, cx - 5, cy - 5, f.frame);
    f.ui.Pump();
    ASSERT_GT(top.right, top.left);
    for (const RECT& r : {top, sub}) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, cx) << "inside the screen";
        EXPECT_LE(r.bottom, cy);
    }
    // Two edges of 2 pixels and two rows of 20 make 44; the submenu's five rows make 104.
    EXPECT_EQ(top.bottom - top.top, 4 + 2 * 20);
    EXPECT_EQ(sub.bottom - sub.top, 4 + 5 * 20) << "all five items of the submenu show";
    EXPECT_GE(sub.right - sub.left, 20 + TextWidth(longest) + 16) << "its widest item shows whole";
}
