// The clips that matter at the play time: current, next and, while paused,
// previous clip per track, the window, the ranking and the limit.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/AppPlayKernel.h"
#include "model/ComponentList.h"
#include "model/Timeline.h"

namespace {

struct Clip {
    int track;
    double start, stop;
};

// GoogleTest builds a new fixture for each test, so a paused kernel does not carry over to the
// next one. MAX_ELEM_TOINSERT lies outside the fixture and does carry over.
class ActiveClips : public ::testing::Test {
protected:
    void Build(int tracks, const std::vector<Clip>& clips)
    {
        CTimeline timeline;
        for (int k = 0; k < tracks; ++k) {
            auto* track = new CTrack;
            track->type = TRACK_VIDEO;
            timeline.m_Tracks.Add(track);
        }
        int64_t id = 100;
        // The track number of a clip must be below tracks, since the track pointer is used
        // unchecked.
        for (const Clip& c : clips) {
            auto* clip = new CComponent;
            clip->id = id++;
            clip->type = COMPONENT_VIDEO;
            clip->start = c.start;
            clip->stop = c.stop;
            timeline.m_Tracks.GetAt(c.track)->m_Components.Add(clip);
        }
        timeline.length = 60000;
        kernel_.SetTimeline(&timeline);
    }
    // (track, start) of every clip handed out, in order.
    std::vector<std::pair<int, double>> Active(double t)
    {
        CComponentList list;
        EXPECT_GE(kernel_.GetActiveTimObj(t, &list), 0);
        std::vector<std::pair<int, double>> out;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            const CComponent* clip = list.GetAt(i);
            out.emplace_back(clip->m_TrackIndex, double(clip->start));
        }
        return out;
    }
    AppPlayKernel kernel_;
};

using Picks = std::vector<std::pair<int, double>>;

}  // namespace

TEST_F(ActiveClips, NullResultAndEmptyTimeline)
{
    EXPECT_EQ(kernel_.GetActiveTimObj(0, nullptr), -1);
    Build(0, {});
    EXPECT_TRUE(Active(0).empty());
}

TEST_F(ActiveClips, PlayingTakesEveryClipStartingInTheWindowNearestFirst)
{
    // Seen from 1000, the clips start 500, 1200, 1900 and 2000 ms ahead, and the end of the window
    // does not belong to it.
    Build(1, {{0, 1500, 1600}, {0, 2200, 2300}, {0, 2900, 3000}, {0, 3000, 3100}});
    EXPECT_EQ(Active(1000), (Picks{{0, 1500}, {0, 2200}, {0, 2900}})) << "a clip exactly 2000 ms ahead is out";
    kernel_.Pause();
    EXPECT_EQ(Active(1000), (Picks{{0, 1500}})) << "paused: only the next clip";
}

TEST_F(ActiveClips, PausedOnACutTheClipUnderThePlayTimeRanksFirst)
{
    // Two angles cut at 2000: the pieces that end there must not push out the ones that start.
    Build(2, {{0, 0, 2000}, {0, 2000, 4000}, {1, 0, 2000}, {1, 2000, 4000}});
    kernel_.Pause();
    const Picks picks = Active(2000);
    // Two tracks give two pieces each, the one ending at 2000 and the one starting there. The
    // assertion stops the test before picks is indexed if some are missing.
    ASSERT_EQ(picks.size(), 4u);
    EXPECT_EQ(picks[0].second, 2000);
    EXPECT_EQ(picks[1].second, 2000);
    EXPECT_EQ(picks[2].second, 0) << "the piece that ended at the play time comes after";
    EXPECT_EQ(picks[3].second, 0);
    EXPECT_EQ(picks[0].first, 1) << "on equal distances the later track comes first";
}

TEST_F(ActiveClips, SixteenAnglesAtTheHdLimitStillGetTheirNextPieces)
{
    // Set below the number of tracks on purpose. At 500 there are 16 current and 16 next pieces,
    // so a plain cut at the limit would lose next pieces.
    MAX_ELEM_TOINSERT = 15;
    std::vector<Clip> clips;
    for (int k = 0; k < 16; ++k) {
        clips.push_back({k, 0, 1000});
        clips.push_back({k, 1000, 3000});
    }
    Build(16, clips);
    const Picks picks = Active(500);
    int next = 0;
    for (const auto& p : picks) next += p.second == 1000;
    EXPECT_EQ(next, 16) << "every angle's next piece is prepared before it starts";
    // The limit is shared by the tests, so it is put back to 25, or a later test would run with
    // 15.
    MAX_ELEM_TOINSERT = 25;
}

TEST_F(ActiveClips, TheLimitCutsTheLookAheadBeyondCurrentAndNextClips)
{
    MAX_ELEM_TOINSERT = 25;
    std::vector<Clip> clips;
    // On each track the clips start at 100, 250 and so on up to 1450, all less than 2000 ms from
    // time 0, so all 40 are candidates. No clip is running at 0 and just four are next ones, which
    // leaves the limit to decide: 25 + 1 = 26.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 10; ++i) clips.push_back({k, 100.0 + i * 150, 100.0 + i * 150 + 100});
    Build(4, clips);
    EXPECT_EQ(Active(0).size(), 26u) << "40 candidates, the limit plus one handed out";
}
