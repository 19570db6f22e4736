/*
 * Exercises the controls, tooltips, cursors and profile storage of the UI layer by sending
 * simulated mouse and key input and checking what the controls report back. Most tests build a
 * parent window whose message handlers append to vectors, clear those vectors, act, let messages
 * be pumped, and then compare what was recorded. Appearance is checked through pixels, read either
 * from a saved picture of the parent or from a device context. The application object has to exist
 * before the windows, so it is the first thing a test constructs.
 */
#include "platform/ui/Mfc.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/UiTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One scroll report as the parent received it; the sender's handle is null when the message named
// no control.
struct ScrollEvent {
    UINT code;
    int pos;
    HWND from;
};

// A parent that writes down what its controls tell it.
class CControlHost : public CWnd {
public:
    std::vector<ScrollEvent> scrolls;
    std::vector<UINT> notifications;
    std::vector<UINT> drawn;
    std::vector<std::string> colours;
    // Sliders report through this handler too, so the slider test reads the same list as the
    // scroll bar test. It only records and never sets a position, which is why a bar stays where
    // it was.
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        scrolls.push_back({code, (int)pos, bar ? bar->m_hWnd : nullptr});
    }
    afx_msg void OnTabChange(NMHDR*, LRESULT*) { notifications.push_back(TCN_SELCHANGE); }
    afx_msg void OnTabChanging(NMHDR*, LRESULT*) { notifications.push_back(TCN_SELCHANGING); }
    afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT dis) { drawn.push_back(dis->itemID); }
    // The record joins the kind and the control's id, so a static with id 400 is found as the
    // number CTLCOLOR_STATIC, a colon and 400. The returned brush still belongs to this window;
    // the control only fills with it.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
    {
        colours.push_back(std::to_string(kind) + ":" + (wnd ? std::to_string(wnd->GetDlgCtrlID()) : "?"));
        dc->SetTextColor(RGB(255, 255, 0));
        return (HBRUSH)m_brush.m_hObject;
    }
    // A member rather than a local, because its handle is used after OnCtlColor has returned.
    CBrush m_brush{RGB(10, 20, 30)};
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CControlHost, CWnd)
    ON_WM_HSCROLL()
    ON_NOTIFY(TCN_SELCHANGE, 300, OnTabChange)
    ON_NOTIFY(TCN_SELCHANGING, 300, OnTabChanging)
    ON_WM_DRAWITEM()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

struct Host {
    // Declared before the window so that it is constructed first and destroyed last.
    UiTestApp app;
    CControlHost host;
    Host()
    {
        // An EXPECT, because the fatal ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(host.CreateEx(0, "UiWindow", "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr));
        app.Pump();
    }
};

TEST(Controls, ScrollBarReportsLinePageAndThumbCodesAndKeepsItsRange)
{
    Host h;
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_HORZ | WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 16}, &h.host, 200));
    // Range 0 to 30000, page 3000, and a requested position of 40000, deliberately past the end.
    // The highest position a page allows is max - page + 1, here 30000 - 3000 + 1 = 27001.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 30000, 3000, 40000, 0};
    bar.SetScrollInfo(&si);
    EXPECT_EQ(bar.GetScrollPos(), 30000 - 3000 + 1) << "the position stops where the page reaches the end";
    // Back to the left end, so that x 200 in the cases below lies on the track to the right of the
    // thumb.
    bar.SetScrollPos(0);
    h.app.Pump();

    struct Case { POINT at; UINT code; };
    // The bar is 300 wide: x 5 and x 295 fall on the arrows at its ends and x 200 on the track.
    // The parent never moves the bar, so each case starts from position 0 again.
    const Case cases[] = {
        {{5, 8}, SB_LINELEFT},
        {{295, 8}, SB_LINERIGHT},
        {{200, 8}, SB_PAGERIGHT},
    };
    for (const auto& c : cases) {
        h.host.scrolls.clear();
        h.app.Click(bar.m_hWnd, c.at);
        // Fatal, because front() and back() below must not be called on an empty vector.
        ASSERT_FALSE(h.host.scrolls.empty()) << c.code;
        EXPECT_EQ(h.host.scrolls.front().code, c.code);
        EXPECT_EQ(h.host.scrolls.front().from, bar.m_hWnd);
        // Only the first and last reports are fixed; repeats in between would not fail the test.
        EXPECT_EQ(h.host.scrolls.back().code, (UINT)SB_ENDSCROLL);
    }

    // Dragging the thumb: tracking positions, then the final position; the bar
    // itself moves only when its owner sets the position.
    h.host.scrolls.clear();
    // With the bar at 0 the press at x 20 takes the thumb. The press itself reports nothing: the
    // first report recorded already carries a position past 10000, from the move to x 150.
    h.app.MouseDown(bar.m_hWnd, POINT{20, 8});
    h.app.MouseMove(bar.m_hWnd, POINT{150, 8});
    h.app.MouseUp(bar.m_hWnd, POINT{150, 8});
    // At least a tracking report, the final position and one closing report. The index size() - 2
    // below relies on this.
    ASSERT_GE(h.host.scrolls.size(), 3u);
    EXPECT_EQ(h.host.scrolls[0].code, (UINT)SB_THUMBTRACK);
    const int tracked = h.host.scrolls[0].pos;
    // The bounds are wide on purpose, as the exact value depends on arrow and thumb sizes; the
    // upper one is the highest position worked out above.
    EXPECT_GT(tracked, 10000);
    EXPECT_LE(tracked, 27001);
    EXPECT_EQ(h.host.scrolls[h.host.scrolls.size() - 2].code, (UINT)SB_THUMBPOSITION);
    EXPECT_EQ(h.host.scrolls[h.host.scrolls.size() - 2].pos, tracked);
    EXPECT_EQ(bar.GetScrollPos(), 0);
}

