#include "model/TrackList.h"

#include "model/IdGenerator.h"

#include <algorithm>
#include <unordered_map>

int CTrackList::GetClipsAt(double time, int32_t maxCount, CTrackClipInfo* infos)
{
    if (infos == nullptr)
        return 0;
    CLightLockHolder hold(m_InnerLock);
    const int32_t n = std::min<int32_t>(maxCount, static_cast<int32_t>(m_Items.size()));
    for (int32_t i = 0; i < n; ++i) {
        infos[i].trackIndex = i;
        infos[i].found = 0;
        if (m_Items[static_cast<size_t>(i)] != nullptr)
            m_Items[static_cast<size_t>(i)]->GetClipInfoAt(time, &infos[i]);
    }
    return 0;
}

// Every clip gets its new id first, then every link follows its partner
// through one map: linear in the clips. A link to a clip outside the
// timeline keeps its id; of clips that share an id, links follow the first.
int CTrackList::AssignNewIds()
{
    CLightLockHolder hold(m_InnerLock);
    std::unordered_map<int64_t, int64_t> newIds;
    for (CTrack* track : m_Items) {
        if (track == nullptr)
            continue;
        track->id = CIdGenerator::NewId(ID_KIND_TRACK);
        CLightLockHolder holdClips(track->m_Components.m_OuterLock);
        for (int32_t i = 0, n = track->m_Components.GetCount(); i < n; ++i)
            if (CComponent* clip = track->m_Components.GetAt(i)) {
                const int64_t oldId = clip->id;   // a packed field: copied before it is bound
                const int64_t newId = CIdGenerator::NewId(ID_KIND_COMPONENT);
                newIds.try_emplace(oldId, newId);
                clip->id = newId;
            }
    }
    for (CTrack* track : m_Items) {
        if (track == nullptr)
            continue;
        CLightLockHolder holdClips(track->m_Components.m_OuterLock);
        for (int32_t i = 0, n = track->m_Components.GetCount(); i < n; ++i)
            if (CComponent* clip = track->m_Components.GetAt(i)) {
                const int64_t linked = clip->linkedId;
                const auto partner = newIds.find(linked);
                if (linked != 0 && partner != newIds.end())
                    clip->linkedId = partner->second;
            }
    }
    return 0;
}
