// The main frame's bars before it is shown, and maximised MDI children.

#include "platform/ui/Compositor.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

void RegisterUiTestResources();

namespace {

class CBarsFrame : public CMDIFrameWnd {
public:
    CToolBar toolbar;
    CStatusBar status;
    // The base class goes first, and the bars are then added as children of the frame. Returning
    // -1 makes the window's creation fail, and LoadFrame with it.
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        if (!toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP))
            return -1;
        const UINT buttons[] = {ID_DEMO_NEW, ID_SEPARATOR, ID_DEMO_PLAY};
        // Buttons are 23 by 22 around images of 16 by 15. The layout test expects the toolbar to
        // be at least those 22 pixels tall.
        toolbar.SetSizes(CSize(23, 22), CSize(16, 15));
        toolbar.SetButtons(buttons, 3);
        if (!status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM))
            return -1;
        const UINT indicators[] = {ID_SEPARATOR};
        status.SetIndicators(indicators, 1);
        return 0;
    }
    // Empty on purpose of the map entry: it gives ID_DEMO_NEW a handler.
    afx_msg void OnNew() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarsFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_DEMO_NEW, OnNew)
END_MESSAGE_MAP()

class CPlainChild : public CMDIChildWnd {
    // Lets CreateNewChild make the window from its RUNTIME_CLASS.
    DECLARE_DYNCREATE(CPlainChild)
};
IMPLEMENT_DYNCREATE(CPlainChild, CMDIChildWnd)

struct BarsFixture {
    // Members are built in this order and destroyed in reverse, so the test environment is up
    // before the application object and the frame, and goes last.
    UiTestApp ui;
    CWinApp app{"Bars"};
    CBarsFrame* frame = new CBarsFrame;
    BarsFixture()
    {
        RegisterProgramResources();
        RegisterUiTestResources();
        // Needs the resources registered just before, as it looks up IDR_DEMO among them.
        EXPECT_TRUE(frame->LoadFrame(IDR_DEMO, WS_OVERLAPPEDWINDOW));   // not shown yet
        app.m_pMainWnd = frame;
    }
    // The window goes first and pending messages are handled while the C++ object still exists;
    // only then is it deleted.
    ~BarsFixture()
    {
        frame->DestroyWindow();
        ui.Pump();
        delete frame;
    }
    // Turns the bar's screen rectangle into the frame's client coordinates, where 0 is the top of
    // the client area and values compare directly with GetClientRect.
    RECT InFrame(CWnd& bar)
    {
        RECT r;
        bar.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }
};

TEST(FrameLayout, BarsTakeTheirPlaceWhenTheFrameIsSizedBeforeItShows)
{
    for (const int show : {SW_SHOW, SW_SHOWMAXIMIZED}) {
        // A new fixture for each show mode, so both start with a frame that has not been shown.
        BarsFixture f;
        f.frame->MoveWindow(10, 10, 640, 400);
        f.frame->ShowWindow(show);
        f.ui.Pump();
        RECT client;
        f.frame->GetClientRect(&client);
        const RECT tool = f.InFrame(f.frame->toolbar), status = f.InFrame(f.frame->status);
        EXPECT_EQ(tool.top, 0) << show;
        EXPECT_GE(tool.bottom - tool.top, 22) << "the toolbar is as tall as its buttons, show " << show;
        EXPECT_EQ(tool.right - tool.left, client.right) << show;
        EXPECT_EQ(status.bottom, client.bottom) << "the status bar sits on the bottom edge, show " << show;
        EXPECT_GT(status.bottom - status.top, 10) << show;
        RECT mdi;
        ::GetWindowRect(f.frame->m_hWndMDIClient, &mdi);
        f.frame->ScreenToClient(&mdi);
        // Together these two checks leave no gap and no overlap: the MDI client begins where the
        // toolbar ends and ends where the status bar begins.
        EXPECT_EQ(mdi.top, tool.bottom) << show;
        EXPECT_EQ(mdi.bottom, status.top) << show;
    }
}