TEST(Controls, SliderMovesItselfAndTellsTheParent)
{
    Host h;
    CSliderCtrl slider;
    // At 210 wide with a range of 200, the channel leaves 5 pixels at each side and one pixel
    // stands for one unit: position p has its thumb centre at x 5 + p.
    ASSERT_TRUE(slider.Create(TBS_HORZ | WS_CHILD | WS_VISIBLE, RECT{0, 20, 210, 44}, &h.host, 201));
    slider.SetRange(0, 200);
    slider.SetPageSize(50);
    slider.SetPos(300);
    EXPECT_EQ(slider.GetPos(), 200) << "clamped to the range";
    slider.SetPos(0);
    // A click on the channel pages towards the pointer; it does not jump there.
    h.host.scrolls.clear();
    // x 150 would be position 145, but one page from 0 gives 50. Unlike the scroll bar, the slider
    // has changed its own position by the time the parent hears of it.
    h.app.Click(slider.m_hWnd, POINT{150, 12});
    ASSERT_FALSE(h.host.scrolls.empty());
    EXPECT_EQ(h.host.scrolls.front().code, (UINT)TB_PAGEDOWN);
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_EQ(h.host.scrolls.back().code, (UINT)TB_ENDTRACK);
    // The thumb centre is now at x 55, so x 10 lies to its left and the click pages back from 50
    // to 0.
    h.app.Click(slider.m_hWnd, POINT{10, 12});
    EXPECT_EQ(slider.GetPos(), 0) << "and back";

    // The thumb is dragged from where it was taken.
    h.host.scrolls.clear();
    // The thumb centre is at x 5, so the press at x 6 takes it. Moving 100 pixels gives about 100
    // units; the tolerance of 2 allows for rounding.
    h.app.MouseDown(slider.m_hWnd, POINT{6, 12});
    h.app.MouseMove(slider.m_hWnd, POINT{106, 12});
    h.app.MouseUp(slider.m_hWnd, POINT{106, 12});
    ASSERT_FALSE(h.host.scrolls.empty());
    EXPECT_EQ(h.host.scrolls.front().code, (UINT)TB_THUMBTRACK);
    EXPECT_NEAR(slider.GetPos(), 100, 2);
    EXPECT_EQ(h.host.scrolls.back().code, (UINT)TB_ENDTRACK);

    h.host.scrolls.clear();
    // KeyPress is given no window here, so the slider needs the focus to get the key. One page
    // from about 100 ends near 150.
    slider.SetFocus();
    h.app.KeyPress(VK_NEXT);
    EXPECT_NEAR(slider.GetPos(), 150, 2) << "a page";
    ASSERT_FALSE(h.host.scrolls.empty());
    EXPECT_EQ(h.host.scrolls.front().code, (UINT)TB_PAGEDOWN);
}

