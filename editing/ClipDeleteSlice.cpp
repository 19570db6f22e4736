// Slicing clips at a time, and taking the picture and the sound of a clip apart.

#include "editing/ClipDelete.h"

#include "editing/ClipMoveEdit.h"
#include "editing/ClipSplit.h"
#include "editing/EditFrames.h"
#include "model/IdGenerator.h"
#include "model/Timecode.h"
#include "model/Track.h"

#include <cmath>

namespace {

// Goes by the stream counts recorded for the clip's media, not by the clip's type, so the sound
// half of a film passes as well as its picture half.
bool HasPictureAndSound(const CComponent& clip) { return clip.videoStreams >= 1 && clip.audioChannels >= 1; }

} // namespace

bool SlicesOnItsOwn(const CComponent& clip)
{
    // A linked clip needs both conditions; one that is unsynced but still has shared audio is
    // passed over by SliceTimeline.
    return clip.linkedId == 0 || (clip.sharedAudio == 0 && clip.unsynced != 0);
}

int SliceTimeline(CTimeline* timeline, const CComponentList* clips, int64_t timeMs)
{
    if (timeline == nullptr || clips == nullptr)
        return 0;
    CTimecode frame;
    frame.SetFrames(1.0);
    // Half a frame in whole milliseconds, cut down twice: a frame of 33.37 ms becomes 33, and its
    // half 16.
    const int64_t half = static_cast<int64_t>(std::trunc(frame.GetMilliseconds()) * 0.5);
    const double t = static_cast<double>(timeMs);
    CLightLockHolder holdClips(clips->m_OuterLock);
    int split = 0;
    for (int32_t i = 0; const CComponent* listed = clips->GetAt(i); ++i) {
        // The clip as it is now: a group cut already has left it ending at t,
        // and a clip is cut once.
        const CComponent* clip = FindTimelineClip(timeline, listed->id);
        if (clip == nullptr || !SlicesOnItsOwn(*clip))
            continue;
        const double length = std::trunc(ClipEndMs(*clip) - clip->start);
        // Both ends are exclusive. With `half` at 20, a clip from 1000 to 3000 can be split at
        // 1021 to 2979, so neither part is shorter than about half a frame.
        if (!(clip->start + half < t && t < clip->start + length - half))
            continue;
        // One new id for the whole group: each member's split gets the same value, while the next
        // group gets another.
        const int64_t shared = CIdGenerator::NewId(ID_KIND_COMPONENT);
        CComponentList group;
        CollectLinkGroup(timeline, clip->id, clip->linkedId, clip->type, &group);
        for (int32_t k = 0; const CComponent* member = group.GetAt(k); ++k)
            split += SplitTimelineComponent(timeline, member->id, timeMs, shared);
    }
    return split;
}

int SeparateAudioVideo(CTimeline* timeline, const CComponentList* clips, int32_t removedType, CComponentList* removed)
{
    if (timeline == nullptr || clips == nullptr)
        return 0;
    // Copies of the clips to drop. They leave the timeline in one pass after the loop, while the
    // loop itself only marks and collects.
    CComponentList gone;
    int unsynced = 0;
    {
        // The link groups of the listed clips: with only the picture
        // selected, "Remove Audio" still finds the sound to remove.
        CComponentList members;
        {
            CLightLockHolder holdClips(clips->m_OuterLock);
            for (int32_t i = 0; const CComponent* listed = clips->GetAt(i); ++i) {
                CComponentList group;
                CollectLinkGroup(timeline, listed->id, listed->linkedId, listed->type, &group);
                // A group without the listed clip means that the clip is no longer on the
                // timeline, so its former partners are left alone.
                if (group.FindById(listed->id) == nullptr)
                    continue;
                // With both halves of a clip selected, the same group turns up twice. The id test
                // keeps one copy of each member, so none is counted as unsynced twice.
                for (int32_t k = 0; const CComponent* member = group.GetAt(k); ++k)
                    if (members.FindById(member->id) == nullptr) {
                        auto* copy = new CComponent;
                        *copy = *member;
                        members.Add(copy);
                    }
            }
        }
        for (int32_t i = 0; const CComponent* listed = members.GetAt(i); ++i) {
            int32_t track = 0;
            // The member is a copy, so the clip itself is looked up; the mark has to land on the
            // timeline.
            CComponent* clip = FindTimelineClip(timeline, listed->id, &track);
            if (clip == nullptr || !HasPictureAndSound(*clip))
                continue;
            clip->unsynced = 1;
            ++unsynced;
            if (clip->type == removedType && gone.FindById(clip->id) == nullptr) {
                auto* copy = new CComponent;
                *copy = *clip;
                // The track comes from the look-up just made, so the copy still tells where its
                // clip was after the clip is deleted.
                copy->m_TrackIndex = track;
                gone.Add(copy);
            }
        }
    }
    RemoveComponentsFromTimeline(timeline, &gone);
    if (removed != nullptr) {
        CLightLockHolder hold(removed->m_OuterLock);
        // Copies are appended, so clips already in `removed` stay there.
        for (int32_t i = 0; const CComponent* clip = gone.GetAt(i); ++i) {
            auto* copy = new CComponent;
            *copy = *clip;
            removed->Add(copy);
        }
    }
    // Counts the unsynced clips, not the dropped ones: when clips were only unsynced, the caller
    // still sees a change and writes it.
    return unsynced;
}
