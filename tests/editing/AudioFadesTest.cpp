// The sound under the automatic dissolves: crossfades where two pictures
// overlap, and the clearing of old dissolve fades over an edited range.

#include "editing/AudioFades.h"
#include "editing/TransitionPass.h"
#include "model/AppConfig.h"
#include "model/IdGenerator.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr double kSourceMs = 30000;

void Envelope(CComponent* c)
{
    for (auto [kind, time] : {std::pair{LEVEL_POINT_START_ANCHOR, 0.0}, std::pair{LEVEL_POINT_END_ANCHOR, kSourceMs}}) {
        auto* p = new CLevelPoint;
        p->kind = kind;
        p->time = static_cast<int64_t>(time);
        p->value = 80;
        c->m_LevelPoints.Add(p);
    }
}

CComponent* Picture(double start, double stop, double trimIn, float speed = 1.0f)
{
    auto* c = new CComponent;
    c->type = COMPONENT_VIDEO;
    c->start = start;
    c->stop = stop;
    c->speed = speed;
    c->duration = (stop - start) * speed;
    c->trimIn = trimIn;
    c->sourceDuration = kSourceMs;
    c->audioChannels = 2;
    return c;
}

CComponent* SoundOf(const CComponent& picture)
{
    auto* c = new CComponent;
    *c = picture;
    c->id = CIdGenerator::NewId(ID_KIND_COMPONENT);
    c->type = COMPONENT_AUDIO;
    c->linkedId = picture.id;   // sound follows its picture
    Envelope(c);
    return c;
}

// V1 E1 V2 A1 A2: the upper picture on V1 with its sound on A1, the lower on
// V2 with its sound on A2.
struct Timeline {
    CTimeline timeline;
    CComponent* upper;
    CComponent* lower;

    Timeline(CComponent* up, CComponent* low) : upper(up), lower(low)
    {
        for (int32_t kind : {TRACK_VIDEO, TRACK_EFFECT, TRACK_VIDEO, TRACK_AUDIO, TRACK_AUDIO}) {
            auto* t = new CTrack;
            t->type = kind;
            timeline.m_Tracks.Add(t);
        }
        timeline.length = 60000;
        Track(0)->m_Components.Add(up);
        Track(2)->m_Components.Add(low);
        Track(3)->m_Components.Add(SoundOf(*up));
        Track(4)->m_Components.Add(SoundOf(*low));
    }
    CTrack* Track(int i) { return timeline.m_Tracks.GetAt(i); }
    CComponent* Sound(int i) { return Track(3 + i)->m_Components.GetAt(0); }
};

// The span of the dissolve fade points of `pin` in a clip's envelope; {-1, -1} for none.
std::pair<int64_t, int64_t> FadeSpan(const CComponent& clip, uint8_t pin)
{
    std::pair<int64_t, int64_t> span{-1, -1};
    for (int32_t i = 0; const CLevelPoint* p = clip.m_LevelPoints.GetAt(i); ++i) {
        if (p->pin != pin || p->kind != LEVEL_POINT_PLAIN)
            continue;
        const int64_t t = p->time;
        span.first = span.first < 0 ? t : std::min(span.first, t);
        span.second = std::max(span.second, t);
    }
    return span;
}

struct Settings {
    Settings(int8_t c, int8_t a)
    {
        g_AppConfig.m_MainConfig.iEnableAutoDissolve = c;
        g_AppConfig.m_MainConfig.isAutoAudioDissolve = a;
    }
    ~Settings()
    {
        g_AppConfig.m_MainConfig.iEnableAutoDissolve = 0;
        g_AppConfig.m_MainConfig.isAutoAudioDissolve = 1;
    }
};

struct CrossfadeCase {
    const char* name;
    int8_t crossfades, audioDissolve;
    double lowerStart, lowerStop;
    float lowerSpeed;
    bool upperOff;
    // Media ms of the fade points: the upper sound's and the lower sound's.
    uint8_t upperPin;
    std::pair<int64_t, int64_t> upperSpan;
    uint8_t lowerPin;
    std::pair<int64_t, int64_t> lowerSpan;
};

class Crossfade : public ::testing::TestWithParam<CrossfadeCase> {};

// The upper picture runs 4-14 s from media 1 s; the lower one starts from
// media 0.5 s.
TEST_P(Crossfade, UnderTheDissolve)
{
    const CrossfadeCase& row = GetParam();
    Settings settings(row.crossfades, row.audioDissolve);
    Timeline t(Picture(4000, 14000, 1000), Picture(row.lowerStart, row.lowerStop, 500, row.lowerSpeed));
    t.upper->videoDisabled = row.upperOff ? 1 : 0;
    CComponentList changed;
    ASSERT_EQ(UpdateTimelineTransitions(&t.timeline, nullptr, &changed), 0);
    constexpr std::pair<int64_t, int64_t> none{-1, -1};
    EXPECT_EQ(FadeSpan(*t.Sound(0), row.upperPin), row.upperPin ? row.upperSpan : none);
    EXPECT_EQ(FadeSpan(*t.Sound(1), row.lowerPin), row.lowerPin ? row.lowerSpan : none);
    const uint8_t otherUpper = row.upperPin == LEVEL_PIN_FADE_IN ? LEVEL_PIN_FADE_OUT : LEVEL_PIN_FADE_IN;
    EXPECT_EQ(FadeSpan(*t.Sound(0), otherUpper), none);
    EXPECT_EQ(changed.GetCount(), row.upperPin ? 2 : 0);
}