TEST(Controls, SliderDrawsItsTicks)
{
    Host h;
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(TBS_HORZ | TBS_AUTOTICKS | WS_CHILD | WS_VISIBLE, RECT{0, 20, 210, 44}, &h.host, 202));
    slider.SetRange(0, 200);
    slider.SetTicFreq(50);
    // At 200 the thumb centre is at x 205, away from the four ticks that are sampled.
    slider.SetPos(200);   // the thumb out of the way
    const std::string path = h.app.SavePng(h.host, "slider-ticks.png");
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    // Ticks under the channel at 0, 50, 100, 150 (x 5, 55, 105, 155), none between.
    const int y = 20 + 24 - 3;
    // The row is y 41: the slider's top at 20, plus its height of 24, less 3. x 30 lies midway
    // between the ticks at 5 and 55, so it gives the plain background to compare with.
    const QRgb background = shot.pixel(30, y);
    for (int x : {5, 55, 105, 155})
        EXPECT_NE(shot.pixel(x, y), background) << "a tick at " << x;
    EXPECT_EQ(shot.pixel(80, y), background) << "no tick between";
}

TEST(Controls, OwnerDrawnTabsAskTheParentAndReportTheChange)
{
    Host h;
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH | WS_CHILD | WS_VISIBLE, RECT{0, 60, 400, 90}, &h.host, 300));
    // With TCS_FIXEDWIDTH the item width comes from here and not from the label, which the 100
    // pixel check below depends on.
    tabs.SetItemSize(CSize(100, 22));
    tabs.InsertItem(0, "Main");
    tabs.InsertItem(1, "Second");
    tabs.InsertItem(2, "Third");
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    RECT second;
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    EXPECT_EQ(second.right - second.left, 100);
    // Cleared before the pump, so the list must come from the painting that follows: one request
    // per item, in index order.
    h.host.drawn.clear();
    h.app.Pump();
    EXPECT_EQ(h.host.drawn, (std::vector<UINT>{0, 1, 2})) << "each item drawn by the parent";

    h.host.notifications.clear();
    h.app.Click(tabs.m_hWnd, POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2});
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // The order matters: the parent is asked first and told afterwards. OnTabChanging leaves its
    // result alone, so the change goes ahead.
    EXPECT_EQ(h.host.notifications, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    h.host.notifications.clear();
    tabs.SetCurSel(2);
    EXPECT_TRUE(h.host.notifications.empty()) << "setting the selection in code tells nobody";
    // Item 2 was selected; removing item 0 shifts it down, so the same tab now has index 1.
    tabs.DeleteItem(0);
    EXPECT_EQ(tabs.GetCurSel(), 1) << "the same item stays selected";
}

TEST(Controls, ControlsAskTheParentForTheirColoursBeforePainting)
{
    Host h;
    CStatic label;
    ASSERT_TRUE(label.Create("Level", WS_CHILD | WS_VISIBLE | SS_LEFT, RECT{0, 100, 80, 116}, &h.host, 400));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{90, 100, 200, 120}, &h.host, 401));
    CButton check;
    ASSERT_TRUE(check.Create("Loop", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{210, 100, 300, 116}, &h.host, 402));
    // The controls ask for colours when they paint, so the list is cleared first and filled by the
    // pump.
    h.host.colours.clear();
    h.app.Pump();
    auto has = [&](const std::string& s) {
        return std::find(h.host.colours.begin(), h.host.colours.end(), s) != h.host.colours.end();
    };
    EXPECT_TRUE(has(std::to_string(CTLCOLOR_STATIC) + ":400"));
    EXPECT_TRUE(has(std::to_string(CTLCOLOR_EDIT) + ":401"));
    EXPECT_TRUE(has(std::to_string(CTLCOLOR_BTN) + ":402"));
    // The label is 80 wide and its short text is left-aligned, so x 78 lies beyond the text and
    // shows only the fill.
    CClientDC dc(&label);
    EXPECT_EQ(dc.GetPixel(78, 2), RGB(10, 20, 30)) << "the parent's brush fills the static";
    h.app.SavePng(h.host, "controls.png");
}

