// Clip effects on small pictures against references worked out here: key
// values turned into arguments, clamped keys, guards, the in-place colour
// correction, wipe and mask pictures of any size and depth, and a contact
// sheet of every effect at mid-time.

#include "model/Effect.h"
#include "model/FileUtils.h"
#include "platform/dshow/HostPath.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/win32/File.h"
#include "sources/ClipEffects.h"
#include "sources/WipePictures.h"
#include "tests/sources/SourceMedia.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The shared picture size is small enough to work out expected pixels by hand. It also fits inside
// one 25 px mosaic block, and 16 columns turn a 50 % crop into exactly 8 pixels.
constexpr int W = 16, H = 12;

struct Picture {
    std::vector<uint8_t> a, b;
    MediaBuffer buffer;
    // Blue rises with x and green with y, while red jumps about, so a shifted, mirrored or blended
    // pixel shows up. At x = 3 of 16 blue is 3 x 255 / 15 = 51. Both sides must be at least 2,
    // because the ramps divide by w - 1 and h - 1. The second block starts as 0x5A so that a write
    // into it can be seen.
    Picture(int w = W, int h = H) : a(size_t(w) * h * 4), b(size_t(w) * h * 4, 0x5A) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &a[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(x * 255 / (w - 1));
                p[1] = uint8_t(y * 255 / (h - 1));
                p[2] = uint8_t((x * 37 + y * 91) & 0xFF);
                p[3] = 255;
            }
        // The buffer borrows the memory of the two vectors, so a copied Picture would still point
        // into the blocks of the one it was copied from.
        buffer.data = a.data();
        buffer.data2 = b.data();
        buffer.format = PICFMT_ARGB32;
        buffer.width = w;
        buffer.height = h;
        buffer.stride = w * 4;
    }
    // The block that holds the picture now (effects may exchange the two).
    const uint8_t* Px(int x, int y) const { return buffer.data + (size_t(y) * buffer.width + x) * 4; }
    // Copies whichever block the buffer points at now, so results compare equal whether or not the
    // effect exchanged the blocks. It relies on rows of width x 4 bytes without padding.
    std::vector<uint8_t> Shown() const {
        return std::vector<uint8_t>(buffer.data, buffer.data + size_t(buffer.width) * std::abs(buffer.height) * 4);
    }
};

// Builds an effect with one key group per value, named k0, k1 and so on. The start and end values
// are the same, so each curve is flat and the time passed to ApplyClipEffect makes no difference
// unless a test edits the points.
std::unique_ptr<CEffect> Effect(int type, std::vector<float> keys, float maximum = 100.0f) {
    auto e = std::make_unique<CEffect>();
    e->type = type;
    e->duration = 1000;   // ms: the key curves run over one second
    for (size_t i = 0; i < keys.size(); ++i)
        e->AddKeyGroup(("k" + std::to_string(i)).c_str(), 0.0f, maximum, keys[i], keys[i]);
    return e;
}

struct Converter {
    CImageConverter img;
    Converter() { img.Img_InitConverter(-1, 1, nullptr, W, H, 0, 0); }
    // The context points at this object's converter and at the caller's effect picture, so both
    // must outlive the call it is used for.
    ClipEffectContext Context(MediaBuffer* effectPicture = nullptr) {
        ClipEffectContext c;
        c.converter = &img;
        c.effectPicture = effectPicture;
        return c;
    }
};

// Byte offsets of the effect record's flags.
void SetByte(CEffect& e, int offset, uint8_t v) { reinterpret_cast<uint8_t*>(static_cast<CEffectData*>(&e))[offset] = v; }

} // namespace

