/*
 * Checks the order in which the message loop delivers sent calls, posted messages, input, timers
 * and paints, and when it gives the application an idle pass. Small windows and applications
 * record what reaches them or end the loop themselves, and the tests compare those records with
 * the expected order or count. Several tests first pump away the messages of window creation and
 * clear the record, so that only their own messages count. The last tests cover a scroll view's
 * origin, registered window classes and the stacking order of child windows.
 */
#include "platform/ui/Mfc.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Writes down the messages it hears, in order.
class CRecorderWnd : public CWnd {
public:
    std::vector<std::string> log;

    // The logged messages end here and do not reach the base class, so its default handling adds
    // nothing to the record.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_USER + 1: log.push_back("posted " + std::to_string(wParam)); return 0;
        case WM_USER + 2: log.push_back("sent " + std::to_string(wParam)); return 0;
        case WM_ERASEBKGND: log.push_back("erase"); return 1;
        case WM_PAINT: {
            // Constructing the paint DC also validates the window. Without it WM_PAINT would keep
            // coming and RunUntilQuiet would not end.
            CPaintDC dc(this);   // erases first when asked to
            log.push_back("paint");
            return 0;
        }
        // The timer is stopped at its first tick, so it is logged once however long the pump runs.
        case WM_TIMER: log.push_back("timer"); KillTimer(wParam); return 0;
        case WM_CHAR: log.push_back(std::string("char ") + (char)wParam); return 0;
        case WM_KEYDOWN: log.push_back("keydown"); return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Handles messages until none is left, paints included, and never waits for new ones.
void RunUntilQuiet()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageA reports WM_QUIT like any other message, so the loop has to look for it.
        if (msg.message == WM_QUIT)
            return;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

TEST(MessageLoop, SentCallsComeBeforePostedMessagesAndPaintComesLast)
{
    UiTestApp app;
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "UiWindow", "rec", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    app.Pump();
    wnd.log.clear();

    // Invalidated before anything is posted, yet expected last: a paint waits until the queue
    // holds nothing else.
    wnd.Invalidate(TRUE);
    wnd.PostMessage(WM_USER + 1, 1);
    wnd.PostMessage(WM_USER + 1, 2);
    // A send from another thread waits in the queue and is served before anything posted.
    std::thread worker([&] { wnd.SendMessage(WM_USER + 2, 3); });
    // Without this wait the queue could be emptied before the worker's call arrived, and the order
    // would be left to chance.
    while (!MessageQueue::ForCurrentThread()->HasCalls())
        std::this_thread::yield();
    RunUntilQuiet();
    // The worker is blocked in SendMessage until this thread serves the call, so joining before
    // the messages are run would deadlock.
    worker.join();

    const std::vector<std::string> expected{"sent 3", "posted 1", "posted 2", "erase", "paint"};
    EXPECT_EQ(wnd.log, expected);
}

TEST(MessageLoop, UpdateWindowPaintsAtOnceAndOnlyWhenSomethingIsInvalid)
{
    UiTestApp app;
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "UiWindow", "rec", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    app.Pump();
    wnd.log.clear();

    wnd.UpdateWindow();
    EXPECT_TRUE(wnd.log.empty()) << "nothing invalid, nothing painted";

    RECT r{0, 0, 10, 10};
    wnd.InvalidateRect(&r, FALSE);
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.log, std::vector<std::string>{"paint"}) << "no erase was asked for";

    wnd.log.clear();
    wnd.InvalidateRect(&r, TRUE);
    // A null rectangle validates the whole window, which also drops the erase asked for on the
    // line before.
    wnd.ValidateRect(nullptr);
    RunUntilQuiet();
    EXPECT_TRUE(wnd.log.empty()) << "a validated window is not painted";
}

TEST(MessageLoop, TranslateMakesTheCharacterThatComesNext)
{
    UiTestApp app;
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "UiWindow", "rec", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    app.Pump();
    wnd.SetFocus();
    wnd.log.clear();

    InjectKey(WM_KEYDOWN, 'A');
    // Already in the queue when the key is translated, so the expected order shows that the
    // character is put ahead of posted messages.
    wnd.PostMessage(WM_USER + 1, 7);
    RunUntilQuiet();
    InjectKey(WM_KEYUP, 'A');
    const std::vector<std::string> expected{"keydown", "char a", "posted 7"};
    EXPECT_EQ(wnd.log, expected);
}

TEST(MessageLoop, QuitEndsTheLoopWithItsCode)
{
    UiTestApp app;
    ::PostQuitMessage(129);
    MSG msg;
    // GetMessageA returns zero for WM_QUIT, which is what ends an ordinary loop; the exit code
    // travels in wParam.
    EXPECT_FALSE(::GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, 129u);
}

