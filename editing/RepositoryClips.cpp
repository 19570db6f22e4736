/*
 * Copies clips between a timeline and a repository and fits them to their new place. On the way
 * in, the selection and its synced link partners are gathered, links left without a second clip
 * are cleared and each copy is moved to start at 0. On the way out, separate calls give clips new
 * ids, tracks and a speed. The copying functions leave their source clips unchanged, while
 * AssignRepositoryTracks and AdaptClipsToSpeed change the given list in place and may remove clips
 * from it.
 */
#include "editing/RepositoryClips.h"

#include "editing/ClipSpeed.h"
#include "editing/EditFrames.h"
#include "model/ComponentTypes.h"
#include "model/IdGenerator.h"
#include "model/Track.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Whether another clip of `clips` makes `clip`'s link: its partner, or one
// sharing its link key.
bool LinkHeldWithin(const CComponentList& clips, const CComponent& clip)
{
    // Link 0 means no link, so two unlinked clips must not be taken for partners.
    if (clip.linkedId == 0)
        return false;
    for (int32_t i = 0; const CComponent* other = clips.GetAt(i); ++i)
        if (other != &clip && (other->id == clip.linkedId || other->linkedId == clip.linkedId))
            return true;
    return false;
}

// Skips a clip whose id the list already holds, so a partner reached from two selected clips is
// copied once.
void AddCopy(CComponentList* to, const CComponent& clip)
{
    if (to->FindById(clip.id) != nullptr)
        return;
    auto* copy = new CComponent;
    *copy = clip;
    to->Add(copy);
}

} // namespace

bool IsInLinkGroup(const CComponent& member, const CComponent& clip)
{
    // The group is found from ids and links in both directions. Without the test for 0, all
    // unlinked clips would form one group, as their links are equal.
    return member.id == clip.id || member.linkedId == clip.id
        || (clip.linkedId != 0 && (member.id == clip.linkedId || member.linkedId == clip.linkedId));
}

double TimelineLengthOf(const CComponent& clip)
{
    // A clip of 10000 ms at speed 2 takes 5000 ms; a negative speed counts as 1, just as 0 does.
    const double speed = clip.speed > 0 ? clip.speed : 1.0;
    return clip.duration / speed;
}

int MakeRepositoryCopies(const CComponentList* selected, const CComponentList* timelineClips, CComponentList* out)
{
    if (selected == nullptr || out == nullptr)
        return 0;
    CComponentList taken;
    for (int32_t i = 0; const CComponent* clip = selected->GetAt(i); ++i) {
        AddCopy(&taken, *clip);
        // An unsynced clip brings no partners, so its link survives the pass below only if another
        // gathered clip holds it.
        if (clip->unsynced != 0 || timelineClips == nullptr)
            continue;
        for (int32_t k = 0; const CComponent* member = timelineClips->GetAt(k); ++k)
            if (member->unsynced == 0 && IsInLinkGroup(*member, *clip))
                AddCopy(&taken, *member);
    }
    int count = 0;
    for (int32_t i = 0; CComponent* copy = taken.GetAt(i); ++i) {
        // This waits until all copies are gathered, since a partner may come later in the
        // selection. Clearing a link here cannot undo another copy's, because no other copy shares
        // it.
        if (!LinkHeldWithin(taken, *copy))
            copy->linkedId = 0;
        const double length = TimelineLengthOf(*copy);
        copy->start = 0;
        copy->stop = length;
        ++count;
    }
    CLightLockHolder hold(out->m_OuterLock);
    for (int32_t i = 0; const CComponent* copy = taken.GetAt(i); ++i)
        AddCopy(out, *copy);
    // Counts the gathered copies, including those AddCopy skipped because out already held their
    // id.
    return count;
}