// Each row runs one effect at time 0 on a fresh picture and compares it with an untouched twin.
// The expected values are computed in the row itself, which pins down how a key of 0 to 100 is
// turned into an alpha, a kernel, an offset or a switch.
TEST(ClipEffects, KeysBecomeTheOperationsArguments) {
    Converter conv;
    struct Case {
        const char* label;
        int type;
        std::vector<float> keys;
        // Null when the keys alone describe the case. The loop tests for that, since calling an
        // empty std::function throws.
        std::function<void(CEffect&)> setup;
        std::function<void(const Picture& before, const Picture& after)> check;
    };
    // The dissolve result is cut, not rounded: 255 x 0.7 = 178.5 gives 178. Its direction flag
    // turns the fade round, so K0 100 ends opaque with the flag and transparent without it.
    const Case cases[] = {
        {"dissolve, direction set, K0 100: opaque", 1, {100}, [](CEffect& e) { SetByte(e, 101, 1); },
         [](const Picture&, const Picture& p) { EXPECT_EQ(p.Px(3, 3)[3], 255); }},
        {"dissolve, direction clear, K0 100: transparent", 1, {100}, nullptr,
         [](const Picture&, const Picture& p) { EXPECT_EQ(p.Px(3, 3)[3], 0); }},
        {"dissolve K0 30: 255 x 0.7", 1, {30}, nullptr,
         [](const Picture&, const Picture& p) { EXPECT_EQ(p.Px(5, 5)[3], 178); }},
        {"invert at K0 100", 16, {100}, nullptr,
         [](const Picture& b, const Picture& p) {
             for (int c = 0; c < 3; ++c) EXPECT_EQ(p.Px(4, 7)[c], 255 - b.Px(4, 7)[c]);
         }},
        {"invert below 50 does nothing", 16, {40}, nullptr,
         [](const Picture& b, const Picture& p) { EXPECT_EQ(p.Shown(), b.Shown()); }},
        {"soften K0 0: centre 50, divisor 70", 5, {0}, nullptr,
         [](const Picture& b, const Picture& p) {
             // The weights add up to 50 + 4 x 3 + 4 x 2 = 70, the same as the divisor, so an even
             // area keeps its level. Pixel (6, 5) is away from the edges, so all nine samples lie
             // inside the picture.
             const int k[9] = {2, 3, 2, 3, 50, 3, 2, 3, 2};
             for (int c = 0; c < 3; ++c) {
                 int sum = 0;
                 for (int dy = -1; dy <= 1; ++dy)
                     for (int dx = -1; dx <= 1; ++dx) sum += k[(dy + 1) * 3 + dx + 1] * b.Px(6 + dx, 5 + dy)[c];
                 EXPECT_EQ(p.Px(6, 5)[c], sum / 70) << c;
             }
         }},
        {"sharpen K0 100 on its edge: divisor 1", 8, {100}, nullptr,
         [](const Picture& b, const Picture& p) {
             // Nine times the centre less its eight neighbours has a total weight of 1. Green at
             // rows 4, 5 and 6 is 92, 115 and 139, so the sum is 1035 - (276 + 230 + 417) = 112.
             // The clamp in the expectation covers sums that leave the byte range.
             int sum = 9 * b.Px(6, 5)[1];
             for (int dy = -1; dy <= 1; ++dy)
                 for (int dx = -1; dx <= 1; ++dx)
                     if (dx || dy) sum -= b.Px(6 + dx, 5 + dy)[1];
             EXPECT_EQ(p.Px(6, 5)[1], std::clamp(sum, 0, 255));
         }},
        {"colour correction adds in place and leaves the second block", 25, {75, 50, 25}, nullptr,
         [](const Picture& b, const Picture& p) {
             // An unchanged data pointer shows that the blocks were not exchanged, and the 0x5A
             // check below that the second one was not used as scratch space. Keys 75, 50 and 25
             // mean +128 red, no change to green and -128 blue: at (2, 2) red goes from 0 to 128
             // and blue from 34 to 0, held at the lower limit.
             EXPECT_EQ(p.buffer.data, p.a.data());
             EXPECT_EQ(p.Px(2, 2)[2], std::min(255, b.Px(2, 2)[2] + 128));
             EXPECT_EQ(p.Px(2, 2)[1], b.Px(2, 2)[1]);
             EXPECT_EQ(p.Px(2, 2)[0], std::max(0, b.Px(2, 2)[0] - 128));
             for (uint8_t v : p.b) ASSERT_EQ(v, 0x5A);
         }},
        {"mosaic of 50 % makes 25 px blocks: one mean", 19, {50}, nullptr,
         [](const Picture&, const Picture& p) { EXPECT_EQ(std::memcmp(p.Px(0, 0), p.Px(15, 11), 4), 0); }},
        {"swap: mirror only", 17, {100, 0}, nullptr,
         [](const Picture& b, const Picture& p) { EXPECT_EQ(std::memcmp(p.Px(0, 3), b.Px(15, 3), 4), 0); }},
        {"a disabled effect does nothing", 16, {100}, [](CEffect& e) { SetByte(e, 95, 1); },
         [](const Picture& b, const Picture& p) { EXPECT_EQ(p.Shown(), b.Shown()); }},
        {"a missing key group skips the effect", 25, {75}, nullptr,
         [](const Picture& b, const Picture& p) { EXPECT_EQ(p.Shown(), b.Shown()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Picture before, after;
        auto e = Effect(c.type, c.keys);
        if (c.setup) c.setup(*e);
        // The return value is 0 for the disabled effect and for the one with a missing key group
        // too, so whether anything was done can be told from the pixels alone.
        ASSERT_EQ(ApplyClipEffect(conv.Context(), 0, e.get(), &after.buffer), 0);
        c.check(before, after);
    }
}

// A wild key has to give the same pixels as the nearest legal one, which is a stronger test than
// merely surviving the call. NaN has no nearest value and counts as 0.
TEST(ClipEffects, KeysOutOfRangeAreClampedBeforeTheyBecomeArguments) {
    Converter conv;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Sharpen at 105 % would divide by zero, soften at infinity would make a negative centre.
    struct Case {
        int type;
        float wild, tame;
    };
    for (const Case& c : {Case{8, 105.0f, 100.0f}, Case{8, 1e9f, 100.0f}, Case{5, inf, 100.0f}, Case{5, -inf, 0.0f},
                          Case{19, nan, 0.0f}, Case{1, nan, 0.0f}, Case{9, 400.0f, 100.0f}}) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.wild));
        Picture wild, tame;
        // The maximum of 1e9 keeps 105 within the range declared for the key group, so the limit
        // of 100 has to come from applying the effect and not from the group's own range.
        auto e = Effect(c.type, {c.wild}, 1e9f);
        if (std::isnan(c.wild) || std::isinf(c.wild)) {
            // A curve of a stored project can hold anything: put the value into its points.
            e = Effect(c.type, {0.0f}, inf);
            // All points are overwritten, so no finite point is left from which the curve could
            // take a usable value.
            for (int i = 0; i < e->m_KeyGroups.GetAt(0)->m_Points.GetCount(); ++i)
                e->m_KeyGroups.GetAt(0)->m_Points.GetAt(i)->value = c.wild;
        }
        auto reference = Effect(c.type, {c.tame});
        ASSERT_EQ(ApplyClipEffect(conv.Context(), 0, e.get(), &wild.buffer), 0);
        ASSERT_EQ(ApplyClipEffect(conv.Context(), 0, reference.get(), &tame.buffer), 0);
        EXPECT_EQ(wild.Shown(), tame.Shown());
    }
}

