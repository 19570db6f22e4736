/*
 * Checks the three geometric transforms of CImageConverter: perspective, picture in picture with
 * frame and shadow, and page curl. The helpers build parameters that leave a picture where it is,
 * and a test then changes the few values it is about. Parameter arrays hold one entry per field,
 * so a progressive test sets both entries alike. Results are drawn onto targets of a known colour,
 * which shows where the transform drew and where it left the target alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PictureFixtures.h"

namespace {

// Zoom and scale have to be 1, since zeroed parameters would shrink the picture to nothing. Tests
// add their shift, turn or tilt to this result. The height is passed negative whichever way up the
// tested picture is.
PerspectiveParams IdentityPerspective(int w, int h) {
    PerspectiveParams p{};
    for (int i = 0; i < 2; ++i) p.zoom[i] = p.scaleX[i] = p.scaleY[i] = 1.0;
    p.aspect = float(w) / h;
    p.width = w;
    p.height = -h;
    return p;
}

// Here the neutral values are percentages: size 100 fills the target and position 50 centres the
// picture, unlike the factors of 1 in the perspective parameters.
GeomParams IdentityGeometry(int w, int h) {
    GeomParams g{};
    g.aspect = float(w) / h;
    g.width = w;
    g.height = -h;
    g.size[0] = g.size[1] = 100;
    g.posX1 = g.posY1 = g.posX2 = g.posY2 = 50;
    return g;
}

PageCurlParams Curl(double progress) {
    PageCurlParams c{};
    c.light = 50;
    c.backRed = c.backGreen = c.backBlue = 0.9f;
    for (int i = 0; i < 2; ++i) {
        c.progress[i] = progress;
        c.radius[i] = 1.0;
        c.angle[i] = 78.0;  // about 45 degrees
        c.shadow[i] = c.shadowRepeat[i] = 1.0;
    }
    return c;
}

// One default-built converter serves the tests of this file. Setting it up for the GPU or for
// threads in one test would carry over to the others, so a test that needs this makes its own
// instance.
CImageConverter& Plain() {
    static CImageConverter conv;
    return conv;
}

}  // namespace

TEST(ImageTransform, IdentityParametersCopyThePicture) {
    const int w = 24, h = 16;
    Picture src = ColourRamp(w, h);
    tagPicProps p = src.Props();
    PerspectiveParams pp = IdentityPerspective(w, h);
    GeomParams gp = IdentityGeometry(w, h);
    PageCurlParams cp = Curl(0.0);
    for (int interpolation : {1, 3}) {
        // The targets start as pure blue. The ramp's red and green do not go below 40, so a pixel
        // left undrawn cannot pass for a copied one.
        Picture a(w, h, 0xFF0000FFu), b(w, h, 0xFF0000FFu), c(w, h, 0xFF0000FFu);
        ASSERT_EQ(Plain().Img_PerspectiveCoeffARGB(src.Data(), &p, nullptr, 0, 0, interpolation, a.Data(), &p, nullptr, &pp), 0);
        ASSERT_EQ(Plain().Img_GeomRGB32(src.Data(), &p, nullptr, 0, 0, interpolation, b.Data(), &p, nullptr, &gp), 0);
        ASSERT_EQ(Plain().Img_PageCurlARGB(src.Data(), &p, nullptr, 0, 0, interpolation, c.Data(), &p, nullptr, &cp), 0);
        EXPECT_EQ(MaxDiff(a, src), 0) << "perspective, interpolation " << interpolation;
        EXPECT_EQ(MaxDiff(b, src), 0) << "geometry, interpolation " << interpolation;
        EXPECT_EQ(MaxDiff(c, src), 0) << "page curl, interpolation " << interpolation;
    }
}

TEST(ImageTransform, AtZoomOneASmallerSourceKeepsItsSizeCentred) {
    // An unscaled clip reaches the transform at its own size and stays that size.
    Picture src(10, 6, Argb(255, 0, 200, 0)), dst(40, 24, 0);
    tagPicProps sp = src.Props(), dp = dst.Props();
    PerspectiveParams pp = IdentityPerspective(40, 24);
    pp.zoom[0] = pp.zoom[1] = 1.0;
    Plain().Img_PerspectiveCoeffARGB(src.Data(), &sp, nullptr, 0, 0, 3, dst.Data(), &dp, nullptr, &pp);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            // The margins are (40 - 10) / 2 = 15 columns and (24 - 6) / 2 = 9 rows. Every pixel is
            // compared, so blending at the edges would fail too.
            bool inside = x >= 15 && x < 25 && y >= 9 && y < 15;
            ASSERT_EQ(dst.At(x, y), inside ? Argb(255, 0, 200, 0) : 0u) << x << "," << y;
        }
}

TEST(ImageTransform, APicturePlacedSmallerLeavesTheRestToTheTarget) {
    const int w = 32, h = 32;
    Picture src(w, h, Argb(255, 255, 0, 0));
    tagPicProps p = src.Props();
    PerspectiveParams pp = IdentityPerspective(w, h);
    pp.zoom[0] = pp.zoom[1] = 0.5;
    GeomParams gp = IdentityGeometry(w, h);
    gp.size[0] = gp.size[1] = 50;
    CImageConverter gpu;
    gpu.Img_InitConverter(-2, 1, nullptr, w, h, 0);
    ASSERT_TRUE(gpu.isGpuEnabled());
    ASSERT_FALSE(Plain().isGpuEnabled());
    // Both transforms draw the picture at half size, which covers columns and rows 8 to 23.
    // Position (16, 16) is therefore inside and (2, 2) outside. The two converters must differ
    // outside: the plain one keeps the target's blue, the GPU one leaves transparent pixels to be
    // mixed later.
    for (int op = 0; op < 2; ++op) {
        Picture plain(w, h, Argb(255, 0, 0, 255)), layer(w, h, Argb(255, 0, 0, 255));
        if (op == 0) {
            Plain().Img_PerspectiveCoeffARGB(src.Data(), &p, nullptr, 0, 0, 3, plain.Data(), &p, nullptr, &pp);
            gpu.Img_PerspectiveCoeffARGB(src.Data(), &p, nullptr, 0, 0, 3, layer.Data(), &p, nullptr, &pp);
        } else {
            Plain().Img_GeomRGB32(src.Data(), &p, nullptr, 0, 0, 3, plain.Data(), &p, nullptr, &gp);
            gpu.Img_GeomRGB32(src.Data(), &p, nullptr, 0, 0, 3, layer.Data(), &p, nullptr, &gp);
        }
        EXPECT_EQ(plain.At(16, 16), Argb(255, 255, 0, 0)) << op;
        EXPECT_EQ(plain.At(2, 2), Argb(255, 0, 0, 255)) << op << ": drawn over the target";
        EXPECT_EQ(layer.At(16, 16), Argb(255, 255, 0, 0)) << op;
        EXPECT_EQ(layer.At(2, 2), 0u) << op << ": a layer of its own, transparent outside";
    }
}

TEST(ImageTransform, PerspectiveMovesRotatesAndFades) {
    const int w = 40, h = 40;
    Picture src(w, h, Argb(255, 0, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) src.At(x, y) = Argb(255, 255, 255, 255);  // right half white
    tagPicProps p = src.Props(PICFMT_ARGB32, true);
    struct Case { const char* what; void (*set)(PerspectiveParams&); int x, y; uint32_t want; };
    // A shift of 1000 is a whole picture width, so 250 moves the picture by 10 of 40 columns. The
    // black half then covers columns 10 to 29, which puts x = 12 in it and leaves x = 5 to the
    // blue target. Blue in the last case means that nothing was drawn.
    const Case cases[] = {
        {"shift right by a quarter", [](PerspectiveParams& q) { q.shiftX[0] = q.shiftX[1] = 250; }, 12, 20, Argb(255, 0, 0, 0)},
        {"shift right by a quarter", [](PerspectiveParams& q) { q.shiftX[0] = q.shiftX[1] = 250; }, 5, 20, Argb(255, 0, 0, 255)},
        {"half a turn", [](PerspectiveParams& q) { q.rotation[0] = q.rotation[1] = M_PI; }, 5, 20, Argb(255, 255, 255, 255)},
        {"mirror by a negative scale", [](PerspectiveParams& q) { q.scaleX[0] = q.scaleX[1] = -1; }, 35, 20, Argb(255, 0, 0, 0)},
        {"invisible", [](PerspectiveParams& q) { q.transparency[0] = q.transparency[1] = 1; }, 35, 20, Argb(255, 0, 0, 255)},
    };
    for (const auto& c : cases) {
        // Starts afresh for each case, so that one setting does not leak into the next.
        PerspectiveParams pp = IdentityPerspective(w, h);
        c.set(pp);
        Picture dst(w, h, Argb(255, 0, 0, 255));
        Plain().Img_PerspectiveCoeffARGB(src.Data(), &p, nullptr, 0, 0, 3, dst.Data(), &p, nullptr, &pp);
        EXPECT_EQ(dst.At(c.x, c.y), c.want) << c.what;
    }
    // A tilt makes one side larger than the other.
    PerspectiveParams pp = IdentityPerspective(w, h);
    pp.zoom[0] = pp.zoom[1] = 0.5;
    pp.tiltX[0] = pp.tiltX[1] = 0.02;
    Picture dst(w, h, 0);
    Plain().Img_PerspectiveCoeffARGB(src.Data(), &p, nullptr, 0, 0, 3, dst.Data(), &p, nullptr, &pp);
    // Counts the rows that are more than half opaque in one column on either side of the centre,
    // which is the picture's height there. The check asks for a difference and leaves open which
    // side is the larger.
    int leftRows = 0, rightRows = 0;
    for (int y = 0; y < h; ++y) {
        leftRows += (dst.At(14, y) >> 24) > 128;
        rightRows += (dst.At(26, y) >> 24) > 128;
    }
    EXPECT_NE(leftRows, rightRows);
}

TEST(ImageTransform, EachFieldGetsItsOwnValues) {
    const int w = 16, h = 8;
    Picture src(w, h, Argb(255, 255, 255, 255));
    tagPicProps p = src.Props(PICFMT_ARGB32, true);
    PerspectiveParams pp = IdentityPerspective(w, h);
    pp.shiftX[1] = 1000;  // the second field moves out of the picture
    Picture dst(w, h, Argb(255, 0, 0, 0));
    // Flags of 1 select field drawing: even rows use entry 0 of each parameter and odd rows entry
    // 1. The odd rows are shifted by a full width, so there the black target remains.
    Plain().Img_PerspectiveCoeffARGB(src.Data(), &p, nullptr, 1, 1, 3, dst.Data(), &p, nullptr, &pp);
    for (int y = 0; y < h; ++y) EXPECT_EQ(Channel(dst.At(8, y), 16), (y & 1) ? 0 : 255) << y;
}

TEST(ImageTransform, InterlacedDrawingReadsEachRowsOwnField) {
    // Even lines white, odd lines black: moved by half a line, a progressive
    // drawing blends them to grey, an interlaced one keeps every line pure.
    const int w = 16, h = 24;
    Picture src(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src.At(x, y) = (y & 1) ? Argb(255, 0, 0, 0) : Argb(255, 255, 255, 255);
    tagPicProps p = src.Props(PICFMT_ARGB32, true);
    PerspectiveParams pp = IdentityPerspective(w, h);
    // As 1000 stands for the full height, one line of 24 is 1000 / 24, and half of that is about
    // 20.8.
    pp.shiftY[0] = pp.shiftY[1] = 500.0 / h;  // half a line
    for (int interlaced : {0, 1}) {
        Picture dst(w, h, Argb(255, 0, 0, 255));
        Plain().Img_PerspectiveCoeffARGB(src.Data(), &p, nullptr, interlaced, interlaced, 3, dst.Data(), &p, nullptr, &pp);
        int grey = 0;
        // Leaves out two rows at either end, where the moved picture's edge would mix with the
        // target.
        for (int y = 2; y < h - 2; ++y) {
            int level = Channel(dst.At(8, y), 8);
            grey += level > 40 && level < 215;
            if (interlaced) {
                EXPECT_EQ(level, (y & 1) ? 0 : 255) << y;
            }
        }
        if (!interlaced) {
            EXPECT_GT(grey, 10) << "progressive blends the lines";
        }
    }
}

TEST(ImageTransform, PageCurlTurnsThePageAway) {
    const int w = 40, h = 30;
    Picture src(w, h, Argb(255, 200, 40, 40));
    tagPicProps p = src.Props();
    PageCurlParams done = Curl(1.0), half = Curl(0.5);
    Picture gone(w, h, Argb(255, 0, 0, 255)), mid(w, h, Argb(255, 0, 0, 255));
    Plain().Img_PageCurlARGB(src.Data(), &p, nullptr, 0, 0, 3, gone.Data(), &p, nullptr, &done);
    Plain().Img_PageCurlARGB(src.Data(), &p, nullptr, 0, 0, 3, mid.Data(), &p, nullptr, &half);
    EXPECT_EQ(MaxDiff(gone, Picture(w, h, Argb(255, 0, 0, 255))), 0) << "fully turned: the target shows";
    // The colours are chosen so that green tells the parts apart: 40 on the page, 0 in the target.
    // A green above 100 can then come only from the light back. The page is matched exactly, so
    // pixels darkened by shading do not count as page.
    int page = 0, below = 0, back = 0;
    for (uint32_t px : mid.pixels) {
        page += px == src.pixels[0];
        below += px == Argb(255, 0, 0, 255);
        back += Channel(px, 8) > 100;  // the light back of the page
    }
    EXPECT_GT(page, 0);
    EXPECT_GT(below, 0);
    EXPECT_GT(back, 0);
}

TEST(ImageTransform, GeometryCropsFramesAndPlaces) {
    const int w = 40, h = 40;
    Picture src(w, h, Argb(255, 255, 0, 0));
    tagPicProps p = src.Props(PICFMT_ARGB32, true);
    GeomParams g = IdentityGeometry(w, h);
    // Half size makes the picture 20 by 20. With its centre at x = 10 it covers columns 0 to 19
    // and rows 10 to 29, and the frame adds two pixels outside that, so row 9 is frame.
    g.size[0] = g.size[1] = 50;
    g.posX1 = g.posX2 = 25;  // centre a quarter in from the left
    g.borderWidth = 2;
    g.colour1[0] = g.colour1[1] = g.colour1[2] = 100;  // white frame
    g.colour2[0] = g.colour2[1] = g.colour2[2] = 100;
    Picture dst(w, h, Argb(255, 0, 0, 0));
    Plain().Img_GeomRGB32(src.Data(), &p, nullptr, 0, 0, 3, dst.Data(), &p, nullptr, &g);
    EXPECT_EQ(dst.At(10, 20), Argb(255, 255, 0, 0)) << "picture";
    EXPECT_EQ(dst.At(30, 20), Argb(255, 0, 0, 0)) << "right of it";
    EXPECT_EQ(dst.At(10, 9), Argb(255, 255, 255, 255)) << "frame above";
    // A drop shadow falls below and to the right of the frame.
    GeomParams shadowed = g;
    shadowed.shadowOffset = 3;
    Picture onWhite(w, h, Argb(255, 255, 255, 255));
    // The frame ends at column 21 and row 31, so a shadow moved by 3 ends exactly at (24, 34). On
    // the left the frame starts at column -2 and the shadow at 1, which leaves column 0 white.
    // Half darkness turns 255 into 127.
    Plain().Img_GeomRGB32(src.Data(), &p, nullptr, 0, 0, 3, onWhite.Data(), &p, nullptr, &shadowed);
    EXPECT_EQ(onWhite.At(24, 34), Argb(255, 127, 127, 127)) << "half-dark shadow beyond the frame's corner";
    EXPECT_EQ(onWhite.At(0, 34), Argb(255, 255, 255, 255)) << "nothing left of the shadow";
    // A quarter of 20 columns is 5, so the picture shrinks to columns 5 to 14 without being
    // stretched. The frame moves in to columns 3 and 4, and column 1 shows the target. The shadow
    // was set on a copy, so none is drawn here.
    g.cropX1 = g.cropX2 = 25;  // half the width cut away, a quarter each side
    Picture cropped(w, h, Argb(255, 0, 0, 0));
    Plain().Img_GeomRGB32(src.Data(), &p, nullptr, 0, 0, 3, cropped.Data(), &p, nullptr, &g);
    EXPECT_EQ(cropped.At(10, 20), Argb(255, 255, 0, 0));
    EXPECT_EQ(cropped.At(4, 20), Argb(255, 255, 255, 255)) << "the frame follows the crop";
    EXPECT_EQ(cropped.At(1, 20), Argb(255, 0, 0, 0)) << "cropped side";
}
