// The clip's effects on the pictures a file source hands to the mixer: the
// decoded picture as it stands without effects, each effect's result and the
// effect-applied byte with them, every frame of a run in its own block; and
// the wipe or mask picture loaded for the clip's effect list.

#include "model/Component.h"
#include "model/FileUtils.h"
#include "platform/com/WideText.h"
#include "platform/dshow/HostPath.h"
#include "platform/win32/File.h"
#include "sources/ClipEffects.h"
#include "model/Effect.h"
#include "sources/DecSubgraph.h"
#include "sources/WipePictures.h"
#include "tests/sources/SourceMedia.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using sourcemedia::Counted;
using sourcemedia::FrameOf;

namespace {

// Fifty pictures at 25 per second, 40 ms each, whose colour tells their number; FrameOf reads it
// back from a pixel.
std::string H264() { return Counted("count.mp4", "25", 50, "-c:v libx264 -g 12 -bf 2 -crf 12 -pix_fmt yuv420p"); }

struct EffectSpec {
    int type;
    std::vector<float> keys;
    bool disabled = false;
};

// The curves are flat, so the result does not depend on the time at which they are read. The flag
// that disables an effect is byte 95 of the CEffectData part, hence the cast to that base before
// counting bytes.
CEffect* MakeEffect(const EffectSpec& spec) {
    CEffect* e = new CEffect();
    e->type = spec.type;
    e->duration = 10000;
    for (size_t i = 0; i < spec.keys.size(); ++i)
        e->AddKeyGroup(("k" + std::to_string(i)).c_str(), 0.0f, 100.0f, spec.keys[i], spec.keys[i]);
    if (spec.disabled) reinterpret_cast<uint8_t*>(static_cast<CEffectData*>(e))[95] = 1;
    return e;
}

// The centre pixel and the record's flags of the picture handed out.
struct Shown {
    std::array<uint8_t, 4> centre{};
    uint8_t effectApplied = 0;
    uint32_t format = 0;
    // Stays false when no picture was handed out; the other fields then hold zeros and mean
    // nothing.
    bool ok = false;
};

// A dissolve whose curve runs from 0 to 100 over the first second: the
// picture's alpha tells the time its curve was read at, 255 x (1 - t / 1 s).
CEffect* DissolveRamp() {
    CEffect* e = new CEffect();
    e->type = EFFECT_DISSOLVE;
    e->duration = 1000;
    e->AddKeyGroup("DISSOLVE", 0.0f, 100.0f, 0.0f, 100.0f);
    return e;
}
// At 200 ms the alpha is 255 x 0.8 = 204, at 400 ms it is 153. One output frame of 40 ms moves it
// by about 10, so a tolerance of 1 still tells neighbouring frames apart.
double RampAlpha(double ms) { return 255.0 * (1.0 - ms / 1000.0); }

// Opens a file source of 64 x 48 with the given effects on its clip. Effects, size and frame
// duration are set before Open. The result of Open is kept in opened for the test to assert on.
struct EffectSource {
    DecSubgraph source;
    int opened;
    explicit EffectSource(const std::vector<EffectSpec>& effects, const std::string& path = H264(),
                          bool ramp = false) {
        CComponent clip;
        for (const EffectSpec& spec : effects) clip.m_Effects.Add(MakeEffect(spec));
        if (ramp) clip.m_Effects.Add(DissolveRamp());
        // The clip is a local of this constructor, so nothing may refer to it once the constructor
        // has ended.
        source.SetEffects(&clip);
        source.m_ProjectWidth = 64;
        source.m_ProjectHeight = 48;
        source.m_OutputFrameDuration = 400000.0;
        source.m_LongWait = 1;
        opened = source.Open(path.c_str(), 0, 0);
    }
    Shown Frame() {
        Shown shown;
        MediaBuffer* out = nullptr;
        if (source.GetVideoFrame(&out, 0, 0, 0, 0, 0) != 0 || !out) return shown;
        // The pixels are copied out first, because the block goes back to the source with
        // ReleaseVideoFrame. A call that yields no picture returns earlier and releases nothing.
        const std::vector<uint8_t> picture = sourcemedia::PictureOf(*out);
        const uint8_t* p = picture.data() + (size_t(out->height / 2) * out->width + out->width / 2) * 4;
        std::copy(p, p + 4, shown.centre.begin());
        shown.effectApplied = out->hasAlpha;
        shown.format = out->format;
        shown.ok = true;
        source.ReleaseVideoFrame();
        return shown;
    }
    // Frame k begins at k x 400000 units of 100 ns, or 40 ms. The wait sits between seek and read
    // so that Frame finds the picture of the new position.
    Shown FrameAfterSeek(int k) {
        source.Seek(int64_t(k) * 400000, 3000, 0, 0);
        source.WaitForPicture(3000);
        return Frame();
    }
};

// Leaves alpha alone. Applied twice it gives back the original colour, which lets the tests read
// the frame number of an inverted picture.
std::array<uint8_t, 4> Inverted(std::array<uint8_t, 4> p) {
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(255 - p[c]);
    return p;
}

} // namespace