TEST(ClipEffects, BorderCropShareAndGuards) {
    Converter conv;
    // Crops of 60 % left and right give up their excess in proportion: 50 % each.
    Picture cropped, reference;
    // The two crops add up to 120 %, so each is scaled to 60 x 100 / 120 = 50 %, which is 8 of the
    // 16 columns. The direct converter call below passes those 8s as its reference.
    auto e = Effect(6, {0, 0, 0, 0, 0, 60, 0, 60, 0});
    ASSERT_EQ(ApplyClipEffect(conv.Context(), 0, e.get(), &cropped.buffer), 0);
    tagPicProps P{PICFMT_ARGB32, W, H, W};
    std::fill(reference.b.begin(), reference.b.end(), 0x5A);
    conv.img.Img_BorderCropARGB(reference.a.data(), &P, 0, 0, 0, 0, 255, 8, 0, 8, 0, 0, reference.b.data(), &P);
    // The converter was told to write into the second block and nothing exchanged the two, so the
    // reference is read from b and not through Shown().
    EXPECT_EQ(cropped.Shown(), std::vector<uint8_t>(reference.b.begin(), reference.b.end()));
    // A full border with no crops leaves nothing to share; no division by zero.
    Picture framed;
    auto border = Effect(6, {100, 100, 100, 0, 0, 0, 0, 0, 0});
    border->params[0] = 1.0f;
    EXPECT_EQ(ApplyClipEffect(conv.Context(), 0, border.get(), &framed.buffer), 0);
    // A chroma key on an odd field is skipped; no picture or converter is refused.
    Picture odd, same;
    odd.buffer.requestFlag = 1;
    auto key = Effect(14, {50, 50, 50, 50, 50, 50, 50, 50});
    // A skipped effect reports 0 and leaves the pixels as they were, whereas a call without a
    // picture or a converter returns -1.
    EXPECT_EQ(ApplyClipEffect(conv.Context(), 0, key.get(), &odd.buffer), 0);
    EXPECT_EQ(odd.Shown(), same.Shown());
    EXPECT_EQ(ApplyClipEffect(conv.Context(), 0, key.get(), nullptr), -1);
    EXPECT_EQ(ApplyClipEffect(ClipEffectContext{}, 0, key.get(), &odd.buffer), -1);
}

