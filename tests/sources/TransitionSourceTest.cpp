// The transition source: its clock (run, pause, seek, the mixer's span), and
// each transition mixing two small pictures against references worked out
// here; a contact sheet of every transition at mid-time.

#include "kernel/CompPlayerBind.h"
#include "model/Component.h"
#include "model/Effect.h"
#include "model/FileUtils.h"
#include "platform/dshow/HostPath.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/win32/File.h"
#include "sources/ClipEffects.h"
#include "sources/EffectSubgraph.h"
#include "sources/WipePictures.h"
#include "tests/sources/ContactSheet.h"
#include "tests/sources/SourceMedia.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Tests EffectSubgraph as a clock, moved by frame calls, seeks and the mixed buffer's time span,
// and as a mixer that lays picture B over picture A. The order of calls is fixed: Opened sets the
// project size and opens the source, AddEffect appends the transition, LoadTransitionResources
// follows where a wipe needs its picture, and MixTransition draws. The output starts as a copy of
// A, so a transition that draws nothing leaves A showing. The result of MixTransition can't stand
// in for the pixels: some transitions return -1 although they have drawn.
constexpr int W = 16, H = 12;

struct Layer {
    std::vector<uint8_t> pixels;
    MediaBuffer buffer;
    tagPicProps props{PICFMT_ARGB32, W, H, W};
    explicit Layer(uint32_t bgra, int w = W, int h = H) : pixels(size_t(w) * h * 4) {
        // The last member is given the width in pixels, while buffer.stride below counts bytes: 16
        // against 64 for the small pictures.
        props = {PICFMT_ARGB32, w, h, w};
        for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], &bgra, 4);
        buffer.data = pixels.data();
        buffer.width = w;
        buffer.height = h;
        buffer.stride = w * 4;
        buffer.format = PICFMT_ARGB32;
    }
    // Coordinates aren't checked against the size. At width 16, Px(3, 3) is byte (3 * 16 + 3) * 4
    // = 204.
    const uint8_t* Px(int x, int y) const { return pixels.data() + (size_t(y) * props.width + x) * 4; }
};

// Written as alpha, red, green, blue from the top byte down; in little-endian memory the order
// turns round, so p[0] is blue and p[2] is red.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// Each value in keys becomes a key group of its own, in the order given, with the same value at
// both key points. The transition therefore stands still at that setting whatever time is mixed,
// and a test that wants movement must change a point afterwards. The returned effect is the one in
// the source's list, so callers can still set further fields before mixing.
CEffect* AddEffect(EffectSubgraph& s, int type, std::vector<float> keys, const char* name = "", float maximum = 100) {
    CEffect* e = new CEffect();
    e->type = type;
    // The same length as the clock test's clip, which runs from 2000 to 3000 ms.
    e->duration = 1000;
    std::snprintf(e->name, sizeof(e->name), "%s", name);
    for (size_t i = 0; i < keys.size(); ++i)
        e->AddKeyGroup(("g" + std::to_string(i)).c_str(), 0, maximum, keys[i], keys[i]);
    s.m_Effects.Add(e);
    return e;
}

// A full set of pictures for one mix: red A, blue B, an empty layer, and an output already filled
// with A's red. Use a new one for each mix, because the output keeps what was drawn.
struct Mix {
    Layer a{kRed}, b{kBlue}, layer{0}, out{kRed};
    // MixTransition takes B first, then the layer, then A, then the output; swapping A and B would
    // still compile and turn every reference round.
    int Run(EffectSubgraph& s) {
        return s.MixTransition(&b.buffer, &b.props, &layer.buffer, &layer.props, &a.buffer, &a.props, &out.buffer,
                               &out.props);
    }
};

