// Prints "clips N cuts K cut_ms_median M cut_ms_p99 P undo_bytes_per_cut U":
// K cuts at random play times and angles on a 9-angle timeline of N clips.
// A cut's time runs from the command to the kernel's copy of the timeline
// refreshed from the project, as its prepare pass does it; U is the heap the
// undo stack holds per entry. Then "clips N undos K undo_ms_median M
// undo_ms_p99 P": K of those cuts undone and redone through the tab view's
// undo step (the state left onto the other stack, the clips whose media
// changed found, the entry written back), then handed to the tab's copy as
// the view does, each timed to the kernel's refreshed copy.
#include "editing/LiveCut.h"
#include "editing/MulticamCut.h"
#include "editing/UndoStep.h"
#include "model/IdGenerator.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "model/Track.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kAngles = 9;
constexpr int32_t kClips = 5000;
constexpr int32_t kCuts = 1000;
constexpr int32_t kUndos = 100;
constexpr double kSegmentMs = 2000;   // 50 frames at 25 fps

size_t HeapInUse() { return mallinfo2().uordblks; }

CTimeline* MakeTimeline()
{
    auto* timeline = new CTimeline;
    timeline->id = CIdGenerator::NewId(ID_KIND_TIMELINE);
    const int32_t perAngle = kClips / kAngles;
    for (int32_t a = 0; a < kAngles; ++a) {
        auto* track = new CTrack;
        track->type = TRACK_VIDEO;
        const int32_t count = perAngle + (a < kClips % kAngles ? 1 : 0);
        for (int32_t i = 0; i < count; ++i) {
            auto* clip = new CComponent;
            clip->type = COMPONENT_VIDEO;
            clip->speed = 1.0f;
            clip->start = kSegmentMs * i;
            clip->stop = clip->start + kSegmentMs;
            clip->duration = kSegmentMs;
            clip->trimIn = 0;
            clip->sourceDuration = kSegmentMs;
            SetRecordText(clip->mediaPath, sizeof clip->mediaPath,
                          ("angle" + std::to_string(a) + "_" + std::to_string(i) + ".avi").c_str());
            clip->videoDisabled = clip->audioDisabled = a == 0 ? 0 : 1;
            clip->m_Disabled = clip->videoDisabled;
            track->m_Components.Add(clip);
        }
        timeline->m_Tracks.Add(track);
    }
    return timeline;
}

size_t CopyBytes(const CProject& project, int64_t id)
{
    const size_t before = HeapInUse();
    auto* copy = new CTimeline;
    copy->id = id;
    project.GetTimeline(copy);
    const size_t bytes = HeapInUse() - before;
    delete copy;
    return bytes;
}

// The copies that outlive a step: the tab's and the kernel's.
struct Copies {
    CTimeline tab;
    CTimeline kernel;
};

// One undo (or redo) step; answers its time in ms, or a negative value when
// the stack was empty.
double TimedStep(CProject& project, CUndoStep& step, Copies& copies, bool redo)
{
    const auto begin = std::chrono::steady_clock::now();
    CComponentList changed;
    if (!step.Apply(&project, redo, nullptr, &changed))
        return -1;
    copies.tab = step.Restored();
    // The kernel plays this timeline: it refreshes its own copy.
    project.GetTimeline(&copies.kernel);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - begin).count();
}

double Percentile(std::vector<double> times, int percent)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * static_cast<size_t>(percent) / 100)];
}

} // namespace

int main()
{
    CProject project;
    CTimeline* timeline = MakeTimeline();
    const int64_t id = timeline->id;
    const double lengthFrames = (kClips / kAngles) * kSegmentMs / 40.0;
    project.AddTimeline(timeline);

    Copies copies;
    copies.tab.id = copies.kernel.id = id;
    project.GetTimeline(&copies.tab);
    project.GetTimeline(&copies.kernel);

    std::mt19937 random(21);
    std::vector<double> times;
    const size_t timelineBefore = CopyBytes(project, id);
    const size_t heapBefore = HeapInUse();
    int cuts = 0;
    while (cuts < kCuts) {
        const int32_t camera = static_cast<int32_t>(random() % kAngles);
        const auto frame = static_cast<int64_t>(random() % static_cast<uint32_t>(lengthFrames));
        const auto begin = std::chrono::steady_clock::now();
        const int outcome = LiveCutToCamera(&project, nullptr, id, camera, frame);
        project.GetTimeline(&copies.kernel);
        const auto end = std::chrono::steady_clock::now();
        if (outcome != MULTICAM_CUT_DONE)
            continue;
        times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        ++cuts;
    }
    const size_t heapAfter = HeapInUse();
    const size_t timelineAfter = CopyBytes(project, id);
    // The project's timeline and the kernel's copy grew alike.
    const double undoBytes = (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)
                              - 2 * (static_cast<double>(timelineAfter) - static_cast<double>(timelineBefore)))
        / std::max(project.GetUndoCount(), 1);

    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    std::printf("clips %d cuts %d cut_ms_median %.3f cut_ms_p99 %.3f undo_bytes_per_cut %.0f\n", kClips, cuts, median,
                p99, undoBytes);

    CUndoStep step;
    std::vector<double> undoTimes;
    for (int i = 0; i < kUndos; ++i)
        if (const double ms = TimedStep(project, step, copies, false); ms >= 0)
            undoTimes.push_back(ms);
    for (int i = 0; i < kUndos; ++i)
        if (const double ms = TimedStep(project, step, copies, true); ms >= 0)
            undoTimes.push_back(ms);
    if (undoTimes.empty())
        return 1;
    std::printf("clips %d undos %d undo_ms_median %.3f undo_ms_p99 %.3f\n", kClips, static_cast<int>(undoTimes.size()),
                Percentile(undoTimes, 50), Percentile(undoTimes, 99));
    return 0;
}
