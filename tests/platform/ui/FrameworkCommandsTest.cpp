// The class library's standard commands: exit, cascade and tile, the View
// menu's bars, and the status bar's "Ready" and command prompts.

#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

void RegisterUiTestResources();

namespace {

class CStdFrame : public CMDIFrameWnd {
public:
    CToolBar toolbar;
    CStatusBar status;
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        if (!toolbar.CreateEx(this) || !status.Create(this))
            return -1;
        // The order matters: ID_DEMO_CAM1 has index 1, which the prompt test passes to
        // GetItemRect.
        const UINT buttons[] = {ID_DEMO_PLAY, ID_DEMO_CAM1};
        toolbar.SetSizes(CSize(23, 22), CSize(16, 15));
        toolbar.SetButtons(buttons, 2);
        const UINT indicators[] = {ID_SEPARATOR};
        // The single ID_SEPARATOR entry makes pane 0 the message pane, the one that Pane() reads.
        status.SetIndicators(indicators, 1);
        return 0;
    }
    // Does nothing, but serves both demo commands in the map, so that they have a handler and are
    // not greyed.
    afx_msg void OnPlay() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStdFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_DEMO_PLAY, OnPlay)
    ON_COMMAND(ID_DEMO_CAM1, OnPlay)
END_MESSAGE_MAP()

class CStdChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CStdChild)
};
IMPLEMENT_DYNCREATE(CStdChild, CMDIChildWnd)

struct StdFixture {
    UiTestApp ui;
    CWinApp app{"Standard"};
    CStdFrame* frame = new CStdFrame;
    // Unlike a bare LoadFrame, this leaves the frame sized, shown and with its messages handled,
    // so tests begin from a settled window.
    StdFixture()
    {
        RegisterProgramResources();
        RegisterUiTestResources();
        EXPECT_TRUE(frame->LoadFrame(IDR_DEMO, WS_OVERLAPPEDWINDOW));
        app.m_pMainWnd = frame;
        frame->MoveWindow(10, 10, 640, 420);
        frame->ShowWindow(SW_SHOW);
        ui.Pump();
    }
    ~StdFixture()
    {
        // The exit test closes the window itself, so the handle may already be gone. The C++
        // object remains in either case and is deleted below.
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        ui.Pump();
        delete frame;
    }
    CString Pane() { return frame->status.GetPaneText(0); }
    // SendMessage runs the handler before it returns; Pump then deals with the messages it left in
    // the queue.
    void Command(UINT id)
    {
        frame->SendMessage(WM_COMMAND, id);
        ui.Pump();
    }
};

