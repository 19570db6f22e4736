// The presenter puts together and sends the display only the part of a
// window's picture that changed since the last one.

#include "platform/ui/Compositor.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

TEST(ChangedArea, IsTheSmallestRectangleAroundTheChangedPixels)
{
    QImage before(64, 48, QImage::Format_RGB32);
    before.fill(0xFF202020);
    struct Case {
        const char* name;
        std::vector<QPoint> changed;
        QRect expected;
    };
    // The expected rectangle spans the extremes of all rows. In the fourth case x runs from 4 to
    // 31 and y from 2 to 20, which gives a width of 28 and a height of 19.
    const std::vector<Case> cases = {
        {"nothing", {}, QRect()},
        {"one pixel", {{10, 5}}, QRect(10, 5, 1, 1)},
        {"first and last pixel", {{0, 0}, {63, 47}}, QRect(0, 0, 64, 48)},
        {"a column that grows left on a later row", {{30, 2}, {31, 2}, {4, 20}}, QRect(4, 2, 28, 19)},
        {"the last column only", {{63, 10}, {63, 11}}, QRect(63, 10, 1, 2)},
    };
    for (const Case& c : cases) {
        QImage after = before.copy();
        for (const QPoint& p : c.changed)
            after.setPixel(p, 0xFFFF0000);
        EXPECT_EQ(UiChangedArea(before, after), c.expected) << c.name;
        // The same picture as an area of a larger one, answered in the area's coordinates.
        QImage larger(100, 70, QImage::Format_RGB32);
        // Green differs from every pixel of the pictures compared, so reading even one pixel
        // outside the area would widen the result.
        larger.fill(0xFF00FF00);
        // The pixel changed at (10, 5) lies at (30, 14) in the larger picture, yet the answer must
        // still be (10, 5).
        const QRect area(20, 9, 64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                larger.setPixel(area.left() + x, area.top() + y, after.pixel(x, y));
        EXPECT_EQ(UiChangedArea(before, larger, area), c.expected) << c.name << " inside a larger picture";
    }
    // The area would reach x 73 and y 57 in a picture of 64 by 48, so it counts as changed whole
    // although the pixels are the same.
    EXPECT_EQ(UiChangedArea(before, before, QRect(10, 10, 64, 48)), QRect(0, 0, 64, 48)) << "an area past the picture";
    EXPECT_EQ(UiChangedArea(QImage(), before), before.rect()) << "a first picture goes whole";
    EXPECT_EQ(UiChangedArea(before, QImage(80, 48, QImage::Format_RGB32)), QRect(0, 0, 80, 48)) << "a resize";
}

// While no window moves, the presenter puts together again only the windows
// drawn into: the result equals putting the whole window together.
TEST(ChangedArea, RecomposingTheDrawnWindowsEqualsTheWhole)
{
    UiTestApp ui;
    CWnd frame, left, right;
    ASSERT_TRUE(frame.CreateEx(0, "UiFrame", "f", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(left.Create(nullptr, "l", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 90), &frame, 1));
    ASSERT_TRUE(right.Create(nullptr, "r", WS_CHILD | WS_VISIBLE, CRect(150, 20, 250, 120), &frame, 2));
    ui.Pump();
    QImage shown = UiComposeWindow(frame.m_hWnd);
    bool layout = false;
    // Taking the list also empties it, so the next call reports just the two fills below and not
    // the creation of the windows.
    uiwin::TakeDrawnWindows(&layout);

    for (CWnd* drawnInto : {&left, &right}) {
        CClientDC dc(drawnInto);
        CBrush red(RGB(255, 0, 0));
        RECT r{5, 5, 60, 40};
        dc.FillRect(&r, &red);
    }

    const std::vector<HWND> drawn = uiwin::TakeDrawnWindows(&layout);
    EXPECT_FALSE(layout);
    const QRegion area = UiDrawnArea(frame.m_hWnd, drawn);
    RECT frameRect{};
    frame.GetWindowRect(&frameRect);
    // Window rectangles are in screen coordinates, while the composed picture starts at the
    // frame's corner, so the frame's origin is subtracted.
    auto placedOf = [&](CWnd& w) {
        RECT placed{};
        w.GetWindowRect(&placed);
        return QRect(placed.left - frameRect.left, placed.top - frameRect.top, placed.right - placed.left,
                     placed.bottom - placed.top);
    };
    EXPECT_EQ(area, QRegion(placedOf(left)) + QRegion(placedOf(right)));
    // QRect::right() is the last column inside. With left at x 10 to 109 and right starting at
    // 150, the point falls at x 119, in the gap.
    EXPECT_FALSE(area.contains(QPoint(placedOf(left).right() + 10, placedOf(right).top() + 5)))
        << "the frame between the two windows is not put together again";
    // Only the drawn rectangles are composed again, in place over the old picture, which must then
    // match a full composition.
    for (const QRect& r : area) UiComposeWindowArea(frame.m_hWnd, shown, r);
    EXPECT_EQ(shown, UiComposeWindow(frame.m_hWnd));

    // A hidden window's drawing shows nowhere; moving a window changes the layout.
    right.ShowWindow(SW_HIDE);
    // This also clears the list, so the last check sees nothing but the drawing into the hidden
    // window.
    uiwin::TakeDrawnWindows(&layout);
    EXPECT_TRUE(layout);
    {
        CClientDC dc(&right);
        CBrush blue(RGB(0, 0, 255));
        RECT r{0, 0, 10, 10};
        dc.FillRect(&r, &blue);
    }
    EXPECT_TRUE(UiDrawnArea(frame.m_hWnd, uiwin::TakeDrawnWindows(&layout)).isEmpty());
}
