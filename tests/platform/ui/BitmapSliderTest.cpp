/*
 * Drives a CBitmapSlider with simulated mouse and key input and checks both its position and the
 * messages it posts to its parent dialog. The fixture builds the dialog from the registered
 * template and subclasses its static as the slider. ControlHost records each slider message with
 * the control id and the position, so Positions returns the path of the thumb in order. Posted
 * messages reach that record once the queue is pumped, so the drag and key tests pump before they
 * read it.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDialog = 31004;
constexpr int kFader = 1118;
// The fader of a VU strip is a static of the template that the slider subclasses.
const UiDialogItemRes kItems[] = {
    {"Static", "", kFader, 10, 10, 11, 80, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0},
};
// The constructor registers the table, which keeps pointers into kItems, so both are static and
// exist before a fixture runs.
const TestTemplate kTemplate(kDialog, 40, 100, kItems, 1, "Strip");

struct Fixture {
    UiTestApp app;
    ControlHost host{kDialog};
    CBitmapSlider fader;
    Fixture()
    {
        EXPECT_TRUE(host.Create(kDialog, nullptr));
        host.ShowWindow(SW_SHOW);
        fader.SubclassDlgItem(kFader, &host);
        fader.SetVertical(TRUE);
        fader.SetMargin(1);
        fader.SetRange(0, 100);
        fader.SetPos(0);
        fader.DrawFocusRect(FALSE);
        app.Pump();
    }
    ~Fixture()
    {
        // The slider lets go of the window while the window still exists.
        fader.UnsubclassWindow();
        host.DestroyWindow();
    }
    std::vector<UINT> Positions(UINT message) const { return host.Codes(message, kFader); }
};

TEST(BitmapSlider, DragPostsMovingThenReleased)
{
    Fixture f;
    RECT r;
    f.fader.GetClientRect(&r);
    const int x = r.right / 2;
    f.app.MouseDown(f.fader.m_hWnd, POINT{x, 4});   // on the thumb at the top
    f.app.MouseMove(f.fader.m_hWnd, POINT{x, r.bottom / 2});
    f.app.MouseMove(f.fader.m_hWnd, POINT{x, r.bottom + 40});   // past the end
    f.app.MouseUp(f.fader.m_hWnd, POINT{x, r.bottom + 40});
    f.app.Pump();
    EXPECT_EQ(f.fader.GetPos(), 100);
    const auto moving = f.Positions(WM_BITMAPSLIDER_MOVING);
    ASSERT_GE(moving.size(), 2u);
    EXPECT_GT(moving.front(), 30u);
    EXPECT_LT(moving.front(), 70u) << "the middle of the travel";
    EXPECT_EQ(moving.back(), 100u);
    EXPECT_EQ(f.Positions(WM_BITMAPSLIDER_MOVED), std::vector<UINT>{100});
}

TEST(BitmapSlider, KeysMoveWithinTheRange)
{
    Fixture f;
    f.fader.SetPos(50);
    f.fader.SetPageSize(10);
    f.fader.SetFocus();
    struct Case { UINT key; int pos; };
    // Each case starts where the one before ended: 50, 51, 50, 60, 50, 100, then VK_DOWN stays at
    // 100 and VK_HOME gives 0.
    const Case cases[] = {{VK_DOWN, 51}, {VK_UP, 50}, {VK_NEXT, 60}, {VK_PRIOR, 50}, {VK_END, 100}, {VK_DOWN, 100}, {VK_HOME, 0}};
    for (const Case& c : cases) {
        f.app.KeyPress(c.key);
        f.app.Pump();
        EXPECT_EQ(f.fader.GetPos(), c.pos) << c.key;
    }
    // A key that changes nothing posts nothing.
    EXPECT_EQ(f.Positions(WM_BITMAPSLIDER_MOVING), (std::vector<UINT>{51, 50, 60, 50, 100, 0}));
    EXPECT_TRUE(f.Positions(WM_BITMAPSLIDER_MOVED).empty());
}

TEST(BitmapSlider, SetPosIsKeptInTheRangeAndDrawn)
{
    Fixture f;
    f.fader.SetPos(250);
    EXPECT_EQ(f.fader.GetPos(), 100);
    // The reversed limits are swapped to 10..20, and the position of 100 drops to the new maximum
    // of 20.
    f.fader.SetRange(20, 10);
    EXPECT_EQ(f.fader.GetRangeMin(), 10);
    EXPECT_EQ(f.fader.GetPos(), 20);
    EXPECT_FALSE(f.fader.SetBitmapThumb(999999)) << "a missing bitmap is refused, the default thumb stays";
    f.fader.SetRange(0, 100);
    f.fader.SetPos(25);
    EXPECT_TRUE(f.Positions(WM_BITMAPSLIDER_MOVING).empty()) << "setting the position is not a move";
    EXPECT_FALSE(f.app.SavePng(f.host, "bitmapslider.png").empty());
}

}  // namespace