TEST(Controls, HoverAndLeaveFollowThePointer)
{
    Host h;
    // Counts hover and leave messages, and asks for tracking again at each mouse move, because a
    // tracking request is used up once its message has been delivered.
    class CHoverWnd : public CWnd {
    public:
        int hovers = 0, leaves = 0;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            if (m == WM_MOUSEHOVER)
                ++hovers;
            if (m == WM_MOUSELEAVE)
                ++leaves;
            if (m == WM_MOUSEMOVE) {
                // The last field is the hover time, one millisecond, so that the test need not
                // wait for the system default.
                TRACKMOUSEEVENT t{sizeof(t), TME_HOVER | TME_LEAVE, m_hWnd, 1};
                TrackMouseEvent(&t);
            }
            return CWnd::WindowProc(m, w, l);
        }
    } strip;
    ASSERT_TRUE(strip.CreateEx(0, "UiWindow", "", WS_CHILD | WS_VISIBLE, 0, 130, 100, 20, h.host.m_hWnd, nullptr));
    h.app.MouseMove(strip.m_hWnd, POINT{10, 10});
    // The hover arrives after a delay and not with the move itself, so the test pumps until it is
    // seen or the time limit passes.
    EXPECT_TRUE(h.app.PumpUntil([&] { return strip.hovers == 1; }, 500));
    // The strip covers x 0 to 100 and y 130 to 150 of the host, so this point is outside it. The
    // strip sees no further move, tracking is not requested again, and the hover count stays at 1.
    h.app.MouseMove(h.host.m_hWnd, POINT{300, 10});
    EXPECT_TRUE(h.app.PumpUntil([&] { return strip.leaves == 1; }, 500));
    EXPECT_EQ(strip.hovers, 1) << "hover comes once per tracking";

    // Synthetic presses go into our own queue, at the absolute position given.
    POINT target{20, 10};
    strip.ClientToScreen(&target);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // Absolute mouse positions run over 65536 steps across the screen. The added 1 makes up for
    // the division rounding down: on a screen 1000 wide, x 120 gives 7864, which maps back to
    // 119.99 and would be cut to 119, while 7865 maps back to 120.01.
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, (DWORD)(target.x * 65536 / cx + 1), (DWORD)(target.y * 65536 / cy + 1), 0, 0);
    h.app.Pump();
    POINT now;
    GetCursorPos(&now);
    // One pixel of tolerance covers the rounding on the way to screen steps and back.
    EXPECT_NEAR(now.x, target.x, 1);
    EXPECT_NEAR(now.y, target.y, 1);
    EXPECT_EQ(WindowFromPoint(now), strip.m_hWnd);
}

TEST(Controls, PlacementProfileAndRecentFiles)
{
    UiTestApp ui;
    CWinApp app("Tessaro");
    app.SetRegistryKey("Qor");
    // A missing entry yields the caller's default.
    EXPECT_EQ(app.GetProfileInt("Settings", "Missing", 7), 7u);
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Level", 42));
    EXPECT_EQ(app.GetProfileInt("Settings", "Level", 0), 42u);
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "Camera A"));
    EXPECT_STREQ(app.GetProfileString("Settings", "Name"), "Camera A");
    EXPECT_EQ(app.GetProfileInt("Settings", "Name", 5), 5u) << "a string is not read as a number";

    app.LoadStdProfileSettings(4);
    // With room for four names, the list after e.prj is e, d, c, b, and a.prj has dropped out.
    // B.PRJ equals b.prj when case is ignored, so that entry moves to the front in its new
    // spelling: B.PRJ, e, d, c.
    for (const char* f : {"a.prj", "b.prj", "c.prj", "d.prj", "e.prj", "B.PRJ"})
        app.AddToRecentFileList(f);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    ASSERT_EQ(app.m_pRecentFileList->GetSize(), 4);
    EXPECT_STREQ((*app.m_pRecentFileList)[0], "B.PRJ") << "the same file again moves to the front";
    EXPECT_STREQ((*app.m_pRecentFileList)[1], "e.prj");
    app.SaveStdProfileSettings();
    EXPECT_STREQ(app.GetProfileString("Recent File List", "File1"), "B.PRJ");
    // Loaded again after saving, so the last name, c.prj, shows that the order survived the trip
    // through the profile. Stored names count from File1, list indexes from 0.
    app.LoadStdProfileSettings(4);
    EXPECT_STREQ((*app.m_pRecentFileList)[3], "c.prj");

    // Begin and End form a pair: the cursor checked after End is a different one from the cursor
    // during the wait.
    app.BeginWaitCursor();
    EXPECT_EQ(UiStandardCursorId(GetCursor()), 32514);
    app.EndWaitCursor();
    EXPECT_EQ(UiStandardCursorId(GetCursor()), 32512);

    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "UiFrame", "f", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    WINDOWPLACEMENT wp{};
    ASSERT_TRUE(frame.GetWindowPlacement(&wp));
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWMAXIMIZED);
    // The left edge at 10 plus the width of 300 gives 310, whatever size the maximised window has.
    EXPECT_EQ(wp.rcNormalPosition.right, 310) << "the normal place is kept while maximised";
    frame.ShowWindow(SW_RESTORE);
    RECT r;
    frame.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 300);
    frame.DestroyWindow();
}

}  // namespace

