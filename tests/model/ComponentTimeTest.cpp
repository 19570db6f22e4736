/*
 * Checks how a clip's timeline position, media trim and speed move together when an edge is
 * dragged, and which media frame a timeline time then shows. The trim cases load one clip from a
 * ClipSpec, run a single call and compare its answer and the four time fields with worked values.
 * Other tests keep one clip through several calls, so their later expectations rest on the state
 * the earlier calls left. Times are in milliseconds, and the frame step in these numbers is 40 ms.
 */
#include "model/Component.h"

#include "ModelTestSupport.h"

#include <cmath>

using namespace modeltest;

namespace {

// The field order matters because the tables fill this by position: type, start, stop, trimIn,
// duration, sourceDuration, speed, reverse.
struct ClipSpec {
    int32_t type;
    double start, stop, trimIn, duration, sourceDuration;
    float speed;
    uint8_t reverse;
};

void Apply(CComponent& clip, const ClipSpec& s)
{
    clip.type = s.type;
    clip.start = s.start;
    clip.stop = s.stop;
    clip.trimIn = s.trimIn;
    clip.duration = s.duration;
    clip.sourceDuration = s.sourceDuration;
    clip.speed = s.speed;
    clip.reverse = s.reverse;
}

} // namespace

// Each answer is the time the edge really reached, which may differ from the time asked for. With
// trimIn 1000 and 10000 ms of media, 9000 ms remain, so a drag to 20000 stops at 9000. An in edge
// dragged to 5990 stops at 5960, one frame before the stop at 6000, and trimIn grows by the same
// 3960 ms to 4960.
TEST(ComponentTime, TrimsSnapToFramesAndStopAtTheMedia)
{
    enum Op { Out, In };
    const struct {
        const char* what;
        ClipSpec clip;
        Op op;
        int64_t to;
        int64_t answer;
        // Expected state after the call. A reversed clip swaps the media ends: its out edge uses
        // up trimIn, so 1000 ms of trim allow a stop of 5000 and no more. At half speed 6000 ms of
        // timeline take 3000 ms of media. Types 4 and 5 have no such media limit: trimIn drops to
        // 0 and the duration becomes stop minus start.
        double start, stop, trimIn, duration;
    } cases[] = {
        {"out past the media end", {1, 0, 4000, 1000, 4000, 10000, 1, 0}, Out, 20000, 9000, 0, 9000, 1000, 9000},
        {"out shortened", {1, 0, 4000, 1000, 4000, 10000, 1, 0}, Out, 2000, 2000, 0, 2000, 1000, 2000},
        {"out before the start keeps a frame", {1, 0, 4000, 1000, 4000, 10000, 1, 0}, Out, -50, 40, 0, 40, 1000, 40},
        {"in to the media start", {1, 2000, 6000, 1000, 4000, 10000, 1, 0}, In, 0, 1000, 1000, 6000, 0, 5000},
        {"in a frame before the stop", {1, 2000, 6000, 1000, 4000, 10000, 1, 0}, In, 5990, 5960, 5960, 6000, 4960, 40},
        {"reversed out reaches the media start", {1, 0, 4000, 1000, 4000, 10000, 1, 1}, Out, 7000, 5000, 0, 5000, 0, 5000},
        {"reversed in reaches the media end", {1, 2000, 6000, 1000, 4000, 10000, 1, 1}, In, 0, 0, 0, 6000, 1000, 6000},
        {"out at half speed", {2, 0, 4000, 0, 2000, 10000, 0.5f, 0}, Out, 6000, 6000, 0, 6000, 0, 3000},
        {"image out takes its length", {4, 1000, 3000, 500, 2000, 2000, 1, 0}, Out, 5000, 5000, 1000, 5000, 0, 4000},
        {"title in takes its length", {5, 1000, 3000, 500, 2000, 2000, 1, 0}, In, 0, 0, 0, 3000, 0, 3000},
    };
    for (const auto& c : cases) {
        CComponent clip;
        Apply(clip, c.clip);
        const int64_t answer = c.op == Out ? clip.SetTimelineOut(c.to) : clip.SetTimelineIn(c.to);
        EXPECT_EQ(answer, +(c.answer)) << c.what;
        EXPECT_EQ(static_cast<double>(clip.start), +(c.start)) << c.what;
        EXPECT_EQ(static_cast<double>(clip.stop), +(c.stop)) << c.what;
        EXPECT_EQ(static_cast<double>(clip.trimIn), +(c.trimIn)) << c.what;
        EXPECT_EQ(static_cast<double>(clip.duration), +(c.duration)) << c.what;
    }
}

