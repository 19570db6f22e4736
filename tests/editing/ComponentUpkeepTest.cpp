// Clips added to a timeline copy: they join the track their run-time index
// names, with new ids that the links among them follow.

#include "editing/ComponentUpkeep.h"
#include "kernel/PlayKernel.h"
#include "model/AppConfig.h"
#include "model/Track.h"

#include <gtest/gtest.h>

namespace {

// V1 A1
void TwoTracks(CTimeline* timeline)
{
    // The video track lands at index 0 and the audio track at index 1; the track numbers passed to
    // Listed and On count from this order.
    for (int32_t kind : {TRACK_VIDEO, TRACK_AUDIO}) {
        auto* t = new CTrack;
        t->type = kind;
        timeline->m_Tracks.Add(t);
    }
    timeline->length = 60000;
}

// Makes a clip of 2000 ms and puts the pointer itself in the list. The caller may go on using the
// returned pointer to set links or to read the id back after the clips have been added.
CComponent* Listed(CComponentList* list, int32_t type, int track, double start)
{
    auto* c = new CComponent;
    c->type = type;
    c->start = start;
    c->stop = start + 2000;
    c->duration = 2000;
    c->m_TrackIndex = track;
    list->Add(c);
    return c;
}

// The index counts places in the track's own list, which this helper does not sort by start.
CComponent* On(CTimeline& timeline, int track, int index = 0)
{
    return timeline.m_Tracks.GetAt(track)->m_Components.GetAt(index);
}

struct OutputSize : PlayKernel {
    int width, height;
    OutputSize(int w, int h) : width(w), height(h) {}
    int GetOutputSize(int* w, int* h) override
    {
        *w = width;
        *h = height;
        // The size call reports 0 even for a width of 0, so the NoOutputSize row can only be told
        // from the others by the numbers handed back.
        return 0;
    }
};

} // namespace

// The picture names its sound, which lies on a later track: the link must
// reach the sound's new id although the picture is copied first.
TEST(ComponentUpkeep, NewIdsKeepTheLinksWhateverTheOrder)
{
    CTimeline timeline;
    TwoTracks(&timeline);
    CComponentList clips;
    CComponent* picture = Listed(&clips, COMPONENT_VIDEO, 0, 1000);
    CComponent* sound = Listed(&clips, COMPONENT_AUDIO, 1, 1000);
    CComponent* follower = Listed(&clips, COMPONENT_AUDIO, 1, 5000);
    // One link points forward in the list (picture to sound) and one points back (follower to
    // picture). Handing out ids and rewriting links in a single pass would miss the forward one.
    picture->linkedId = sound->id;
    follower->linkedId = picture->id;
    // Saved beforehand because the call overwrites the ids in the listed clips as well.
    const int64_t oldPicture = picture->id, oldSound = sound->id;

    ASSERT_EQ(AddComponentsToTimeline(&timeline, &clips, true, nullptr), 3);
    const CComponent* addedPicture = On(timeline, 0);
    const CComponent* addedSound = On(timeline, 1, 0);
    const CComponent* addedFollower = On(timeline, 1, 1);
    const int64_t pictureId = addedPicture->id, soundId = addedSound->id;
    EXPECT_NE(pictureId, oldPicture);
    EXPECT_NE(soundId, oldSound);
    EXPECT_EQ(int64_t{picture->id}, pictureId) << "the listed clip takes the new id too";
    EXPECT_EQ(int64_t{addedPicture->linkedId}, soundId);
    EXPECT_EQ(int64_t{addedFollower->linkedId}, pictureId);
}

TEST(ComponentUpkeep, ClipsNamingNoTrackStayOut)
{
    CTimeline timeline;
    TwoTracks(&timeline);
    CComponentList clips;
    const int64_t kept = Listed(&clips, COMPONENT_VIDEO, 0, 0)->id;
    // With two tracks the valid indexes are 0 and 1, so -1 and 2 test the first value outside each
    // end.
    Listed(&clips, COMPONENT_VIDEO, -1, 0);
    Listed(&clips, COMPONENT_AUDIO, 2, 0);
    EXPECT_EQ(AddComponentsToTimeline(&timeline, &clips, false, nullptr), 1);
    const int64_t id = On(timeline, 0)->id;
    EXPECT_EQ(id, kept) << "without new ids the clip keeps its own";
    EXPECT_EQ(timeline.m_Tracks.GetAt(1)->m_Components.GetCount(), 0);
    CComponentList empty;
    EXPECT_EQ(AddComponentsToTimeline(&timeline, &empty, true, nullptr), 0);
    EXPECT_EQ(AddComponentsToTimeline(&timeline, nullptr, true, nullptr), 0);
}

struct ResizeCase {
    const char* name;
    int8_t setting;
    int width, height;
    uint8_t scaleBefore;
    uint8_t scaleAfter, aspectAfter;
};

class AutoResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(AutoResize, FollowsTheSettingAndTheOutput)
{
    const ResizeCase& row = GetParam();
    // The settings are global, so they must be in place before the clip is added; the end of the
    // test puts both back to 0 for whatever runs next in the process.
    g_AppConfig.m_MainConfig.iAutoResizeClip = row.setting;
    g_AppConfig.m_MainConfig.iAutoARResize = 1;
    OutputSize kernel(row.width, row.height);
    CTimeline timeline;
    TwoTracks(&timeline);
    CComponentList clips;
    Listed(&clips, COMPONENT_VIDEO, 0, 0)->scaleMode = row.scaleBefore;
    AddComponentsToTimeline(&timeline, &clips, true, &kernel);
    // The unary plus turns the byte into an int, so a failure prints a number and not a character.
    EXPECT_EQ(+On(timeline, 0)->scaleMode, +row.scaleAfter);
    EXPECT_EQ(+On(timeline, 0)->aspectCorrection, +row.aspectAfter);
    g_AppConfig.m_MainConfig.iAutoResizeClip = 0;
    g_AppConfig.m_MainConfig.iAutoARResize = 0;
}

// The first row is the only one that changes the clip: scale 0 becomes 2 and the aspect flag 1. A
// clip that already has scale 3 keeps it and gets no aspect flag, although iAutoARResize is 1 in
// each row. A width of 0 with a height of 1080 is enough to count as no output.
INSTANTIATE_TEST_SUITE_P(Cases, AutoResize,
                         ::testing::Values(ResizeCase{"Resized", 2, 1920, 1080, 0, 2, 1},
                                           ResizeCase{"OwnScaleKept", 2, 1920, 1080, 3, 3, 0},
                                           ResizeCase{"SettingOff", 0, 1920, 1080, 0, 0, 0},
                                           ResizeCase{"NoOutputSize", 2, 0, 1080, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });
