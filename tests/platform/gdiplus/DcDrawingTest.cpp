// Graphics on the window layer's DCs: memory DCs and window pictures, with
// the DC's origins and clip.

#include "GdiPlusSession.h"

#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

using namespace Gdiplus;
using gdiplus_test::Session;

namespace {

// Background that Canvas fills in and the checks expect wherever nothing may have been drawn.
const COLORREF kWhite = RGB(255, 255, 255);

// A memory DC with its own white bitmap. The destructor selects the old bitmap back because
// members go in reverse order: without that, bitmap would be deleted while the DC still holds it.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Canvas(int cx, int cy)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, cx, cy);
        old = dc.SelectObject(&bitmap);
        RECT all{0, 0, cx, cy};
        dc.FillSolidRect(&all, kWhite);
    }
    ~Canvas() { dc.SelectObject(old); }
};

// A thumbnail: red on the left half, blue on the right.
void PaintThumbnail(Bitmap& b)
{
    Graphics g(&b);
    SolidBrush red(Color(255, 200, 0, 0)), blue(Color(255, 0, 0, 120));
    g.FillRectangle(&red, 0, 0, int(b.GetWidth()) / 2, int(b.GetHeight()));
    g.FillRectangle(&blue, int(b.GetWidth()) / 2, 0, int(b.GetWidth()) / 2, int(b.GetHeight()));
}

TEST(DcDrawing, LandsAtTheViewportOriginScaledAndInGrey)
{
    UiTestApp app;
    Session gdi;
    Canvas canvas(40, 20);
    Bitmap thumb(4, 2, PixelFormat32bppRGB);
    PaintThumbnail(thumb);
    ImageAttributes grey;
    grey.SetOutputChannel(ColorChannelFlagsK, ColorAdjustTypeBitmap);

    // With this origin a rectangle at (0, 0) of 8 by 4 covers columns 10 to 17 and rows 5 to 8 of
    // the canvas.
    canvas.dc.SetViewportOrg(10, 5);   // items draw in local coordinates
    {
        Graphics g(canvas.dc.GetSafeHdc());
        ASSERT_EQ(g.GetLastStatus(), Ok);
        // Enlarging 4 by 2 to 8 by 4 turns one source pixel into a flat 2 by 2 block, so exact
        // colours can be compared.
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        ASSERT_EQ(g.DrawImage(&thumb, Rect(0, 0, 8, 4), 0, 0, 4, 2, UnitPixel, &grey), Ok);
        ASSERT_EQ(g.DrawImage(&thumb, Rect(12, 0, 8, 4)), Ok);
    }
    // GetPixel takes logical coordinates too, so the origin goes back to zero before the checks
    // use canvas positions.
    canvas.dc.SetViewportOrg(0, 0);
    // The K channel drawn as grey is the largest of the three components: (200, 0, 0) gives 200
    // and (0, 0, 120) gives 120.
    EXPECT_EQ(canvas.dc.GetPixel(10, 5), RGB(200, 200, 200)) << "red's K channel";
    EXPECT_EQ(canvas.dc.GetPixel(17, 8), RGB(120, 120, 120)) << "blue's K channel";
    // The next three points lie just left of, right of and below the grey picture, where a wrong
    // origin or size would show.
    EXPECT_EQ(canvas.dc.GetPixel(9, 5), kWhite);
    EXPECT_EQ(canvas.dc.GetPixel(18, 5), kWhite);
    EXPECT_EQ(canvas.dc.GetPixel(10, 9), kWhite);
    EXPECT_EQ(canvas.dc.GetPixel(22, 6), RGB(200, 0, 0)) << "in colour without attributes";
    EXPECT_EQ(canvas.dc.GetPixel(29, 6), RGB(0, 0, 120));
}

TEST(DcDrawing, KeepsInsideTheClip)
{
    UiTestApp app;
    Session gdi;
    Canvas canvas(20, 10);
    const int saved = canvas.dc.SaveDC();
    // Right and bottom edges are exclusive, so columns and rows 2 to 5 stay open.
    canvas.dc.IntersectClipRect(2, 2, 6, 6);
    {
        Graphics g(canvas.dc.GetSafeHdc());
        // Clear has to obey the clip as well: black at (1, 1) would mean it had painted the whole
        // canvas.
        ASSERT_EQ(g.Clear(Color(255, 0, 0, 0)), Ok);
        SolidBrush green(Color(255, 0, 255, 0));
        ASSERT_EQ(g.FillRectangle(&green, 0, 0, 20, 10), Ok);
    }
    canvas.dc.RestoreDC(saved);   // reading outside a clip answers CLR_INVALID
    EXPECT_EQ(canvas.dc.GetPixel(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(canvas.dc.GetPixel(5, 5), RGB(0, 255, 0));
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), kWhite);
    EXPECT_EQ(canvas.dc.GetPixel(6, 2), kWhite);
}

TEST(DcDrawing, WindowPictureKeepsWhatWasDrawn)
{
    UiTestApp app;
    Session gdi;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "UiWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 220, 90, nullptr, nullptr));
    app.Pump();
    Bitmap thumb(64, 36, PixelFormat32bppRGB);
    PaintThumbnail(thumb);
    ImageAttributes grey;
    grey.SetOutputChannel(ColorChannelFlagsK, ColorAdjustTypeBitmap);
    {
        CClientDC dc(&wnd);
        Graphics g(dc.GetSafeHdc());
        g.Clear(Color(255, 40, 44, 52));
        ASSERT_EQ(g.DrawImage(&thumb, Rect(8, 8, 96, 54)), Ok);
        ASSERT_EQ(g.DrawImage(&thumb, Rect(112, 8, 96, 54), 0, 0, 64, 36, UnitPixel, &grey), Ok);
        Pen frame(Color(255, 255, 200, 0), 1.0f);
        // The outline reaches from x to x + w, here columns 111 to 208 and rows 7 to 62, which is
        // one pixel outside the picture at 112 to 207 by 8 to 61.
        g.DrawRectangle(&frame, 111, 7, 97, 55);
        Font font(L"Arial", 12, FontStyleBold, UnitPixel);
        SolidBrush ink(Color(255, 230, 230, 230));
        StringFormat centred;
        centred.SetAlignment(StringAlignmentCenter);
        ASSERT_EQ(g.DrawString(L"Cam 1", -1, &font, RectF(8, 66, 96, 18), &centred, &ink), Ok);
        ASSERT_EQ(g.DrawString(L"Cam 2 (grey)", -1, &font, RectF(112, 66, 96, 18), &centred, &ink), Ok);
    }
    app.Pump();
    // A second DC reads the pixels, so the test sees what the window kept after the drawing DC was
    // released. The points lie well inside flat areas, away from the red and blue seam that
    // scaling may blend.
    CClientDC check(&wnd);
    EXPECT_EQ(check.GetPixel(20, 30), RGB(200, 0, 0));
    EXPECT_EQ(check.GetPixel(124, 30), RGB(200, 200, 200));
    EXPECT_EQ(check.GetPixel(111, 30), RGB(255, 200, 0));
    EXPECT_EQ(check.GetPixel(4, 4), RGB(40, 44, 52));
    EXPECT_FALSE(app.SavePng(wnd, "gdiplus-window.png").empty());
}

}  // namespace