TEST(FrameworkCommands, ViewMenuShowsAndHidesTheBarsEvenFromAChild)
{
    StdFixture f;
    f.frame->CreateNewChild(RUNTIME_CLASS(CStdChild), IDR_DEMO_CHILD);   // active: commands reach it first
    // This menu is not attached to the frame, so its check marks change only when UpdateMenuItems
    // is called on it. That is why the loop calls it before and after the command.
    CMenu view;
    view.CreatePopupMenu();
    view.AppendMenu(MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar");
    view.AppendMenu(MF_STRING, ID_VIEW_STATUS_BAR, "&Status Bar");
    for (const UINT id : {(UINT)ID_VIEW_TOOLBAR, (UINT)ID_VIEW_STATUS_BAR}) {
        CControlBar* bar = id == ID_VIEW_TOOLBAR ? (CControlBar*)&f.frame->toolbar : (CControlBar*)&f.frame->status;
        f.frame->UpdateMenuItems(&view);
        EXPECT_TRUE(view.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) << id;
        f.Command(id);
        EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE) << id;
        f.frame->UpdateMenuItems(&view);
        EXPECT_FALSE(view.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) << id;
        // The item of a hidden bar must stay enabled, or the bar could not be brought back from
        // the menu.
        EXPECT_FALSE(view.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
    }
    RECT client, mdi;
    f.frame->GetClientRect(&client);
    ::GetWindowRect(f.frame->m_hWndMDIClient, &mdi);
    // The loop has hidden both bars by now, so the MDI client has the frame's full client height.
    EXPECT_EQ(mdi.bottom - mdi.top, client.bottom) << "the client window takes the bars' room";
    f.Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(f.frame->toolbar.GetStyle() & WS_VISIBLE);
}

TEST(FrameworkCommands, CascadeAndTileArrangeTheChildren)
{
    StdFixture f;
    CMDIChildWnd* a = f.frame->CreateNewChild(RUNTIME_CLASS(CStdChild), IDR_DEMO_CHILD);
    CMDIChildWnd* b = f.frame->CreateNewChild(RUNTIME_CLASS(CStdChild), IDR_DEMO_CHILD);
    ASSERT_TRUE(a && b);
    RECT area;
    ::GetClientRect(f.frame->m_hWndMDIClient, &area);
    // Gives a child's place in the MDI client's coordinates. A RECT is laid out as two points,
    // left with top and right with bottom, so its corners are converted one after the other.
    auto place = [&](CWnd* w) {
        RECT r;
        w->GetWindowRect(&r);
        ::ScreenToClient(f.frame->m_hWndMDIClient, (POINT*)&r.left);
        ::ScreenToClient(f.frame->m_hWndMDIClient, (POINT*)&r.right);
        return r;
    };
    f.Command(ID_WINDOW_TILE_HORZ);   // one above the other
    EXPECT_EQ(place(a).right - place(a).left, area.right);
    // The sum is checked and not the two heights, so an odd height may be split unevenly: 301 can
    // be 150 and 151.
    EXPECT_EQ(place(a).bottom - place(a).top + place(b).bottom - place(b).top, area.bottom);
    EXPECT_NE(place(a).top, place(b).top);
    f.Command(ID_WINDOW_TILE_VERT);   // side by side
    EXPECT_EQ(place(a).bottom - place(a).top, area.bottom);
    EXPECT_NE(place(a).left, place(b).left);
    f.Command(ID_WINDOW_CASCADE);
    // A cascade moves by the same amount to the right and down. b was created last and is active,
    // so it lies further along than a.
    EXPECT_EQ(place(b).left - place(a).left, place(b).top - place(a).top);
    EXPECT_GT(place(b).left, place(a).left) << "the active child is the last of the cascade";
}

TEST(FrameworkCommands, ReadyAndThePromptsOfMenusAndToolbarInTheStatusBar)
{
    StdFixture f;
    f.app.OnIdle(0);
    EXPECT_STREQ(f.Pane(), "Ready");

    // A hot menu item shows its prompt, the text before the tooltip.
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_DEMO_PLAY, "&Play");
    menu.AppendMenu(MF_STRING, ID_DEMO_CAM1, "Camera &1");
    CString whileHot;
    // Registered before TrackPopupMenu, which does not return until the menu closes. The Down key
    // makes "Play" hot, and Escape is sent only after the pane has been read.
    UiTestHooks::DrivePopupMenu([&](HWND popup) {
        InjectKey(WM_KEYDOWN, VK_DOWN);
        MSG m;
        // Handles the popup's queued messages here, so that the key has taken effect before the
        // pane is read.
        while (PeekMessageA(&m, popup, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        whileHot = f.Pane();
        InjectKey(WM_KEYDOWN, VK_ESCAPE);
    });
    menu.TrackPopupMenu(TPM_LEFTALIGN, 100, 100, f.frame);
    EXPECT_STREQ(whileHot, "Plays the timeline from the cursor");
    EXPECT_STREQ(f.Pane(), "Ready") << "back once the menu closed";

    // So does a toolbar button under the pointer (CBRS_FLYBY).
    f.frame->toolbar.SetBarStyle(f.frame->toolbar.GetBarStyle() | CBRS_FLYBY);
    RECT b;
    f.frame->toolbar.GetItemRect(1, &b);
    f.ui.MouseMove(f.frame->toolbar.m_hWnd, POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    EXPECT_STREQ(f.Pane(), "Cuts to camera 1");
    f.frame->SetMessageText("Rendering");
    // The same idle call that gave "Ready" at the start must leave this text alone.
    f.app.OnIdle(0);
    EXPECT_STREQ(f.Pane(), "Rendering") << "a program's own message stays";
}

TEST(FrameworkCommands, AppExitClosesTheMainWindow)
{
    StdFixture f;
    CommandSpy spy(*f.frame);
    // Posted, not sent, so the window is closed from within Pump and not inside this call.
    f.frame->PostMessage(WM_COMMAND, ID_APP_EXIT);
    f.ui.Pump();
    EXPECT_FALSE(::IsWindow(f.frame->m_hWnd)) << "CWinApp::OnAppExit closed it";
    MSG quit;
    // Peeks after Pump has returned, so WM_QUIT must still be waiting in the queue. PM_NOREMOVE
    // leaves it there.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, 0, 0, PM_NOREMOVE) && quit.message == WM_QUIT) << "and the loop is told to end";
}

}  // namespace
