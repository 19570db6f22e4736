// An undo reloads only the clips whose media changed, and hands the kernel
// only the enable bytes that changed.

#include "CutTestSupport.h"
#include "editing/MediaChanges.h"
#include "model/RecordText.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace cuttest;

// Each row changes one clip in a copy of the timeline and expects a reload only when file, speed,
// direction or channel mode differ. Volume, place and enable bytes leave the loaded media usable.
TEST(MediaChanges, OnlyClipsPlayingTheirMediaDifferently)
{
    struct Case {
        const char* what;
        std::function<void(CComponent&)> change;
        bool reloaded;
    };
    // A clip with a new id has no counterpart in the earlier timeline, so it does not count as
    // changed.
    const Case cases[] = {
        {"volume", [](CComponent& c) { c.volume = 0.5f; }, false},
        {"place and enable", [](CComponent& c) { c.start += 40; c.stop += 40; c.videoDisabled = 1; }, false},
        {"file", [](CComponent& c) { SetRecordText(c.mediaPath, sizeof c.mediaPath, "other"); }, true},
        {"speed", [](CComponent& c) { c.speed = 0.5f; }, true},
        {"direction", [](CComponent& c) { c.reverse = 1; }, true},
        {"channel mode", [](CComponent& c) { c.audioChannelMode = 2; }, true},
        {"new id", [](CComponent& c) { c.id += 1000; }, false},
    };
    for (const Case& row : cases) {
        CTimeline before;
        // The sound "a" and the clip "b" stay as they are, so a count of 1 means that just the
        // altered clip was gathered.
        Build(&before, "VA", {{0, "a", 0, 50, true, 1}, {1, "a", 0, 50, true, 1}, {0, "b", 50, 100, true}});
        CTimeline after;
        after = before;
        row.change(*after.m_Tracks.GetAt(0)->m_Components.GetAt(0));
        CComponentList changed;
        EXPECT_EQ(CollectMediaChanges(before, after, &changed), row.reloaded ? 1 : 0) << row.what;
        if (row.reloaded && changed.GetCount() == 1) {
            // The gathered clip also carries the index of the track it lies on.
            EXPECT_EQ(changed.GetAt(0)->m_TrackIndex, 0) << row.what;
        }
    }
}

// The reverse of the test above: a new place or file hands over nothing, while any one of the
// three disable bytes does.
TEST(MediaChanges, EnableBytesOnlyWhereTheyChanged)
{
    struct Case {
        const char* what;
        std::function<void(CComponent&)> change;
        bool handed;
    };
    // The last row also turns the picture off, yet yields nothing: without the same id in both
    // timelines there is nothing to compare.
    const Case cases[] = {
        {"place and file", [](CComponent& c) { c.start += 40; SetRecordText(c.mediaPath, sizeof c.mediaPath, "x"); }, false},
        {"picture off", [](CComponent& c) { c.videoDisabled = 1; }, true},
        {"sound off", [](CComponent& c) { c.audioDisabled = 1; }, true},
        {"clip off", [](CComponent& c) { c.m_Disabled = 1; }, true},
        {"new id", [](CComponent& c) { c.id += 1000; c.videoDisabled = 1; }, false},
    };
    for (const Case& row : cases) {
        CTimeline before;
        Build(&before, "VA", {{0, "a", 0, 50, true, 1}, {1, "a", 0, 50, true, 1}, {0, "b", 50, 100, true}});
        CTimeline after;
        after = before;
        row.change(*after.m_Tracks.GetAt(0)->m_Components.GetAt(0));
        CComponentList changed;
        EXPECT_EQ(CollectEnableChanges(before, after, &changed), row.handed ? 1 : 0) << row.what;
    }
}
