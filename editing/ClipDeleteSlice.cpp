// Slicing clips at a time, and taking the picture and the sound of a clip apart.

#include "editing/ClipDelete.h"

#include "editing/ClipMoveEdit.h"
#include "editing/EditFrames.h"
#include "model/IdGenerator.h"
#include "model/Timecode.h"
#include "model/Track.h"

#include <cmath>

namespace {

bool HasPictureAndSound(const CComponent& clip) { return clip.videoStreams >= 1 && clip.audioChannels >= 1; }

double SpeedOf(const CComponent& clip)
{
    const float s = clip.speed;
    return s == 0.0f ? 1.0 : static_cast<double>(s);
}

// Sound and picture files keep their media exact across the cut, whatever
// the speed: the model's whole-frame trims would round the media and leave a
// frame's hole. The other kinds take their length as their source, as the
// model's trims give it.
bool HasMediaTime(const CComponent& clip)
{
    return (clip.type == COMPONENT_VIDEO || clip.type == COMPONENT_AUDIO) && clip.live == 0;
}

// Gives `piece`, a copy of `whole`, the part of `whole` from frame a to frame b.
void ShapePart(CComponent* piece, const CComponent& whole, int64_t a, int64_t b)
{
    const double from = EditMsOf(a), to = EditMsOf(b);
    if (!HasMediaTime(whole)) {
        piece->SetTimelineIn(std::llround(from));
        piece->SetTimelineOut(std::llround(to));
        return;
    }
    const double s = SpeedOf(whole);
    piece->start = from;
    piece->stop = to;
    piece->duration = (to - from) * s;
    // A reversed clip plays its media backwards: its left part holds the media's end.
    piece->trimIn = whole.reverse == 0 ? whole.trimIn + (from - whole.start) * s
                                       : whole.trimIn + (ClipEndMs(whole) - to) * s;
}

} // namespace

int SplitTimelineComponent(CTimeline* timeline, int64_t id, int64_t timeMs, int64_t sharedId)
{
    int32_t trackIndex = 0;
    CComponent* left = FindTimelineClip(timeline, id, &trackIndex);
    if (left == nullptr)
        return 0;
    const int64_t qs = EditFrameOf(left->start), qe = EditFrameOf(ClipEndMs(*left));
    const int64_t tf = EditFrameOf(static_cast<double>(timeMs));
    // At an edge the cut would leave a piece of no length.
    if (!(qs < tf && tf < qe))
        return 0;
    CComponent whole;
    whole = *left;
    auto* right = new CComponent;
    *right = whole;
    right->id = CIdGenerator::NewId(ID_KIND_COMPONENT);
    if (whole.linkedId != 0)
        right->linkedId = sharedId;
    else
        right->id = sharedId;
    ShapePart(left, whole, qs, tf);
    ShapePart(right, whole, tf, qe);
    CComponentList& own = timeline->m_Tracks.GetAt(trackIndex)->m_Components;
    for (int32_t i = 0; own.GetAt(i) != nullptr; ++i)
        if (own.GetAt(i) == left) {
            own.InsertAt(i + 1, right);
            return 1;
        }
    own.Add(right);
    return 1;
}

bool SlicesOnItsOwn(const CComponent& clip)
{
    return clip.linkedId == 0 || (clip.sharedAudio == 0 && clip.unsynced != 0);
}

int SliceTimeline(CTimeline* timeline, const CComponentList* clips, int64_t timeMs)
{
    if (timeline == nullptr || clips == nullptr)
        return 0;
    CTimecode frame;
    frame.SetFrames(1.0);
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
        if (!(clip->start + half < t && t < clip->start + length - half))
            continue;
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
    CComponentList gone;
    int unsynced = 0;
    {
        CLightLockHolder holdClips(clips->m_OuterLock);
        for (int32_t i = 0; const CComponent* listed = clips->GetAt(i); ++i) {
            int32_t track = 0;
            CComponent* clip = FindTimelineClip(timeline, listed->id, &track);
            if (clip == nullptr || !HasPictureAndSound(*clip))
                continue;
            clip->unsynced = 1;
            ++unsynced;
            if (clip->type == removedType && gone.FindById(clip->id) == nullptr) {
                auto* copy = new CComponent;
                *copy = *clip;
                copy->m_TrackIndex = track;
                gone.Add(copy);
            }
        }
    }
    RemoveComponentsFromTimeline(timeline, &gone);
    if (removed != nullptr) {
        CLightLockHolder hold(removed->m_OuterLock);
        for (int32_t i = 0; const CComponent* clip = gone.GetAt(i); ++i) {
            auto* copy = new CComponent;
            *copy = *clip;
            removed->Add(copy);
        }
    }
    return unsynced;
}