TEST(MessageLoop, TimersArriveOnlyWhenNothingElseWaits)
{
    UiTestApp app;
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "UiWindow", "rec", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    app.Pump();
    wnd.log.clear();
    wnd.SetTimer(5, 1);
    // Sleeping 5 ms makes the 1 ms timer due before the message is posted, so the post wins by
    // rank and not by being earlier.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    wnd.PostMessage(WM_USER + 1, 1);
    app.PumpUntil([&] { return wnd.log.size() >= 2; });
    ASSERT_GE(wnd.log.size(), 2u);
    EXPECT_EQ(wnd.log[0], "posted 1");
    EXPECT_EQ(wnd.log[1], "timer");
}

TEST(MessageLoop, DestroyedWindowsRefuseCallsInsteadOfCrashing)
{
    UiTestApp app;
    HWND stale;
    {
        CRecorderWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, "UiWindow", "rec", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        // Kept past the end of the block, where the CRecorderWnd destructor destroys the window
        // and leaves the handle stale.
        stale = wnd.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(stale));
    EXPECT_EQ(::SendMessageA(stale, WM_USER + 2, 0, 0), 0);
    EXPECT_FALSE(::PostMessageA(stale, WM_USER + 1, 0, 0));
    EXPECT_FALSE(::ShowWindow(stale, SW_SHOW));
    EXPECT_EQ(CWnd::FromHandle(stale), nullptr);
}

}  // namespace

