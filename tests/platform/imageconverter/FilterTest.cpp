/*
 * Checks CImageConverter's picture effects: convolution, blurs, inversion, flips, colour settings,
 * glow and stylised looks. The expected values come from small inputs whose result can be worked
 * out by hand, from settings that must change nothing, and from flat pictures that must stay flat.
 * Some calls write into a second picture; others work in place on the first and take a null,
 * scratch or untouched picture as the second, so their tests read back the first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PictureFixtures.h"

namespace {

// Runs a 3 x 3 convolution of src into a new picture.
Picture Convolve(const Picture& src, const int (&k)[9], int divisor, int bias, int fieldMode = 0) {
    Picture dst(src.width, src.height);
    tagPicProps p = src.Props();
    CImageConverter conv;
    // {3, 3} is the kernel size and {1, 1} its centre. EXPECT is used because a gtest ASSERT
    // returns without a value and so cannot stand in a function that returns a picture.
    EXPECT_EQ(conv.Img_ApplyEffectRGB32(src.Data(), dst.Data(), &p, &p, {3, 3}, {1, 1}, k, divisor, bias, fieldMode), 0);
    return dst;
}

}  // namespace

TEST(ImageConvolution, KnownKernelsGiveKnownPixels) {
    Picture dot(5, 5, Argb(200, 0, 0, 0));
    dot.At(2, 2) = Argb(200, 90, 90, 90);
    const int identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    const int box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const int sharpen[9] = {-1, -1, -1, -1, 9, -1, -1, -1, -1};

    EXPECT_EQ(MaxDiff(Convolve(dot, identity, 1, 0), dot), 0);
    EXPECT_EQ(MaxDiff(Convolve(dot, identity, 0, 0), dot), 0) << "a zero divisor counts as 1";

    Picture blurred = Convolve(dot, box, 9, 0);
    EXPECT_EQ(blurred.At(1, 1), Argb(200, 10, 10, 10));  // 90 / 9 around the dot
    EXPECT_EQ(blurred.At(4, 4), Argb(200, 0, 0, 0));     // out of reach

    Picture sharp = Convolve(dot, sharpen, 1, 0);
    EXPECT_EQ(sharp.At(2, 2), Argb(200, 255, 255, 255)) << "9 x 90 clamps at 255";
    EXPECT_EQ(sharp.At(1, 2), Argb(200, 0, 0, 0)) << "-90 clamps at 0";
    // Divisor and bias apply to the colours only: alpha stays 200, where 200 / 2 + 1 would give
    // 101.
    EXPECT_EQ(Convolve(dot, identity, 2, 1).At(2, 2), Argb(200, 46, 46, 46)) << "90 / 2 + 1";
}

TEST(ImageConvolution, InterlacedNeighboursComeFromTheSameField) {
    Picture lines(4, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) lines.At(x, y) = (y & 1) ? Argb(255, 0, 0, 0) : Argb(255, 240, 240, 240);
    const int vertical[9] = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    // In field mode the rows above and below are y - 2 and y + 2, of the same colour, so the
    // average changes nothing. Progressive, black row 3 sits between two rows of 240: (240 + 0 +
    // 240) / 3 = 160.
    EXPECT_EQ(MaxDiff(Convolve(lines, vertical, 3, 0, 1), lines), 0);
    EXPECT_EQ(Channel(Convolve(lines, vertical, 3, 0, 0).At(1, 3), 16), 160) << "progressive mixes the lines";
}

TEST(ImageBlur, EveryTypeKeepsAFlatPictureFlat) {
    Picture flat(40, 24, Argb(255, 90, 140, 30));
    tagPicProps p = flat.Props();
    CImageConverter conv;
    for (int type : {0, 1, 2, 3, 4, 5}) {
        for (int fieldMode : {0, 1}) {
            Picture dst(40, 24);
            // For type 0 the 20 is a radius, so on 24 rows every window reaches past an edge; what
            // lies beyond it must not darken the result.
            ASSERT_EQ(conv.Img_BlurARGB(flat.Data(), dst.Data(), &p, &p, fieldMode, type, 20, 0, 50, 50), 0);
            EXPECT_LE(MaxDiff(dst, flat), 1) << "type " << type << " field mode " << fieldMode;
        }
    }
}

TEST(ImageBlur, BoxAndMotionBlurSpreadWhereTheyShould) {
    Picture dot(21, 21, Argb(255, 0, 0, 0));
    dot.At(10, 10) = Argb(255, 255, 255, 255);
    tagPicProps p = dot.Props();
    CImageConverter conv;
    Picture box(21, 21), motion(21, 21);
    conv.Img_BlurARGB(dot.Data(), box.Data(), &p, &p, 0, 0, 2, 1, 50, 50);
    // (12, 12) and (8, 8) are both two pixels off the dot in each direction, at the corners of the
    // box; (13, 10) is three off.
    EXPECT_EQ(Channel(box.At(12, 12), 16), Channel(box.At(8, 8), 16)) << "symmetric";
    EXPECT_GT(Channel(box.At(12, 12), 16), 0);
    EXPECT_EQ(Channel(box.At(13, 10), 16), 0) << "radius 2 reaches two pixels";
    // Type 2 at angle 0 smears along the row only.
    conv.Img_BlurARGB(dot.Data(), motion.Data(), &p, &p, 0, 2, 6, 0, 0, 0);
    EXPECT_GT(Channel(motion.At(13, 10), 16), 0);
    EXPECT_EQ(Channel(motion.At(10, 12), 16), 0);
}

TEST(ImageInvert, TwiceGivesTheOriginalAndKeepsAlpha) {
    Picture src = ColourRamp(9, 7);
    src.At(3, 3) = Argb(17, 1, 2, 3);
    Picture once(9, 7), twice(9, 7);
    tagPicProps p = src.Props();
    CImageConverter conv;
    conv.Img_Invert(src.Data(), once.Data(), &p, &p);
    conv.Img_Invert(once.Data(), twice.Data(), &p, &p);
    EXPECT_EQ(once.At(3, 3), Argb(17, 254, 253, 252));
    EXPECT_EQ(MaxDiff(twice, src), 0);
}

TEST(ImageSwapXY, FlipsAndMirrors) {
    Picture src(3, 4);
    // Each pixel holds row * 10 + column, so a result names where it came from: 32 is row 3,
    // column 2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) src.At(x, y) = uint32_t(y * 10 + x);
    tagPicProps p = src.Props();
    CImageConverter conv;
    struct Case { int vertical, horizontal, fieldMode; int x, y; uint32_t want; };
    // With fieldMode set, rows change places only within {0, 2} and {1, 3}, so lines of the two
    // fields do not mix.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 30},  // row 0 gets row 3
        {0, 1, 0, 0, 0, 2},   // column 0 gets column 2
        {1, 1, 0, 0, 0, 32},
        {1, 0, 1, 0, 0, 20},  // within the field: row 0 gets row 2
        {1, 0, 1, 0, 1, 30},  // row 1 gets row 3
    };
    for (const auto& c : cases) {
        Picture dst(3, 4);
        conv.Img_SwapXY(src.Data(), dst.Data(), &p, &p, c.vertical, c.horizontal, c.fieldMode);
        EXPECT_EQ(dst.At(c.x, c.y), c.want) << c.vertical << c.horizontal << c.fieldMode;
    }
}

TEST(ImageColour, NeutralSettingsChangeNothing) {
    Picture src = ColourRamp(16, 16);
    tagPicProps p = src.Props();
    CImageConverter conv;
    // yuv and cc start as copies because those two operations work in place; the RGB one writes
    // into a picture of its own. The comparison is exact, so even a rounding loss on the way
    // through YUV would fail.
    Picture yuv = src, rgb(16, 16), cc = src;
    conv.Img_ProcAmpYUV(yuv.Data(), nullptr, &p, &p, 0.0f, 0.0f, 0.0f, 1.0f);
    conv.Img_ProcAmpRGB32(src.Data(), rgb.Data(), &p, &p, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f);
    conv.Img_ColorCorrectionRGB(cc.Data(), nullptr, &p, &p, 0, 0, 0);
    EXPECT_EQ(MaxDiff(yuv, src), 0);
    EXPECT_EQ(MaxDiff(rgb, src), 0);
    EXPECT_EQ(MaxDiff(cc, src), 0);
}

TEST(ImageColour, SettingsMoveTheColoursTheRightWay) {
    const uint32_t grey = Argb(99, 100, 100, 100);
    tagPicProps p{PICFMT_ARGB32, 2, 2, 0};
    CImageConverter conv;
    // Gives each operation a fresh grey picture, as they change it in place, and returns the last
    // of its four pixels.
    auto run = [&](auto op) {
        Picture pic(2, 2, grey);
        op(pic);
        return pic.At(1, 1);
    };
    EXPECT_EQ(run([&](Picture& pic) { conv.Img_ProcAmpYUV(pic.Data(), nullptr, &p, &p, 1.0f, 0, 0, 1.0f); }),
              Argb(99, 255, 255, 255)) << "full brightness";
    EXPECT_EQ(run([&](Picture& pic) { conv.Img_ProcAmpRGB32(pic.Data(), pic.Data(), &p, &p, 1, 0.5f, 0, 0, 0.5f, 0, 2, 1, 0); }),
              Argb(99, 200, 100, 0)) << "red gain 2, blue gain 0";
    Picture keep(2, 2, 0x5A5A5A5Au);
    Picture pic(2, 2, grey);
    conv.Img_ColorCorrectionRGB(pic.Data(), keep.Data(), &p, &p, 200, -150, 5);
    // 100 + 200 clamps to 255, 100 - 150 clamps to 0 and 100 + 5 is 105; alpha 99 stays.
    EXPECT_EQ(pic.At(0, 0), Argb(99, 255, 0, 105));
    EXPECT_EQ(keep.At(0, 0), 0x5A5A5A5Au) << "the second picture is never touched";
}

TEST(ImageGlow, OnlyBrightPartsGlow) {
    Picture dark(24, 24, Argb(255, 60, 60, 60)), scratch(24, 24);
    tagPicProps p{PICFMT_RGB32, 24, 24, 24 * 4};  // this operation's pitch counts bytes
    CImageConverter conv;
    Picture pic = dark;
    ASSERT_EQ(conv.Img_GlowRGB32(pic.Data(), scratch.Data(), &p, &p, 400, 255, 4, 0), 0);
    EXPECT_EQ(MaxDiff(pic, dark), 0) << "nothing above the threshold";
    // The first call left pic unchanged, so this adds a single highlight to a dark picture. (14,
    // 12) is two pixels from it; (2, 2) is ten away each way and must stay at 60.
    pic.At(12, 12) = Argb(255, 255, 255, 255);
    ASSERT_EQ(conv.Img_GlowRGB32(pic.Data(), scratch.Data(), &p, &p, 400, 255, 4, 0), 0);
    EXPECT_GT(Channel(pic.At(14, 12), 16), 60) << "the highlight spills onto its neighbours";
    EXPECT_EQ(Channel(pic.At(2, 2), 16), 60);
}

TEST(ImageLooks, NeutralSettingsLeaveThePictureAlone) {
    Picture src = TestCard(48, 32);
    tagPicProps p = src.Props();
    CImageConverter conv;
    OldMovieParams nothing{};
    Picture old(48, 32), mosaic(48, 32), halftone(48, 32);
    conv.Img_OldMovie(src.Data(), old.Data(), &p, &p, &nothing, 0);
    EXPECT_EQ(MaxDiff(old, src), 0) << "old film with every part off";
    conv.Img_Mosaic(src.Data(), mosaic.Data(), &p, &p, 1, 0, 0);
    EXPECT_EQ(MaxDiff(mosaic, src), 0) << "mosaic of one-pixel blocks";
    conv.Img_HalfTone(src.Data(), halftone.Data(), &p, &p, 0, 3, 2, 100, 0);
    EXPECT_EQ(MaxDiff(halftone, src), 0) << "halftone mixed back fully";
    // The next two operations work in place, so each gets its own copy of src; the scratch picture
    // is not compared.
    Picture hatch = src, bokeh = src, scratch(48, 32);
    conv.Img_CrosshRGB32(hatch.Data(), nullptr, &p, &p, 50, 0, 0, 0);
    conv.Img_BokehRGB32(bokeh.Data(), scratch.Data(), &p, &p, 50, 0, 0, 0);
    EXPECT_EQ(MaxDiff(hatch, src), 0) << "cross-hatch at strength 0";
    EXPECT_EQ(MaxDiff(bokeh, src), 0) << "defocus of size 0";
}

TEST(ImageLooks, MosaicAndHalftoneComputeTheirBlocksAndDots) {
    Picture src(4, 2);
    const uint32_t values[] = {10, 20, 30, 40, 50, 60, 70, 80};
    // Fills row by row: 10 to 40 in row 0, 50 to 80 in row 1. Only the low byte differs, so it
    // alone is compared.
    for (int i = 0; i < 8; ++i) src.pixels[i] = 0xFF000000u | values[i];
    tagPicProps p = src.Props();
    CImageConverter conv;
    Picture mosaic(4, 2);
    conv.Img_Mosaic(src.Data(), mosaic.Data(), &p, &p, 2, 0, 0);
    EXPECT_EQ(mosaic.At(0, 0) & 0xFF, 35u);  // (10 + 20 + 50 + 60) / 4
    EXPECT_EQ(mosaic.At(3, 1) & 0xFF, 55u);  // (30 + 40 + 70 + 80) / 4
    // Black prints solid, white prints nothing, in both screens.
    for (int colour : {0, 1}) {
        Picture black(16, 16, 0xFF000000u), white(16, 16, 0xFFFFFFFFu), outB(16, 16), outW(16, 16);
        tagPicProps q = black.Props();
        conv.Img_HalfTone(black.Data(), outB.Data(), &q, &q, colour, 2, 0, 0, 0);
        conv.Img_HalfTone(white.Data(), outW.Data(), &q, &q, colour, 2, 0, 0, 0);
        EXPECT_EQ(MaxDiff(outB, black), 0) << colour;
        EXPECT_EQ(MaxDiff(outW, white), 0) << colour;
    }
}

TEST(ImageLooks, MovingBackgroundFillsOnlyTheTransparentParts) {
    Picture pic(32, 8, Argb(255, 1, 2, 3));
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y) pic.At(x, y) = 0;  // left half transparent
    tagPicProps p = pic.Props();
    CImageConverter conv;
    for (int mode : {0, 1, 2}) {
        Picture a = pic, b = pic;
        conv.Img_ActBackRGB32(a.Data(), nullptr, &p, &p, mode, 0, 0, 0);
        // Differs from the call above only in the 640, the time, so a change in the background
        // comes from that.
        conv.Img_ActBackRGB32(b.Data(), nullptr, &p, &p, mode, 640, 0, 0);
        EXPECT_EQ(a.At(20, 3), Argb(255, 1, 2, 3)) << mode;
        EXPECT_EQ(a.At(3, 3) >> 24, 255u) << mode << ": the result is opaque";
        // One differing pixel in the row is enough, as a pattern may repeat and leave some columns
        // equal.
        bool moved = false;
        for (int x = 0; x < 16; ++x) moved = moved || a.At(x, 3) != b.At(x, 3);
        EXPECT_TRUE(moved) << mode << ": the background moves with time";
    }
}