TEST(FileSourceEffects, EachPictureHandedOutCarriesTheClipsEffects) {
    // The last entry goes back from 37 to 12, so seeking backwards is covered as well.
    const int frames[] = {0, 13, 24, 37, 12};
    // The pictures without effects are collected first and serve as the input for each case's
    // expectation, so losses from the video coding cancel out and the channels can be compared
    // exactly.
    std::vector<std::array<uint8_t, 4>> plain;
    {
        EffectSource s(std::vector<EffectSpec>{});
        ASSERT_EQ(s.opened, 0);
        ASSERT_EQ(s.source.Pause(), 0);
        for (int k : frames) {
            Shown shown = s.FrameAfterSeek(k);
            ASSERT_TRUE(shown.ok) << "frame " << k;
            EXPECT_EQ(FrameOf(shown.centre.data()), k) << "no effects: the decoded picture as it is";
            EXPECT_EQ(shown.centre[3], 255);
            EXPECT_EQ(shown.effectApplied, 0);
            plain.push_back(shown.centre);
        }
    }
    struct Case {
        const char* label;
        std::vector<EffectSpec> effects;
        std::function<std::array<uint8_t, 4>(std::array<uint8_t, 4>)> expected;
        // In these cases the byte is 1 where the dissolve changed the alpha and 0 for an invert
        // alone, even though the invert altered the colours.
        uint8_t effectApplied;
    };
    const Case cases[] = {
        {"invert", {{16, {100}}}, [](auto p) { p = Inverted(p); return p; }, 0},
        {"dissolve at 30: alpha 255 x 0.7", {{1, {30}}}, [](auto p) { p[3] = 178; return p; }, 1},
        {"invert then dissolve", {{16, {100}}, {1, {30}}}, [](auto p) { p = Inverted(p); p[3] = 178; return p; }, 1},
        {"a disabled invert", {{16, {100}, true}}, [](auto p) { return p; }, 0},
    };
    for (const Case& c : cases) {
        EffectSource s(c.effects);
        ASSERT_EQ(s.opened, 0) << c.label;
        ASSERT_EQ(s.source.Pause(), 0);
        for (size_t i = 0; i < std::size(frames); ++i) {
            Shown shown = s.FrameAfterSeek(frames[i]);
            ASSERT_TRUE(shown.ok) << c.label << " frame " << frames[i];
            auto want = c.expected(plain[i]);
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(shown.centre[ch], want[ch]) << c.label << " frame " << frames[i] << " channel " << ch;
            EXPECT_EQ(shown.effectApplied, c.effectApplied) << c.label;
        }
    }
}

TEST(FileSourceEffects, ARunHandsOutEveryFrameEffectedInItsOwnBlock) {
    // Invert writes into the second block and exchanges it with the picture's
    // block: a queue that lost track of its blocks would show one frame twice
    // or a half-made one.
    EffectSource s(std::vector<EffectSpec>{{16, {100}}});
    ASSERT_EQ(s.opened, 0);
    s.source.Pause();
    Shown first = s.FrameAfterSeek(10);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(FrameOf(Inverted(first.centre).data()), 10);
    ASSERT_EQ(s.source.Run(1.0f), 0);
    // Time for the decoder to fill the queue, so several effected pictures wait at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Taking frame 10 while paused did not use it up, so the run begins with 10 again. Twenty
    // frames end at 29, well before the end of the 50 frame file.
    for (int k = 10; k < 30; ++k) {
        Shown shown = s.Frame();
        ASSERT_TRUE(shown.ok) << "output frame " << k - 10;
        EXPECT_EQ(FrameOf(Inverted(shown.centre).data()), k) << "output frame " << k - 10;
    }
}