// Puts the wipe pictures into the folder the program reads them from, so it must run before
// LoadTransitionResources. The result of CreateDirectoryA is ignored because it also fails when
// the folder is there from an earlier test.
void MakeWipes() {
    InitProgramFolders(1);
    char folder[MAX_PATH] = {};
    GetEffectsFolder(folder);
    std::string wpdata = std::string(folder) + "\\WpData";
    CreateDirectoryA(wpdata.c_str(), nullptr);
    WriteWipePictures(dshow::HostPath(WideText(wpdata).c_str()).c_str(), 64, 48);
}

// An opened source for a project of the given size. The size is set before Open, and the check is
// an EXPECT because a gtest ASSERT returns from its function and can't be used in a constructor.
struct Opened {
    EffectSubgraph source;
    Opened(int w = W, int h = H) {
        source.m_ProjectWidth = w;
        source.m_ProjectHeight = h;
        EXPECT_EQ(source.Open("transition", 0, 0), 0);
    }
};

} // namespace

TEST(TransitionSource, ClockRunsPausesSeeksAndFollowsTheMixedSpan) {
    EffectSubgraph closed;
    EXPECT_EQ(closed.Run(1.0f), -1);
    EXPECT_EQ(closed.Pause(), -1);
    Opened o;
    EffectSubgraph& s = o.source;
    CComponent clip;
    CompPlayerBind binding;
    binding.sourceIn = 0;
    binding.start = 2000;
    binding.end = 3000;
    ASSERT_EQ(s.Cue(&clip, &binding, 2000), 0);
    EXPECT_EQ(s.GetState(), SOURCE_PAUSED);
    int64_t position = -1;
    // Asking for a frame is what moves the clock, and a null output is accepted, so this serves as
    // a bare tick.
    s.GetVideoFrame(nullptr, 0, 0, 0, 0, 0);
    s.GetPositions(&position, nullptr);
    EXPECT_EQ(position, 0);   // paused: the clock stands
    s.Run(1.0f);
    for (int i = 0; i < 3; ++i) s.GetVideoFrame(nullptr, 0, 0, 0, 0, 0);
    s.GetPositions(&position, nullptr);
    // Three calls while running move the clock three frames. Positions count 100 ns units, hence
    // the 10000 per millisecond: frames of 40 ms would give 1200000.
    EXPECT_NEAR(double(position), 3 * s.m_MediaFrameDuration * 10000.0, 1.0);
    // A pause right after a run is served in order: the clock freezes.
    s.Run(1.0f);
    s.Pause();
    s.GetVideoFrame(nullptr, 0, 0, 0, 0, 0);
    int64_t paused = -1;
    s.GetPositions(&paused, nullptr);
    EXPECT_EQ(paused, position);
    EXPECT_EQ(s.Seek(5000000, 0, 0, 7), 0);
    s.GetPositions(&position, nullptr);
    EXPECT_EQ(position, 5000000);

    // The mixer's span gives the time even when no frame call moved the clock.
    AddEffect(s, EFFECT_DISSOLVE, {0});
    // AddEffect made both key points 0; raising the second lets the dissolve climb from 0 to 100
    // over the clip.
    s.m_Effects.GetAt(0)->m_KeyGroups.GetAt(0)->m_Points.GetAt(1)->value = 100.0f;
    Mix m;
    // 27500000 is 2750 ms on the timeline, less the clip's start at 2000. That is 75 % of the way,
    // so blue should be about 191 and red about 64. Had the clock decided, still at 500 ms from
    // the seek, both would be near 128.
    m.out.buffer.startTime = 27500000;   // 750 ms into the clip
    m.out.buffer.stopTime = 27900000;
    m.Run(s);
    EXPECT_NEAR(m.out.Px(3, 3)[0], 0.75 * 255, 3.0);   // blue rising as the key goes up
    EXPECT_NEAR(m.out.Px(3, 3)[2], 0.25 * 255, 3.0);
}

