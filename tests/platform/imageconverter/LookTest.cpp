// Effects rendered to PNG for a person to look at; the checks only guard
// against pictures that are plainly wrong (unchanged, or one flat colour).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "PictureFixtures.h"

namespace {

constexpr int W = 320, H = 180;

// The set drops duplicates. It holds whole 32-bit values, so two pixels that differ in alpha alone
// count as two colours.
int DistinctColours(const Picture& p) {
    std::set<uint32_t> seen(p.pixels.begin(), p.pixels.end());
    return int(seen.size());
}

// Pastes tiles into one contact sheet, four across.
Picture Sheet(const std::vector<Picture>& tiles) {
    // Rounds up: 16 tiles give 19 / 4 = 4 rows, and 17 would give 5.
    int rows = int(tiles.size() + 3) / 4;
    Picture sheet(4 * (W + 4), rows * (H + 4), 0xFF303030u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Row 0 is the bottom of the saved picture, so the first tiles get the highest rows. With
        // 16 tiles, tile 5 lands at x = 324 and y = (4 - 1 - 1) * 184 = 368.
        int ox = int(i % 4) * (W + 4), oy = (rows - 1 - int(i / 4)) * (H + 4);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t p = tiles[i].At(x, y);
                // Show transparency over grey so keyed parts are visible.
                uint32_t back = ((x / 8 + y / 8) & 1) ? 0xFF909090u : 0xFF606060u;
                uint32_t a = p >> 24, out = 0xFF000000u;
                // Blends the three colour channels by the tile's alpha. The shift stops before 24,
                // so the sheet stays opaque. A channel of 200 at alpha 128 over a backdrop of 96
                // gives (200 * 128 + 96 * 127) / 255 = 148.
                for (int s = 0; s < 24; s += 8)
                    out |= ((Channel(p, s) * a + Channel(back, s) * (255 - a)) / 255) << s;
                sheet.At(ox + x, oy + y) = out;
            }
    }
    return sheet;
}

}  // namespace

