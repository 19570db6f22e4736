/*
 * Draws small figures, gradients, bitmaps and text through the MFC device context classes and
 * compares the pixels read back with exact colours. Each test starts a UiTestApp before it makes
 * any GDI object, draws on one or more Canvas bitmaps that begin all white, and treats a pixel
 * that is still white as untouched. Pens, brushes and fonts are local objects that live shorter
 * than the canvas they are selected into, so the tests take them out of the DC before they go.
 * Text is checked in a second way too, against a picture that QPainter draws with the same font.
 */
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "platform/ui/DcPixels.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/UiText.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A memory DC on a white bitmap, the usual target of the program's drawing.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Canvas(int cx, int cy)
    {
        dc.CreateCompatibleDC(nullptr);
        // The bitmap has to hold full colour, since the tests read back values such as RGB(30,
        // 120, 200) and not just black and white.
        bitmap.CreateCompatibleBitmap(&dc, cx, cy);
        old = dc.SelectObject(&bitmap);
        RECT all{0, 0, cx, cy};
        // The white ground is what the checks against kWhite rely on: it shows that a drawing call
        // left a pixel alone.
        dc.FillSolidRect(&all, RGB(255, 255, 255));
    }
    // The destructor body runs before the members are destroyed, so the bitmap is out of the DC by
    // the time it is deleted.
    ~Canvas() { dc.SelectObject(old); }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

TEST(GdiPixels, LinesLeaveOutTheirLastPixel)
{
    UiTestApp app;
    // lastDrawn is the pixel one step before the end of the line, and left is the end point
    // itself, which must keep the background.
    struct Case { POINT from, to; POINT lastDrawn, left; };
    // The line from (2,5) to (10,5) paints x = 2 to 9. Drawn from right to left, (10,8) to (2,8),
    // it paints 10 down to 3, so the missing pixel belongs to the end of the stroke and not to a
    // fixed side.
    const Case cases[] = {
        {{2, 5}, {10, 5}, {9, 5}, {10, 5}},    // horizontal
        {{4, 1}, {4, 9}, {4, 8}, {4, 9}},      // vertical
        {{10, 8}, {2, 8}, {3, 8}, {2, 8}},     // right to left
        {{1, 1}, {6, 6}, {5, 5}, {6, 6}},      // diagonal
    };
    for (const auto& c : cases) {
        Canvas canvas(16, 16);
        CPen pen(PS_SOLID, 1, kBlack);
        CPen* old = canvas.dc.SelectObject(&pen);
        canvas.dc.MoveTo(c.from);
        canvas.dc.LineTo(c.to);
        // The pen is destroyed at the end of each round, before the canvas, so the old pen goes
        // back first.
        canvas.dc.SelectObject(old);
        EXPECT_EQ(canvas.At(c.from.x, c.from.y), kBlack) << "first pixel of " << c.from.x << "," << c.from.y;
        EXPECT_EQ(canvas.At(c.lastDrawn.x, c.lastDrawn.y), kBlack) << "pixel before the end";
        EXPECT_EQ(canvas.At(c.left.x, c.left.y), kWhite) << "the end pixel stays out";
    }
}

