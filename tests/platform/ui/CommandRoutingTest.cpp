/*
 * Checks how WM_COMMAND travels through the message maps, and how update handlers and handler
 * arguments work. Each handler adds its name to the shared g_heard, so a test clears the log,
 * sends a command and reads who answered. In the MDI tests a frame creates child windows, each of
 * which makes its own CNamedView, and commands pass from the active view to the frame and then to
 * the application. Other tests cover a dialog inside a parent window, menu items updated at idle,
 * signed values packed into messages and the lifetime of closed frames.
 */
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by all handlers and kept between tests, so it must be cleared before each command whose
// answer is checked.
std::vector<std::string> g_heard;

// 33000 is 0x80E8, above the 0x8000 limit at which a dialog passes a command on.
constexpr UINT ID_SHARED = 33000;      // handled by the view and by the frame
constexpr UINT ID_FRAME_ONLY = 33001;
constexpr UINT ID_APP_ONLY = 33002;
constexpr UINT ID_DISABLED = 33003;
constexpr UINT ID_PANEL_LOW = 1200;    // below 0x8000: stays in the panel

class CRouteApp : public CWinApp {
public:
    afx_msg void OnAppOnly() { g_heard.push_back("app"); }
    // No test expects this entry: if it shows up, a command went past a handler that should have
    // ended its route.
    afx_msg void OnShared() { g_heard.push_back("app shared"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
    ON_COMMAND(ID_APP_ONLY, OnAppOnly)
    ON_COMMAND(ID_SHARED, OnShared)
END_MESSAGE_MAP()

class CNamedView : public CView {
    DECLARE_DYNCREATE(CNamedView)
public:
    static int s_count;
    // The counter runs on through all tests of the process, so a view's number depends on what ran
    // before. Tests compare with View()->name and not with a fixed "view1".
    std::string name = "view" + std::to_string(++s_count);
    int initialUpdates = 0;
    void OnInitialUpdate() override { ++initialUpdates; }
    afx_msg void OnShared() { g_heard.push_back(name); }
    // Disabling the command here must keep OnDisabled from running, although the message map has
    // an entry for it.
    afx_msg void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
    afx_msg void OnDisabled() { g_heard.push_back("disabled ran"); }
    DECLARE_MESSAGE_MAP()
};
int CNamedView::s_count = 0;
IMPLEMENT_DYNCREATE(CNamedView, CView)
BEGIN_MESSAGE_MAP(CNamedView, CView)
    ON_COMMAND(ID_SHARED, OnShared)
    ON_COMMAND(ID_DISABLED, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_DISABLED, OnUpdateDisabled)
END_MESSAGE_MAP()

class CViewChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CViewChild)
public:
    int OnCreateClient()
    {
        // The view is created from its runtime class, which is why CNamedView needs the DYNCREATE
        // macros. A result of -1 passes through OnCreate and makes the creation of the child
        // window fail.
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CNamedView);
        return CreateView(&ctx) ? 0 : -1;
    }
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        // The base class sets up the child window first; the view is added only if that worked.
        if (CMDIChildWnd::OnCreate(cs) == -1)
            return -1;
        return OnCreateClient();
    }
    // The cast holds because OnCreateClient makes no other class of view.
    CNamedView* View() { return static_cast<CNamedView*>(GetActiveView()); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CViewChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CViewChild, CMDIChildWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class CRouteFrame : public CMDIFrameWnd {
public:
    afx_msg void OnShared() { g_heard.push_back("frame"); }
    afx_msg void OnFrameOnly() { g_heard.push_back("frame only"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteFrame, CMDIFrameWnd)
    ON_COMMAND(ID_SHARED, OnShared)
    ON_COMMAND(ID_FRAME_ONLY, OnFrameOnly)
END_MESSAGE_MAP()

// A panel inside a view: what it does not handle of 0x8000 and up goes to its parent.
class CPanelHost : public CWnd {
public:
    afx_msg void OnShared() { g_heard.push_back("panel host"); }
    // A trap: the panel must keep ID_PANEL_LOW to itself, so "host low" in the log means the
    // command leaked to the parent.
    afx_msg void OnLow() { g_heard.push_back("host low"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPanelHost, CWnd)
    ON_COMMAND(ID_SHARED, OnShared)
    ON_COMMAND(ID_PANEL_LOW, OnLow)
END_MESSAGE_MAP()

struct Fixture {
    UiTestApp ui;
    CRouteApp app;
    // The test makes this frame with new, so the fixture deletes it once its window is destroyed.
    CRouteFrame* frame = new CRouteFrame;
    Fixture()
    {
        g_heard.clear();
        frame->Create(nullptr, "Route", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480});
        app.m_pMainWnd = frame;
    }
    ~Fixture()
    {
        // The application drops its pointer first, so it does not refer to a frame that is being
        // destroyed.
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        delete frame;
    }
};

TEST(CommandRouting, MdiCommandsReachTheActiveChildViewThenFrameThenApp)
{
    Fixture f;
    ASSERT_TRUE(f.frame->m_hWndMDIClient);
    auto* one = static_cast<CViewChild*>(f.frame->CreateNewChild(RUNTIME_CLASS(CViewChild), 0));
    auto* two = static_cast<CViewChild*>(f.frame->CreateNewChild(RUNTIME_CLASS(CViewChild), 0));
    ASSERT_TRUE(one && two && one->View() && two->View());
    // A newly created child becomes the active one, so the second view answers first.
    EXPECT_EQ(f.frame->MDIGetActive(), two);

    struct Case { UINT id; const char* expected; };
    // This copy keeps the characters alive for the pointer stored in the first case.
    const std::string second = two->View()->name;
    const Case cases[] = {
        {ID_SHARED, second.c_str()},
        {ID_FRAME_ONLY, "frame only"},
        {ID_APP_ONLY, "app"},
    };
    for (const auto& c : cases) {
        g_heard.clear();
        f.frame->SendMessage(WM_COMMAND, c.id, 0);
        // ID_SHARED has handlers in the view, the frame and the application, so a single entry
        // shows that the route ends at the first handler.
        ASSERT_EQ(g_heard.size(), 1u) << c.id;
        EXPECT_EQ(g_heard[0], c.expected) << c.id;
    }

    f.frame->MDIActivate(one);
    g_heard.clear();
    f.frame->SendMessage(WM_COMMAND, ID_SHARED, 0);
    EXPECT_EQ(g_heard, std::vector<std::string>{one->View()->name}) << "the newly active child answers";

    g_heard.clear();
    f.frame->SendMessage(WM_COMMAND, ID_DISABLED, 0);
    EXPECT_TRUE(g_heard.empty()) << "an update handler that disables a command stops it";
}

TEST(CommandRouting, NewChildGetsItsOwnInitialUpdateOnly)
{
    Fixture f;
    auto* one = static_cast<CViewChild*>(f.frame->CreateNewChild(RUNTIME_CLASS(CViewChild), 0));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->View()->initialUpdates, 1);
    auto* two = static_cast<CViewChild*>(f.frame->CreateNewChild(RUNTIME_CLASS(CViewChild), 0));
    ASSERT_TRUE(two);
    // Counting on both views shows that creating the second child runs OnInitialUpdate on its own
    // view alone.
    EXPECT_EQ(two->View()->initialUpdates, 1);
    EXPECT_EQ(one->View()->initialUpdates, 1) << "the older child's view is left alone";
}

TEST(CommandRouting, DialogPassesHighIdsToItsParentAndKeepsLowOnes)
{
    UiTestApp ui;
    CRouteApp app;
    // No Fixture is used here, so the log still holds what an earlier test left in it.
    g_heard.clear();
    CPanelHost host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CDialog panel;
    // A dialog window made without a template: the routing is the class's.
    ASSERT_TRUE(panel.CreateEx(0, "#32770", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, host.m_hWnd, nullptr));

    struct Case { UINT id; std::vector<std::string> expected; };
    const Case cases[] = {
        {ID_SHARED, {"panel host"}},       // 0x8000 and above: to the parent
        {ID_PANEL_LOW, {}},                 // below: nobody else hears it
        {0xF060, {}},                       // system commands are never passed on
    };
    for (const auto& c : cases) {
        g_heard.clear();
        panel.SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(g_heard, c.expected) << c.id;
    }

    // Without a parent the application takes them.
    CDialog alone;
    // With no parent window to go to, the command reaches the CRouteApp created above.
    ASSERT_TRUE(alone.CreateEx(0, "#32770", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    g_heard.clear();
    alone.SendMessage(WM_COMMAND, ID_APP_ONLY, 0);
    EXPECT_EQ(g_heard, std::vector<std::string>{"app"});
    panel.DestroyWindow();
}

class CUpdateFrame : public CFrameWnd {
public:
    bool checked = false;
    int updates = 0;
    // The count proves that idle processing got here, and the check mark follows the field, so the
    // test can turn it on and off again.
    afx_msg void OnUpdateShared(CCmdUI* ui)
    {
        ++updates;
        ui->Enable(TRUE);
        ui->SetCheck(checked);
    }
    afx_msg void OnShared() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CUpdateFrame, CFrameWnd)
    ON_COMMAND(ID_SHARED, OnShared)
    ON_UPDATE_COMMAND_UI(ID_SHARED, OnUpdateShared)
END_MESSAGE_MAP()

TEST(CommandRouting, IdleUpdatesSetMenuItemsAndDisableThoseWithoutHandlers)
{
    UiTestApp ui;
    CRouteApp app;
    CUpdateFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Update", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}));
    CMenu bar, popup;
    bar.CreateMenu();
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, ID_SHARED, "&Shared");
    // No message map in this test has an entry for 34999, so the idle update must gray the item.
    popup.AppendMenu(MF_STRING, 34999, "&Nobody");
    popup.AppendMenu(MF_STRING, ID_APP_ONLY, "&App");
    // Detach gives the handle to the bar; otherwise both the popup object and the bar would
    // destroy the same menu.
    bar.AppendMenu(MF_POPUP, (UINT_PTR)popup.Detach(), "&File");
    frame.SetMenu(&bar);
    app.m_pMainWnd = &frame;

    frame.checked = true;
    // Idle processing finds the menu through m_pMainWnd, so the frame and its menu have to be set
    // before this call.
    app.OnIdle(0);
    CMenu* file = bar.GetSubMenu(0);
    ASSERT_TRUE(file);
    EXPECT_GT(frame.updates, 0);
    EXPECT_TRUE(file->GetMenuState(ID_SHARED, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(file->GetMenuState(34999, MF_BYCOMMAND) & MF_GRAYED) << "no handler anywhere";
    EXPECT_FALSE(file->GetMenuState(ID_APP_ONLY, MF_BYCOMMAND) & MF_GRAYED) << "the application handles it";

    frame.checked = false;
    app.OnIdle(0);
    EXPECT_FALSE(file->GetMenuState(ID_SHARED, MF_BYCOMMAND) & MF_CHECKED);
    app.m_pMainWnd = nullptr;
    // The menu belongs to bar, so it is taken off the window first; destroying a window also
    // destroys the menu attached to it.
    frame.SetMenu(nullptr);
    frame.DestroyWindow();
}

// ---- handler arguments unpacked as the handlers expect ----

class CArgsWnd : public CWnd {
public:
    CPoint down{0, 0};
    short wheel = 0;
    UINT scrollCode = 99;
    int scrollPos = 0;
    // The start value must differ from SIZE_RESTORED, which is 0, or a WM_SIZE that did not arrive
    // would go unnoticed. scrollCode starts at 99 for the same reason.
    UINT sizeType = 99;
    int cx = 0, cy = 0;
    afx_msg void OnLButtonDown(UINT, CPoint p) { down = p; }
    afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint) { wheel = delta; return TRUE; }
    // The position comes as an unsigned value, and the cast brings back its sign: 0xFFFFFFFD
    // becomes -3.
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar*) { scrollCode = code; scrollPos = (int)pos; }
    afx_msg void OnSize(UINT type, int w, int h) { sizeType = type; cx = w; cy = h; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CArgsWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_HSCROLL()
    ON_WM_SIZE()
END_MESSAGE_MAP()

TEST(CommandRouting, HandlerArgumentsAreUnpackedWithTheirSigns)
{
    UiTestApp ui;
    CArgsWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "UiWindow", "", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr));
    // Nothing was sent yet, so these values come from the WM_SIZE that creation itself delivers. A
    // popup without borders has a client area as large as the window.
    EXPECT_EQ(wnd.sizeType, (UINT)SIZE_RESTORED);
    EXPECT_EQ(wnd.cx, 120);
    EXPECT_EQ(wnd.cy, 80);

    // Each coordinate takes 16 bits: -5 is packed as 0xFFFB and would read as 65531 without sign
    // extension.
    wnd.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(-5, -7));   // a drag left of and above the window
    EXPECT_EQ(wnd.down, CPoint(-5, -7));
    wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-240), 0);
    EXPECT_EQ(wnd.wheel, -240);
    wnd.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000), 0);
    EXPECT_EQ(wnd.scrollCode, (UINT)SB_THUMBTRACK);
    EXPECT_EQ(wnd.scrollPos, 30000);
    // Packed as 0xFFFD, this would come out as 65533 if the upper half were filled with zeros.
    wnd.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, (WORD)(short)-3), 0);
    EXPECT_EQ(wnd.scrollPos, -3) << "positions are sign-extended";
    wnd.DestroyWindow();
}

}  // namespace

namespace {

TEST(CommandRouting, FramesTheFrameworkMadeDeleteThemselvesWhenClosed)
{
    UiTestApp ui;
    CRouteApp app;
    auto* frame = new CRouteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Route", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480}));
    auto* child = static_cast<CViewChild*>(frame->CreateNewChild(RUNTIME_CLASS(CViewChild), 0));
    ASSERT_TRUE(child);
    // The handle is saved now because closing deletes the child object, after which child must not
    // be used.
    HWND childWnd = child->m_hWnd;
    // Closing the child from its own message: the object goes with its window.
    child->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(childWnd));
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    auto* other = frame->CreateNewChild(RUNTIME_CLASS(CViewChild), 0);
    EXPECT_EQ(frame->MDIGetActive(), other);
    // Destroying the frame takes the window of other with it, and that object deletes itself. The
    // frame was made by the test with new, so it is deleted here.
    frame->DestroyWindow();
    delete frame;
}

}  // namespace
