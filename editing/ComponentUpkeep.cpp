/*
 * Copies listed clips onto the tracks their m_TrackIndex names, leaving the list's own clips in
 * place. Locks are taken in the order list, track list, single track, and the first two are held
 * to the end. When new ids are wanted they are given to the listed clips before copying, so each
 * copy already carries its final id and link.
 */
#include "editing/ComponentUpkeep.h"

#include "kernel/PlayKernel.h"
#include "model/AppConfig.h"
#include "model/IdGenerator.h"
#include "model/Track.h"

#include <vector>

namespace {

bool NamesATrack(const CComponent& clip, int32_t trackCount)
{
    return clip.m_TrackIndex >= 0 && clip.m_TrackIndex < trackCount;
}

// All new ids first, then the copies: a link to a clip listed later must
// reach its new id too.
void GiveNewIds(CComponentList* clips, int32_t trackCount)
{
    // Two clips linked to each other, ids 5 and 9, show the effect: the first becomes 101 and the
    // second's link 5 turns into 101, then the second becomes 102 and the first's link 9 turns
    // into 102.
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i) {
        if (!NamesATrack(*clip, trackCount))
            continue;
        const int64_t oldId = clip->id;
        const int64_t newId = CIdGenerator::NewId(ID_KIND_COMPONENT);
        clip->id = newId;
        for (int32_t k = 0; CComponent* other = clips->GetAt(k); ++k)
            if (other->linkedId == oldId)
                other->linkedId = newId;
    }
}

} // namespace

int AddComponentsToTimeline(CTimeline* timeline, CComponentList* clips, bool newIds, PlayKernel* kernel)
{
    if (timeline == nullptr || clips == nullptr)
        return 0;
    CLightLockHolder holdClips(clips->m_OuterLock);
    if (clips->GetCount() == 0)
        return 0;
    const CMainConfig& config = g_AppConfig.m_MainConfig;
    int width = 0, height = 0;
    // The output size serves only as a test here; no dimension is stored in a clip.
    const bool autoResize =
        config.iAutoResizeClip != 0 && kernel != nullptr && kernel->GetOutputSize(&width, &height) >= 0 &&
        width > 0 && height > 0;
    CLightLockHolder holdTracks(timeline->m_Tracks.m_OuterLock);
    const int32_t trackCount = timeline->m_Tracks.GetCount();
    if (newIds)
        GiveNewIds(clips, trackCount);
    int added = 0;
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        CLightLockHolder holdTrack(track->m_Components.m_OuterLock);
        for (int32_t i = 0; const CComponent* clip = clips->GetAt(i); ++i) {
            if (clip->m_TrackIndex != t)
                continue;
            auto* copy = new CComponent;
            *copy = *clip;
            // Zero means no scale mode was chosen, so a clip that has one keeps it.
            if (autoResize && copy->scaleMode == 0) {
                copy->scaleMode = static_cast<uint8_t>(config.iAutoResizeClip);
                copy->aspectCorrection = static_cast<uint8_t>(config.iAutoARResize);
            }
            track->m_Components.Add(copy);
            ++added;
        }
    }
    return added;
}
