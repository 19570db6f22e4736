// The presenter sends the display only the part of a window's picture that
// changed since the last one.

#include "platform/ui/Compositor.h"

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
    }
    EXPECT_EQ(UiChangedArea(QImage(), before), before.rect()) << "a first picture goes whole";
    EXPECT_EQ(UiChangedArea(before, QImage(80, 48, QImage::Format_RGB32)), QRect(0, 0, 80, 48)) << "a resize";
}
