/*
 * Checks the rules of tracks and timelines in memory, without touching files: which clips a track
 * takes, what lies at a given time, where edits fall, and what copying, new ids and recapture do
 * to linked clips. Clips are built with times in milliseconds and put into tracks, and tracks into
 * timelines, before the queries run. Linked clips refer to each other by id, so an operation that
 * changes ids or media paths has to follow those links.
 */
#include "model/ComponentTypes.h"
#include "model/Timeline.h"

#include "ModelTestSupport.h"

#include <set>

using namespace modeltest;

namespace {

CComponent* Clip(double start, double stop, int32_t type = COMPONENT_VIDEO)
{
    auto* clip = new CComponent;
    clip->type = type;
    clip->start = start;
    clip->stop = stop;
    return clip;
}

} // namespace

TEST(Track, TypeRules)
{
    CTrack any;
    EXPECT_TRUE(any.CanHold(COMPONENT_VIDEO));
    EXPECT_TRUE(any.CanHold(COMPONENT_DMX));
    // IsComponentAllowedOnTrack refuses TRACK_ANY, though a new track holds both types tried
    // above, so code that may meet such a track needs CanHold.
    EXPECT_FALSE(IsComponentAllowedOnTrack(TRACK_ANY, COMPONENT_VIDEO));
    const struct { int32_t track; int32_t clip; bool allowed; } cases[] = {
        {TRACK_VIDEO, COMPONENT_IMAGE, true}, {TRACK_VIDEO, COMPONENT_LIVE, true},
        {TRACK_VIDEO, COMPONENT_AUDIO, false}, {TRACK_AUDIO, COMPONENT_AUDIO, true},
        {TRACK_EFFECT, COMPONENT_EFFECT, true}, {TRACK_DMX, COMPONENT_DMX, true},
        {TRACK_MOVIE, COMPONENT_MOVIE, true}, {TRACK_SEGMENT, COMPONENT_SEGMENT, true},
        {TRACK_SEGMENT, COMPONENT_EFFECTEDIT, false}, {9, COMPONENT_VIDEO, false},
    };
    for (const auto& c : cases) {
        CTrack track;
        track.type = c.track;
        EXPECT_EQ(track.CanHold(c.clip), +(c.allowed)) << c.track << "/" << c.clip;
        EXPECT_EQ(IsComponentAllowedOnTrack(c.track, c.clip), +(c.allowed)) << c.track << "/" << c.clip;
    }
    EXPECT_TRUE(AreComponentTypesCompatible(COMPONENT_VIDEO, COMPONENT_TITLE));
    EXPECT_FALSE(AreComponentTypesCompatible(COMPONENT_VIDEO, COMPONENT_AUDIO));
    EXPECT_TRUE(AreComponentTypesCompatible(0, COMPONENT_AUDIO));
    EXPECT_FALSE(AreComponentTypesCompatible(COMPONENT_AUDIO, 0));
}

TEST(Track, ClipOrGapAtAFrame)
{
    CTrack track;
    track.rangeLength = 10000;
    // This query works in frames while clips hold milliseconds: at 25 frames a second, 10000 ms
    // end the gap at 250. The -7 marks show that an empty track leaves both neighbour ids
    // unwritten.
    int64_t start = -1, stop = -1, prev = -7, next = -7;
    EXPECT_FALSE(track.GetClipOrGapAt(10, &start, &stop, &prev, &next));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(stop, 250);
    EXPECT_EQ(prev, -7);
    EXPECT_EQ(next, -7);

    CComponent* first = Clip(1000, 2000);
    CComponent* second = Clip(4000, 6000);
    track.m_Components.Add(first);
    track.m_Components.Add(second);
    // The first clip ends at 2000 ms, frame 50. Ends are exclusive, so that frame belongs to the
    // gap, which runs to the second clip at 4000 ms, frame 100. Starts are inclusive, so frame 100
    // is already the clip.
    EXPECT_FALSE(track.GetClipOrGapAt(50, &start, &stop, &prev, &next));   // ends exactly here
    EXPECT_EQ(start, 50);
    EXPECT_EQ(stop, 100);
    EXPECT_EQ(prev, +(first->id));
    EXPECT_EQ(next, +(second->id));
    EXPECT_TRUE(track.GetClipOrGapAt(100, &start, &stop, nullptr, nullptr));   // starts here
    EXPECT_EQ(start, 100);
    EXPECT_EQ(stop, 150);

    CTrackClipInfo info{};
    // Unlike the query above, this one takes milliseconds. In a gap it also sets found back to 0,
    // so the same struct can be used again.
    EXPECT_TRUE(track.GetClipInfoAt(1500, &info));
    EXPECT_EQ(+(info.found), 1);
    EXPECT_EQ(+(info.clipType), COMPONENT_VIDEO);
    EXPECT_FALSE(track.GetClipInfoAt(3000, &info));
    EXPECT_EQ(+(info.found), 0);
}

TEST(Track, CopyComponentsByRange)
{
    CTrack track;
    track.m_Components.Add(Clip(0, 10000));       // covers the range
    track.m_Components.Add(Clip(500, 1000));      // touches its start
    track.m_Components.Add(Clip(5000, 6000));     // outside
    CComponentList out;
    out.Add(Clip(0, 1));
    // The clip from 500 to 1000 only touches the range and still counts, so two of the three are
    // copied. The clip already in the list is replaced; had it stayed, there would be 3.
    const CComponentRange range{1000, 2000};
    EXPECT_EQ(track.CopyComponents(&out, &range), 0);
    EXPECT_EQ(out.GetCount(), 2);
    EXPECT_EQ(track.CopyComponents(&out, nullptr), 0);
    EXPECT_EQ(out.GetCount(), 3);
    EXPECT_EQ(track.CopyComponents(nullptr, nullptr), -1);

    CComponent changed;
    changed = *track.m_Components.GetAt(1);
    changed.stop = 1500;
    track.UpdateComponent(&changed);
    EXPECT_EQ(static_cast<double>(track.m_Components.GetAt(1)->stop), 1500.0);
}

