// The choice of the clips that matter at the play time: per track the clip
// under it and the clips about to start (and, while paused, the one that has
// just ended), ranked by their distance from the play time.

#include "kernel/AppPlayKernel.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <strings.h>

#include "kernel/CompPlayerBind.h"
#include "kernel/KernelTrace.h"
#include "model/ComponentList.h"
#include "model/Timeline.h"

namespace {

constexpr double kPlayWindowMs = 2000;
constexpr double kPausedWindowMs = 4000;

CComponent* CopyOnTrack(const CComponent* clip, int track)
{
    auto* copy = new CComponent;
    *copy = *clip;
    copy->m_TrackIndex = track;
    return copy;
}

// Half-open: a clip that ends at t is no longer under it, so a cut hands the
// play time to the next piece and never to the one that has just ended.
bool Holds(const CComponent* clip, double t)
{
    const double start = clip->start, stop = clip->stop;
    return start <= t && t < stop;
}

}  // namespace

int AppPlayKernel::GetActiveTimObj(double t, CComponentList* result)
{
    if (!result) return -1;
    const bool paused = GetState() == KERNEL_PAUSED && preparing == 0;
    const double window = paused ? kPausedWindowMs : kPlayWindowMs;
    const bool lookBehind = paused;
    const int previewMode = clipPreviewMode;
    int64_t previewClipId;
    char previewFile[sizeof(previewBinding.fileName)];
    {
        CLightLockHolder hold(previewLock_);
        previewClipId = previewBinding.clipId;
        std::memcpy(previewFile, previewBinding.fileName, sizeof(previewFile));
    }
    previewFile[sizeof(previewFile) - 1] = 0;

    std::vector<CComponent*> candidates;
    // Every track's clip under t and its next clip are handed out whatever the
    // limit: the next piece of each angle must be prepared before it starts.
    int mustHandOut = 0;
    int changes = 0;
    {
        CLightLockHolder timelineHold(timelineCopy.m_Lock);
        CLightLockHolder tracksHold(timelineCopy.m_Tracks.m_OuterLock);
        const int32_t trackCount = timelineCopy.m_Tracks.GetCount();
        for (int32_t k = 0; k < trackCount; ++k) {
            CTrack* track = timelineCopy.m_Tracks.GetAt(k);
            if (!track) continue;
            CLightLockHolder clipsHold(track->m_Components.m_OuterLock);
            const int32_t clipCount = track->m_Components.GetCount();
            const CComponent* current = nullptr;
            const CComponent* next = nullptr;
            const CComponent* previous = nullptr;
            int64_t currentId = 0;
            for (int32_t i = 0; i < clipCount; ++i) {
                const CComponent* clip = track->m_Components.GetAt(i);
                if (!clip) continue;
                const double start = clip->start, stop = clip->stop;
                if (previewMode != 0) {
                    if (!current && clip->id == previewClipId &&
                        strncasecmp(clip->mediaPath, previewFile, sizeof(previewFile)) == 0)
                        current = clip;
                    continue;
                }
                if (Holds(clip, t)) {
                    if (!current) current = clip;
                    currentId = clip->id;
                } else if (start > t && start - t < window) {
                    if (!next || start < double(next->start)) next = clip;
                } else if (lookBehind && stop <= t && t - stop < window) {
                    if (!previous || stop > double(previous->stop)) previous = clip;
                }
            }
            if (previewMode != 0) {
                currentId = current ? current->id : 0;
                ++changes;  // always counts as changed during clip preview
                track->activeClipId = currentId;
            } else if (track->activeClipId != currentId) {
                track->activeClipId = currentId;
                ++changes;
            }
            const int64_t nextId = next ? next->id : 0;
            if (track->nextClipId != nextId) {
                track->nextClipId = nextId;
                ++changes;
            }
            if (current) candidates.push_back(CopyOnTrack(current, k)), ++mustHandOut;
            if (next) candidates.push_back(CopyOnTrack(next, k)), ++mustHandOut;
            if (previous) candidates.push_back(CopyOnTrack(previous, k));
            if (lookBehind || previewMode != 0) continue;
            for (int32_t i = 0; i < clipCount; ++i) {
                const CComponent* clip = track->m_Components.GetAt(i);
                if (!clip || clip == next) continue;
                const double start = clip->start;
                if (start > t && start - t < window && clip->id != nextId)
                    candidates.push_back(CopyOnTrack(clip, k));
            }
        }
    }

    const int limit = std::max(int(MAX_ELEM_TOINSERT) + 1, mustHandOut);
    int handedOut = 0;
    while (!candidates.empty()) {
        if (handedOut >= limit) {
            KernelTrace(TRACE_DEBUG, "AppPlayKernel::GetActiveTimObj   iTotInserted>MAX_ELEM_TOINSERT\r\n");
            break;
        }
        size_t best = 0;
        int64_t bestDistance = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const CComponent* clip = candidates[i];
            const double start = clip->start, stop = clip->stop;
            double distance;
            if (Holds(clip, t)) distance = 0;
            else if (t >= stop) distance = (t - stop) + window;
            else distance = start - t;
            const int64_t d = std::max<int64_t>(0, int64_t(distance));
            // On equal distances the later candidate wins.
            if (i == 0 || d <= bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        result->Add(candidates[best]);
        candidates.erase(candidates.begin() + ptrdiff_t(best));
        ++handedOut;
    }
    for (CComponent* clip : candidates) delete clip;
    return changes;
}