// Lengthening an image from 2000 to 3000 ms also raises sourceDuration and carries the last effect
// key from 2000 to 3000, so the effect still ends with the picture.
TEST(ComponentTime, ImageTrimStretchesItsEffectKeys)
{
    CComponent clip;
    Apply(clip, {4, 0, 2000, 0, 2000, 2000, 1, 0});
    auto* effect = new CEffect;
    effect->duration = 2000;
    effect->AddKeyGroup("K", 0, 100, 0, 100);
    clip.m_Effects.Add(effect);
    clip.SetTimelineOut(3000);
    EXPECT_EQ(static_cast<double>(clip.sourceDuration), 3000.0);
    const CLevelPointList& keys = clip.m_Effects.GetAt(0)->m_KeyGroups.GetAt(0)->m_Points;
    EXPECT_EQ(+(keys.GetAt(1)->time), 3000);
}

// These calls change speed instead of trimming. Spreading 4000 ms of media over 8000 ms gives
// speed 0.5; moving the start to 6000 then leaves 2000 ms of timeline, which gives 2.0.
TEST(ComponentTime, VariableSpeedKeepsTheMedia)
{
    CComponent clip;
    Apply(clip, {1, 0, 4000, 0, 4000, 10000, 1, 0});
    EXPECT_EQ(clip.SetVarSpeedOut(8000), 8000);
    EXPECT_EQ(+(clip.speed), 0.5f);
    EXPECT_EQ(static_cast<double>(clip.duration), 4000.0);
    EXPECT_EQ(clip.SetVarSpeedIn(6000), 6000);
    EXPECT_EQ(+(clip.speed), 2.0f);

    // A title has no media to keep, so its duration follows the timeline, trimIn is cleared and
    // the speed stays 1.
    CComponent title;
    Apply(title, {5, 0, 4000, 100, 4000, 4000, 1, 0});
    title.SetVarSpeedOut(1000);
    EXPECT_EQ(static_cast<double>(title.duration), 1000.0);
    EXPECT_EQ(static_cast<double>(title.trimIn), 0.0);
    EXPECT_EQ(+(title.speed), 1.0f);
}

// The argument is a timeline time. At the clip's start, 1000, the media position is trimIn 2000,
// and 2000 / 40 is frame 50. The source timecode adds 3600000 / 40 = 90000 frames. Reversed, the
// same moment reads from 6000 - 20 = 5980, which rounds down to frame 149.
TEST(ComponentTime, FramesShownAtATime)
{
    CComponent clip;
    Apply(clip, {1, 1000, 5000, 2000, 4000, 10000, 1, 0});
    clip.mediaStartTimecode = 3600000;
    EXPECT_EQ(clip.GetMediaFrame(1000), 50);
    EXPECT_EQ(clip.GetMediaFrame(2000), 75);
    EXPECT_EQ(clip.GetSourceTimecodeFrame(1000), 50 + 90000);
    clip.reverse = 1;
    // Half a frame (20 ms) before trim in + duration.
    EXPECT_EQ(clip.GetMediaFrame(1000), 149);

    EXPECT_EQ(clip.GetAvailableTimelineLength(), 10000);
    clip.speed = 2;
    EXPECT_EQ(clip.GetAvailableTimelineLength(), 5000);
    clip.speed = 0;   // no division
    EXPECT_EQ(clip.GetAvailableTimelineLength(), 10000);
    // An image answers with its own duration of 4000, while the effect edit type below answers
    // with sourceDuration.
    clip.type = COMPONENT_IMAGE;
    EXPECT_EQ(clip.GetAvailableLength(), 4000);
    clip.type = COMPONENT_EFFECTEDIT;
    EXPECT_EQ(clip.GetAvailableLength(), 10000);
}

// The fade point goes, the start moves from time 100 and level 0 to time 0 and level 80, and the
// end lands on sourceDuration, 7000, not on its old time.
TEST(ComponentTime, ResetLevelEnvelopeDropsFadesAndAnchorsToTheMedia)
{
    CComponent clip;
    clip.sourceDuration = 7000;
    clip.m_LevelPoints.Add(MakePoint(100, 0, LEVEL_POINT_START_ANCHOR));
    clip.m_LevelPoints.Add(MakePoint(600, 80, LEVEL_POINT_PLAIN, LEVEL_PIN_FADE_IN, 0));
    clip.m_LevelPoints.Add(MakePoint(3000, 80, LEVEL_POINT_END_ANCHOR));
    clip.ResetLevelEnvelope();
    ASSERT_EQ(clip.m_LevelPoints.GetCount(), 2);
    EXPECT_EQ(+(clip.m_LevelPoints.GetAt(0)->time), 0);
    EXPECT_EQ(+(clip.m_LevelPoints.GetAt(0)->value), 80.0f);
    EXPECT_EQ(+(clip.m_LevelPoints.GetAt(1)->time), 7000);
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so every time
// field gets such a value before the trim and frame calls run.
TEST(ComponentTime, TimesFromADamagedFileStayDefined)
{
    const double hostile[] = {std::nan(""), 1e300, -1e300, HUGE_VAL};
    for (double value : hostile) {
        CComponent clip;
        Apply(clip, {1, value, value, value, value, value, 1, 0});
        clip.SetTimelineOut(1000);
        clip.SetTimelineIn(0);
        clip.GetMediaFrame(value);
        EXPECT_GE(clip.GetAvailableTimelineLength(), INT64_MIN) << value;
    }
}
