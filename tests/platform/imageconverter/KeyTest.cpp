/*
 * Checks how CImageConverter keys out a colour, crops and frames a picture, applies grey maps and
 * draws a drop shadow. The keying tests send one flat colour at a time through KeyOne, which runs
 * the converter and hands back a single result pixel. The others build tiny pictures whose pixels
 * can be worked out by hand, then read chosen positions of the result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PictureFixtures.h"

namespace {

VM_CHROMA_KEY3 GreenKey() {
    VM_CHROMA_KEY3 key{};
    key.mode = 1;
    key.version = 1;
    key.keyColorA = 0x00FF00;  // 0x00BBGGRR: pure green
    key.keyColorB = 0x00FF00;
    key.tolerance = 30;
    key.softness = 20;
    key.reserved592 = -1;
    return key;
}

// The source is one flat colour, so the pixel at (3, 2) stands for the whole picture. The
// converter is asked for the work buffer's size with the same descriptor, and that has to happen
// before the keying call that receives the buffer.
uint32_t KeyOne(uint32_t pixel, const VM_CHROMA_KEY3& key) {
    Picture src(6, 4, pixel), dst(6, 4);
    tagPicProps p = src.Props();
    CImageConverter conv;
    std::vector<uint8_t> extra(size_t(conv.Img_CK_GetRequiredBufferSize(&p)));
    EXPECT_EQ(conv.Img_CK_MakeARGBImage(&p, src.Data(), dst.Data(), &key, extra.data()), 0);
    return dst.At(3, 2);
}

}  // namespace

TEST(ImageChromaKey, TheKeyColourGoesTransparentAndOthersStay) {
    VM_CHROMA_KEY3 key = GreenKey();
    struct Case { uint32_t pixel; uint32_t alpha; const char* what; };
    const Case cases[] = {
        {Argb(255, 0, 255, 0), 0, "pure key colour"},
        {Argb(255, 10, 245, 12), 0, "within the tolerance"},
        {Argb(255, 200, 30, 160), 255, "far from the key"},
        {Argb(255, 128, 128, 128), 255, "grey"},
        {Argb(90, 200, 30, 160), 90, "kept pixels keep their own alpha"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyOne(c.pixel, key) >> 24, c.alpha) << c.what;

    key.invertKey = 1;
    EXPECT_EQ(KeyOne(Argb(255, 0, 255, 0), key) >> 24, 255u) << "inverted keeps the key colour";
    key.invertKey = 0;
    // The two colours now bound a range of 32 to 96 in each channel. Grey 64 lies inside and loses
    // its alpha. A red of 200 lies outside although green and blue still fit, so one channel is
    // enough to keep a pixel.
    key.mode = 2;  // an RGB range
    key.keyColorA = 0x202020;
    key.keyColorB = 0x606060;
    key.tolerance = 0;
    key.softness = 0;
    EXPECT_EQ(KeyOne(Argb(255, 64, 64, 64), key) >> 24, 0u) << "inside the range";
    EXPECT_EQ(KeyOne(Argb(255, 200, 64, 64), key) >> 24, 255u) << "outside the range";
}

TEST(ImageChromaKey, SpillIsTakenOutOfKeptPixels) {
    VM_CHROMA_KEY3 key = GreenKey();
    key.spillSuppress = 100;
    uint32_t out = KeyOne(Argb(255, 180, 230, 170), key);  // a greenish skin tone
    EXPECT_EQ(out >> 24, 255u);
    EXPECT_EQ(Channel(out, 8), 180) << "green limited to the strongest other channel";
}

TEST(ImageBorderCrop, CropsFramesAndKeepsThePictureInPlace) {
    Picture src(10, 8, Argb(255, 50, 60, 70));
    tagPicProps p = src.Props(PICFMT_ARGB32, true);  // top-down, so rows read as shown
    CImageConverter conv;
    // The filler shows that cropped pixels are really cleared: a pixel the call skipped would
    // still read 0x77777777 instead of 0.
    Picture dst(10, 8, 0x77777777u);
    // Margins of 2 left, 1 top, 3 right and 2 bottom keep columns 2 to 6 and rows 1 to 5 of the 10
    // by 8 picture. The one-pixel frame takes the outermost of these, leaving columns 3 to 5 and
    // rows 2 to 4 for the picture.
    ASSERT_EQ(conv.Img_BorderCropARGB(src.Data(), &p, 1, 1, 0xFF0000, 0, 255, 2, 1, 3, 2, 0, dst.Data(), &p), 0);
    EXPECT_EQ(dst.At(0, 0), 0u) << "cropped away";
    EXPECT_EQ(dst.At(9, 4), 0u) << "right crop";
    EXPECT_EQ(dst.At(2, 1), 0xFFFF0000u) << "frame corner";
    EXPECT_EQ(dst.At(6, 5), 0xFFFF0000u) << "bottom frame line";
    EXPECT_EQ(dst.At(4, 3), src.At(4, 3)) << "picture inside";
    // Half opacity fades everything drawn.
    conv.Img_BorderCropARGB(src.Data(), &p, 0, 0, 0, 0, 128, 0, 0, 0, 0, 0, dst.Data(), &p);
    EXPECT_EQ(dst.At(4, 3) >> 24, 128u);
    // In place only the frame is drawn: the picture outside the margins stays.
    Picture pic = src;
    // Source and target are the same memory. Margins of 2 keep columns 2 to 7 and rows 2 to 5, so
    // (2, 2) is the frame's corner and (4, 4) lies inside it.
    conv.Img_BorderCropARGB(pic.Data(), &p, 1, 1, 0xFFFFFF, 0, 255, 2, 2, 2, 2, 0, pic.Data(), &p);
    EXPECT_EQ(pic.At(0, 0), src.At(0, 0));
    EXPECT_EQ(pic.At(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(pic.At(4, 4), src.At(4, 4));
}

TEST(ImageMask, TheMapDecidesWhatStays) {
    // The picture starts with alpha 0, yet the expected pixels have 255, so the call must also
    // make its result opaque.
    Picture pic0(4, 2, Argb(0, 200, 100, 40)), mask(2, 1);
    mask.At(0, 0) = 0x00000000u;  // black: hidden
    mask.At(1, 0) = 0xFFFFFFFFu;  // white: kept
    tagPicProps p = pic0.Props(), mp = mask.Props(PICFMT_RGB32);
    CImageConverter conv;
    struct Case { int mode; float strength; uint32_t left, right; };
    const Case cases[] = {
        {0, 255, Argb(255, 0, 0, 0), Argb(255, 200, 100, 40)},
        {1, 255, Argb(255, 200, 100, 40), Argb(255, 0, 0, 0)},  // inverted map
        {0, 0, Argb(255, 200, 100, 40), Argb(255, 200, 100, 40)},
    };
    for (const auto& c : cases) {
        Picture pic = pic0;
        ASSERT_EQ(conv.Img_MaskRGB32(pic.Data(), mask.Data(), nullptr, &p, &mp, c.strength, c.mode, nullptr, nullptr, 0), 0);
        EXPECT_EQ(pic.At(0, 1), c.left) << c.mode << " " << c.strength;   // stretched: columns 0, 1 read map column 0
        EXPECT_EQ(pic.At(3, 1), c.right) << c.mode << " " << c.strength;
    }
}

TEST(ImageHypMask, LevelRevealsThePictureThroughTheMap) {
    Picture pic0(2, 1, Argb(255, 200, 100, 40)), mask(2, 1);
    mask.At(0, 0) = 0x20202020u;
    mask.At(1, 0) = 0xE0E0E0E0u;
    tagPicProps p = pic0.Props(), mp = mask.Props(PICFMT_RGB32);
    CImageConverter conv;
    // A level of 50 percent falls between the map values 32 and 224, so the dark pixel is revealed
    // and the bright one still hidden. Mode 0 hides to black, mode 1 to white.
    struct Case { float level; int mode; uint32_t dark, bright; };
    const Case cases[] = {
        {0, 0, Argb(255, 0, 0, 0), Argb(255, 0, 0, 0)},
        {50, 0, Argb(255, 200, 100, 40), Argb(255, 0, 0, 0)},
        {100, 1, Argb(255, 200, 100, 40), Argb(255, 200, 100, 40)},
        {0, 1, Argb(255, 255, 255, 255), Argb(255, 255, 255, 255)},
    };
    for (const auto& c : cases) {
        Picture pic = pic0;
        conv.Img_HypMaskRGB32(pic.Data(), mask.Data(), nullptr, nullptr, &p, &mp, c.level, 0, c.mode, 0, nullptr, nullptr, 0);
        EXPECT_EQ(pic.At(0, 0), c.dark) << c.level;
        EXPECT_EQ(pic.At(1, 0), c.bright) << c.level;
    }
}

TEST(ImageShadow, TheShapeFallsBehindTheOffsetPicture) {
    Picture src(8, 8, 0);
    for (int y = 0; y < 8; ++y) src.At(2, y) = Argb(255, 255, 255, 255);  // one opaque column
    Picture dst(8, 8), scratch(8, 8);
    tagPicProps p = src.Props(PICFMT_ARGB32, true);
    CImageConverter conv;
    DWORD black = 0x000000FFu;  // R, G, B, A packed high to low
    // The column at x = 2 throws its shadow to x = 4 from row 1 down, as the offset is 2 across
    // and 1 down. A strength of 50 gives full opacity here, and 25 gives half of it.
    ASSERT_EQ(conv.Img_ShadowARGB32(src.Data(), dst.Data(), scratch.Data(), &p, 50.0f, 2, 1, black, 0), 0);
    EXPECT_EQ(dst.At(2, 4), Argb(255, 255, 255, 255)) << "the picture stays on top";
    EXPECT_EQ(dst.At(4, 4), Argb(255, 0, 0, 0)) << "shadow two to the right";
    EXPECT_EQ(dst.At(4, 0), 0u) << "and one down";
    EXPECT_EQ(dst.At(6, 4), 0u);
    conv.Img_ShadowARGB32(src.Data(), dst.Data(), scratch.Data(), &p, 25.0f, 2, 1, black, 0);
    EXPECT_NEAR(double(dst.At(4, 4) >> 24), 128.0, 1.0) << "half opacity";
    conv.Img_ShadowARGB32(src.Data(), dst.Data(), scratch.Data(), &p, 50.0f, 2, 1, 0xFF8000FFu, 0);
    EXPECT_EQ(dst.At(4, 4), Argb(255, 255, 128, 0)) << "R, G, B, A from the high byte down";
}
