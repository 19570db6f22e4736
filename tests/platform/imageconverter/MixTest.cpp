/*
 * Checks how CImageConverter blends two pictures: by the top's alpha, by a constant level, and
 * along a grey map for wipes. Flat colours keep the expected values simple, and MixOne reduces a
 * blend to one pixel. Targets with a filler value reveal which pixels a call writes when source
 * and target rectangles are given. Those rectangles count memory rows, so in these bottom-up
 * pictures a large y lies near the top of the shown image.
 */
#include <gtest/gtest.h>

#include "PictureFixtures.h"

namespace {

// The pixel read is the last one of the last row, which a loop that stops short in either
// direction would leave at 0.
uint32_t MixOne(uint32_t top, uint32_t bottom) {
    Picture t(5, 3, top), b(5, 3, bottom), d(5, 3);
    tagPicProps p = t.Props();
    CImageConverter conv;
    conv.Img_MixARGB(t.Data(), b.Data(), d.Data(), &p, &p, &p, nullptr, nullptr);
    return d.At(4, 2);
}

}  // namespace

TEST(ImageMix, SourceOverFollowsTheTopAlpha) {
    struct Case { uint32_t top, bottom, want; const char* what; };
    // A colour channel is (top * a + bottom * (255 - a)) / 255, with a the top's alpha. Half alpha
    // thus gives red 128 and blue 127, while the result's alpha is 128 + 127 = 255. Over an empty
    // bottom the colour stays scaled by its alpha, so 255 is stored as 128.
    const Case cases[] = {
        {Argb(255, 200, 100, 50), Argb(255, 0, 0, 255), Argb(255, 200, 100, 50), "opaque top covers"},
        {Argb(0, 200, 100, 50), Argb(255, 0, 0, 255), Argb(255, 0, 0, 255), "transparent top shows the bottom"},
        {Argb(128, 255, 0, 0), Argb(255, 0, 0, 255), Argb(255, 128, 0, 127), "half alpha halves"},
        {Argb(128, 255, 255, 255), Argb(0, 0, 0, 0), Argb(128, 128, 128, 128), "over nothing keeps the top's alpha"},
        {Argb(0, 0, 0, 0), Argb(0, 9, 9, 9), Argb(0, 9, 9, 9), "nothing over nothing"},
    };
    for (const auto& c : cases) EXPECT_EQ(MixOne(c.top, c.bottom), c.want) << c.what;
}

TEST(ImageMix, MixWritesOnlyTheTargetRectangle) {
    Picture top(4, 4, Argb(255, 255, 0, 0)), bottom(4, 4, Argb(255, 0, 255, 0)), dst(6, 6, 0x11111111u);
    tagPicProps tp = top.Props(), dp = dst.Props();
    // Right and bottom edges are exclusive, so the 2 by 2 source fills columns 3 and 4 of rows 4
    // and 5.
    RECT sr{0, 0, 2, 2}, dr{3, 4, 5, 6};  // bottom-aligned, as the mixer places a small layer
    CImageConverter conv;
    ASSERT_EQ(conv.Img_MixARGB(top.Data(), bottom.Data(), dst.Data(), &tp, &tp, &dp, &sr, &dr), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 3 && x < 5 && y >= 4;
            EXPECT_EQ(dst.At(x, y), inside ? Argb(255, 255, 0, 0) : 0x11111111u) << x << "," << y;
        }
}

TEST(ImageMix, ASmallLayerLeavesTheCompositeBelowAroundIt) {
    // The mixer blends a small frame over the current composite into the other
    // composite buffer, which still holds an old picture.
    Picture frame(2, 2, Argb(128, 255, 0, 0));
    // Green and blue encode the position, so a copy of the composite shifted by one pixel would
    // not match.
    Picture composite(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) composite.At(x, y) = Argb(255, 0, x * 40, y * 40);
    tagPicProps fp = frame.Props(), cp = composite.Props();
    RECT sr{0, 0, 2, 2}, dr{0, 4, 2, 6};  // bottom-aligned: the top-left corner as shown
    CImageConverter conv;
    // Both blends must give the same picture: at a bottom level of 0 the constant mix uses the top
    // in full and leaves the rest to its alpha.
    for (int op = 0; op < 2; ++op) {
        Picture other(6, 6, 0x12345678u);
        if (op == 0)
            conv.Img_MixARGB(frame.Data(), composite.Data(), other.Data(), &fp, &cp, &cp, &sr, &dr);
        else
            conv.Img_ConstMixARGB(frame.Data(), composite.Data(), other.Data(), &fp, &cp, &cp, &sr, &dr, 0.0f, 0,
                                  nullptr, nullptr);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                uint32_t below = composite.At(x, y);
                bool inside = x < 2 && y >= 4;
                // With alpha 128 the frame lets 127 / 255 of the composite through. A green of 200
                // becomes 99.6, not exactly the half expected here, hence the tolerance of 1.
                uint32_t want = inside ? Argb(255, 128, Channel(below, 8) / 2, Channel(below, 0) / 2) : below;
                EXPECT_LE(MaxChannelDiff(other.At(x, y), want), 1) << op << ": " << x << "," << y;
            }
    }
}

