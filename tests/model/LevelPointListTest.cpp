/*
 * Checks the level curve of a clip: a list of timed points between a start and an end anchor.
 * Tests fill a list, call one operation and compare the resulting times, values and kinds. Some
 * operations only read the curve, while others insert points, rescale them or rebuild the list,
 * and even one of the level queries moves the anchors. Several tests go on with the same list, so
 * the order of their calls matters.
 */
#include "model/LevelPointList.h"

#include "ModelTestSupport.h"

#include <vector>

using modeltest::MakePoint;

namespace {

struct PointSpec {
    int64_t time;
    float value;
    uint8_t kind;
    uint8_t pin;
    uint8_t tag;
};

// Appends without sorting, so the points must be given in time order with the anchors at the ends.
void Fill(CLevelPointList& list, const std::vector<PointSpec>& points)
{
    for (const auto& p : points)
        list.Add(MakePoint(p.time, p.value, p.kind, p.pin, p.tag));
}

std::vector<int64_t> Times(const CLevelPointList& list)
{
    std::vector<int64_t> times;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        times.push_back(+list.GetAt(i)->time);
    return times;
}

constexpr uint8_t S = LEVEL_POINT_START_ANCHOR;
constexpr uint8_t E = LEVEL_POINT_END_ANCHOR;
constexpr uint8_t P = LEVEL_POINT_PLAIN;

} // namespace

// Between points the level grows by the sine of the slope's angle for each millisecond, counted
// from the lower end. A rise of 100 over 1000 ms has a sine of 0.0995, so 500 ms give 49.75. The
// falling case at 250 lies 750 ms from its low end, which gives 74.63. At the points themselves
// the exact value is returned.
TEST(LevelPointList, LevelFollowsTheSineOfTheSlope)
{
    const struct { std::vector<PointSpec> points; int64_t t; float level; } cases[] = {
        {{{0, 0, S, 0, 0}, {1000, 100, E, 0, 0}}, 500, 49.7518f},
        {{{0, 100, S, 0, 0}, {1000, 0, E, 0, 0}}, 250, 74.6278f},
        {{{0, 0, S, 0, 0}, {10, 255, E, 0, 0}}, 5, 4.9962f},      // steep: at most 1 per ms
        {{{0, 10, S, 0, 0}, {1000, 30, E, 0, 0}}, 1000, 30},      // exactly at a point
        {{{100, 10, S, 0, 0}, {1000, 30, E, 0, 0}}, 50, 10},      // before the first
        {{{100, 10, S, 0, 0}, {1000, 30, E, 0, 0}}, 5000, 30},    // after the last
        {{{0, 42, S, 0, 0}, {1000, 42, E, 0, 0}}, 300, 42},
        {{}, 300, 0},
    };
    for (const auto& c : cases) {
        CLevelPointList list;
        Fill(list, c.points);
        EXPECT_NEAR(list.GetLevelAt(c.t), +(c.level), 0.001f) << "at " << c.t;
    }
}

// This query writes to the list: the first point moves to 100 and the last to 3000, and both stay
// there afterwards.
TEST(LevelPointList, AnchoredLevelMovesTheAnchors)
{
    CLevelPointList list;
    Fill(list, {{0, 80, S, 0, 0}, {2000, 80, E, 0, 0}});
    EXPECT_EQ(list.GetLevelAtAnchored(1000, 100, 3000), 80.0f);
    EXPECT_EQ(+(list.GetAt(0)->time), 100);
    EXPECT_EQ(+(list.GetAt(1)->time), 3000);
    // Before the first point the curve rises from 0 at the asked time.
    EXPECT_EQ(list.GetLevelAtAnchored(50, 100, 3000), 0.0f);
    EXPECT_EQ(list.GetLevelAtAnchored(5000, 100, 3000), 80.0f);
}