namespace {

// A window with its own bars, recording what they report.
class CScrolledPane : public CWnd {
public:
    struct Report { UINT message; UINT code; int pos; };
    std::vector<Report> reports;
    // Records first and then passes the message on, so the base class still handles it.
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        // The low word holds the code and the high word the position. The cast to short makes the
        // position signed and limits it to 16 bits, which is plenty for the range of 0 to 99 used
        // here.
        if (m == WM_HSCROLL || m == WM_VSCROLL)
            reports.push_back({m, LOWORD(w), (short)HIWORD(w)});
        return CWnd::WindowProc(m, w, l);
    }
};

TEST(Controls, AWindowsOwnScrollBarsAreDrawnAndReportToIt)
{
    Host h;
    CScrolledPane pane;
    // The 16 extra pixels each way are for the bars: 216 by 116 leaves a client area of 200 by
    // 100. For a child window the menu argument carries its id, here 5.
    ASSERT_TRUE(pane.CreateEx(0, "UiWindow", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 216, 116,
                              h.host.m_hWnd, (HMENU)(intptr_t)5));
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    pane.SetScrollInfo(SB_VERT, &si);
    pane.SetScrollInfo(SB_HORZ, &si);
    RECT client;
    pane.GetClientRect(&client);
    EXPECT_EQ(client.right, 200) << "the vertical bar takes its width from the client";
    EXPECT_EQ(client.bottom, 100);
    const std::string path = h.app.SavePng(h.host, "own-scroll-bars.png");
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    // Picture coordinates start at the host's corner and the pane sits at 10, 10. x 208 of the
    // pane is inside the vertical bar, which begins at 200; x 100 is in the client area.
    EXPECT_NE(shot.pixel(10 + 208, 10 + 50), shot.pixel(10 + 100, 10 + 50)) << "the bar is drawn";

    RECT wr;
    // The bars lie outside the client area, so the points are built from the window rectangle in
    // screen coordinates, which is what InjectMouse is given.
    pane.GetWindowRect(&wr);
    struct Case { POINT at; UINT message; UINT code; };
    // SB_LINEDOWN and SB_PAGEDOWN have the same values as SB_LINERIGHT and SB_PAGERIGHT, so they
    // serve for the horizontal bar as well.
    const Case cases[] = {
        {{wr.left + 208, wr.top + 95}, WM_VSCROLL, SB_LINEDOWN},    // the down arrow
        {{wr.left + 208, wr.top + 5}, WM_VSCROLL, SB_LINEUP},
        {{wr.left + 208, wr.top + 70}, WM_VSCROLL, SB_PAGEDOWN},    // the track below the thumb
        {{wr.left + 190, wr.top + 108}, WM_HSCROLL, SB_LINEDOWN},   // the right arrow
        {{wr.left + 120, wr.top + 108}, WM_HSCROLL, SB_PAGEDOWN},
    };
    for (const auto& c : cases) {
        pane.reports.clear();
        InjectMouse(WM_LBUTTONDOWN, c.at, 0);
        InjectMouse(WM_LBUTTONUP, c.at, 0);
        h.app.Pump();
        // Exactly two, the action and the end: press and release are injected back to back, with
        // no time for the arrow to repeat.
        ASSERT_EQ(pane.reports.size(), 2u) << c.code;
        EXPECT_EQ(pane.reports[0].message, c.message);
        EXPECT_EQ(pane.reports[0].code, c.code);
        EXPECT_EQ(pane.reports[1].code, (UINT)SB_ENDSCROLL);
    }
    // The thumb's drag reports tracking positions, then the final one; the owner moves the bar.
    pane.reports.clear();
    // The drag covers 40 pixels of a bar 100 high. The check for more than 30 leaves the exact
    // thumb size open.
    InjectMouse(WM_LBUTTONDOWN, POINT{wr.left + 208, wr.top + 20}, 0);
    InjectMouse(WM_MOUSEMOVE, POINT{wr.left + 208, wr.top + 60}, 0);
    InjectMouse(WM_LBUTTONUP, POINT{wr.left + 208, wr.top + 60}, 0);
    h.app.Pump();
    ASSERT_GE(pane.reports.size(), 3u);
    EXPECT_EQ(pane.reports[0].code, (UINT)SB_THUMBTRACK);
    EXPECT_GT(pane.reports[0].pos, 30);
    EXPECT_EQ(pane.reports[pane.reports.size() - 2].code, (UINT)SB_THUMBPOSITION);
    // The pane only records and never sets a position, so its bar is still at 0 after the drag.
    EXPECT_EQ(pane.GetScrollPos(SB_VERT), 0);
}

}  // namespace

