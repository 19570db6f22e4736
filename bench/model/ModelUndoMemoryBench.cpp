// Prints "clips N snapshots S rss_one_mb A rss_all_mb B ratio R": the resident
// size with one timeline of N clips, then with S undo snapshots of it taken
// one change apart, and R = (B - A) / the resident size of one timeline.
#include "model/Project.h"
#include "model/RecordText.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int32_t kClips = 5000;
constexpr int32_t kTracks = 8;
constexpr int32_t kSnapshots = 801;

double ResidentMb()
{
    long pages = 0, resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    fclose(statm);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Clips as a recording gives them: a title, a media file, a level envelope
// and a marker each.
CComponent* MakeClip(int32_t index)
{
    auto* clip = new CComponent;
    clip->type = COMPONENT_VIDEO;
    clip->start = 1000.0 * index;
    clip->stop = clip->start + 900;
    clip->duration = 900;
    SetRecordText(clip->title, sizeof clip->title, ("Clip " + std::to_string(index)).c_str());
    SetRecordText(clip->mediaPath, sizeof clip->mediaPath, ("C:\\Media\\cam" + std::to_string(index % kTracks) + ".avi").c_str());
    for (int64_t t : {0, 450, 900}) {
        auto* point = new CLevelPoint;
        point->time = t;
        point->value = 80;
        clip->m_LevelPoints.Add(point);
    }
    auto* marker = new CMarkerPoint;
    marker->time = 100;
    clip->m_Markers.Add(marker);
    return clip;
}

CComponent* ClipAt(CTimeline& timeline, int32_t index)
{
    return timeline.m_Tracks.GetAt(index % kTracks)->m_Components.GetAt(index / kTracks);
}

} // namespace

int main()
{
    const double empty = ResidentMb();
    auto live = std::make_unique<CTimeline>();
    SetRecordText(live->name, sizeof live->name, "Long");
    for (int32_t t = 0; t < kTracks; ++t) {
        auto* track = new CTrack;
        track->type = TRACK_VIDEO;
        for (int32_t c = t; c < kClips; c += kTracks)
            track->m_Components.Add(MakeClip(c));
        live->m_Tracks.Add(track);
    }
    const double one = ResidentMb();

    CProject project;
    for (int32_t change = 0; change < kSnapshots; ++change) {
        project.PushUndo(live.get(), "Title", 1);
        CComponent* clip = ClipAt(*live, (change * 37) % kClips);
        SetRecordText(clip->title, sizeof clip->title, ("Change " + std::to_string(change)).c_str());
    }
    const double all = ResidentMb();
    const double timelineMb = one - empty;
    printf("clips %d snapshots %d rss_one_mb %.1f rss_all_mb %.1f ratio %.2f\n", kClips, project.GetUndoCount(), one,
           all, timelineMb > 0 ? (all - one) / timelineMb : 0.0);
    return 0;
}