TEST(GdiPixels, XorTwiceRestoresThePicture)
{
    UiTestApp app;
    Canvas canvas(40, 30);
    RECT band{0, 0, 40, 15};
    canvas.dc.FillSolidRect(&band, RGB(30, 120, 200));
    // One sample lies in the coloured band (rows 0 to 14) and one on the white below it. Both are
    // taken before anything is drawn and serve as the expected picture at the end.
    const COLORREF samples[] = {canvas.At(5, 5), canvas.At(20, 20)};

    CPen pen(PS_DOT, 1, RGB(255, 255, 0));
    CPen* oldPen = canvas.dc.SelectObject(&pen);
    // With no brush only the outline is combined with the picture. A real brush would put the
    // inside through the raster mode as well.
    canvas.dc.SelectStockObject(NULL_BRUSH);
    // Exclusive or undoes itself. On the band the pen turns (30,120,200) into (225,135,200),
    // because 30 ^ 255 is 225 and 120 ^ 255 is 135; the second pass turns 225 back into 30 and 135
    // into 120.
    canvas.dc.SetROP2(R2_XORPEN);
    // The gaps of a dotted pen stay untouched in this mode. In opaque mode they would be painted
    // in the background colour.
    canvas.dc.SetBkMode(TRANSPARENT);
    for (int pass = 0; pass < 2; ++pass) {
        canvas.dc.Rectangle(3, 3, 35, 25);   // the rubber band
        canvas.dc.MoveTo(20, 0);
        canvas.dc.LineTo(20, 30);            // the playhead
        if (pass == 0) {
            // (20,1) lies on the vertical line above the rectangle, whose top edge is row 3, and
            // within the first dash of the dotted pen, so it has to differ after one pass.
            EXPECT_NE(canvas.At(20, 1), samples[0]) << "the first pass changes the picture";
        }
    }
    canvas.dc.SelectObject(oldPen);
    // Every pixel is compared, including (20,3) and (20,24), where the vertical line crosses the
    // outline and a pixel may be combined twice in one pass. An even number of passes restores
    // those as well.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(canvas.At(x, y), y < 15 ? samples[0] : samples[1]) << "pixel " << x << "," << y;
}

TEST(GdiPixels, DottedPenRepeatsWithAFixedPeriod)
{
    UiTestApp app;
    Canvas canvas(30, 3);
    CPen pen(PS_DOT, 1, kBlack);
    CPen* old = canvas.dc.SelectObject(&pen);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.MoveTo(0, 1);
    canvas.dc.LineTo(30, 1);
    canvas.dc.SelectObject(old);
    std::string pattern;
    // Twelve pixels cover two periods of three drawn and three left out, and the pattern begins
    // with a dash at the start of the line.
    for (int x = 0; x < 12; ++x)
        pattern += canvas.At(x, 1) == kBlack ? '#' : '.';
    EXPECT_EQ(pattern, "###...###...");
}

