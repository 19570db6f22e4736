#include "editing/ClipCollision.h"
#include "model/Track.h"
#include "timeline/EditState.h"

#include <gtest/gtest.h>

namespace {

// A clip copy on run-time track `track` from frame `from` to `to` at 25 fps.
CComponent* Clip(int32_t track, int64_t from, int64_t to, int32_t type = COMPONENT_VIDEO)
{
    auto* c = new CComponent;
    c->type = type;
    c->start = from * 40.0;
    c->stop = to * 40.0;
    c->duration = c->stop - c->start;
    c->m_TrackIndex = track;
    return c;
}

struct CollisionCase {
    const char* name;
    int64_t from, to;
    int result;
    int mark;
};

class Collision : public ::testing::TestWithParam<CollisionCase> {};

// One clip at frames 0..100 on track 0 of a 400-frame timeline; the moved clip
// is tested against it.
TEST_P(Collision, AgainstOneClip)
{
    const CollisionCase& row = GetParam();
    CTimeline timeline;
    timeline.length = 400 * 40.0;
    CComponentList others, moved;
    others.Add(Clip(0, 0, 100));
    moved.Add(Clip(0, row.from, row.to));
    EXPECT_EQ(TestCollision(&timeline, &moved, &others, nullptr, false), row.result);
    EXPECT_EQ(CollisionMark(*moved.GetAt(0)), row.mark);
}

INSTANTIATE_TEST_SUITE_P(Cases, Collision,
                         ::testing::Values(CollisionCase{"Touching", 100, 150, 0, COLLISION_NONE},
                                           CollisionCase{"OneFrameOver", 99, 150, 2, COLLISION_OVERLAP},
                                           CollisionCase{"BeforeTheStart", -1, 10, 2, COLLISION_OUT_OF_BOUNDS},
                                           CollisionCase{"PastTheEnd", 380, 440, 2, COLLISION_OUT_OF_BOUNDS}),
                         [](const auto& info) { return std::string(info.param.name); });

// Past the end with an overhang to fill: 40 frames are 1600 ms, plus the margin,
// kept whole in 64 bits.
TEST(Collision, OverhangIsReportedNotCounted)
{
    CTimeline timeline;
    timeline.length = 400 * 40.0;
    CComponentList others, moved;
    moved.Add(Clip(1, 380, 440));
    int64_t overhang = 0;
    EXPECT_EQ(TestCollision(&timeline, &moved, &others, &overhang, false), 0);
    EXPECT_EQ(overhang, 11600);

    // A clip days past the end does not wrap.
    CComponentList far;
    far.Add(Clip(1, 380, 400 + 25LL * 3600 * 24 * 30));
    EXPECT_EQ(TestCollision(&timeline, &far, &others, &overhang, false), 0);
    EXPECT_EQ(overhang, 30LL * 24 * 3600 * 1000 + 10000);
}

TEST(Collision, CollidingClipsGoWithTheirLinks)
{
    CTimeline timeline;
    timeline.length = 400 * 40.0;
    CComponentList list, others;
    others.Add(Clip(0, 0, 100));
    CComponent* picture = Clip(0, 50, 150);
    CComponent* sound = Clip(2, 50, 150, COMPONENT_AUDIO);
    sound->linkedId = picture->id;
    list.Add(picture);
    list.Add(sound);
    list.Add(Clip(0, 200, 300));
    EXPECT_EQ(RemoveCollidingComponents(&timeline, &list, &others, false), 2);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_DOUBLE_EQ(list.GetAt(0)->start, 8000);
}

TEST(TrackOffset, StepsTowardZeroPastLockedTracks)
{
    CTimeline timeline;
    for (auto [type, locked] : {std::pair{TRACK_VIDEO, 0}, std::pair{TRACK_VIDEO, 1}, std::pair{TRACK_AUDIO, 0}}) {
        auto* track = new CTrack;
        track->type = type;
        track->locked = static_cast<uint8_t>(locked);
        timeline.m_Tracks.Add(track);
    }
    CComponentList clips;
    clips.Add(Clip(0, 0, 10));
    clips.Add(Clip(0, 20, 30));
    int offset = 1;
    EXPECT_EQ(AdjustTrackOffset(&timeline, &clips, &offset, 0), 1);
    EXPECT_EQ(offset, 0);
    offset = 3;   // past the last track
    EXPECT_EQ(AdjustTrackOffset(&timeline, &clips, &offset, 0), 1);
    EXPECT_EQ(offset, 0);
    offset = 5;   // more steps than there are tracks
    EXPECT_EQ(AdjustTrackOffset(&timeline, &clips, &offset, 0), 2);
    EXPECT_EQ(offset, 0);
    offset = 0;
    EXPECT_EQ(AdjustTrackOffset(&timeline, &clips, &offset, 0), 0);

    // No track holds it: not track 0.
    CComponent effect;
    effect.type = COMPONENT_EFFECT;
    EXPECT_EQ(FindTrackForComponent(&timeline, &effect), -1);
    CComponent sound;
    sound.type = COMPONENT_AUDIO;
    EXPECT_EQ(FindTrackForComponent(&timeline, &sound), 2);
}

} // namespace
