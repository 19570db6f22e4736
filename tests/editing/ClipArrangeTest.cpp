// The clip move tools on small timelines, with and without the tracks they
// need: overlaps by moving and by handles, the swap between V1 and V2, the
// sound that follows, and the selection's extent for the mark range.

#include "CutTestSupport.h"
#include "editing/ClipArrange.h"
#include "editing/EditFrames.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cuttest;

namespace {

// Builds small timelines from a string of track kinds and a list of clips, runs the arrange tools
// on them and compares the result as text. AllIds supplies the selection that is handed to the
// tools. A refused run is compared with the description taken just before it, so a half-done move
// would show. The later tests look at what that text does not cover: the level points of clips
// that grew, and the time span of a selection.
std::vector<int64_t> AllIds(const CTimeline& timeline)
{
    std::vector<int64_t> ids;
    for (int32_t t = 0; const CTrack* track = timeline.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            ids.push_back(+c->id);
    return ids;
}

// One run of a tool. The expected frames follow from transitionMs at 40 ms a frame: 400 ms is 10
// frames, so a clip butting at 50 moves to 40.
struct ArrangeCase {
    const char* name;
    const char* tracks;
    std::vector<ClipSpec> clips;
    ArrangeTool tool;
    int transitionMs;
    int result;
    const char* after;   // nullptr: unchanged
};

TEST(ClipArrange, ToolsOverSmallTimelines)
{
    // In the first case 1000 ms would be 25 frames, the whole clip, so the overlap is held to half
    // of it, 12.5 frames, and b starts on frame 12. In the case where both grow, the cut at 50 is
    // spread over 25 frames: a runs on to 62 and b starts at 37, while b's end stays at 100 as if
    // it had only butted.
    const ArrangeCase cases[] = {
        {"moving overlaps by half the shorter clip", "VV", {{0, "a", 0, 25, true}, {0, "b", 50, 75, true}},
         ARRANGE_MOVING, 1000, ARRANGE_DONE, "V: a[0,25)+ | V: b[12,37)+@0"},
        {"moving takes track order, not time order", "VV", {{0, "a", 250, 300, true}, {1, "b", 0, 50, true}},
         ARRANGE_MOVING, 400, ARRANGE_DONE, "V: a[250,300)+@0 | V: b[290,340)+@0"},
        {"no second video track: refused", "V", {{0, "a", 0, 50, true}, {0, "b", 100, 150, true}},
         ARRANGE_MOVING, 1000, ARRANGE_NO_TRACK, nullptr},
        {"swap starts on V2 when the first clip is on V1", "VV", {{0, "a", 0, 50, true}, {1, "b", 100, 150, true}},
         ARRANGE_SWAP, 0, ARRANGE_DONE, "V: b[100,150)+@0 | V: a[0,50)+"},
        {"no head handle: butts without overlap", "VV", {{0, "a", 0, 50, true}, {0, "b", 100, 150, true}},
         ARRANGE_WITH_HANDLES, 1000, ARRANGE_DONE, "V: a[0,50)+ | V: b[50,100)+@0"},
        {"handles: both grow, overlap by the whole length", "VV",
         {{0, "a", 0, 50, true}, {0, "b", 100, 150, true, 0, 1.0, 50}},
         ARRANGE_WITH_HANDLES, 1000, ARRANGE_DONE, "V: a[0,62)+ | V: b[37,100)+"},
        {"sound of a clip on V2 goes to the third audio track", "VVAAA",
         {{0, "a", 0, 50, true}, {0, "b", 100, 150, true, 1}, {2, "b", 100, 150, true, 1}},
         ARRANGE_MOVING, 400, ARRANGE_DONE, "V: a[0,50)+ | V: b[40,90)+@0 | A: | A: | A: b[40,90)+@0"},
        {"sound without its audio slot: refused", "VVA",
         {{0, "a", 0, 50, true}, {0, "b", 100, 150, true, 1}, {2, "b", 100, 150, true, 1}},
         ARRANGE_MOVING, 400, ARRANGE_NO_TRACK, nullptr},
        {"collision with a clip that stays", "VV",
         {{0, "a", 0, 50, true}, {0, "b", 100, 150, true}, {1, "c", 60, 80, true}},
         ARRANGE_MOVING, 400, ARRANGE_COLLISION, nullptr},
    };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CTimeline> timeline(NewTimeline(c.tracks, c.clips));
        timeline->length = 600000;
        const std::string before = Describe(*timeline);
        std::vector<int64_t> ids = AllIds(*timeline);
        // AllIds goes track by track, and c lies alone on the second track, so its id is the last
        // one. The sound cases also have three clips, but their third is b's sound, which has to
        // stay selected.
        if (c.clips.size() == 3 && c.clips[2].media[0] == 'c')
            ids.pop_back();   // the clip that stays
        EXPECT_EQ(ArrangeClips(timeline.get(), ids, c.tool, c.transitionMs), c.result);
        // A null after means the tool must leave the timeline exactly as it was, which holds for
        // both refusals and collisions.
        EXPECT_EQ(Describe(*timeline), c.after ? c.after : before);
    }
}

// Only c has a head handle, so the cut between a and b cannot overlap while the cut between b and
// c can. That makes a the one clip whose length stays the same.
TEST(ClipArrange, OnlyGrownClipsLoseTheirEnvelope)
{
    std::unique_ptr<CTimeline> timeline(NewTimeline("VVV", {{0, "a", 0, 50, true}, {0, "b", 100, 150, true},
                                                           {0, "c", 200, 250, true, 0, 1.0, 50}}));
    timeline->length = 600000;
    auto points = [&](int i) {
        return timeline->m_Tracks.GetAt(0)->m_Components.GetAt(i)->m_LevelPoints.GetCount();
    };
    // All three clips get the same anchors and one extra point between them, so a single count
    // serves as the yardstick for each.
    for (int i = 0; i < 3; ++i) {
        CComponent* clip = timeline->m_Tracks.GetAt(0)->m_Components.GetAt(i);
        clip->m_LevelPoints.SetAnchorTimes(0, 100000);
        auto* extra = new CLevelPoint;
        extra->time = 500;
        clip->m_LevelPoints.InsertSorted(extra);
    }
    // Must be read before the tool runs, since afterwards the counts differ from clip to clip.
    const int withExtra = points(0);
    // Kept as an id because the tool moves clips between tracks, so a track and index from before
    // may name another clip afterwards.
    const int64_t aId = timeline->m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    EXPECT_EQ(ArrangeClips(timeline.get(), AllIds(*timeline), ARRANGE_WITH_HANDLES, 1000), ARRANGE_DONE);
    // a and b butt (b has no head handle); b and c grow into their handles.
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* clip = track->m_Components.GetAt(i); ++i) {
            SCOPED_TRACE(clip->title);
            // a keeps every point, while b and c must come out with fewer, having lost at least
            // the extra one.
            if (clip->id == aId)
                EXPECT_EQ(clip->m_LevelPoints.GetCount(), withExtra);
            else
                EXPECT_LT(clip->m_LevelPoints.GetCount(), withExtra);
        }
}

// The extent runs from the earliest start to the latest end across tracks, here frames 25 to 100,
// with the gap between 50 and 75 included.
TEST(ClipArrange, SelectionExtentIsTimelineRelative)
{
    std::unique_ptr<CTimeline> timeline(NewTimeline("VV", {{0, "a", 25, 50, true}, {1, "b", 75, 100, true}}));
    // 36000000 ms is ten hours. If it were added to the extent, both comparisons below would be
    // off by that amount.
    timeline->startOffset = 36000000;   // a display timecode of 10:00:00:00
    timeline->length = 600000;
    int64_t from = 0, to = 0;
    ASSERT_TRUE(SelectionExtent(timeline.get(), AllIds(*timeline), &from, &to));
    EXPECT_EQ(from, static_cast<int64_t>(EditMsOf(25)));
    EXPECT_EQ(to, static_cast<int64_t>(EditMsOf(100)));
    // An empty selection has no extent, so the call reports false and the caller must not use the
    // two times.
    EXPECT_FALSE(SelectionExtent(timeline.get(), {}, &from, &to));
}

} // namespace
