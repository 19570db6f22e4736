/*
 * Runs the transition pass over small timelines and checks the dissolves it leaves on an effect
 * track between two video tracks. A test lays out tracks and clips, calls the pass, then reads
 * position, direction byte and last key time from the effect track. One test goes on to move a
 * clip and repeats the pass over a range, so its later checks build on the earlier ones. The last
 * test is about dropping invalid clips and needs no effect track.
 */
#include "editing/TransitionPass.h"
#include "model/Effect.h"
#include "model/IdGenerator.h"
#include "model/KeyGroup.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Tracks from kinds "V" and "E"; clips per track as (start, stop) ms.
void Build(CTimeline* timeline, const std::string& kinds, const std::vector<std::vector<std::pair<double, double>>>& clips)
{
    for (size_t t = 0; t < kinds.size(); ++t) {
        auto* track = new CTrack;
        track->type = kinds[t] == 'E' ? TRACK_EFFECT : TRACK_VIDEO;
        // The clip table may be shorter than the kinds; tracks without an entry stay empty.
        if (t < clips.size())
            for (auto [start, stop] : clips[t]) {
                auto* c = new CComponent;
                c->type = COMPONENT_VIDEO;
                c->start = start;
                c->stop = stop;
                c->duration = stop - start;
                c->speed = 1.0f;
                track->m_Components.Add(c);
            }
        timeline->m_Tracks.Add(track);
    }
    timeline->length = 60000;
}

// Points into the timeline, so tests move clips through it. After a pass the transition is fetched
// again, since the pass may have removed it.
CComponent* ClipOf(CTimeline& timeline, int track, int index = 0)
{
    return timeline.m_Tracks.GetAt(track)->m_Components.GetAt(index);
}

int CountOn(CTimeline& timeline, int track) { return timeline.m_Tracks.GetAt(track)->m_Components.GetCount(); }

// Reads the first key group of the first effect, and both must exist. A group without points gives
// -1, which no expected time equals.
int64_t LastKeyTime(const CComponent& transition)
{
    const CKeyGroup* group = transition.m_Effects.GetAt(0)->m_KeyGroups.GetAt(0);
    const int32_t n = group->m_Points.GetCount();
    return n > 0 ? group->m_Points.GetAt(n - 1)->time : -1;
}

uint8_t Direction(const CComponent& transition) { return transition.m_Effects.GetAt(0)->paramBytes[6]; }

TEST(TransitionPass, OverlapMakesADissolveThatFollowsTheClips)
{
    CTimeline timeline;
    Build(&timeline, "VEV", {{{0, 10000}}, {}, {{8000, 15000}}});
    ASSERT_EQ(UpdateTimelineTransitions(&timeline, nullptr), 0);
    ASSERT_EQ(CountOn(timeline, 1), 1);
    CComponent* t = ClipOf(timeline, 1);
    const int32_t type = t->type;
    EXPECT_EQ(type, COMPONENT_EFFECT);
    EXPECT_DOUBLE_EQ(t->start, 8000);
    EXPECT_DOUBLE_EQ(t->stop, 10000);
    EXPECT_EQ(Direction(*t), 1);
    // Key times count from the transition's own start: 10000 - 8000 = 2000.
    EXPECT_EQ(LastKeyTime(*t), 2000);
    const int64_t id = t->id;

    // The lower clip moves: the same transition shrinks, its keys with it.
    ClipOf(timeline, 2)->start = 9000;
    ClipOf(timeline, 2)->stop = 16000;
    // Spans the lower clip's old and new place, 8000 to 15000 and 9000 to 16000, so the transition
    // left at 8000 is within reach.
    const CComponentRange range{8000, 16000};
    UpdateTimelineTransitions(&timeline, &range);
    ASSERT_EQ(CountOn(timeline, 1), 1);
    t = ClipOf(timeline, 1);
    const int64_t sameId = t->id;
    EXPECT_EQ(sameId, id);
    EXPECT_DOUBLE_EQ(t->start, 9000);
    EXPECT_EQ(LastKeyTime(*t), 1000);

    // No overlap left in the range: the transition goes.
    ClipOf(timeline, 2)->start = 11000;
    // The lower clip now starts at 11000, after the upper one has ended at 10000.
    UpdateTimelineTransitions(&timeline, &range);
    EXPECT_EQ(CountOn(timeline, 1), 0);
}