// Clip times are in units of 100 ns, so 9200000 is 920 ms. Reading 80 ms later lands on the end of
// the ramp, radius 10. At time 0 the curve is read at 80 ms, where the radius is 10 x 80 / 1000 =
// 0.8. Two effects with flat curves at 10 and 0.8 serve as references.
TEST(ClipEffects, BlurReadsItsCurves80msLater) {
    Converter conv;
    // A box blur whose radius rises from 0 to 10 px over the clip's second.
    auto ramp = Effect(15, {0, 50, 50, 50, 50, 50});
    CLevelPointList& points = ramp->m_KeyGroups.GetAt(0)->m_Points;
    // Raising just the last point turns the flat curve at 0 into a ramp.
    points.GetAt(points.GetCount() - 1)->value = 10.0f;
    auto ten = Effect(15, {10, 50, 50, 50, 50, 50});
    auto point8 = Effect(15, {0.8f, 50, 50, 50, 50, 50});
    Picture at920, full, at0, none, reference;
    ASSERT_EQ(ApplyClipEffect(conv.Context(), 9200000, ramp.get(), &at920.buffer), 0);   // read at 1000 ms
    ASSERT_EQ(ApplyClipEffect(conv.Context(), 0, ten.get(), &full.buffer), 0);
    ASSERT_EQ(ApplyClipEffect(conv.Context(), 0, ramp.get(), &at0.buffer), 0);           // read at 80 ms
    EXPECT_EQ(at920.Shown(), full.Shown());
    // Without this check the comparisons would also pass if the blur left the picture alone.
    EXPECT_NE(full.Shown(), none.Shown());
    ASSERT_EQ(ApplyClipEffect(conv.Context(), 0, point8.get(), &reference.buffer), 0);
    EXPECT_EQ(at0.Shown(), reference.Shown());
}

