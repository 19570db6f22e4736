// Track height presets and the header drag's heights, and the address the
// file manager is given for a file.

#include "CutTestSupport.h"
#include "editing/FileReveal.h"
#include "editing/TrackHeights.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cuttest;

namespace {

std::vector<int> Heights(const CTimeline& timeline)
{
    std::vector<int> h;
    // Ends at the null that GetAt gives past the last track. The unary plus below turns the field
    // into a plain value for push_back.
    for (int32_t i = 0; const CTrack* t = timeline.m_Tracks.GetAt(i); ++i)
        h.push_back(+t->height);
    return h;
}

// Needs at least one height per track, as the index into heights is not checked.
void SetHeights(CTimeline& timeline, const std::vector<int>& heights)
{
    for (int32_t i = 0; CTrack* t = timeline.m_Tracks.GetAt(i); ++i)
        t->height = heights[static_cast<size_t>(i)];
}

TEST(TrackHeights, PresetsOverVideoAndAudioTracks)
{
    struct Case { TrackHeightPreset preset; std::vector<int> before, after; bool changed; };
    // Heights are listed in the order video, audio, video. Expanding lifts what is below 30 and
    // leaves taller tracks alone, so 100, 5, 12 becomes 100, 30, 30, while a reset also brings 100
    // down. The flag is false when each height already fits.
    const Case cases[] = {
        {TRACK_HEIGHTS_EXPAND_ALL, {100, 5, 12}, {100, 30, 30}, true},
        {TRACK_HEIGHTS_EXPAND_ALL, {100, 30, 40}, {100, 30, 40}, false},
        {TRACK_HEIGHTS_RESET, {100, 5, 12}, {30, 30, 30}, true},
        {TRACK_HEIGHTS_COLLAPSE_AUDIO, {100, 50, 12}, {100, 5, 12}, true},
        {TRACK_HEIGHTS_COLLAPSE_VIDEO, {100, 50, 12}, {5, 50, 5}, true},
        {TRACK_HEIGHTS_COLLAPSE_ALL, {5, 5, 5}, {5, 5, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        std::unique_ptr<CTimeline> timeline(NewTimeline("VAV", {}));
        SetHeights(*timeline, c.before);
        EXPECT_EQ(ApplyTrackHeightPreset(timeline.get(), c.preset, TrackHeightDefaults{}), c.changed);
        EXPECT_EQ(Heights(*timeline), c.after);
    }
}

TEST(TrackHeights, DragIsLimitedAndCtrlReachesEveryTrackOfTheType)
{
    // The new height is the old one plus the way the mouse went: 30 + (400 - 100) = 330 is cut to
    // the maximum, 30 + (0 - 100) = -70 is raised to the minimum, and 30 + (120 - 100) = 50
    // passes.
    EXPECT_EQ(DraggedTrackHeight(30, 100, 400), kMaxTrackHeight);
    EXPECT_EQ(DraggedTrackHeight(30, 100, 0), kMinTrackHeight);
    EXPECT_EQ(DraggedTrackHeight(30, 100, 120), 50);
    std::unique_ptr<CTimeline> timeline(NewTimeline("VAV", {}));
    SetHeights(*timeline, {30, 30, 30});
    EXPECT_FALSE(SetTrackHeights(timeline.get(), 0, 30, TRACK_RESIZE_ONE));   // no change, nothing to store
    EXPECT_TRUE(SetTrackHeights(timeline.get(), 0, 270, TRACK_RESIZE_SAME_TYPE));
    EXPECT_EQ(Heights(*timeline), (std::vector<int>{270, 30, 270}));
    // Started from the audio track, this mode reaches the video tracks as well.
    EXPECT_TRUE(SetTrackHeights(timeline.get(), 1, 60, TRACK_RESIZE_MEDIA));
    EXPECT_EQ(Heights(*timeline), (std::vector<int>{60, 60, 60}));
    // Three tracks exist, so index 7 is refused and reported as no change.
    EXPECT_FALSE(SetTrackHeights(timeline.get(), 7, 60, TRACK_RESIZE_ONE));
}

TEST(FileReveal, AddressEncodesEverythingButPlainCharacters)
{
    // Slashes, letters and the dot stay; the others become a percent sign and the byte in hex,
    // such as %20 for a space.
    EXPECT_EQ(FileUri("/media/My Clips/a'b;$(x).mp4"), "file:///media/My%20Clips/a%27b%3B%24%28x%29.mp4");
}

} // namespace