TEST(LevelPointList, PointQueries)
{
    CLevelPointList list;
    Fill(list, {{0, 1, S, 0, 0}, {1000, 2, P, 0, 0}, {2000, 3, E, 0, 0}});
    int32_t index = -1;
    float value = -1;
    // Both searches are strict, so at 1000 the point lying exactly there is skipped and the
    // answers are 2 and 0. Before the first point, GetPointBefore still gives index 0 but the
    // value 0 instead of that point's 1.
    const struct { int64_t t; int32_t after; float afterValue; int32_t before; float beforeValue; } cases[] = {
        {500, 1, 2, 0, 1},
        {1000, 2, 3, 0, 1},
        {5000, 2, 3, 2, 3},    // past the end both answer the last point
        {-10, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        list.GetPointAfter(c.t, &index, &value);
        EXPECT_EQ(index, +(c.after)) << c.t;
        EXPECT_EQ(value, +(c.afterValue)) << c.t;
        list.GetPointBefore(c.t, &index, &value);
        EXPECT_EQ(index, +(c.before)) << c.t;
        EXPECT_EQ(value, +(c.beforeValue)) << c.t;
    }
    EXPECT_EQ(list.FindNear(1019), list.GetAt(1));   // within half a frame (20 ms)
    // The distance must be less than 20 ms, so 1020 just misses the point at 1000.
    EXPECT_EQ(list.FindNear(1020), nullptr);
    EXPECT_TRUE(list.GetValueNear(990, &value));
    EXPECT_EQ(value, 2.0f);
}

// A new point goes between the anchors, so an empty list refuses it with -1. A time past the end
// anchor leaves the list out of time order, as 5000 before 1000 shows.
TEST(LevelPointList, InsertSortedStaysBeforeTheEndAnchor)
{
    CLevelPointList empty;
    EXPECT_EQ(empty.InsertSorted(MakePoint(10, 1)), -1);

    CLevelPointList list;
    Fill(list, {{0, 1, S, 0, 0}, {1000, 1, E, 0, 0}});
    EXPECT_EQ(list.InsertSorted(MakePoint(500, 1)), 1);
    EXPECT_EQ(list.InsertSorted(MakePoint(5000, 1)), 2);   // past the end, still before it
    EXPECT_EQ(Times(list), (std::vector<int64_t>{0, 500, 5000, 1000}));
}

TEST(LevelPointList, RescalesTimes)
{
    CLevelPointList scaled;
    Fill(scaled, {{0, 0, S, 0, 0}, {333, 0, P, 0, 0}, {1000, 0, E, 0, 0}});
    // Every time is multiplied by 2000 / 1000, so 333 becomes 666.
    scaled.ScaleTimes(1000, 2000);
    EXPECT_EQ(Times(scaled), (std::vector<int64_t>{0, 666, 2000}));

    CLevelPointList stretched;
    Fill(stretched, {{0, 0, S, 0, 0}, {200, 0, P, LEVEL_PIN_FADE_IN, 0}, {1000, 0, P, 0, 0},
                     {1800, 0, P, LEVEL_PIN_FADE_OUT, 0}, {2000, 0, E, 0, 0}});
    // Fades keep their length while the rest stretches: the fade-in point stays at 200, the
    // fade-out point stays 200 before the end and goes from 1800 to 2800, and the middle point
    // remains in the middle at 1500.
    stretched.StretchTo(3000);
    EXPECT_EQ(Times(stretched), (std::vector<int64_t>{0, 200, 1500, 2800, 3000}));
}

TEST(LevelPointList, FadesInAndOut)
{
    CLevelPointList list;
    Fill(list, {{0, 80, S, 0, 0}, {4000, 80, E, 0, 0}});
    // The start drops to 0 and a new pinned point at 500 takes over the level of 80 that the curve
    // had.
    EXPECT_EQ(list.SetFadeIn(500, 0, 1, 0), 0);
    EXPECT_EQ(Times(list), (std::vector<int64_t>{0, 500, 4000}));
    EXPECT_EQ(+(list.GetAt(0)->value), 0.0f);
    EXPECT_EQ(+(list.GetAt(1)->value), 80.0f);
    EXPECT_EQ(+(list.GetAt(1)->pin), LEVEL_PIN_FADE_IN);

    // The second argument is the silence left at the end: the fade finishes at 4000 - 200 = 3800
    // and begins 1000 earlier, at 2800. The level then stays 0 up to the end anchor.
    EXPECT_EQ(list.SetFadeOut(1000, 200, 1, 0), 0);
    EXPECT_EQ(Times(list), (std::vector<int64_t>{0, 500, 2800, 3800, 4000}));
    EXPECT_EQ(+(list.GetAt(3)->value), 0.0f);
    EXPECT_EQ(+(list.GetAt(4)->value), 0.0f);

    // A fade longer than the curve changes nothing.
    EXPECT_EQ(list.SetFadeIn(5000, 0, 1, 0), -1);
    EXPECT_EQ(list.GetCount(), 5);
    CLevelPointList empty;
    EXPECT_EQ(empty.SetFadeOut(100, 0, 1, 0), -1);
}

// Only pinned points with tag 0 are removed; the one at 600 has tag 1 and stays. The anchors take
// the levels of the removed points, 60 and 50, so the curve does not start or end at the faded 0.
TEST(LevelPointList, RemoveFadesKeepsTheEditorsFades)
{
    CLevelPointList list;
    Fill(list, {{0, 0, S, 0, 0}, {300, 60, P, LEVEL_PIN_FADE_IN, 0}, {600, 70, P, LEVEL_PIN_FADE_IN, 1},
                {3000, 50, P, LEVEL_PIN_FADE_OUT, 0}, {4000, 0, E, 0, 0}});
    EXPECT_EQ(list.RemoveFades(nullptr), 0);
    EXPECT_EQ(Times(list), (std::vector<int64_t>{0, 600, 4000}));
    EXPECT_EQ(+(list.GetAt(0)->value), 60.0f);
    EXPECT_EQ(+(list.GetAt(2)->value), 50.0f);
}

TEST(LevelPointList, ExtractRangeRemapsPartOfTheCurve)
{
    CLevelPointList list;
    Fill(list, {{0, 0, S, 0, 0}, {1000, 50, P, 0, 0}, {3000, 50, P, 0, 0}, {4000, 0, E, 0, 0}});
    // [1000, 3000] of the old curve onto [500, 1500] of a curve ending at 2000.
    list.ExtractRange(1000, 2000, 500, 1000, 2000);
    EXPECT_EQ(Times(list), (std::vector<int64_t>{0, 500, 1500, 2000}));
    EXPECT_EQ(+(list.GetAt(0)->kind), S);
    EXPECT_EQ(+(list.GetAt(0)->value), 50.0f);
    EXPECT_EQ(+(list.GetAt(1)->kind), P);
    EXPECT_EQ(+(list.GetAt(3)->kind), E);
    EXPECT_EQ(+(list.GetAt(3)->value), 50.0f);
}