TEST(TransitionPass, ClipsSwitchedOffMakeNoDissolve)
{
    CTimeline timeline;
    Build(&timeline, "VEV", {{{0, 10000}}, {}, {{8000, 15000}}});
    ClipOf(timeline, 2)->videoDisabled = 1;
    UpdateTimelineTransitions(&timeline, nullptr);
    EXPECT_EQ(CountOn(timeline, 1), 0);
}

// One long old transition under two new overlaps serves one of them; the
// other gets a transition of its own.
TEST(TransitionPass, OneTransitionServesOneOverlap)
{
    CTimeline timeline;
    // The lower clip overlaps the first upper one from 3000 to 4000 and the second from 6000 to
    // 7000.
    Build(&timeline, "VEV", {{{0, 4000}, {6000, 10000}}, {}, {{3000, 7000}}});
    auto* old = new CComponent;
    old->type = COMPONENT_EFFECT;
    old->start = 2000;
    old->stop = 9000;
    old->duration = 7000;
    timeline.m_Tracks.GetAt(1)->m_Components.Add(old);
    UpdateTimelineTransitions(&timeline, nullptr);
    ASSERT_EQ(CountOn(timeline, 1), 2);
    EXPECT_DOUBLE_EQ(ClipOf(timeline, 1, 0)->start, 3000);
    EXPECT_DOUBLE_EQ(ClipOf(timeline, 1, 0)->stop, 4000);
    EXPECT_DOUBLE_EQ(ClipOf(timeline, 1, 1)->start, 6000);
    EXPECT_DOUBLE_EQ(ClipOf(timeline, 1, 1)->stop, 7000);
    // Here the lower clip is already running when the upper one starts at 6000, the reverse of the
    // first test's overlap, which gave 1.
    EXPECT_EQ(Direction(*ClipOf(timeline, 1, 1)), 0);
}

TEST(TransitionPass, TripletsFollowTheTrackOrder)
{
    // V V E V: the second video track is the upper one.
    CTimeline first;
    // Track 1 ends at 5000 and track 0 at 10000. The stop expected at 5000 shows that track 1,
    // next to the effect track, is used; track 0 would give 8000.
    Build(&first, "VVEV", {{{0, 10000}}, {{0, 5000}}, {}, {{4000, 8000}}});
    UpdateTimelineTransitions(&first, nullptr);
    ASSERT_EQ(CountOn(first, 2), 1);
    EXPECT_DOUBLE_EQ(ClipOf(first, 2)->start, 4000);
    EXPECT_DOUBLE_EQ(ClipOf(first, 2)->stop, 5000);

    // V E V E V: the lower track of the first triplet starts none.
    CTimeline second;
    // Tracks 2 and 4 overlap from 12000 to 15000, yet track 3 stays empty because track 2 already
    // serves as the lower track of the first triplet.
    Build(&second, "VEVEV", {{{0, 10000}}, {}, {{8000, 15000}}, {}, {{12000, 20000}}});
    UpdateTimelineTransitions(&second, nullptr);
    EXPECT_EQ(CountOn(second, 1), 1);
    EXPECT_EQ(CountOn(second, 3), 0);
}

TEST(TransitionPass, InvalidClipsGoAndClipsPastTheEndExtendTheTimeline)
{
    CTimeline timeline;
    // The clip without length and the one starting at -40 are removed. The one ending at 70000
    // stays, moves up to index 1 and stretches the timeline from 60000.
    Build(&timeline, "V", {{{5000, 5000}, {0, 4000}, {58000, 70000}, {-40, 1000}}});
    EXPECT_EQ(RemoveInvalidComponents(&timeline), 2);
    ASSERT_EQ(CountOn(timeline, 0), 2);
    EXPECT_DOUBLE_EQ(ClipOf(timeline, 0, 1)->stop, 70000);
    EXPECT_DOUBLE_EQ(timeline.length, 70000);
}

} // namespace
