/*
 * Builds the timeline on the heap and hands it to the project; every track, whatever its type,
 * gets the level on both faders.
 */
#include "MonitorTestSupport.h"

#include "model/Track.h"

CTimeline* AddTimelineOfTracks(CProject& project, const std::vector<int>& types, float level)
{
    auto* timeline = new CTimeline;
    for (int type : types) {
        auto* track = new CTrack;
        track->type = type;
        track->fader1 = track->fader2 = level;
        timeline->m_Tracks.Add(track);
    }
    timeline->length = 10000;
    project.AddTimeline(timeline);
    return timeline;
}
