// What worker threads touch while the UI thread runs: a status bar's panes
// and the pointer position a posted message carries. Run under ThreadSanitizer.
// And a toolbar erased without a device context.

#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(ThreadRace, StatusBarPaneSetFromAWorkerWhileTheUiThreadUpdatesIt)
{
    UiTestApp ui;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "Status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 200}));
    CStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(status.SetIndicators(indicators, 2));
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // The worker writes only pane 1 and the UI thread only pane 0, so the contention is over
        // the state the status bar keeps for both.
        for (int i = 0; i < 300 && !stop; ++i) {
            status.SetPaneText(1, ("frame " + std::to_string(i)).c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Set after the loop, so it is the worker's last text however many passes were made.
        status.SetPaneText(1, "done");
    });
    for (int i = 0; i < 200; ++i) {
        status.SetPaneText(0, i % 2 ? "Ready" : "Playing");   // the UI thread's own updates
        status.UpdateWindow();
        // Pumping between updates mixes the worker's changes with painting and message handling.
        ui.Pump(2);
    }
    // Join first, so that "done" has been set, then pump so that anything still queued is applied
    // before the pane is read.
    worker.join();
    ui.Pump();
    EXPECT_STREQ(status.GetPaneText(1), "done") << "the worker's last text is the one shown";
    frame.DestroyWindow();
}

TEST(ThreadRace, MessagesPostedFromAWorkerWhileThePointerMoves)
{
    UiTestApp ui;
    CWnd target;
    ASSERT_TRUE(target.CreateEx(0, "UiWindow", "target", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; i < 500 && !stop; ++i)
            ::PostMessageA(target.m_hWnd, WM_NULL, 0, 0);
    });
    // The pointer runs through x 10 to 109 and y 10 to 59 while the worker posts, so the position
    // is written and read at the same time.
    for (int i = 0; i < 500; ++i)
        InjectMouse(WM_MOUSEMOVE, POINT{10 + i % 100, 10 + i % 50}, 0);
    worker.join();
    MSG m;
    int seen = 0;
    // Runs after the join, and no message was taken out in the meantime, so the posted ones are
    // all waiting in the queue.
    while (PeekMessageA(&m, target.m_hWnd, 0, 0, PM_REMOVE)) {
        if (m.message == WM_NULL) {
            ++seen;
            // The upper bounds are one past the largest injected position. The lower bound is 0
            // and not 10, because a message may be posted before the first move.
            EXPECT_TRUE(m.pt.x >= 0 && m.pt.x < 110 && m.pt.y >= 0 && m.pt.y < 60) << m.pt.x << "," << m.pt.y;
        } else {
            DispatchMessageA(&m);   // the paint, the moves
        }
    }
    EXPECT_EQ(seen, 500);
    target.DestroyWindow();
}

TEST(ThreadRace, ToolbarEraseWithoutADeviceContext)
{
    UiTestApp ui;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 100}));
    CToolBar toolbar;
    ASSERT_TRUE(toolbar.CreateEx(&frame, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT));
    // wParam normally carries the device context. With 0 there is nothing to draw on, and the
    // result 0 says that the background was not erased.
    EXPECT_EQ(toolbar.SendMessage(WM_ERASEBKGND, 0, 0), 0) << "nothing erased, nothing broken";
    frame.DestroyWindow();
}

}  // namespace