namespace {

class CQuitFrame : public CWnd {
public:
    afx_msg void OnTimer(UINT_PTR) { ::PostQuitMessage(129); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CQuitFrame, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(MessageLoop, RunAnswersTheQuitCode)
{
    UiTestApp ui;
    CWinApp app("Quit");
    CQuitFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, "UiFrame", "q", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    app.m_pMainWnd = &frame;
    frame.SetTimer(1, 5);
    EXPECT_EQ(app.Run(), 129);
    // The frame is declared after the application and so destroyed before it; clearing the pointer
    // keeps it from dangling.
    app.m_pMainWnd = nullptr;
}

// A state that changes with no message of its own (a kernel thread's) shows
// when a timer's tick changes the screen: such a tick is followed by an idle
// pass. A still program's ticks change nothing and bring none.
class CTickingApp : public CWinApp {
public:
    CTickingApp() : CWinApp("Ticking") {}
    int idles = 0;
    BOOL OnIdle(LONG count) override
    {
        // The count starts at 0 for each idle period, so this counts periods and not repeated
        // calls within one. FALSE asks for no further call.
        if (count == 0)
            ++idles;
        return FALSE;
    }
};

class CTickFrame : public CWnd {
public:
    int ticks = 0;
    bool invalidates = false;
    afx_msg void OnTimer(UINT_PTR)
    {
        if (invalidates)
            Invalidate(FALSE);
        // Ends the run after ten ticks in both modes, so the idle counts can be compared.
        if (++ticks == 10)
            ::PostQuitMessage(0);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTickFrame, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(MessageLoop, OnlyTimerTicksThatChangeTheScreenAreFollowedByAnIdlePass)
{
    UiTestApp ui;
    for (const bool invalidates : {true, false}) {
        SCOPED_TRACE(invalidates ? "the tick invalidates" : "the tick changes nothing");
        CTickingApp app;
        CTickFrame frame;
        frame.invalidates = invalidates;
        ASSERT_TRUE(frame.CreateEx(0, "UiFrame", "t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
        app.m_pMainWnd = &frame;
        // Paints the new window before the timer starts, so that its first paint is not taken for
        // a change made by a tick.
        frame.UpdateWindow();
        frame.SetTimer(1, 5);
        app.Run();   // ten ticks of 5 ms: well within the second a still program waits
        // Ten ticks that each invalidate must bring at least ten passes. In the still case up to
        // two are allowed, since starting the loop may bring some of its own.
        if (invalidates)
            EXPECT_GE(app.idles, 10);
        else
            EXPECT_LE(app.idles, 2);
        app.m_pMainWnd = nullptr;
        frame.DestroyWindow();
    }

    // A mouse that did not move is no reason for another pass; one that did is.
    CTickingApp app;
    MSG msg{};
    msg.message = WM_MOUSEMOVE;
    msg.pt = POINT{10, 10};
    // The answer depends on the position last seen: (10, 10) is new, the same point again is not,
    // and (11, 10) is new once more.
    EXPECT_TRUE(app.IsIdleMessage(&msg));
    EXPECT_FALSE(app.IsIdleMessage(&msg));
    msg.pt = POINT{11, 10};
    EXPECT_TRUE(app.IsIdleMessage(&msg));
    msg.message = WM_PAINT;
    EXPECT_FALSE(app.IsIdleMessage(&msg));
}

// A window that asks to be painted again every time it paints: the queue
// never empties, and the idle passes still come.
class CRestlessWnd : public CWnd {
public:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        // Must follow the paint DC, whose constructor validates the window and would otherwise
        // cancel this request.
        Invalidate(FALSE);
        PostMessage(WM_USER + 7, 0, 0);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRestlessWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class CQuitAfterIdlesApp : public CWinApp {
public:
    CQuitAfterIdlesApp() : CWinApp("Restless") {}
    int idles = 0;
    BOOL OnIdle(LONG) override
    {
        // The third pass is the only thing that ends Run in this test, so a loop that starved idle
        // work would hang here.
        if (++idles == 3)
            ::PostQuitMessage(0);
        return FALSE;
    }
};

TEST(MessageLoop, AQueueThatNeverEmptiesStillGetsIdlePasses)
{
    UiTestApp ui;
    CQuitAfterIdlesApp app;
    CRestlessWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "UiFrame", "r", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    app.m_pMainWnd = &frame;
    frame.Invalidate(FALSE);
    app.Run();
    EXPECT_EQ(app.idles, 3);
    app.m_pMainWnd = nullptr;
}

class CBigView : public CScrollView {
public:
    // Starts at a value that the test does not expect, so a view that was never drawn fails the
    // check.
    CPoint drawnAt{-1, -1};
    void OnDraw(CDC* dc) override { drawnAt = dc->GetViewportOrg(); }
};

TEST(MessageLoop, ScrollViewMovesItsOriginWithTheScrollCodes)
{
    UiTestApp ui;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "h", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CBigView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &host, 1));
    view.SetScrollSizes(MM_TEXT, SIZE{2000, 1000}, SIZE{150, 80}, SIZE{10, 10});
    struct Case { UINT message; UINT code; UINT pos; CPoint expected; };
    // The steps build on one another: down a line of 10, then a page of 80, gives y = 90; the
    // thumb sets x = 500 and a line back gives 490. The bottom is 1000 - (100 - 16) = 916.
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, 0, {0, 10}},
        {WM_VSCROLL, SB_PAGEDOWN, 0, {0, 90}},
        {WM_HSCROLL, SB_THUMBTRACK, 500, {500, 90}},
        {WM_HSCROLL, SB_LINEUP, 0, {490, 90}},
        // Stops where the view's end shows, above the horizontal bar that now takes 16 pixels.
        {WM_VSCROLL, SB_BOTTOM, 0, {490, 916}},
        {WM_HSCROLL, SB_TOP, 0, {0, 916}},
    };
    for (const auto& c : cases) {
        view.SendMessage(c.message, MAKEWPARAM(c.code, c.pos), 0);
        EXPECT_EQ(view.GetScrollPosition(), c.expected) << c.message << " " << c.code;
    }
    view.UpdateWindow();
    // The viewport origin is the scroll position with its sign turned, so that content at y = 916
    // lands at the window's top.
    EXPECT_EQ(view.drawnAt, CPoint(0, -916)) << "drawing happens at the scrolled origin";
    EXPECT_TRUE(view.GetStyle() & WS_VSCROLL) << "the view's own bars show while it has more to show";
    view.SetScrollSizes(MM_TEXT, SIZE{100, 50});
    EXPECT_FALSE(view.GetStyle() & (WS_VSCROLL | WS_HSCROLL)) << "and go once it fits";
}

}  // namespace

namespace {

TEST(MessageLoop, RegisteredClassesLongsAndInsertMarkers)
{
    UiTestApp ui;
    // Declared before the windows, so the brush their class paints with outlives them.
    CBrush red(RGB(255, 0, 0));
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)red.m_hObject);
    EXPECT_STREQ(cls, AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)red.m_hObject)) << "the same class again";
    CWnd parent, a, b;
    ASSERT_TRUE(parent.CreateEx(0, "UiWindow", "p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    // For a child window the menu argument carries its id, which is read back below through
    // GWL_ID.
    ASSERT_TRUE(a.CreateEx(0, cls, "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent.m_hWnd, (HMENU)(intptr_t)7));
    ASSERT_TRUE(b.CreateEx(0, cls, "b", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent.m_hWnd, (HMENU)(intptr_t)8));
    ui.Pump();
    CClientDC dc(&a);
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 0, 0)) << "the class's background erased the window";
    EXPECT_EQ(GetWindowLongA(a.m_hWnd, GWL_ID), 7);
    EXPECT_TRUE(GetWindowLongA(a.m_hWnd, GWL_STYLE) & WS_CHILD);
    // Both children cover the same 50 by 50 area, so the stacking order alone decides which one is
    // found.
    EXPECT_EQ(parent.ChildWindowFromPoint(POINT{10, 10}), &a) << "a new child goes below the earlier ones";
    // The two flags make the zero position and size ignored, so only the stacking order changes.
    b.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(parent.ChildWindowFromPoint(POINT{10, 10}), &b);
    b.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(parent.ChildWindowFromPoint(POINT{10, 10}), &a);
}

}  // namespace
