/*
 * Draws text on bitmaps and judges it by where the ink falls, since exact glyph pixels depend on
 * the fonts installed. WhitePage gives a white surface, Ink scans it for the box around changed
 * pixels, and the tests compare that box with the origin, the layout rectangle or the measured
 * size. Text needs a Qt application, which the registered environment makes before the first test
 * runs. The last test repeats a whole burn-in on a bottom-up picture and also saves it as a PNG to
 * look at.
 */
#include "GdiPlusSession.h"

#include <QImage>
#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <set>
#include <vector>

using namespace Gdiplus;
using gdiplus_test::At;
using gdiplus_test::Session;
using gdiplus_test::Wide;
using gdiplus_test::WorkFolder;

namespace {

// The initialiser runs before main, so the environment is registered before the tests start. The
// test framework takes ownership of the object, and it must not be deleted here.
const auto* const g_qt = ::testing::AddGlobalTestEnvironment(new gdiplus_test::QtEnvironment);

// The sides start inside out so that the first pixel found sets all four. Right and bottom are the
// last inked pixels, not one past them. Ask Empty before using the sides, which mean nothing
// without ink.
struct InkBox {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
};

// Where pixels differ from the background.
InkBox Ink(Bitmap& b, ARGB background)
{
    InkBox box;
    for (int y = 0; y < int(b.GetHeight()); ++y)
        for (int x = 0; x < int(b.GetWidth()); ++x)
            if (At(b, x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

// The bitmap must be declared before g: members are built in this order and g draws on the bitmap,
// then they are destroyed the other way round. The format carries no alpha, so an untouched pixel
// reads as 0xFFFFFFFF.
struct WhitePage {
    Bitmap bitmap;
    Graphics g;
    WhitePage(int w, int h) : bitmap(w, h, PixelFormat32bppRGB), g(&bitmap) { g.Clear(Color(Color::White)); }
};

TEST(Text, DrawsRightOfAndBelowItsOrigin)
{
    Session gdi;
    WhitePage page(240, 60);
    Font font(L"Arial", 20, FontStyleBold, UnitPixel);
    ASSERT_EQ(font.GetLastStatus(), Ok);
    SolidBrush black(Color(Color::Black));
    const WCHAR text[] = L"Tessaro 01:02";
    ASSERT_EQ(page.g.DrawString(text, -1, &font, PointF(10, 12), &black), Ok);
    RectF measured;
    ASSERT_EQ(page.g.MeasureString(text, -1, &font, PointF(10, 12), &measured), Ok);

    const InkBox ink = Ink(page.bitmap, 0xFFFFFFFF);
    ASSERT_FALSE(ink.Empty());
    // Ink may start up to 4 pixels right of the origin, because the layout and the first letter
    // leave some space, but not left of it.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 14);
    EXPECT_GE(ink.top, 12);
    // The extra pixel allows for the cut to int and for soft edges.
    EXPECT_LE(ink.right, int(measured.GetRight()) + 1);
    EXPECT_LE(ink.bottom, int(measured.GetBottom()) + 1);
    EXPECT_GT(measured.Width, 100) << "thirteen bold characters at 20 pixels";
    // Accepts 18 to 30, as line height differs between the faces that may stand in for the one
    // asked for.
    EXPECT_NEAR(measured.Height, 24, 6);

    // A length cuts the text.
    WhitePage shorter(240, 60);
    // A length of 3 draws "Tes", so the ink must end at least 50 pixels sooner than that of the
    // full text.
    ASSERT_EQ(shorter.g.DrawString(text, 3, &font, PointF(10, 12), &black), Ok);
    EXPECT_LT(Ink(shorter.bitmap, 0xFFFFFFFF).right, ink.right - 50);
}

TEST(Text, FormatsPlaceTextInItsRectangle)
{
    Session gdi;
    Font font(L"Arial", 16, FontStyleRegular, UnitPixel);
    SolidBrush black(Color(Color::Black));
    const RectF box(20, 10, 160, 40);
    // A centre of -1 marks a case to be checked against the far edges instead.
    struct Case { StringAlignment across, down; float centreX, centreY; const char* what; };
    const Case cases[] = {
        {StringAlignmentCenter, StringAlignmentCenter, 100, 30, "centred"},
        {StringAlignmentFar, StringAlignmentFar, -1, -1, "far corner"},
    };
    for (const auto& c : cases) {
        WhitePage page(200, 60);
        StringFormat format;
        format.SetAlignment(c.across);
        format.SetLineAlignment(c.down);
        ASSERT_EQ(page.g.DrawString(L"Cam 3", -1, &font, box, &format, &black), Ok) << c.what;
        const InkBox ink = Ink(page.bitmap, 0xFFFFFFFF);
        ASSERT_FALSE(ink.Empty()) << c.what;
        if (c.centreX > 0) {
            EXPECT_NEAR((ink.left + ink.right) / 2.0, c.centreX, 3) << c.what;
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, c.centreY, 4) << c.what;
        } else {
            // The ink must end in columns 176 to 179. The lower limit is looser, from row 42,
            // since the line keeps room for descenders that "Cam 3" does not have.
            EXPECT_GE(ink.right, int(box.GetRight()) - 4) << c.what;
            EXPECT_LT(ink.right, int(box.GetRight())) << c.what;
            EXPECT_GE(ink.bottom, int(box.GetBottom()) - 8) << c.what;
        }
    }

    // A line too long for its rectangle is cut there and ends with an ellipsis.
    WhitePage page(200, 60);
    StringFormat single(StringFormatFlagsNoWrap);
    single.SetTrimming(StringTrimmingEllipsisCharacter);
    // Covers columns 10 to 69. A single 16 pixel line starting at row 10 stays above row 30, while
    // a wrapped second line would go past it.
    const RectF narrow(10, 10, 60, 30);
    ASSERT_EQ(page.g.DrawString(L"A clip name far too long to fit", -1, &font, narrow, &single, &black), Ok);
    const InkBox cut = Ink(page.bitmap, 0xFFFFFFFF);
    ASSERT_FALSE(cut.Empty());
    EXPECT_LT(cut.right, 70);
    EXPECT_LT(cut.bottom, 30) << "one line";
}

TEST(Text, RenderingHintChoosesAntiAliasing)
{
    Session gdi;
    Font font(L"Arial", 18, FontStyleRegular, UnitPixel);
    SolidBrush black(Color(Color::Black));
    struct Case { TextRenderingHint hint; bool greys; };
    const Case cases[] = {
        {TextRenderingHintSingleBitPerPixel, false},
        {TextRenderingHintSingleBitPerPixelGridFit, false},
        {TextRenderingHintAntiAlias, true},
    };
    for (const auto& c : cases) {
        WhitePage page(120, 40);
        page.g.SetTextRenderingHint(c.hint);
        ASSERT_EQ(page.g.DrawString(L"Wave", -1, &font, PointF(4, 4), &black), Ok);
        std::set<ARGB> colours;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                colours.insert(At(page.bitmap, x, y));
        // Black on white without smoothing uses at most two colours, so a third one means grey
        // edges.
        EXPECT_EQ(colours.size() > 2, c.greys) << "hint " << c.hint << ": " << colours.size() << " colours";
    }
}

TEST(Text, FontsThatCannotBeMadeGiveAStatus)
{
    Session gdi;
    SolidBrush black(Color(Color::Black));
    WhitePage page(40, 20);
    Font zero(L"Arial", 0);
    EXPECT_EQ(zero.GetLastStatus(), InvalidParameter);
    FontFamily absent(L"No Such Face Anywhere");
    EXPECT_EQ(absent.GetLastStatus(), FontFamilyNotFound);
    // A font made from a failed family is itself unusable, and the drawing call has to report that
    // instead of picking another face.
    Font fromAbsent(&absent, 12);
    EXPECT_FALSE(fromAbsent.IsAvailable());
    EXPECT_EQ(page.g.DrawString(L"x", -1, &fromAbsent, PointF(0, 0), &black), InvalidParameter);
    // A generic family gives a usable font, which leaves the null text and the null brush as the
    // reasons for the two errors below.
    Font ok(FontFamily::GenericSansSerif(), 9);
    EXPECT_EQ(page.g.DrawString(nullptr, -1, &ok, PointF(0, 0), &black), InvalidParameter);
    EXPECT_EQ(page.g.DrawString(L"x", -1, &ok, PointF(0, 0), nullptr), InvalidParameter);
    WCHAR name[LF_FACESIZE];
    FontFamily arial(L"Arial");
    ASSERT_EQ(arial.GetFamilyName(name), Ok);
    EXPECT_STREQ(name, L"Arial");
}

// The timecode burn-in of the video mixer: a box and its text drawn through a
// turn and a mirror onto a bottom-up picture, so both read upright on screen.
TEST(Text, BurnInReadsUprightOnTheBottomUpPicture)
{
    Session gdi;
    const int W = 360, H = 160, h = 24;
    std::vector<uint32_t> picture(size_t(W) * H, 0xFF204060);
    {
        // The bitmap draws straight into the vector. The scope ends it and its Graphics before the
        // rows are read.
        Bitmap bitmap(W, H, W * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(picture.data()));
        Graphics g(&bitmap);
        g.ResetTransform();
        // A negative scale is refused and the scale stays 1, so this has no effect on the
        // positions.
        g.SetPageScale(-1);
        // With these numbers (x, y) lands at (x + 60, 48 - y), so the picture is drawn upside down
        // in memory and reads upright once the rows are turned over.
        g.TranslateTransform(REAL(W / 2 - 5 * h), REAL(2 * h));
        g.ScaleTransform(-1, 1);
        g.RotateTransform(180);
        const int x0 = int(0.5 * W - W / 2.0), y0 = int(0.85 * H - H);
        const int boxWidth = int(6.42 * h), boxHeight = int(1.16 * h);
        // y0 is 136 - 160 = -24 and the box is 154 by 27, so y = int(33.75 - 24) = 9 and x =
        // int(48 - 5.236) = 42. In memory the box covers columns 102 to 255 and rows 12 to 38,
        // shown on screen as rows 121 to 147.
        const int y = int(boxHeight * 1.25 + y0);
        const int x = int(2 * h + x0 - boxWidth * 0.034);
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        g.SetCompositingMode(CompositingModeSourceOver);
        SolidBrush box(Color(0x96505064)), ink(Color(0xD2FFFFFF));
        ASSERT_EQ(g.FillRectangle(&box, x, y, boxWidth, boxHeight), Ok);
        Font font(L"Arial", REAL(h), FontStyleBold, UnitPixel);
        ASSERT_EQ(g.DrawString(L" 10:00:00:00 ", -1, &font, PointF(REAL(x), REAL(y)), &ink), Ok);
    }
    // As the screen shows it: rows turned over.
    QImage shown(W, H, QImage::Format_ARGB32);
    // Memory row H - 1 - row goes to screen row row; both sides use 4 bytes per pixel in the same
    // layout.
    for (int row = 0; row < H; ++row)
        std::memcpy(shown.scanLine(row), &picture[size_t(H - 1 - row) * W], size_t(W) * 4);
    const std::string png = WorkFolder() + "/burn-in.png";
    ASSERT_TRUE(shown.save(QString::fromStdString(png)));

    // The box centres across the picture and sits in its lower part.
    int left = W, right = -1, top = H, bottom = -1;
    for (int row = 0; row < H; ++row)
        for (int col = 0; col < W; ++col)
            if (shown.pixel(col, row) != 0xFF204060u) {
                left = std::min(left, col), right = std::max(right, col);
                top = std::min(top, row), bottom = std::max(bottom, row);
            }
    ASSERT_GE(right, 0);
    // Columns 102 to 255 have their middle at 178.5, against 180 for the picture; up to 28.8
    // pixels off is accepted.
    EXPECT_NEAR((left + right) / 2.0, W / 2.0, 0.08 * W);
    EXPECT_GT(top, H / 2);
    // The text is upright: its white top rows (the digits' caps) sit above the box's lower edge.
    int whiteRows = 0;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            if (qRed(shown.pixel(col, row)) > 200) {
                ++whiteRows;
                break;
            }
    // More than 8 bright rows are needed, enough to show that the text has real height and was not
    // lost or flattened.
    EXPECT_GT(whiteRows, h / 3);
}

}  // namespace
