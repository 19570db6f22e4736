/*
 * Draws on small in-memory bitmaps and compares the resulting pixels with values worked out by
 * hand. Shapes are compared as text pictures made by Marks, while transforms, blending, image
 * copies and colour changes are compared at chosen pixels through At. Most drawing calls must also
 * answer Ok, and calls with bad arguments must answer InvalidParameter. A Session is the first
 * object in each test, so the layer is started before the first bitmap exists and is shut down
 * after the last one is gone.
 */
#include "GdiPlusSession.h"

#include <functional>
#include <memory>

using namespace Gdiplus;
using gdiplus_test::At;
using gdiplus_test::Session;

namespace {

// A new ARGB bitmap starts at this value, so the tests can look for marks without clearing first.
constexpr ARGB kClear = 0x00000000;
constexpr ARGB kInk = 0xFF102030;

// The pixels of a bitmap that differ from the background, as a set of marks.
std::string Marks(Bitmap& b, ARGB background)
{
    // A row takes width + 1 characters, newline included, so pixel (x, y) stands at index y *
    // (width + 1) + x.
    std::string out;
    for (UINT y = 0; y < b.GetHeight(); ++y) {
        for (UINT x = 0; x < b.GetWidth(); ++x)
            out += At(b, int(x), int(y)) == background ? '.' : '#';
        out += '\n';
    }
    return out;
}

TEST(Drawing, ShapesCoverThePixelsOfTheirRules)
{
    Session gdi;
    // The marks are written for the 6 by 5 bitmap made in the loop below.
    struct Case { const char* what; std::function<Status(Graphics&)> draw; const char* marks; };
    SolidBrush brush{Color(kInk)};
    Pen pen(Color(kInk), 1.0f);
    const Case cases[] = {
        {"fill covers the pixels whose centres are inside", [&](Graphics& g) { return g.FillRectangle(&brush, 1, 1, 3, 2); },
         "......\n"
         ".###..\n"
         ".###..\n"
         "......\n"
         "......\n"},
        {"outline covers x..x+w and y..y+h", [&](Graphics& g) { return g.DrawRectangle(&pen, 1, 1, 3, 2); },
         "......\n"
         ".####.\n"
         ".#..#.\n"
         ".####.\n"
         "......\n"},
        {"a line keeps both ends", [&](Graphics& g) { return g.DrawLine(&pen, 1, 2, 4, 2); },
         "......\n"
         "......\n"
         ".####.\n"
         "......\n"
         "......\n"},
        {"a vertical line right to left", [&](Graphics& g) { return g.DrawLine(&pen, Point(2, 4), Point(2, 1)); },
         "......\n"
         "..#...\n"
         "..#...\n"
         "..#...\n"
         "..#...\n"},
        {"page scale 2 doubles everything", [&](Graphics& g) {
             // Scaled by 2, the rectangle from (1, 0.5) to (2, 1.5) becomes (2, 1) to (4, 3),
             // which is columns 2 and 3 on rows 1 and 2.
             g.SetPageScale(2.0f);
             return g.FillRectangle(&brush, 1.0f, 0.5f, 1.0f, 1.0f);
         },
         "......\n"
         "..##..\n"
         "..##..\n"
         "......\n"
         "......\n"},
    };
    for (const auto& c : cases) {
        // A fresh bitmap and Graphics per case keep marks and the page scale from reaching the
        // next one.
        Bitmap b(6, 5, PixelFormat32bppARGB);
        Graphics g(&b);
        ASSERT_EQ(c.draw(g), Ok) << c.what;
        EXPECT_EQ(Marks(b, kClear), c.marks) << c.what;
    }
}

TEST(Drawing, TransformsPrependAndTheBurnInChainLandsWhereExpected)
{
    Session gdi;
    Matrix m;
    m.Translate(10, 0);
    m.Scale(2, 1);   // prepended: scales before the translation
    PointF p(1, 0);
    m.TransformPoints(&p);
    // 1 is doubled to 2 and then moved by 10, giving 12.
    EXPECT_FLOAT_EQ(p.X, 12.0f);
    Matrix a;
    a.Translate(10, 0);
    // Appended, the scale comes after the move: (1 + 10) * 2 = 22.
    a.Scale(2, 1, MatrixOrderAppend);
    p = PointF(1, 0);
    a.TransformPoints(&p);
    EXPECT_FLOAT_EQ(p.X, 22.0f);

    // A bottom-up picture: draw upright text boxes through a turn and a mirror.
    const int W = 200, H = 100, h = 10;
    Bitmap b(W, H, PixelFormat32bppARGB);
    Graphics g(&b);
    g.ResetTransform();
    // A refused scale must leave the old one in force, or the positions below would shift.
    EXPECT_EQ(g.SetPageScale(-1), InvalidParameter);
    EXPECT_FLOAT_EQ(g.GetPageScale(), 1.0f);
    // The calls prepend, so a point meets the turn first, then the mirror, then the move. (x, y)
    // becomes (-x, -y), then (x, -y), then (x + 50, 20 - y): only the vertical direction is
    // reversed.
    g.TranslateTransform(REAL(W / 2 - 5 * h), REAL(2 * h));
    g.ScaleTransform(-1, 1);
    g.RotateTransform(180);
    SolidBrush brush{Color(kInk)};
    const int x = 7, y = 3;
    ASSERT_EQ(g.FillRectangle(&brush, x, y, 1, 1), Ok);
    // The unit square from y = 3 to 4 lands between 17 and 16, so it fills row 16; the extra 1 is
    // there because the flip swaps its top and bottom edges.
    const int memoryRow = 2 * h - y - 1;
    EXPECT_EQ(At(b, x + W / 2 - 5 * h, memoryRow), kInk);
    // Turned over for display, row 16 is 100 - 1 - 16 = 83, equal to 3 + 100 - 20.
    EXPECT_EQ(H - 1 - memoryRow, y + H - 2 * h) << "display row of the bottom-up picture";
    // Pixel (57, 16) is at index 16 * 201 + 57 = 3273 of the text; find gives the first mark, so
    // no pixel before it is set.
    EXPECT_EQ(Marks(b, kClear).find('#'), size_t(memoryRow * (W + 1) + x + W / 2 - 5 * h)) << "and nothing else";
}

TEST(Drawing, CompositingModesBlendOrCopy)
{
    Session gdi;
    Bitmap b(2, 1, PixelFormat32bppARGB);
    Graphics g(&b);
    SolidBrush blue(Color(255, 0, 0, 255)), halfRed(Color(128, 255, 0, 0));
    g.Clear(Color(blue.PaintColor()));
    ASSERT_EQ(g.FillRectangle(&halfRed, 0, 0, 1, 1), Ok);
    g.SetCompositingMode(CompositingModeSourceCopy);
    ASSERT_EQ(g.FillRectangle(&halfRed, 1, 0, 1, 1), Ok);
    // Red at alpha 128 over opaque blue leaves about 128 red and 255 - 128 = 127 blue; the
    // tolerance of 2 allows for rounding.
    Color over;
    b.GetPixel(0, 0, &over);
    EXPECT_EQ(over.GetA(), 255);
    EXPECT_NEAR(over.GetR(), 128, 2);
    EXPECT_NEAR(over.GetB(), 127, 2);
    EXPECT_EQ(At(b, 1, 0), 0x80FF0000u) << "copied, alpha and all";
}

TEST(Drawing, DrawImageTakesASourceRectangle)
{
    Session gdi;
    // Quadrants: red, green / blue, white.
    Bitmap src(4, 4, PixelFormat32bppRGB);
    {
        Graphics g(&src);
        const ARGB colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        for (int q = 0; q < 4; ++q) {
            SolidBrush brush{Color(colours[q])};
            // q counts across and then down: q = 2 gives column 0, row 2, the blue quadrant.
            g.FillRectangle(&brush, (q % 2) * 2, (q / 2) * 2, 2, 2);
        }
    }
    Bitmap dest(8, 8, PixelFormat24bppRGB);
    Graphics g(&dest);
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    // The source part is the green quadrant alone, so with green as the background Marks must show
    // dots throughout. Nearest neighbour keeps the adjoining quadrants from bleeding in at the
    // edges.
    ASSERT_EQ(g.DrawImage(&src, Rect(0, 0, 8, 8), 2, 0, 2, 2, UnitPixel), Ok);
    EXPECT_EQ(Marks(dest, 0xFF00FF00), std::string(8, '.') + "\n" + std::string(8, '.') + "\n" +
                                           std::string(8, '.') + "\n" + std::string(8, '.') + "\n" +
                                           std::string(8, '.') + "\n" + std::string(8, '.') + "\n" +
                                           std::string(8, '.') + "\n" + std::string(8, '.') + "\n");
    // Without a size the picture keeps its 4 by 4 pixels and fills columns and rows 4 to 7.
    ASSERT_EQ(g.DrawImage(&src, 4, 4), Ok);
    EXPECT_EQ(At(dest, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(At(dest, 7, 7), 0xFFFFFFFFu);
    // Onto itself: the part is taken before it is drawn over.
    Graphics self(&src);
    // The white quadrant is copied over the red one of the same bitmap.
    ASSERT_EQ(self.DrawImage(&src, Rect(0, 0, 2, 2), 2, 2, 2, 2, UnitPixel), Ok);
    EXPECT_EQ(At(src, 0, 0), 0xFFFFFFFFu);

    EXPECT_EQ(g.DrawImage(nullptr, 0, 0), InvalidParameter);
    // A source width of zero and a source unit of UnitWorld are both refused.
    EXPECT_EQ(g.DrawImage(&src, Rect(0, 0, 8, 8), 0, 0, 0, 2, UnitPixel), InvalidParameter);
    EXPECT_EQ(g.DrawImage(&src, Rect(0, 0, 8, 8), 0, 0, 2, 2, UnitWorld), InvalidParameter);
}

TEST(Drawing, ImageAttributesDrawInGrey)
{
    Session gdi;
    const ARGB colours[] = {0xFFFF0000, 0xFF000000, 0xFF643214, 0xFFC8C8C8, 0x80FFFFFF};
    const int n = int(sizeof colours / sizeof colours[0]);
    Bitmap src(n, 1, PixelFormat32bppARGB);
    for (int i = 0; i < n; ++i)
        src.SetPixel(i, 0, Color(colours[i]));

    // The K channel as grey: no black ink is white, full ink black.
    ImageAttributes k;
    ASSERT_EQ(k.SetOutputChannel(ColorChannelFlagsK, ColorAdjustTypeBitmap), Ok);
    ColorMatrix invert{};
    for (int i = 0; i < 3; ++i) {
        // A colour is a row vector times the matrix and row 4 is added, so a component c becomes 1
        // - c. If this reached the bitmap category, black would come out white.
        invert.m[i][i] = -1;
        invert.m[4][i] = 1;
    }
    invert.m[3][3] = invert.m[4][4] = 1;
    ASSERT_EQ(k.SetColorMatrix(&invert), Ok) << "default category, not used for bitmaps";

    ColorMatrix luma{};
    // The three output columns get the same weights, which makes the result grey: (100, 50, 20)
    // gives 30 + 29.5 + 2.2 = 61.7, or 0x3E after rounding.
    for (int col = 0; col < 3; ++col) {
        luma.m[0][col] = 0.3f;
        luma.m[1][col] = 0.59f;
        luma.m[2][col] = 0.11f;
    }
    luma.m[3][3] = luma.m[4][4] = 1;
    ImageAttributes weighted;
    ASSERT_EQ(weighted.SetColorMatrix(&luma), Ok);

    struct Case { const char* what; const ImageAttributes* attributes; ARGB expected[5]; };
    const Case cases[] = {
        {"K channel", &k, {0xFFFFFFFF, 0xFF000000, 0xFF646464, 0xFFC8C8C8, 0x80FFFFFF}},
        {"weighted matrix", &weighted, {0xFF4D4D4D, 0xFF000000, 0xFF3E3E3E, 0xFFC8C8C8, 0x80FFFFFF}},
    };
    for (const auto& c : cases) {
        Bitmap dest(n, 1, PixelFormat32bppARGB);
        Graphics g(&dest);
        // Copying brings the half transparent pixel over with its alpha of 0x80, without blending
        // into the empty target.
        g.SetCompositingMode(CompositingModeSourceCopy);
        ASSERT_EQ(g.DrawImage(&src, Rect(0, 0, n, 1), 0, 0, n, 1, UnitPixel, c.attributes), Ok) << c.what;
        for (int i = 0; i < n; ++i) {
            Color got;
            dest.GetPixel(i, 0, &got);
            const Color want(c.expected[i]);
            EXPECT_EQ(got.GetA(), want.GetA()) << c.what << " pixel " << i;
            EXPECT_NEAR(got.GetR(), want.GetR(), 1) << c.what << " pixel " << i;
            EXPECT_NEAR(got.GetG(), want.GetG(), 1) << c.what << " pixel " << i;
            EXPECT_NEAR(got.GetB(), want.GetB(), 1) << c.what << " pixel " << i;
        }
    }
    EXPECT_EQ(k.SetColorMatrix(nullptr), InvalidParameter);
    EXPECT_EQ(k.SetOutputChannel(ColorChannelFlagsLast), InvalidParameter);
}

TEST(Drawing, MissingToolsAndTargetsGiveAStatus)
{
    Session gdi;
    Bitmap b(4, 4);
    Graphics g(&b);
    EXPECT_EQ(g.FillRectangle(nullptr, 0, 0, 1, 1), InvalidParameter);
    EXPECT_EQ(g.DrawLine(nullptr, 0, 0, 1, 1), InvalidParameter);
    EXPECT_EQ(g.SetPageUnit(UnitWorld), InvalidParameter);
    EXPECT_EQ(g.SetTransform(nullptr), InvalidParameter);
    // The cast picks the constructor, since a bare nullptr would fit more than one. A constructor
    // has no result to return, so the error is kept and shows up in GetLastStatus and in later
    // drawing calls.
    Graphics none(static_cast<Image*>(nullptr));
    EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
    SolidBrush brush{Color(kInk)};
    EXPECT_EQ(none.FillRectangle(&brush, 0, 0, 1, 1), InvalidParameter);
    Graphics deadDc(static_cast<HDC>(nullptr));
    EXPECT_EQ(deadDc.Clear(Color(kInk)), InvalidParameter);
}

}  // namespace