TEST(GdiPixels, RectanglesFillUpToButNotIncludingRightAndBottom)
{
    UiTestApp app;
    Canvas canvas(20, 20);
    // The rectangle covers x = 2 to 7 and y = 3 to 8, six pixels each way. The four checks below
    // take its first and last corner, then the pixels just past the right and the bottom edge.
    RECT r{2, 3, 8, 9};
    CBrush red(RGB(255, 0, 0));
    canvas.dc.FillRect(&r, &red);
    EXPECT_EQ(canvas.At(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(7, 8), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(8, 8), kWhite);
    EXPECT_EQ(canvas.At(7, 9), kWhite);

    // Rectangle: the pen's outline on the edge pixels, the brush inside.
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CBrush green(RGB(0, 255, 0));
    canvas.dc.SelectObject(&blue);
    canvas.dc.SelectObject(&green);
    // The outline falls on columns and rows 10 and 15, and the brush fills 11 to 14, so column 16
    // stays white.
    canvas.dc.Rectangle(10, 10, 16, 16);
    // The blue pen and the green brush are destroyed before the canvas, so stock objects replace
    // them in the DC first.
    canvas.dc.SelectStockObject(BLACK_PEN);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
    EXPECT_EQ(canvas.At(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(15, 15), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(12, 12), RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(16, 12), kWhite);
}

TEST(GdiPixels, GradientEndsAreTheGivenColours)
{
    UiTestApp app;
    struct Case { ULONG mode; int cx, cy; };
    const Case cases[] = {{GRADIENT_FILL_RECT_H, 50, 4}, {GRADIENT_FILL_RECT_V, 4, 50}};
    for (const auto& c : cases) {
        Canvas canvas(c.cx, c.cy);
        // TRIVERTEX colour channels are 16 bits wide, so an 8-bit value moves into the high byte:
        // 219 << 8 is 56064. The second vertex lies on the right and bottom edge, which is itself
        // not painted.
        TRIVERTEX v[2] = {{0, 0, 219 << 8, 219 << 8, 219 << 8, 0}, {c.cx, c.cy, 106 << 8, 106 << 8, 106 << 8, 0}};
        // The two numbers are indexes into v, the upper left vertex and the lower right one.
        GRADIENT_RECT g{0, 1};
        ASSERT_TRUE(canvas.dc.GradientFill(v, 2, &g, 1, c.mode));
        const bool h = c.mode == GRADIENT_FILL_RECT_H;
        EXPECT_EQ(canvas.At(0, 0), RGB(219, 219, 219)) << "start, mode " << c.mode;
        // The end colour is expected on the last painted pixel, 49 of 50, so the blend has to
        // reach 106 exactly inside the rectangle and not one pixel past it.
        EXPECT_EQ(canvas.At(h ? c.cx - 1 : 0, h ? 0 : c.cy - 1), RGB(106, 106, 106)) << "end, mode " << c.mode;
        // Pixel 25 of 50 only has to lie strictly between the ends, which leaves the rounding of
        // the blend open.
        const COLORREF mid = canvas.At(h ? c.cx / 2 : 0, h ? 0 : c.cy / 2);
        EXPECT_GT(GetRValue(mid), 106);
        EXPECT_LT(GetRValue(mid), 219);
        // Across the gradient the colour does not change.
        EXPECT_EQ(canvas.At(h ? 10 : 3, h ? 3 : 10), canvas.At(h ? 10 : 0, h ? 0 : 10));
    }
    Canvas canvas(4, 4);
    TRIVERTEX v[2] = {};
    // Only vertices 0 and 1 exist, so index 5 must make the call fail instead of reading past v.
    GRADIENT_RECT bad{0, 5};
    EXPECT_FALSE(canvas.dc.GradientFill(v, 2, &bad, 1, GRADIENT_FILL_RECT_H)) << "a vertex index past the array";
}

TEST(GdiPixels, ClipRectanglesStayWhereTheyWereSetInDeviceSpace)
{
    UiTestApp app;
    Canvas canvas(30, 30);
    canvas.dc.SetViewportOrg(10, 0);
    canvas.dc.IntersectClipRect(0, 0, 5, 30);   // device 10..15
    canvas.dc.SetViewportOrg(0, 0);             // moving the origin does not move the clip
    RECT all{0, 0, 30, 30};
    canvas.dc.FillSolidRect(&all, kBlack);
    EXPECT_EQ(canvas.At(9, 5), CLR_INVALID) << "outside the clip there is nothing to read";
    RECT box;
    // The clip box comes back in logical units. The origin is at 0,0 again, so these equal device
    // pixels and show 10 to 15.
    canvas.dc.GetClipBox(&box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 15);
    // Without a region the whole bitmap can be read again. This has to come before the checks of
    // columns 9 and 15, which lie outside the clip.
    canvas.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(canvas.At(9, 5), kWhite);
    EXPECT_EQ(canvas.At(10, 5), kBlack);
    EXPECT_EQ(canvas.At(14, 5), kBlack);
    EXPECT_EQ(canvas.At(15, 5), kWhite);

    // SaveDC returns the number of the saved state, and RestoreDC takes that number to bring back
    // the origin 0,0 after it was moved to 5,5.
    const int saved = canvas.dc.SaveDC();
    canvas.dc.SetViewportOrg(5, 5);
    canvas.dc.RestoreDC(saved);
    EXPECT_EQ(canvas.dc.GetViewportOrg(), CPoint(0, 0));
}

TEST(GdiPixels, BitBltCopiesAndCombines)
{
    UiTestApp app;
    Canvas src(10, 10), dst(10, 10);
    // The left half of the source turns blue and the right half keeps the white of the Canvas, so
    // one copy shows both colours arriving in place.
    RECT left{0, 0, 5, 10};
    src.dc.FillSolidRect(&left, RGB(0, 0, 255));
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, 10, 10, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(7, 2), kWhite);
    // SRCINVERT combines source and target by exclusive or. After the copy both are equal, so blue
    // with blue and white with white both give 0, which is black.
    dst.dc.BitBlt(0, 0, 10, 10, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.At(2, 2), kBlack);
    EXPECT_EQ(dst.At(7, 2), kBlack);

    // Drawing into a window outside WM_PAINT stays in its picture.
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "UiWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr));
    // Messages waiting from the creation of the window, such as its first paint, are worked off
    // before the blit. The second Pump shows that later message handling does not wipe the
    // picture.
    app.Pump();
    CClientDC wdc(&wnd);
    wdc.BitBlt(0, 0, 10, 10, &src.dc, 0, 0, SRCCOPY);
    app.Pump();
    EXPECT_EQ(wdc.GetPixel(1, 1), RGB(0, 0, 255));
}

TEST(GdiPixels, TextIsMeasuredAndDrawnWithTheSelectedFont)
{
    UiTestApp app;
    Canvas canvas(200, 40);
    CFont small, large;
    small.CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    // This font differs in height, weight, underline and the spelling of the face name. The checks
    // only ask that the same word becomes wider and taller.
    large.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, "ARIAL");
    canvas.dc.SelectObject(&small);
    const CSize a = canvas.dc.GetTextExtent("Timeline");
    canvas.dc.SelectObject(&large);
    const CSize b = canvas.dc.GetTextExtent("Timeline");
    EXPECT_GT(b.cx, a.cx);
    EXPECT_GT(b.cy, a.cy);

    RECT calc{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only writes the size into the rectangle. With left at 0, right
    // equals the text width that GetTextExtent gave for the same font.
    canvas.dc.DrawText("Timeline", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right, b.cx);

    canvas.dc.SetTextColor(kBlack);
    canvas.dc.SetBkMode(TRANSPARENT);
    RECT box{0, 0, 200, 40};
    canvas.dc.DrawText("Timeline", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Counts every pixel that is no longer pure white, so the pale edge pixels of smoothed letters
    // count as ink too.
    int dark = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            dark += canvas.At(x, y) != kWhite;
    EXPECT_GT(dark, 20) << "the text left ink";
    EXPECT_EQ(canvas.At(2, 2), kWhite) << "centred text keeps away from the corner";

    RECT narrow{0, 0, 30, 20};
    CSize full = canvas.dc.GetTextExtent("A long clip name");
    // The full name is wider than the 30 pixels of the rectangle, so this call has to take the
    // path that shortens the text.
    canvas.dc.DrawText("A long clip name", -1, &narrow, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_GT(full.cx, 30);
    // Both fonts are destroyed before the canvas, so neither may still be selected at the end.
    canvas.dc.SelectStockObject(DEFAULT_GUI_FONT);
}

// Text keeps the pixels the font engine draws it with, however often it is
// drawn (the second time from what the font kept of the first), and a clip
// takes away only what lies outside it.
TEST(GdiPixels, TextDrawnAgainHasTheFontEnginesPixels)
{
    UiTestApp app;
    CFont font;
    font.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    // The reference uses the QFont stored behind the font handle. Building a second QFont by hand
    // could pick other metrics and make the comparison meaningless.
    const QFont qfont = uigdi::Lookup(font.m_hObject, UiGdiObject::Font)->font;
    struct Case {
        const char* text;
        int clipRight;   // 0: no clip
    };
    // The cases bring in an ampersand, which TextOut draws as it stands, and characters of two and
    // three UTF-8 bytes. In the last case the clip at 9 leaves only columns 3 to 8 of text that
    // starts at x = 3.
    const Case cases[] = {{"Clip 4711", 0}, {"Wave, fade & AV", 0}, {"\xc3\x9cber \xc3\xa8 \xe2\x82\xac", 0}, {"Clip 4711", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QImage reference(120, 24, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished before the pixels of the
            // reference are read.
            QPainter p(&reference);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            if (c.clipRight)
                p.setClipRect(QRect(0, 0, c.clipRight, 24));
            p.setFont(qfont);
            p.setPen(QColor(20, 40, 200));
            // QPainter places text by its baseline while TextOut places it by its top, so the
            // ascent is added to y = 4 to make both start at the same height.
            p.drawText(QPoint(3, 4 + QFontMetrics(qfont).ascent()), UiToQString(c.text, -1));
        }
        // Each round gets a fresh canvas but the same font, so whatever the font kept from round
        // one is used in round two.
        for (int round = 0; round < 2; ++round) {
            Canvas canvas(120, 24);
            CFont* old = canvas.dc.SelectObject(&font);
            canvas.dc.SetBkMode(TRANSPARENT);
            canvas.dc.SetTextColor(RGB(20, 40, 200));
            if (c.clipRight)
                canvas.dc.IntersectClipRect(0, 0, c.clipRight, 24);
            canvas.dc.TextOut(3, 4, c.text, -1);
            canvas.dc.SelectObject(old);
            int differing = 0;   // within the clip: GetPixel answers nothing outside it
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < (c.clipRight ? c.clipRight : 120); ++x)
                    differing += canvas.At(x, y) != uidc::ToColorRef(reference.pixel(x, y));
            EXPECT_EQ(differing, 0) << "drawing " << round + 1;
        }
    }
}

}  // namespace

namespace {

TEST(GdiPixels, ArialDigitsHaveArialWidths)
{
    // Fixed timecode boxes are laid out for Arial, whose digits are 0.556 em wide.
    UiTestApp app;
    Canvas canvas(400, 40);
    CFont arial;
    // A negative height sets the em size, here 20 pixels, where a positive one would set the
    // height of the whole cell.
    arial.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    canvas.dc.SelectObject(&arial);
    const CSize digits = canvas.dc.GetTextExtent("0000000000");
    // Ten digits come to 10 * 20 * 0.556 = 111.2 pixels. The tolerance of 4 leaves room for
    // rounding each digit to whole pixels.
    EXPECT_NEAR(digits.cx, 10 * 20 * 0.556, 4);
    canvas.dc.SelectStockObject(DEFAULT_GUI_FONT);
}

TEST(GdiPixels, RasterModesCombinePenAndPictureBitwise)
{
    UiTestApp app;
    // The channels share some bits and differ in others, so the modes give different results. For
    // red, 0xF0 and 0xCC give 0x3C by xor, 0xC0 by and, and 0xFC by or.
    const COLORREF pen = RGB(0xF0, 0x0F, 0x55), dst = RGB(0xCC, 0xAA, 0x33);
    // Keeps the 24 colour bits. The inverted expectations need the same mask, because ~ also sets
    // the top byte, which holds no colour.
    auto bits = [](COLORREF c) { return (uint32_t)c & 0xFFFFFF; };
    struct Case { int mode; uint32_t expected; const char* name; };
    const Case cases[] = {
        {R2_COPYPEN, bits(pen), "copy"},
        {R2_XORPEN, bits(pen) ^ bits(dst), "xor"},
        {R2_NOT, ~bits(dst) & 0xFFFFFF, "not"},
        {R2_MASKPEN, bits(pen) & bits(dst), "and"},
        {R2_MERGEPEN, bits(pen) | bits(dst), "or"},
        {R2_NOTXORPEN, ~(bits(pen) ^ bits(dst)) & 0xFFFFFF, "not xor"},
        {R2_BLACK, 0, "black"},
        {R2_WHITE, 0xFFFFFF, "white"},
        {R2_NOP, bits(dst), "nothing"},
    };
    for (const auto& c : cases) {
        Canvas canvas(8, 3);
        RECT all{0, 0, 8, 3};
        canvas.dc.FillSolidRect(&all, dst);
        CPen p(PS_SOLID, 1, pen);
        CPen* old = canvas.dc.SelectObject(&p);
        canvas.dc.SetROP2(c.mode);
        // The line runs along row 1 from x = 0 to 7, so row 0 shows whether the mode touched
        // anything beside it.
        canvas.dc.MoveTo(0, 1);
        canvas.dc.LineTo(8, 1);
        canvas.dc.SelectObject(old);
        EXPECT_EQ(bits(canvas.At(3, 1)), c.expected) << c.name;
        EXPECT_EQ(bits(canvas.At(3, 0)), bits(dst)) << c.name << ": only the line changes";
    }
}

TEST(GdiPixels, PolylinesShapesStretchAndScaledCoordinates)
{
    UiTestApp app;
    {
        Canvas canvas(20, 20);
        // The corner (10,2) is the open end of the first segment but the first pixel of the
        // second, so it is painted. Only (10,10) has no segment after it.
        const POINT pts[] = {{2, 2}, {10, 2}, {10, 10}};
        canvas.dc.Polyline(pts, 3);
        EXPECT_EQ(canvas.At(10, 2), kBlack) << "inner corners are drawn";
        EXPECT_EQ(canvas.At(10, 9), kBlack);
        EXPECT_EQ(canvas.At(10, 10), kWhite) << "only the very last point stays out";
        CBrush blue(RGB(0, 0, 255));
        canvas.dc.SelectObject(&blue);
        const POINT tri[] = {{2, 12}, {18, 12}, {10, 19}};
        canvas.dc.Polygon(tri, 3);
        EXPECT_EQ(canvas.At(10, 14), RGB(0, 0, 255)) << "filled inside";
        // The blue brush is destroyed at the end of this block before the canvas, so a stock brush
        // takes its place.
        canvas.dc.SelectStockObject(WHITE_BRUSH);
    }
    {
        Canvas src(2, 2), dst(4, 4);
        src.dc.SetPixel(0, 0, RGB(255, 0, 0));
        src.dc.SetPixel(1, 1, RGB(0, 255, 0));
        // Each source pixel becomes a block of 2 by 2. (0,0) fills 0 to 1 both ways, (1,1) fills 2
        // to 3, and (3,0) comes from the white pixel (1,0).
        ASSERT_TRUE(dst.dc.StretchBlt(0, 0, 4, 4, &src.dc, 0, 0, 2, 2, SRCCOPY));
        EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
        EXPECT_EQ(dst.At(3, 3), RGB(0, 255, 0));
        EXPECT_EQ(dst.At(3, 0), kWhite);
    }
    {
        Canvas canvas(40, 40);
        // The mapping mode comes first, because extents set while the mode is MM_TEXT are ignored.
        canvas.dc.SetMapMode(MM_ANISOTROPIC);
        canvas.dc.SetWindowExt(10, 10);
        canvas.dc.SetViewportExt(40, 20);   // x four times, y twice
        canvas.dc.SetWindowOrg(1, 0);
        RECT r{1, 0, 3, 5};                  // device 0..8 across, 0..10 down
        canvas.dc.FillSolidRect(&r, kBlack);
        POINT p{3, 5};
        // The window origin is subtracted before scaling: (3 - 1) * 40 / 10 = 8 across and 5 * 20
        // / 10 = 10 down.
        canvas.dc.LPtoDP(&p);
        EXPECT_EQ(p.x, 8);
        EXPECT_EQ(p.y, 10);
        canvas.dc.SetMapMode(MM_TEXT);       // read back in device pixels
        canvas.dc.SetWindowOrg(0, 0);
        EXPECT_EQ(canvas.At(7, 9), kBlack);
        EXPECT_EQ(canvas.At(8, 9), kWhite);
        EXPECT_EQ(canvas.At(7, 10), kWhite);
    }
}

}  // namespace