constexpr uint8_t kIn = LEVEL_PIN_FADE_IN, kOut = LEVEL_PIN_FADE_OUT;

INSTANTIATE_TEST_SUITE_P(
    Cases, Crossfade,
    ::testing::Values(
        // Overlap 12-14 s: the upper sound fades out over its media 9-11 s,
        // the lower one in over its media 0.5-2.5 s.
        CrossfadeCase{"LowerStartsInside", 1, 1, 12000, 20000, 1.0f, false, kOut, {9000, 11000}, kIn, {500, 2500}},
        // Overlap 4-6 s: the upper sound fades in, the lower one out at its end.
        CrossfadeCase{"LowerStartsBefore", 1, 1, 0, 6000, 1.0f, false, kIn, {1000, 3000}, kOut, {4500, 6500}},
        // At double speed the lower clip's fade spans twice the media.
        CrossfadeCase{"LowerAtDoubleSpeed", 1, 1, 12000, 20000, 2.0f, false, kOut, {9000, 11000}, kIn, {500, 4500}},
        CrossfadeCase{"LowerInsideUpper", 1, 1, 6000, 9000, 1.0f, false, 0, {}, 0, {}},
        CrossfadeCase{"CrossfadesOff", 0, 1, 12000, 20000, 1.0f, false, 0, {}, 0, {}},
        CrossfadeCase{"AudioDissolveOff", 1, 0, 12000, 20000, 1.0f, false, 0, {}, 0, {}},
        CrossfadeCase{"UpperSwitchedOff", 1, 1, 12000, 20000, 1.0f, true, 0, {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pulled apart, the pictures no longer dissolve: the pass over the range of
// the move takes the crossfade away again.
TEST(AudioFades, MovingApartClearsTheCrossfade)
{
    Settings settings(1, 1);
    Timeline t(Picture(4000, 14000, 1000), Picture(12000, 20000, 500));
    UpdateTimelineTransitions(&t.timeline, nullptr);
    ASSERT_EQ(t.Track(1)->m_Components.GetCount(), 1);
    ASSERT_NE(FadeSpan(*t.Sound(0), kOut).first, -1);
    t.lower->start = 16000;
    t.lower->stop = 24000;
    const CComponentRange range{12000, 24000};
    UpdateTimelineTransitions(&t.timeline, &range);
    EXPECT_EQ(t.Track(1)->m_Components.GetCount(), 0);
    EXPECT_EQ(FadeSpan(*t.Sound(0), kOut).first, -1);
    EXPECT_EQ(FadeSpan(*t.Sound(1), kIn).first, -1);
}

// Only the dissolve's own fades go; a fade the user made stays.
TEST(AudioFades, ClearingKeepsTheUsersFades)
{
    Settings settings(0, 1);
    Timeline t(Picture(4000, 14000, 1000), Picture(30000, 31000, 0));
    CComponent* sound = t.Sound(0);
    sound->m_LevelPoints.SetFadeOut(2000, 19000, 0, 0);   // the dissolve's, media 9-11 s
    sound->m_LevelPoints.SetFadeIn(1000, 1000, 1, 0);     // the user's, media 1-2 s
    CComponentList pictures, changed;
    auto* copy = new CComponent;
    *copy = *t.upper;
    pictures.Add(copy);
    const CComponentRange range{0, 14000};
    EXPECT_EQ(ApplyAutoAudioDissolve(&t.timeline, &pictures, &changed, nullptr), -1);
    EXPECT_EQ(ApplyAutoAudioDissolve(&t.timeline, nullptr, &changed, &range), 0);
    EXPECT_EQ(changed.GetCount(), 0);
    ASSERT_EQ(ApplyAutoAudioDissolve(&t.timeline, &pictures, &changed, &range), 0);
    ASSERT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(FadeSpan(*changed.GetAt(0), kOut).first, -1);
    EXPECT_EQ(FadeSpan(*changed.GetAt(0), kIn), (std::pair<int64_t, int64_t>{1000, 2000}));
    // With the setting off nothing is touched.
    g_AppConfig.m_MainConfig.isAutoAudioDissolve = 0;
    CComponentList untouched;
    EXPECT_EQ(ApplyAutoAudioDissolve(&t.timeline, &pictures, &untouched, &range), 0);
    EXPECT_EQ(untouched.GetCount(), 0);
}

} // namespace