int AppendWithNewIds(const CComponentList* from, CComponentList* to)
{
    if (from == nullptr || to == nullptr)
        return 0;
    // Packed record fields are copied out before they key the map.
    std::map<int64_t, int64_t> newIds;
    // All new ids must exist before links are rewritten, as a clip may link to one further down
    // the list. If 5 becomes 21 and 6 becomes 22, clip 5 linked to 6 turns into 21 linked to 22.
    for (int32_t i = 0; const CComponent* clip = from->GetAt(i); ++i) {
        const int64_t id = clip->id;
        newIds[id] = CIdGenerator::NewId(ID_KIND_COMPONENT);
    }
    int count = 0;
    for (int32_t i = 0; const CComponent* clip = from->GetAt(i); ++i) {
        auto* copy = new CComponent;
        *copy = *clip;
        const int64_t id = clip->id, linked = clip->linkedId;
        copy->id = newIds[id];
        // A link that is no listed clip's id may still be a key that two listed clips share; then
        // it is kept as it is.
        if (auto found = newIds.find(linked); found != newIds.end())
            copy->linkedId = found->second;
        else if (!LinkHeldWithin(*from, *clip))
            copy->linkedId = 0;
        to->Add(copy);
        ++count;
    }
    return count;
}

int AssignRepositoryTracks(const CTimeline* timeline, CComponentList* dragged, int* firstTrack)
{
    if (firstTrack)
        *firstTrack = -1;
    if (timeline == nullptr || dragged == nullptr)
        return 0;
    int dropped = 0;
    CLightLockHolder hold(dragged->m_OuterLock);
    for (int32_t i = 0; CComponent* clip = dragged->GetAt(i);) {
        int track = -1;
        for (int32_t t = 0; const CTrack* candidate = timeline->m_Tracks.GetAt(t); ++t)
            if (IsComponentAllowedOnTrack(candidate->type, clip->type)) {
                track = t;
                break;
            }
        if (track < 0) {
            // The next clip slides into index i, so i is not advanced.
            dragged->RemoveAt(i);
            ++dropped;
            continue;
        }
        // The shared-source flag names a lane below the first track; a lane
        // that is not there, or holds another kind, leaves the clip on the first.
        const CTrack* lane = timeline->m_Tracks.GetAt(track + clip->sharedAudio);
        if (clip->sharedAudio > 0 && lane != nullptr && IsComponentAllowedOnTrack(lane->type, clip->type))
            track += clip->sharedAudio;
        clip->m_TrackIndex = track;
        // The track of the first clip kept in list order, which need not be the topmost one used.
        if (firstTrack && *firstTrack < 0)
            *firstTrack = track;
        ++i;
    }
    return dropped;
}

double StoredSpeedFactor(int32_t stored)
{
    // 10000 is 100 percent and gives 1.0; 0 is raised to 1 percent and gives 0.01; the upper limit
    // of 20000 percent gives 200.0.
    return std::clamp(stored / 100.0, 1.0, 20000.0) / 100.0;
}

int AdaptClipsToSpeed(CComponentList* clips, const RepositorySpeed& speed, bool chain)
{
    if (clips == nullptr)
        return -1;
    CLightLockHolder hold(clips->m_OuterLock);
    // Runs backwards so that a removal does not shift the indexes still to be visited.
    for (int32_t i = clips->GetCount() - 1; i >= 0; --i)
        if (clips->GetAt(i)->type == COMPONENT_AUDIO)
            clips->RemoveAt(i);
    double previousStop = 0;
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i) {
        clip->fieldSelection = static_cast<uint8_t>(speed.frameMode);
        clip->bindSetting3AE = speed.trimmer;
        if (chain && i > 0) {
            // The previous stop is read after that clip's speed was applied, so the chain follows
            // the new lengths. It is cut to a whole number: after a stop of 1200.7 the next clip
            // starts at 1200.
            const double shift = std::trunc(previousStop) - clip->start;
            clip->start += shift;
            clip->stop += shift;
        }
        ApplyClipSpeed(clip, speed.factor, speed.keepDuration != 0);
        previousStop = clip->stop;
    }
    return 0;
}

void CopyClipEffects(CComponent* to, const CComponent* from)
{
    if (to == nullptr)
        return;
    // No source clip means no effects; BuildReplacement clears a clip's effects this way.
    if (from == nullptr) {
        to->m_Effects.RemoveAll();
        return;
    }
    CLightLockHolder hold(from->m_Effects.m_OuterLock);
    to->m_Effects.CopyItemsFrom(from->m_Effects);
}
