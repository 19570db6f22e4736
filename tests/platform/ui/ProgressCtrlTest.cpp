/*
 * Checks a progress bar's position arithmetic, its painting and its use from a second thread. Both
 * tests create the dialog, attach a CProgressCtrl to the window the template made, and detach it
 * before the host is destroyed. The first test runs as one sequence, so each expected position
 * depends on the calls before it. The second keeps the UI loop running while a worker reads and
 * sets the position.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kDialog = 31007;
constexpr int kBar = 700;
const UiDialogItemRes kItems[] = {
    {"msctls_progress32", "", kBar, 6, 6, 120, 10, WS_CHILD | WS_VISIBLE, 0},
};
const TestTemplate kTemplate(kDialog, 132, 22, kItems, 1, "Progress");

TEST(ProgressCtrl, PositionsStayInTheRange)
{
    UiTestApp app;
    ControlHost host(kDialog);
    ASSERT_TRUE(host.Create(kDialog, nullptr));
    host.ShowWindow(SW_SHOW);
    CProgressCtrl bar;
    bar.SubclassDlgItem(kBar, &host);
    int lo = -1, hi = -1;
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    struct Case { int set; int previous; int now; };
    // The cases run in order, and each previous value is the position the case before left behind.
    // Values outside the range are clamped: 130 becomes 100 and -5 becomes 0.
    const Case cases[] = {{40, 0, 40}, {130, 40, 100}, {-5, 100, 0}, {100, 0, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar.SetPos(c.set), c.previous);
        EXPECT_EQ(bar.GetPos(), c.now);
    }
    bar.SetRange32(0, 50);
    EXPECT_EQ(bar.GetPos(), 50) << "a narrower range takes the position in";
    bar.SetPos(45);
    bar.SetStep(10);
    // StepIt returns the position before the step. 45 + 10 = 55 passes the end at 50, and the 5
    // left over becomes the new position.
    EXPECT_EQ(bar.StepIt(), 45);
    EXPECT_EQ(bar.GetPos(), 5) << "stepping past the end starts again";
    bar.OffsetPos(20);
    EXPECT_EQ(bar.GetPos(), 25);
    bar.SetBarColor(RGB(0, 90, 200));
    app.Pump();
    const std::string png = app.SavePng(host, "progress.png");
    ASSERT_FALSE(png.empty());
    // Half of the bar is filled: its left quarter has the bar colour, its right quarter does not.
    CDC* dc = bar.GetDC();
    RECT r;
    bar.GetClientRect(&r);
    // The position is 25 in a range of 0 to 50, so the fill ends at half the width, between the
    // two sampled points.
    EXPECT_EQ(dc->GetPixel(r.right / 4, r.bottom / 2), RGB(0, 90, 200));
    EXPECT_NE(dc->GetPixel(r.right * 3 / 4, r.bottom / 2), RGB(0, 90, 200));
    bar.ReleaseDC(dc);
    bar.UnsubclassWindow();
    host.DestroyWindow();
}

TEST(ProgressCtrl, SetFromAnotherThread)
{
    // The transport panel's status thread reads and sets the buffer bar while the UI thread runs its loop.
    UiTestApp app;
    ControlHost host(kDialog);
    ASSERT_TRUE(host.Create(kDialog, nullptr));
    CProgressCtrl bar;
    bar.SubclassDlgItem(kBar, &host);
    std::atomic<bool> done{false};
    std::atomic<int> last{-1};
    std::thread status([&] {
        // The bar already stands at 0, so the first pass only reads; the passes for 10 to 100 each
        // read and then set.
        for (int fill = 0; fill <= 100; fill += 10)
            if (bar.GetPos() != fill)
                bar.SetPos(fill);
        last = bar.GetPos();
        done = true;
    });
    // The loop must keep running until the worker is finished. Joining first would block the UI
    // thread while the worker may still need it.
    EXPECT_TRUE(app.PumpUntil([&] { return done.load(); }, 5000));
    status.join();
    EXPECT_EQ(last.load(), 100);
    EXPECT_EQ(bar.GetPos(), 100);
    bar.UnsubclassWindow();
    host.DestroyWindow();
}

}  // namespace