TEST(FrameLayout, MaximisedMdiChildFillsTheClientAndShowsItsButtonsInTheMenuBar)
{
    BarsFixture f;
    f.frame->MoveWindow(10, 10, 640, 400);
    f.frame->ShowWindow(SW_SHOW);
    CMDIChildWnd* child = f.frame->CreateNewChild(RUNTIME_CLASS(CPlainChild), IDR_DEMO_CHILD);
    ASSERT_NE(child, nullptr);
    f.ui.Pump();
    RECT normal;
    // Kept to compare with the size after the restore.
    child->GetWindowRect(&normal);
    const QImage before = UiComposeWindow(f.frame->m_hWnd);

    child->MDIMaximize();
    f.ui.Pump();
    BOOL maximized = FALSE;
    EXPECT_EQ(f.frame->MDIGetActive(&maximized), child);
    EXPECT_TRUE(maximized);
    RECT client, mdi, inner;
    ::GetClientRect(f.frame->m_hWndMDIClient, &client);
    child->GetClientRect(&inner);
    // A client rectangle starts at 0, so right and bottom are its width and height. The child's
    // own client area must equal the whole MDI client.
    EXPECT_EQ(inner.right, client.right) << "no frame or caption left";
    EXPECT_EQ(inner.bottom, client.bottom);
    ::GetWindowRect(f.frame->m_hWndMDIClient, &mdi);

    // The frame grows: the child follows.
    f.frame->MoveWindow(10, 10, 700, 460);
    ::GetClientRect(f.frame->m_hWndMDIClient, &client);
    // Read with no Pump since the move, so the child has to be resized within MoveWindow itself.
    child->GetClientRect(&inner);
    EXPECT_EQ(inner.right, client.right);

    // The child's restore and close buttons are at the right end of the menu bar.
    RECT fr;
    f.frame->GetWindowRect(&fr);
    RECT margins;
    GetWindowMargins(f.frame->m_hWnd, &margins);
    HWND hit = nullptr;
    UINT command = 0;
    // margins.top is the height of what lies above the client area, and the menu bar is its lowest
    // strip. With a margin of 42, y = 32 falls inside the bar.
    const int barY = margins.top - 10;
    // The point is relative to the window here, while the injected mouse uses the screen. With the
    // frame from x = 10 to 710 and a right margin of 4, this gives 700 - 4 - 30 = 666, and the
    // press goes to 676.
    ASSERT_TRUE(UiMenuBarChildButtonAt(f.frame->m_hWnd, POINT{fr.right - fr.left - margins.right - 30, barY}, &hit, &command));
    EXPECT_EQ(hit, child->m_hWnd);
    EXPECT_EQ(command, (UINT)SC_RESTORE);
    f.ui.SavePng(*f.frame, "mdi-maximized.png");

    // Pressing restore there gives the child its frame and place back.
    InjectMouse(WM_LBUTTONDOWN, POINT{fr.right - margins.right - 30, fr.top + barY}, 0);
    InjectMouse(WM_LBUTTONUP, POINT{fr.right - margins.right - 30, fr.top + barY}, 0);
    f.ui.Pump();
    EXPECT_FALSE(child->IsZoomed());
    RECT back;
    child->GetWindowRect(&back);
    EXPECT_EQ(back.right - back.left, normal.right - normal.left);
    // The same point no longer hits a button, since the menu bar shows them only for a maximised
    // child.
    EXPECT_FALSE(UiMenuBarChildButtonAt(f.frame->m_hWnd, POINT{fr.right - fr.left - margins.right - 30, barY}, &hit, &command));
}

}  // namespace

namespace {

TEST(FrameLayout, MdiChildrenMoveByTheirTitleAndSizeByTheirEdges)
{
    BarsFixture f;
    f.frame->MoveWindow(10, 10, 700, 500);
    f.frame->ShowWindow(SW_SHOW);
    CMDIChildWnd* a = f.frame->CreateNewChild(RUNTIME_CLASS(CPlainChild), IDR_DEMO_CHILD);
    CMDIChildWnd* b = f.frame->CreateNewChild(RUNTIME_CLASS(CPlainChild), IDR_DEMO_CHILD);
    ASSERT_TRUE(a && b);
    // The children lie side by side with 20 pixels between them, so a press on one cannot hit the
    // other.
    a->MoveWindow(0, 0, 300, 200);
    b->MoveWindow(320, 0, 300, 200);
    f.ui.Pump();
    EXPECT_EQ(f.frame->MDIGetActive(), b);
    // Takes screen points. The stop halfway gives two moves per drag, so steps that were added up
    // wrongly would show in the final place.
    auto drag = [&](POINT from, POINT to) {
        InjectMouse(WM_LBUTTONDOWN, from, 0);
        InjectMouse(WM_MOUSEMOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, 0);
        InjectMouse(WM_MOUSEMOVE, to, 0);
        InjectMouse(WM_LBUTTONUP, to, 0);
        f.ui.Pump();
    };
    RECT r;
    a->GetWindowRect(&r);
    drag(POINT{r.left + 60, r.top + 10}, POINT{r.left + 100, r.top + 40});   // the title strip
    RECT moved;
    a->GetWindowRect(&moved);
    EXPECT_EQ(moved.left - r.left, 40);
    EXPECT_EQ(moved.top - r.top, 30);
    EXPECT_EQ(moved.right - moved.left, 300) << "a move keeps the size";
    EXPECT_EQ(f.frame->MDIGetActive(), a) << "the press activated it";

    // Right and bottom lie just outside the window, so the grip is one pixel inside. The pointer
    // travels from -1 to +49 and from -1 to +19, which is 50 and 20, making 300 by 200 into 350 by
    // 220.
    drag(POINT{moved.right - 1, moved.bottom - 1}, POINT{moved.right + 49, moved.bottom + 19});   // the corner
    RECT sized;
    a->GetWindowRect(&sized);
    EXPECT_EQ(sized.left, moved.left);
    EXPECT_EQ(sized.right - sized.left, 350);
    EXPECT_EQ(sized.bottom - sized.top, 220);
    // The child is 350 wide, so a pull of 400 would carry the left edge 50 past the right one.
    // Sizing has to stop at the minimum width instead.
    drag(POINT{sized.left, sized.top + 100}, POINT{sized.left + 400, sized.top + 100});   // the left edge, too far
    a->GetWindowRect(&r);
    EXPECT_EQ(r.right, sized.right) << "the opposite edge stays";
    EXPECT_GE(r.right - r.left, 100) << "never smaller than a title";
}

}  // namespace