namespace {

// Finds the first visible tooltip among the direct children of the given window, or null if there
// is none. Tooltips that exist but are hidden are passed over, so null does not mean that no
// tooltip was created.
HWND ShownTip(HWND top)
{
    for (CWnd* c = CWnd::FromHandle(top)->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if (!strcmp(GetUiClassName(c->m_hWnd), "UiToolTipWindow") && c->IsWindowVisible())
            return c->m_hWnd;
    return nullptr;
}

// A window that relays its controls' mouse messages to its tooltip, as the program's panels do.
class CTipHost : public CWnd {
public:
    CToolTipCtrl tips;
    // Pre-translation also offers a parent the messages meant for its children, so one tooltip
    // control here can serve several buttons. The message is relayed and then handled as usual; it
    // is not used up.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // The handle is tested because messages can arrive before the tooltip is created. The
        // range takes in moves and the left, right and middle buttons, but not the wheel.
        if (tips.m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK)
            tips.RelayEvent(msg);
        return CWnd::PreTranslateMessage(msg);
    }
};

TEST(Controls, TooltipsOfControlsShowUnderThePointer)
{
    UiTestApp app;
    CTipHost host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "tips", WS_POPUP | WS_VISIBLE, 100, 100, 300, 150, nullptr, nullptr));
    CButton apply, other;
    ASSERT_TRUE(apply.Create("Applica", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 34}, &host, 1));
    ASSERT_TRUE(other.Create("Altro", WS_CHILD | WS_VISIBLE, RECT{150, 10, 250, 34}, &host, 2));
    ASSERT_TRUE(host.tips.Create(&host));
    // The literal is split because a hex escape runs on as long as hex digits follow: the "a" of
    // "angolo" would otherwise be read as part of \x99.
    host.tips.AddTool(&apply, "Applica le modifiche all\xE2\x80\x99" "angolo");
    app.Pump();
    EXPECT_EQ(ShownTip(host.m_hWnd), nullptr);
    app.MouseMove(apply.m_hWnd, POINT{20, 12});
    HWND tip = ShownTip(host.m_hWnd);
    ASSERT_NE(tip, nullptr) << "the tip shows over its tool";
    char text[128];
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "Applica le modifiche all\xE2\x80\x99" "angolo");
    RECT t, b;
    GetWindowRect(tip, &t);
    apply.GetWindowRect(&b);
    EXPECT_GT(t.top, b.top) << "under the pointer";
    app.SavePng(host, "control-tooltip.png");
    // This button has no tool, but its messages still pass through the host to the same tooltip
    // control, which is how the tip learns that it must hide.
    app.MouseMove(other.m_hWnd, POINT{20, 12});
    EXPECT_EQ(ShownTip(host.m_hWnd), nullptr) << "a control without a tool hides it";
    app.MouseMove(apply.m_hWnd, POINT{20, 12});
    ASSERT_NE(ShownTip(host.m_hWnd), nullptr);
    app.Click(apply.m_hWnd, POINT{20, 12});
    EXPECT_EQ(ShownTip(host.m_hWnd), nullptr) << "a press hides it";
    // Destroys the windows while the objects for the host, the buttons and the tooltip are all
    // still alive.
    host.DestroyWindow();
}


// A button with its own tooltip that sees only its own mouse messages, as
// the program's picture buttons are made.
class CTipButton : public CButton {
public:
    CToolTipCtrl tips;
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (tips.m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK)
            tips.RelayEvent(msg);
        return CButton::PreTranslateMessage(msg);
    }
};

