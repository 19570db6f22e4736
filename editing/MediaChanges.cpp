#include "editing/MediaChanges.h"

#include "model/Track.h"

#include <cstring>
#include <unordered_map>

namespace {

bool PlaysTheSameMedia(const CComponent& a, const CComponent& b)
{
    return std::strncmp(a.mediaPath, b.mediaPath, sizeof a.mediaPath) == 0 && a.speed == b.speed &&
           a.reverse == b.reverse && a.audioChannelMode == b.audioChannelMode &&
           a.sharedSourceChannel == b.sharedSourceChannel;
}

} // namespace

int CollectMediaChanges(const CTimeline& before, const CTimeline& after, CComponentList* out)
{
    if (out == nullptr)
        return 0;
    std::unordered_map<int64_t, const CComponent*> old;
    for (int32_t t = 0; const CTrack* track = before.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            old.emplace(static_cast<int64_t>(c->id), c);
    CLightLockHolder hold(out->m_OuterLock);
    int count = 0;
    for (int32_t t = 0; const CTrack* track = after.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i) {
            const auto found = old.find(static_cast<int64_t>(c->id));
            if (found == old.end() || PlaysTheSameMedia(*found->second, *c))
                continue;
            auto* copy = new CComponent;
            *copy = *c;
            copy->m_TrackIndex = t;
            out->Add(copy);
            ++count;
        }
    return count;
}
