/*
 * Compares two states of a timeline and collects copies of the later state's clips that differ in
 * a chosen respect. Both public functions share one search and pass it their own test for a
 * difference. Clips are paired by id alone, so one that moved to another track is still compared
 * with its earlier self, and a clip found in only one state is left out.
 */
#include "editing/MediaChanges.h"

#include "model/Track.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool PlaysTheSameMedia(const CComponent& a, const CComponent& b)
{
    return std::strncmp(a.mediaPath, b.mediaPath, sizeof a.mediaPath) == 0 && a.speed == b.speed &&
           a.reverse == b.reverse && a.audioChannelMode == b.audioChannelMode &&
           a.sharedSourceChannel == b.sharedSourceChannel;
}

// Appends to `out` without clearing it first. The sorted list holds pointers into `before`, so
// that timeline must stay unchanged during the call.
template <class Differs>
int CollectChanged(const CTimeline& before, const CTimeline& after, CComponentList* out, Differs differs)
{
    if (out == nullptr)
        return 0;
    // The earlier clips by id, the first of equal ids first: one flat sorted
    // list rather than a node per clip.
    std::vector<std::pair<int64_t, const CComponent*>> old;
    for (int32_t t = 0; const CTrack* track = before.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            old.emplace_back(static_cast<int64_t>(c->id), c);
    std::stable_sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    CLightLockHolder hold(out->m_OuterLock);
    int count = 0;
    for (int32_t t = 0; const CTrack* track = after.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i) {
            const int64_t id = c->id;
            const auto found = std::lower_bound(old.begin(), old.end(), id,
                                                [](const auto& entry, int64_t key) { return entry.first < key; });
            // The search stops at the first id not below the wanted one, so the id must be checked
            // again: with 3 and 7 listed, looking for 5 lands on 7.
            if (found == old.end() || found->first != id || !differs(*found->second, *c))
                continue;
            auto* copy = new CComponent;
            *copy = *c;
            copy->m_TrackIndex = t;
            out->Add(copy);
            ++count;
        }
    return count;
}

} // namespace

int CollectMediaChanges(const CTimeline& before, const CTimeline& after, CComponentList* out)
{
    return CollectChanged(before, after, out,
                          [](const CComponent& a, const CComponent& b) { return !PlaysTheSameMedia(a, b); });
}

int CollectEnableChanges(const CTimeline& before, const CTimeline& after, CComponentList* out)
{
    return CollectChanged(before, after, out, [](const CComponent& a, const CComponent& b) {
        return a.videoDisabled != b.videoDisabled || a.audioDisabled != b.audioDisabled || a.m_Disabled != b.m_Disabled;
    });
}