TEST(ClipEffects, WipeAndMaskPicturesOfAnySizeAndDepthAreScaled) {
    // The folders have to be set up before GetEffectsFolder is asked for one of them.
    InitProgramFolders(1);
    char folder[MAX_PATH] = {};
    GetEffectsFolder(folder);
    std::string wpdata = std::string(folder) + "\\WpData";
    CreateDirectoryA(wpdata.c_str(), nullptr);
    // The same folder is needed in two spellings: the Windows path for CreateDirectoryA and the
    // loaders, and the host path for the code that writes the pictures.
    std::string host = dshow::HostPath(WideText(wpdata).c_str());
    ASSERT_EQ(WriteWipePictures(host.c_str(), 40, 30), kWipePictureCount);
    // An 8-bit grey file of another size, read as the wipe "Grey8".
    {
        FIBITMAP* grey = FreeImage_Allocate(7, 5, 8);
        RGBQUAD* palette = FreeImage_GetPalette(grey);
        // The palette maps each index to the grey of the same value, so the bytes written below
        // are the levels themselves, from 0 in column 0 to 240 in column 6.
        for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) FreeImage_GetScanLine(grey, y)[x] = BYTE(x * 40);
        ASSERT_TRUE(FreeImage_Save(FIF_BMP, grey, (host + "/Grey8.bmp").c_str(), 0));
        FreeImage_Unload(grey);
    }
    for (const char* name : {"Horizontal", "Grey8"}) {
        SCOPED_TRACE(name);
        MediaBuffer wipe;
        // A wipe is asked for by its bare name, without folder or extension. Neither the 40 x 30
        // file nor the 7 x 5 one has the size asked for, so both must be scaled to 16 x 12.
        ASSERT_EQ(LoadWipePicture(name, &wipe, W, H), 0);
        EXPECT_EQ(wipe.width, W);
        EXPECT_EQ(wipe.height, H);
        // Dark on the left, bright on the right; every byte of the map holds the level.
        EXPECT_LT(wipe.data[(5 * W + 0) * 4], 40);
        EXPECT_GT(wipe.data[(5 * W + W - 1) * 4], 200);
        EXPECT_EQ(wipe.data[(5 * W + 3) * 4], wipe.data[(5 * W + 3) * 4 + 2]);
        FreeEffectPicture(&wipe);
    }
    MediaBuffer none;
    EXPECT_EQ(LoadWipePicture("NoSuchWipe", &none, W, H), -1);
    // The file exists, so the -2 comes from the zero width and stays distinct from the -1 for a
    // missing file.
    EXPECT_EQ(LoadWipePicture("Horizontal", &none, 0, H), -2);
    EXPECT_EQ(none.data, nullptr);

    // A mask larger than the picture, in PNG: scaled, and the mask effect stays inside the planes.
    std::string mask = host + "/mask.png";
    {
        FIBITMAP* big = FreeImage_Allocate(200, 150, 24);
        for (int y = 0; y < 150; ++y) std::memset(FreeImage_GetScanLine(big, y), y < 75 ? 0 : 255, 600);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, big, mask.c_str(), 0));
        FreeImage_Unload(big);
    }
    std::string maskPath = std::string(folder) + "\\WpData\\mask.png";
    MediaBuffer masked;
    ASSERT_EQ(LoadMaskPicture(maskPath.c_str(), &masked, W, H), 0);
    // The mask plane must be there before the effect runs, hence an assertion that ends the test
    // here.
    ASSERT_NE(masked.data3, nullptr);
    Converter conv;
    Picture p;
    auto e = Effect(21, {0, 100});
    ASSERT_EQ(ApplyClipEffect(conv.Context(&masked), 0, e.get(), &p.buffer), 0);
    EXPECT_EQ(p.buffer.format, PICFMT_RGB32);
    // The bottom half of the mask (memory rows first) is dark: it fades the picture there.
    EXPECT_EQ(p.Px(4, 1)[1], 0);
    // Unmasked green is 23 in row 1 and 231 in row 10, so the 0 in the lower row is the work of
    // the mask and not of the ramp.
    EXPECT_GT(p.Px(4, H - 2)[1], 0);
    FreeEffectPicture(&masked);
    EXPECT_EQ(LoadMaskPicture((std::string(folder) + "\\nothing.tga").c_str(), &masked, W, H), -1);
}

