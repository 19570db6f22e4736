#include "model/TrackList.h"

#include "model/IdGenerator.h"

#include <algorithm>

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

int CTrackList::AssignNewIds()
{
    CLightLockHolder hold(m_InnerLock);
    for (CTrack* track : m_Items)
        if (track != nullptr)
            track->id = CIdGenerator::NewId(ID_KIND_TRACK);
    for (CTrack* track : m_Items) {
        if (track == nullptr)
            continue;
        CLightLockHolder holdClips(track->m_Components.m_OuterLock);
        for (int32_t i = 0, n = track->m_Components.GetCount(); i < n; ++i) {
            CComponent* clip = track->m_Components.GetAt(i);
            if (clip == nullptr)
                continue;
            const int64_t oldId = clip->id;
            const int64_t newId = CIdGenerator::NewId(ID_KIND_COMPONENT);
            clip->id = newId;
            // Partners anywhere in the timeline follow, so links survive.
            for (CTrack* other : m_Items) {
                if (other == nullptr)
                    continue;
                for (int32_t k = 0, m = other->m_Components.GetCount(); k < m; ++k) {
                    CComponent* partner = other->m_Components.GetAt(k);
                    if (partner != nullptr && partner->linkedId == oldId)
                        partner->linkedId = newId;
                }
            }
        }
    }
    return 0;
}