TEST(TransitionSource, EachTransitionAgainstItsReference) {
    MakeWipes();
    struct Case {
        const char* label;
        int type;
        std::vector<float> keys;
        const char* name;
        uint8_t direction;
        float maximum;
        int expectedResult;
        std::function<void(const Mix&)> check;
    };
    auto blue = [](const uint8_t* p) { return p[0] > 250 && p[2] < 5; };
    auto red = [](const uint8_t* p) { return p[2] > 250 && p[0] < 5; };
    // The 150 case raises the maximum to 200, so the key lies within its group's range and the
    // hold at 100 has to come from the mix. The horizontal wipe and the geometry case expect -1
    // together with changed pixels.
    const Case cases[] = {
        {"dissolve halfway", 1, {50}, "", 0, 100, 0,
         [](const Mix& m) { EXPECT_NEAR(m.out.Px(1, 1)[0], 128, 3); }},
        {"dissolve at 100: B alone, never a negative level", 1, {100}, "", 0, 100, 0,
         [&](const Mix& m) { EXPECT_TRUE(blue(m.out.Px(1, 1))); }},
        {"dissolve past 100 is held at 100", 1, {150}, "", 0, 200, 0,
         [&](const Mix& m) { EXPECT_TRUE(blue(m.out.Px(1, 1))); }},
        {"dissolve at 100 with the direction set: A over B", 1, {100}, "", 1, 100, 0,
         [&](const Mix& m) { EXPECT_TRUE(red(m.out.Px(1, 1))); }},
        {"horizontal wipe halfway: B on the left, A on the right", 2, {50, 0, 0}, "Horizontal", 0, 100, -1,
         [&](const Mix& m) {
             // Halfway, the edge lies near column 8 of 16; columns 1 and 14 keep well clear of it.
             EXPECT_TRUE(blue(m.out.Px(1, 5)));
             EXPECT_TRUE(red(m.out.Px(W - 2, 5)));
         }},
        {"a wipe without its picture draws nothing", 2, {50, 0, 0}, "NoSuchWipe", 0, 100, -1,
         [&](const Mix& m) { EXPECT_TRUE(red(m.out.Px(1, 5))); }},
        {"an unknown type draws nothing", 12, {50}, "", 0, 100, -1,
         [&](const Mix& m) { EXPECT_TRUE(red(m.out.Px(8, 6))); }},
        {"perspective short of key groups draws nothing", 3, {50, 50, 50, 50, 50, 50, 50, 50}, "", 0, 100, -1,
         [&](const Mix& m) { EXPECT_TRUE(red(m.out.Px(8, 6))); }},
        {"perspective at zoom 1 shows B whole", 3, {50, 50, 50, 50, 10, 50, 50, 0, 0}, "", 0, 100, 0,
         [&](const Mix& m) { EXPECT_TRUE(blue(m.out.Px(8, 6))); }},
        {"page curl turned halfway draws on the CPU", 23, {50, 50, 50, 50, 100, 100, 100}, "", 0, 100, 0,
         [&](const Mix& m) {
             // The curl has no exact reference here. It is enough that some of the 192 pixels have
             // lost A's red and some have kept it.
             int changed = 0;
             for (int y = 0; y < H; ++y)
                 for (int x = 0; x < W; ++x) changed += !red(m.out.Px(x, y));
             EXPECT_GT(changed, 0);
             EXPECT_LT(changed, W * H);
         }},
        {"geometry at half size draws on the CPU", 29, {50, 50, 50, 0, 0, 100, 100, 100}, "", 0, 100, -1,
         [&](const Mix& m) {
             // At half size B covers roughly columns 4 to 11 and rows 3 to 8, so the middle is
             // blue and the corner still shows A.
             EXPECT_TRUE(blue(m.out.Px(8, 6)));
             EXPECT_TRUE(red(m.out.Px(0, 0)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Opened o;
        CEffect* e = AddEffect(o.source, c.type, c.keys, c.name, c.maximum);
        // The direction is written by its byte offset within CEffectData, so the cast to that base
        // must come first. A change to the layout of CEffectData has to be followed here.
        reinterpret_cast<uint8_t*>(static_cast<CEffectData*>(e))[0x65] = c.direction;
        // Comes after AddEffect, since the effect's name selects the wipe picture to load.
        o.source.LoadTransitionResources();
        Mix m;
        EXPECT_EQ(m.Run(o.source), c.expectedResult);
        c.check(m);
    }
}

TEST(TransitionSource, AWipePictureOfAnotherSizeIsNeverReadPastItsEnd) {
    MakeWipes();
    Opened o(W, H);
    AddEffect(o.source, EFFECT_WIPE, {50, 0, 0}, "Circle");
    o.source.LoadTransitionResources();
    // The mixer composes at twice the loaded size: the wipe is refused, not overrun.
    Mix m;
    Layer big(kRed, 2 * W, 2 * H), bigA(kRed, 2 * W, 2 * H), bigB(kBlue, 2 * W, 2 * H), bigLayer(0, 2 * W, 2 * H);
    EXPECT_EQ(o.source.MixTransition(&bigB.buffer, &bigB.props, &bigLayer.buffer, &bigLayer.props, &bigA.buffer,
                                     &bigA.props, &big.buffer, &big.props),
              -1);
    // The middle pixel still has the red it was filled with. The -1 alone wouldn't prove that, as
    // a wipe that draws returns it too.
    EXPECT_EQ(big.Px(W, H)[2], 255);
}

TEST(TransitionSource, ContactSheetOfEveryTransitionAtMidTime) {
    MakeWipes();
    const int pw = 96, ph = 72;
    struct Entry {
        int type;
        const char* name;
        std::vector<float> keys;
    };
    std::vector<Entry> entries = {{1, "", {50}}};
    for (int i = 0; i < kWipePictureCount; ++i) entries.push_back({2, kWipePictureNames[i], {50, 20, 20}});
    entries.push_back({3, "", {40, 40, 50, 50, 12, 60, 40, 5, 0}});
    entries.push_back({23, "", {50, 50, 60, 50, 80, 80, 80}});
    entries.push_back({29, "", {60, 40, 40, 0, 0, 100, 100, 100}});
    ContactSheet sheet(pw, ph, 4, int(entries.size()));
    // The sheet is for looking at: no mixed pixel is checked, only that the file can be saved.
    for (size_t i = 0; i < entries.size(); ++i) {
        Opened o(pw, ph);
        CEffect* e = AddEffect(o.source, entries[i].type, entries[i].keys, entries[i].name);
        if (entries[i].type == 29) e->params[0] = 2;
        o.source.LoadTransitionResources();
        // A: horizontal bands of orange; B: a blue-green gradient.
        Layer a(0, pw, ph), b(0, pw, ph), layer(0, pw, ph), out(0, pw, ph);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                uint8_t* pa = &a.pixels[(size_t(y) * pw + x) * 4];
                uint8_t* pb = &b.pixels[(size_t(y) * pw + x) * 4];
                pa[0] = 0, pa[1] = (y / 9) % 2 ? 160 : 90, pa[2] = 255, pa[3] = 255;
                // Neither gradient wraps round in a byte: at x = 95 blue is 65, and at y = 71
                // green is 213.
                pb[0] = uint8_t(255 - x * 2), pb[1] = uint8_t(y * 3), pb[2] = 30, pb[3] = 255;
            }
        // Both vectors have the same size, so the pixels are copied into out's existing storage
        // and out.buffer.data stays valid.
        out.pixels = a.pixels;
        o.source.MixTransition(&b.buffer, &b.props, &layer.buffer, &layer.props, &a.buffer, &a.props, &out.buffer,
                               &out.props);
        sheet.Put(int(i), out.pixels.data());
    }
    std::string path = testmedia::WorkFolder() + "/transitions_contact_sheet.png";
    EXPECT_TRUE(sheet.Save(path));
    std::printf("contact sheet: %s\n", path.c_str());
}