TEST(FileSourceEffects, TheFirstWipeOrMaskOfTheListGetsItsPicture) {
    InitProgramFolders(1);
    char folder[MAX_PATH] = {};
    GetEffectsFolder(folder);
    std::string wpdata = std::string(folder) + "\\WpData";
    CreateDirectoryA(wpdata.c_str(), nullptr);
    ASSERT_EQ(WriteWipePictures(dshow::HostPath(WideText(wpdata).c_str()).c_str(), 40, 30), kWipePictureCount);
    auto named = [](int type, const char* name) {
        CEffect* e = MakeEffect({type, {50}});
        // A mask keeps its file path in the text block and the other types keep a picture name in
        // the name field, so the helper picks the target by type. The text is cut to 39 characters
        // and a terminator.
        std::snprintf(type == EFFECT_MASK ? e->m_Block.text : e->name, 40, "%s", name);
        return e;
    };
    struct Case {
        const char* label;
        std::vector<std::pair<int, const char*>> effects;
        int width;
        bool loaded;
    };
    // The second row shows that the search passes over an effect without a picture and a mask
    // whose file is missing, and goes on to the wipe.
    const Case cases[] = {
        {"a wipe", {{EFFECT_WIPE, "Horizontal"}}, 64, true},
        {"a missing mask, then a wipe", {{EFFECT_INVERT, ""}, {EFFECT_MASK, "c:\\none.png"}, {EFFECT_WIPE, "Horizontal"}},
         64, true},
        {"a missing wipe", {{EFFECT_WIPE, "NoSuchWipe"}}, 64, false},
        {"no project size", {{EFFECT_GEOMETRY, "Horizontal"}}, 0, false},
    };
    for (const Case& c : cases) {
        DecSubgraph source;
        source.m_ProjectWidth = c.width;
        source.m_ProjectHeight = c.width * 3 / 4;
        // The effects go straight into the source's list, so neither a clip nor an opened file is
        // needed to load the picture.
        for (const auto& [type, name] : c.effects) source.m_Effects.Add(named(type, name));
        // The result is 0 even when no picture could be loaded, so success has to be read from the
        // data pointer.
        EXPECT_EQ(source.LoadEffectResources(), 0);
        EXPECT_EQ(source.m_EffectPicture.data != nullptr, c.loaded) << c.label;
        if (c.loaded) {
            EXPECT_EQ(source.m_EffectPicture.width, 64) << c.label;
            EXPECT_EQ(source.m_EffectPicture.height, 48) << c.label;
            EXPECT_EQ(source.m_EffectPicture.data3, nullptr) << c.label << ": the wipe's two planes, no mask plane";
        }
        // Called for the failed loads too, so freeing has to cope with a source that holds no
        // picture.
        source.FreeEffectResources();
        EXPECT_EQ(source.m_EffectPicture.data, nullptr) << c.label;
    }
}

TEST(FileSourceEffects, ACurveIsReadAtTheClipsTimeNotTheMediasAtAnotherSpeed) {
    // At twice the speed the picture 400 ms into the media shows 200 ms into
    // the clip: its curves are read there.
    struct Case {
        float rate;
        int64_t target;   // ms of the clip
        int frame;
    };
    // The media position is the clip time multiplied by the rate: 200 ms at rate 2 is 400 ms,
    // frame 10, while 400 ms at rate 0.5 is 200 ms, frame 5. The alpha must still follow the clip
    // time, 204 and 153.
    const Case cases[] = {{1.0f, 200, 5}, {2.0f, 200, 10}, {0.5f, 400, 5}};
    EffectSource s({}, H264(), true);
    ASSERT_EQ(s.opened, 0);
    s.source.Pause();
    for (const Case& c : cases) {
        // Set before the seek, which turns the clip time into a media position.
        s.source.m_Rate = c.rate;
        Shown shown = s.FrameAfterSeek(int(c.target / 40));
        ASSERT_TRUE(shown.ok) << "rate " << c.rate;
        EXPECT_EQ(FrameOf(shown.centre.data()), c.frame) << "rate " << c.rate;
        EXPECT_NEAR(shown.centre[3], RampAlpha(double(c.target)), 1.0) << "rate " << c.rate;
    }
}

TEST(FileSourceEffects, AStillsEffectsPlayWhileItRunsAndHoldWhilePaused) {
    EffectSource s({}, testmedia::Still("still.jpg"), true);
    ASSERT_EQ(s.opened, 0);
    ASSERT_EQ(s.source.m_StillPicture, 1);
    s.source.Pause();
    Shown first = s.FrameAfterSeek(5);   // 200 ms into the clip
    ASSERT_TRUE(first.ok);
    const std::array<uint8_t, 3> colour{first.centre[0], first.centre[1], first.centre[2]};
    EXPECT_NEAR(first.centre[3], RampAlpha(200), 1.0);
    // Repeated reads while paused must not move the curve on, so the alpha stays at 204.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.Frame().centre[3], RampAlpha(200), 1.0) << "paused, frame " << k;

    ASSERT_EQ(s.source.Run(1.0f), 0);
    // Waits up to 200 x 5 ms = 1 s for the source to be running and its video output to leave the
    // pause, since frames taken earlier would still show the held time.
    for (int i = 0; i < 200 && (s.source.m_isVideoOutInPause || s.source.m_State != SOURCE_RUNNING); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int k = 0; k < 10; ++k) {
        Shown shown = s.Frame();
        ASSERT_TRUE(shown.ok) << "running, frame " << k;
        // The first running frame repeats the paused time of 200 ms and each later one adds 40 ms.
        // Frame 9 is read at 560 ms and has an alpha of about 112.
        EXPECT_NEAR(shown.centre[3], RampAlpha(200 + 40 * k), 1.0) << "running, frame " << k;
        // Each frame starts from the unaltered still: only the alpha moves.
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(shown.centre[ch], colour[ch]) << "running, frame " << k;
    }

    s.source.Pause();
    // Two reads after the pause are compared with each other instead of with a fixed time.
    Shown held = s.Frame();
    EXPECT_EQ(s.Frame().centre[3], held.centre[3]) << "paused again, the still holds";
}