TEST(ImageLooks, EffectsRenderToAContactSheet) {
    CImageConverter conv;
    conv.Img_InitConverter(-1, 4, nullptr, W, H, 0);
    Picture card = TestCard(W, H);
    tagPicProps p = card.Props();
    std::vector<Picture> tiles;
    // Takes the picture by value, so out can go to the next effect at once. The first check passes
    // when a single pixel differs from the card by more than 20 in one channel.
    auto add = [&](Picture pic, const char* what) {
        EXPECT_GT(MaxDiff(pic, card), 20) << what << " changed nothing";
        EXPECT_GT(DistinctColours(pic), 4) << what << " is flat";
        tiles.push_back(std::move(pic));
    };
    // The card goes in directly, as add would fail it for being equal to itself.
    tiles.push_back(card);

    Picture out(W, H);
    OldMovieParams old{};
    old.toneOn = 1;
    old.toneAmount = 90;
    old.toneWarmth = 70;
    old.scratchesOn = 1;
    old.scratchDensity = 60;
    old.dustOn = 1;
    old.dustAmount = 60;
    old.vignetteOn = 1;
    old.vignetteSize = 40;
    old.vignetteDarkness = 200;
    old.vignetteSoftness = 60;
    old.grain = 40;
    old.hairChance = 100;
    conv.Img_OldMovie(card.Data(), out.Data(), &p, &p, &old, 0);
    add(out, "old film");

    conv.Img_HalfTone(card.Data(), out.Data(), &p, &p, 1, 1, 1, 0, 0);
    add(out, "halftone");

    Picture hatch = card;
    conv.Img_CrosshRGB32(hatch.Data(), nullptr, &p, &p, 20, 0, 90, 0);
    add(hatch, "cross-hatch");

    // The left column of weights sums to -48 and the right one to 48, so changes from left to
    // right stand out. Over an even area the weights add up to -12, which leaves no brightness of
    // its own.
    const int emboss[9] = {-16, -16, 16, -16, 20, 16, -16, -16, 16};
    conv.Img_ApplyEffectRGB32(card.Data(), out.Data(), &p, &p, {3, 3}, {1, 1}, emboss, 2, 1, 0);
    add(out, "emboss");

    Picture glow = card, scratch(W, H);
    // States the row length outright, 320 * 4 = 1280 bytes, where Props() puts 0.
    tagPicProps gp{PICFMT_RGB32, W, H, W * 4};
    conv.Img_GlowRGB32(glow.Data(), scratch.Data(), &gp, &gp, 500, 200, 12, 0);
    add(glow, "glow");

    Picture bokeh = card;
    conv.Img_BokehRGB32(bokeh.Data(), scratch.Data(), &p, &p, 80, 0, 40, 0);
    add(bokeh, "bokeh");

    conv.Img_Mosaic(card.Data(), out.Data(), &p, &p, 12, 0, 0);
    add(out, "mosaic");

    conv.Img_BlurARGB(card.Data(), out.Data(), &p, &p, 0, 3, 30, 0, 50, 55);
    add(out, "zoom blur");

    // The keyed picture is needed beyond its own tile: the moving background and the shadow
    // further down both rely on its transparent parts, so it must not be reused as a target.
    Picture keyed(W, H);
    VM_CHROMA_KEY3 key{};
    key.mode = 1;
    key.keyColorA = 0x00FF00;  // the green bar
    key.tolerance = 40;
    key.softness = 20;
    conv.Img_CK_MakeARGBImage(&p, card.Data(), keyed.Data(), &key, nullptr);
    add(keyed, "chroma key");

    PageCurlParams curl{};
    curl.light = 60;
    curl.backRed = curl.backGreen = curl.backBlue = 0.85f;
    for (int i = 0; i < 2; ++i) {
        curl.progress[i] = 0.45;
        curl.radius[i] = 1.2;
        curl.angle[i] = 60;
        curl.shadow[i] = curl.shadowRepeat[i] = 1.2;
    }
    // The target starts out dark blue, so the area the page has left can be told from the card.
    Picture curled(W, H, Argb(255, 20, 40, 120));
    conv.Img_PageCurlARGB(card.Data(), &p, nullptr, 0, 0, 3, curled.Data(), &p, nullptr, &curl);
    add(curled, "page curl");

    PerspectiveParams persp{};
    persp.aspect = 16.0f / 9.0f;
    for (int i = 0; i < 2; ++i) {
        persp.zoom[i] = 0.7;
        persp.scaleX[i] = persp.scaleY[i] = 1.0;
        persp.rotation[i] = 0.35;
        persp.tiltX[i] = 0.002;
        persp.shiftX[i] = 80;
    }
    Picture placed(W, H, Argb(255, 20, 40, 120));
    conv.Img_PerspectiveCoeffARGB(card.Data(), &p, nullptr, 0, 0, 3, placed.Data(), &p, nullptr, &persp);
    add(placed, "perspective");

    // Size and position are percentages of the target. 45 percent of 320 makes the inset 144
    // pixels wide, and 70 percent puts its centre at x = 224.
    GeomParams geom{};
    geom.size[0] = geom.size[1] = 45;
    geom.posX1 = geom.posX2 = 70;
    geom.posY1 = geom.posY2 = 35;
    geom.borderWidth = 3;
    geom.shadowOffset = 6;
    for (int c = 0; c < 3; ++c) geom.colour1[c] = geom.colour2[c] = 95;
    Picture pip(W, H, Argb(255, 20, 40, 120));
    conv.Img_GeomRGB32(card.Data(), &p, nullptr, 0, 0, 3, pip.Data(), &p, nullptr, &geom);
    add(pip, "picture in picture");

    Picture back = keyed;
    conv.Img_ActBackRGB32(back.Data(), nullptr, &p, &p, 0, 1234, 0, 0);
    add(back, "moving background behind the key");

    Picture tinted = card;
    conv.Img_ProcAmpYUV(tinted.Data(), nullptr, &p, &p, 0.05f, 0.15f, 0.2f, 1.2f);
    add(tinted, "processing amplifier");

    Picture shadowed(W, H), clear(W, H, 0);
    conv.Img_ShadowARGB32(keyed.Data(), shadowed.Data(), clear.Data(), &p, 40, 10, 8, 0x000000FFu, 0);
    add(shadowed, "shadow");

    SavePng(Sheet(tiles), "image-effects.png");
}