TEST(Timeline, EditPointsAndQueries)
{
    CTimeline timeline;
    timeline.length = 20000;
    EXPECT_EQ(timeline.GetNextEditPoint(0), 20000);
    EXPECT_EQ(timeline.GetPrevEditPoint(5000), 0);
    auto* video = new CTrack;
    video->type = TRACK_VIDEO;
    video->m_Components.Add(Clip(1000, 3000));
    auto* audio = new CTrack;
    audio->type = TRACK_AUDIO;
    // Edit points come from the starts and stops on both tracks: 1000, 2000, 3000 and 8000.5. They
    // are compared before truncation, so 8000.5 is after 8000 yet comes back as 8000; past the
    // last one the timeline's length is given.
    audio->m_Components.Add(Clip(2000, 8000.5, COMPONENT_AUDIO));
    timeline.m_Tracks.Add(video);
    timeline.m_Tracks.Add(audio);
    EXPECT_EQ(timeline.CountVideoTracks(), 1);
    EXPECT_EQ(timeline.GetNextEditPoint(1000), 2000);
    EXPECT_EQ(timeline.GetNextEditPoint(8000), 8000);   // 8000.5 truncated
    EXPECT_EQ(timeline.GetNextEditPoint(9000), 20000);
    EXPECT_EQ(timeline.GetPrevEditPoint(2500), 2000);
    EXPECT_EQ(timeline.GetPrevEditPoint(500), 0);
    timeline.ResetTrackRanges();
    EXPECT_EQ(static_cast<double>(audio->rangeLength), 20000.0);
}

TEST(Timeline, CopiesAndNewIdsKeepLinks)
{
    CTimeline source;
    FillTimeline(source, "T");
    CTimeline copy;
    copy = source;
    std::set<int64_t> sourceIds{+source.id};
    for (int32_t t = 0; t < source.m_Tracks.GetCount(); ++t) {
        sourceIds.insert(+source.m_Tracks.GetAt(t)->id);
        for (int32_t c = 0; c < source.m_Tracks.GetAt(t)->m_Components.GetCount(); ++c)
            sourceIds.insert(+source.m_Tracks.GetAt(t)->m_Components.GetAt(c)->id);
    }
    EXPECT_EQ(+(copy.id), +(source.id));
    EXPECT_EQ(copy.m_Markers.GetCount(), 1);

    copy.AssignNewIds();
    EXPECT_EQ(sourceIds.count(+copy.id), 0u);
    CComponent* video = copy.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    CComponent* audio = copy.m_Tracks.GetAt(1)->m_Components.GetAt(0);
    EXPECT_EQ(sourceIds.count(+copy.m_Tracks.GetAt(0)->id), 0u);
    EXPECT_EQ(sourceIds.count(+video->id), 0u);
    EXPECT_EQ(sourceIds.count(+audio->id), 0u);
    // Both ends of the link move to the new ids; old ones would tie the copy's clips to those of
    // the source.
    EXPECT_EQ(+(audio->linkedId), +(video->id));
    EXPECT_EQ(+(video->linkedId), +(audio->id));

    // A link to a clip outside the timeline keeps its id; an unlinked clip stays unlinked.
    CComponent* image = copy.m_Tracks.GetAt(0)->m_Components.GetAt(1);
    image->linkedId = 0x7FFF0001;
    audio->linkedId = 0;
    copy.AssignNewIds();
    EXPECT_EQ(+(image->linkedId), 0x7FFF0001);
    EXPECT_EQ(+(audio->linkedId), 0);
    EXPECT_EQ(sourceIds.count(+video->linkedId), 0u);
    // Each link is treated on its own: the audio clip's link was cleared, yet the video clip still
    // follows the audio clip's newest id.
    EXPECT_EQ(+(video->linkedId), +(audio->id));
}

TEST(Timeline, RetargetForRecaptureKeepsTheOldExtension)
{
    CTimeline timeline;
    FillTimeline(timeline, "T");
    CComponent* video = timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    CComponent* audio = timeline.m_Tracks.GetAt(1)->m_Components.GetAt(0);
    // The audio clip gets its own extension to show that each clip keeps its old one: .mxf becomes
    // .avi for the video and .wav for the audio.
    SetRecordText(audio->mediaPath, sizeof audio->mediaPath, "C:\\Media\\a.wav");
    // The entry names the video clip alone; the audio clip follows through its link, while the
    // second clip on the video track keeps its path.
    CRecaptureEntry entry{video->id, {}};
    SetRecordText(entry.path, sizeof entry.path, "D:\\New\\take2.mxf");
    EXPECT_EQ(timeline.RetargetForRecapture(&entry), 0);
    EXPECT_EQ(RECORD_TEXT(video->mediaPath), "D:\\New\\take2.avi");
    EXPECT_EQ(RECORD_TEXT(audio->mediaPath), "D:\\New\\take2.wav");
    EXPECT_EQ(+(video->offline), 1);
    EXPECT_EQ(+(audio->recaptureState), 2);
    EXPECT_EQ(RECORD_TEXT(timeline.m_Tracks.GetAt(0)->m_Components.GetAt(1)->mediaPath), "C:\\Media\\a.avi");
    EXPECT_EQ(timeline.RetargetForRecapture(nullptr), -1);
}
