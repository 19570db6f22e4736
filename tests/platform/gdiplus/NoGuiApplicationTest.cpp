// Text without a QGuiApplication (a kernel thread in a program that never made
// one): a status, never a crash; everything else still draws.

#include "GdiPlusSession.h"

using namespace Gdiplus;
using gdiplus_test::At;
using gdiplus_test::Session;

namespace {

TEST(NoGuiApplication, TextAnswersWrongStateAndShapesStillDraw)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    Session gdi;
    Bitmap b(20, 10, PixelFormat32bppARGB);
    Graphics g(&b);
    Font font(L"Arial", 12, FontStyleBold, UnitPixel);
    EXPECT_EQ(font.GetLastStatus(), Ok);
    SolidBrush ink(Color(Color::White));
    EXPECT_EQ(g.DrawString(L"12", -1, &font, PointF(0, 0), &ink), WrongState);
    RectF box;
    EXPECT_EQ(g.MeasureString(L"12", -1, &font, PointF(0, 0), &box), WrongState);
    EXPECT_EQ(g.FillRectangle(&ink, 0, 0, 2, 2), Ok);
    EXPECT_EQ(At(b, 1, 1), 0xFFFFFFFFu);
}

}  // namespace