TEST(ImageMix, ConstantMixFadesFromTopToBottom) {
    struct Case { float bottomLevel; uint32_t want; };
    const Case cases[] = {
        {0.0f, Argb(255, 255, 0, 0)},    // the top alone
        {0.5f, Argb(255, 128, 0, 127)},  // halfway
        {1.0f, Argb(255, 0, 0, 255)},    // the bottom alone
    };
    Picture top(3, 3, Argb(255, 255, 0, 0)), bottom(3, 3, Argb(255, 0, 0, 255));
    tagPicProps p = top.Props();
    CImageConverter conv;
    for (const auto& c : cases) {
        Picture dst(3, 3);
        ASSERT_EQ(conv.Img_ConstMixARGB(top.Data(), bottom.Data(), dst.Data(), &p, &p, &p, nullptr, nullptr,
                                        c.bottomLevel, 0, nullptr, nullptr), 0);
        EXPECT_LE(MaxChannelDiff(dst.At(1, 1), c.want), 1) << c.bottomLevel;
    }
    // A transparent part of the top stays transparent at every level.
    Picture clear(3, 3, 0), dst(3, 3);
    // Level 0 stands for the top alone, so the blue read below can come through only because the
    // top's alpha is 0.
    conv.Img_ConstMixARGB(clear.Data(), bottom.Data(), dst.Data(), &p, &p, &p, nullptr, nullptr, 0.0f, 0, nullptr, nullptr);
    EXPECT_EQ(dst.At(0, 0), Argb(255, 0, 0, 255));
}

TEST(ImageWipe, ProgressRunsFromOutgoingToIncoming) {
    // A horizontal grey ramp as the map: the wipe sweeps from left to right.
    const int w = 32, h = 4;
    Picture in(w, h, Argb(255, 255, 255, 0)), out(w, h, Argb(255, 0, 0, 255)), map(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) map.At(x, y) = (uint32_t(x * 255 / (w - 1))) * 0x01010101u;
    tagPicProps p = in.Props(), mp = map.Props(PICFMT_RGB32);
    CImageConverter conv;
    struct Case { int progress, softness, border, mode; };
    // Progress 0 and 255 must give the pure pictures in both modes, even with softness 20 and
    // border 64. Otherwise part of the soft edge would be visible in the first or last frame of a
    // wipe.
    const Case ends[] = {{0, 0, 0, 0}, {0, 20, 64, 0}, {255, 0, 0, 0}, {255, 20, 64, 0}, {0, 20, 64, 1}, {255, 20, 64, 1}};
    for (const auto& c : ends) {
        Picture dst(w, h);
        ASSERT_EQ(conv.Img_MixAlphaWipeRGB32(in.Data(), out.Data(), map.Data(), nullptr, dst.Data(), &p, &p, &mp, &p,
                                             c.progress, c.softness, c.border, c.mode, nullptr, nullptr, 0), 0);
        const Picture& want = c.progress == 0 ? out : in;
        EXPECT_EQ(MaxDiff(dst, want), 0) << "progress " << c.progress << " softness " << c.softness << " mode " << c.mode;
    }
    // Halfway without softness: the dark half of the map shows the incoming picture.
    Picture dst(w, h);
    // The map holds 2 * 255 / 31 = 16 at x = 2 and 238 at x = 29, so a progress of 128 falls
    // between the two columns checked.
    conv.Img_MixAlphaWipeRGB32(in.Data(), out.Data(), map.Data(), nullptr, dst.Data(), &p, &p, &mp, &p, 128, 0, 0, 0,
                               nullptr, nullptr, 0);
    EXPECT_EQ(dst.At(2, 1), in.At(2, 1));
    EXPECT_EQ(dst.At(w - 3, 1), out.At(w - 3, 1));
    // The bright end first when the mode is set.
    conv.Img_MixAlphaWipeRGB32(in.Data(), out.Data(), map.Data(), nullptr, dst.Data(), &p, &p, &mp, &p, 128, 0, 0, 1,
                               nullptr, nullptr, 0);
    // dst still holds the previous wipe, where these two columns were the other way round, so the
    // checks need this call to rewrite them.
    EXPECT_EQ(dst.At(2, 1), out.At(2, 1));
    EXPECT_EQ(dst.At(w - 3, 1), in.At(w - 3, 1));
}

TEST(ImageWipe, WithoutAMapNothingIsDrawn) {
    Picture in(4, 4), out(4, 4), dst(4, 4, 0x42424242u);
    tagPicProps p = in.Props();
    CImageConverter conv;
    EXPECT_EQ(conv.Img_MixAlphaWipeRGB32(in.Data(), out.Data(), nullptr, nullptr, dst.Data(), &p, &p, &p, &p, 100, 0,
                                         0, 0, nullptr, nullptr, 0), -1);
    EXPECT_EQ(dst.At(1, 1), 0x42424242u);
}