// Counts the visible tooltips, so that a second one left showing is noticed; ShownTip would stop
// at the first. Each child adds 1 if both conditions hold and 0 otherwise.
int ShownTips(HWND top)
{
    int n = 0;
    for (CWnd* c = CWnd::FromHandle(top)->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        n += !strcmp(GetUiClassName(c->m_hWnd), "UiToolTipWindow") && c->IsWindowVisible();
    return n;
}

TEST(Controls, OneTooltipAtATimeGoneWhenThePointerLeavesOrAKeyIsPressed)
{
    UiTestApp app;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "tips", WS_POPUP | WS_VISIBLE, 100, 100, 400, 150, nullptr, nullptr));
    CTipButton buttons[3];
    for (int i = 0; i < 3; ++i) {
        // Buttons span x 10 to 100, 120 to 210 and 230 to 320. The point 380, 120 used later is
        // therefore off all three.
        ASSERT_TRUE(buttons[i].Create("B", WS_CHILD | WS_VISIBLE, RECT{10 + 110 * i, 10, 100 + 110 * i, 34}, &host, 1 + i));
        ASSERT_TRUE(buttons[i].tips.Create(&buttons[i]));
        buttons[i].tips.AddTool(&buttons[i], ("Tip " + std::to_string(i)).c_str());
    }
    app.Pump();
    // Once the pointer is off the buttons no message is relayed, so hiding cannot follow from the
    // move alone. The pause gives time for it and the pump then delivers what has come due.
    auto waitPastTheWatch = [&] {
        Sleep(250);
        app.Pump();
    };
    for (int i = 0; i < 3; ++i) {
        app.MouseMove(buttons[i].m_hWnd, POINT{20, 12});
        // Checked straight after the move, without the pause, so the previous button's tip must
        // already be gone.
        EXPECT_EQ(ShownTips(host.m_hWnd), 1) << "over button " << i << ": its tip alone";
        char text[32] = {};
        GetWindowTextA(ShownTip(host.m_hWnd), text, sizeof text);
        EXPECT_EQ(std::string(text), "Tip " + std::to_string(i));
    }
    // Off every button, where no tooltip hears of the pointer.
    app.MouseMove(host.m_hWnd, POINT{380, 120});
    waitPastTheWatch();
    EXPECT_EQ(ShownTips(host.m_hWnd), 0) << "gone when the pointer left";
    app.MouseMove(buttons[1].m_hWnd, POINT{20, 12});
    ASSERT_EQ(ShownTips(host.m_hWnd), 1);
    // The same wait as before, now with the pointer at rest on the button: time alone must not
    // hide the tip.
    waitPastTheWatch();
    EXPECT_EQ(ShownTips(host.m_hWnd), 1) << "kept while the pointer stays";
    app.KeyPress(buttons[1].m_hWnd, 'A');
    EXPECT_EQ(ShownTips(host.m_hWnd), 0) << "gone at a key press";
    app.MouseMove(buttons[2].m_hWnd, POINT{20, 12});
    EXPECT_EQ(ShownTips(host.m_hWnd), 1) << "and shown again at the next move";
    host.DestroyWindow();
}

}  // namespace

namespace {

TEST(Controls, TheCursorSetShowsOverTheWindowsWidget)
{
    UiTestApp app;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "cursor", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr));
    app.Pump();
    struct Case { const char* id; int shape; };
    const Case cases[] = {{IDC_WAIT, Qt::WaitCursor}, {IDC_SIZEWE, Qt::SizeHorCursor}, {IDC_ARROW, Qt::ArrowCursor}};
    for (const auto& c : cases) {
        SetCursor(LoadCursor(nullptr, c.id));
        // The widget may take up the new shape a little after SetCursor, so the test pumps until
        // the shape matches or the limit is reached.
        EXPECT_TRUE(app.PumpUntil([&] { return UiPresenter::CursorShape(host.m_hWnd) == c.shape; }, 1000)) << c.shape;
    }
    ShowCursor(FALSE);
    EXPECT_TRUE(app.PumpUntil([&] { return UiPresenter::CursorShape(host.m_hWnd) == Qt::BlankCursor; }, 1000));
    // ShowCursor keeps a count, so the hide above has to be matched by a show, or the cursor would
    // stay hidden for tests that run later in the same process.
    ShowCursor(TRUE);
    host.DestroyWindow();
}

}  // namespace