// Checks that each listed effect returns 0 and that the sheet can be saved; how the effects look
// is left to the eye. The context carries no effect picture.
TEST(ClipEffects, ContactSheetOfEveryEffectAtMidTime) {
    const int pw = 96, ph = 72, columns = 6;
    const int types[] = {1, 3, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 23, 24, 25, 26, 27, 28, 29};
    const int count = int(sizeof(types) / sizeof(types[0]));
    // The 23 effects and the untouched original make 24 cells. Rounding up gives (24 + 5) / 6 = 4
    // rows.
    int rows = (count + 1 + columns - 1) / columns;
    FIBITMAP* sheet = FreeImage_Allocate(columns * (pw + 4), rows * (ph + 4), 24);
    ASSERT_NE(sheet, nullptr);
    CImageConverter img;
    img.Img_InitConverter(-1, 1, nullptr, pw, ph, 0, 0);
    ClipEffectContext context;
    context.converter = &img;
    // Cell 0 shows the picture without an effect, so effect i - 1 of the list goes into cell i.
    for (int i = 0; i <= count; ++i) {
        Picture p(pw, ph);
        if (i > 0) {
            // An effect that finds too few key groups is skipped and still returns 0, so a
            // generous thirteen are supplied.
            auto e = Effect(types[i - 1], std::vector<float>(13, 50.0f));
            if (types[i - 1] == 6 || types[i - 1] == 29) e->params[0] = 1.0f;
            EXPECT_EQ(ApplyClipEffect(context, 5000000, e.get(), &p.buffer), 0) << types[i - 1];
        }
        // Rows are counted from the bottom, because FreeImage stores the lowest line first. Cell 0
        // gets cy = 3 x 76 + 2 = 230 and so appears at the top left. The 2 is half of the 4 pixel
        // gap.
        int cx = (i % columns) * (pw + 4) + 2, cy = (rows - 1 - i / columns) * (ph + 4) + 2;
        for (int y = 0; y < ph; ++y) {
            BYTE* line = FreeImage_GetScanLine(sheet, cy + y) + cx * 3;
            for (int x = 0; x < pw; ++x) {
                const uint8_t* px = p.Px(x, y);
                // Over a checkerboard, so transparency shows.
                int checker = ((x / 8 + y / 8) & 1) ? 200 : 120;
                // Some effects change the format, and the fourth byte is used as alpha only while
                // the picture is still ARGB32; otherwise the cell is drawn opaque.
                int alpha = p.buffer.format == PICFMT_ARGB32 ? px[3] : 255;
                for (int c = 0; c < 3; ++c) line[3 * x + c] = BYTE((px[c] * alpha + checker * (255 - alpha)) / 255);
            }
        }
    }
    std::string path = testmedia::WorkFolder() + "/clip_effects_contact_sheet.png";
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, sheet, path.c_str(), 0));
    FreeImage_Unload(sheet);
    std::printf("contact sheet: %s\n", path.c_str());
}

// Forwards the key time is the picture's start divided by the speed. Reversed, the picture is
// first mirrored within the media part by its end: start 2960 ends at 3000, giving 1000 + (5000 -
// 3000) = 3000, and at twice the speed 1500 ms.
TEST(ClipEffects, KeyCurvesRunInTimelineTimeWhateverTheSpeedAndDirection) {
    // A clip with trim in 1 s and a media part of 4 s; times in ms, pictures of 40 ms.
    constexpr int64_t ms = 10000, in = 1000 * ms, length = 4000 * ms, frame = 40 * ms;
    struct Case {
        const char* label;
        double speed;
        bool reverse;
        int64_t pictureStart;   // media time, ms
        int64_t keyTime;        // ms
    };
    const Case cases[] = {
        {"normal speed: the media time", 1.0, false, 1000, 1000},
        {"normal speed, later", 1.0, false, 2480, 2480},
        {"twice the speed: half the media time", 2.0, false, 3000, 1500},
        {"half the speed: twice the media time", 0.5, false, 1200, 2400},
        {"a speed of 0 counts as 1", 0.0, false, 1200, 1200},
        {"a negative speed counts as 1", -2.0, false, 1200, 1200},
        {"reversed: the last picture enters first, at the trim in", 1.0, true, 4960, 1000},
        {"reversed: the first picture leaves last", 1.0, true, 1000, 4960},
        {"reversed at twice the speed", 2.0, true, 4960, 500},
        {"reversed at twice the speed, mid-way", 2.0, true, 2960, 1500},
    };
    for (const Case& c : cases) {
        int64_t start = c.pictureStart * ms;
        EXPECT_EQ(ClipEffectTime(start, start + frame, c.speed, c.reverse, in, length), c.keyTime * ms) << c.label;
    }
    // Along a clip played at 2x each output frame moves the curves on by one
    // output frame, forwards or reversed.
    for (bool reverse : {false, true}) {
        // Key times in this loop are positive, so -1 can stand for no previous frame.
        int64_t previous = -1;
        for (int k = 0; k < 50; ++k) {
            // At 2x one output frame uses 80 ms of media, so 50 steps cover the 4 s part.
            // Reversed, the first two starts are 4920 and 4840, which give key times of 520 and
            // 560 ms, again 40 ms apart.
            int64_t start = reverse ? in + length - (k + 1) * 2 * frame : in + k * 2 * frame;
            int64_t t = ClipEffectTime(start, start + frame, 2.0, reverse, in, length);
            if (previous >= 0) EXPECT_EQ(t - previous, frame) << (reverse ? "reversed " : "") << "frame " << k;
            previous = t;
        }
    }
}
