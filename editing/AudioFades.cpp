#include "editing/AudioFades.h"

#include "editing/EditFrames.h"
#include "editing/TransitionPass.h"
#include "model/AppConfig.h"
#include "model/Track.h"

#include <vector>

namespace {

// Fades made here carry the tag of the audio dissolve, so the editor's own
// fades survive the clearing.
constexpr int32_t kDissolveFadeTag = 0;

bool AudioDissolveOn() { return g_AppConfig.m_MainConfig.isAutoAudioDissolve != 0; }

float SpeedOf(const CComponent& clip) { return clip.speed != 0.0f ? clip.speed : 1.0f; }

// Media the clip's file holds after the part the clip uses.
int64_t UnusedTail(const CComponent& clip)
{
    const double tail = clip.sourceDuration - clip.duration - clip.trimIn;
    return tail < 5 ? 0 : static_cast<int64_t>(tail);
}

// The sound clips of `timeline` that are `id` or linked to it. The track
// list is the caller's: the transition pass holds its lock already.
std::vector<const CComponent*> LinkedSound(const CTimeline* timeline, int64_t id)
{
    std::vector<const CComponent*> found;
    if (timeline == nullptr)
        return found;
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        CLightLockHolder holdClips(track->m_Components.m_OuterLock);
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i) {
            const int64_t cid = c->id, linked = c->linkedId;
            if (c->type == COMPONENT_AUDIO && (cid == id || linked == id))
                found.push_back(c);
        }
    }
    return found;
}

// The entry of `changed` for `clip`: the one already there, or a new copy
// made by `fresh`.
template <typename Fresh>
CComponent* ChangedEntry(CComponentList* changed, const CComponent& clip, Fresh fresh)
{
    if (CComponent* entry = changed->FindById(clip.id))
        return entry;
    auto* copy = new CComponent;
    *copy = clip;
    fresh(copy);
    changed->Add(copy);
    return copy;
}

void ClearFades(CComponent* clip, const CTimeRange64& media)
{
    CLightLockHolder hold(clip->m_LevelPoints.m_OuterLock);
    clip->m_LevelPoints.RemoveFades(&media);
}

} // namespace

int ApplyAutoAudioDissolve(const CTimeline* timeline, CComponentList* clips, CComponentList* changed,
                           const CComponentRange* range)
{
    if (clips == nullptr)
        return 0;
    if (range == nullptr)
        return -1;
    if (!AudioDissolveOn() || changed == nullptr)
        return 0;
    CLightLockHolder holdClips(clips->m_OuterLock);
    CLightLockHolder holdChanged(changed->m_OuterLock);
    for (int32_t i = 0; CComponent* r = clips->GetAt(i); ++i) {
        if (!ComponentInRange(*r, *range) || r->audioChannels <= 0)
            continue;
        const auto trimIn = static_cast<int64_t>(r->trimIn), start = static_cast<int64_t>(r->start);
        const CTimeRange64 media{trimIn + (range->from - start), trimIn + (range->to - start)};
        if (r->type == COMPONENT_AUDIO) {
            ClearFades(r, media);
            ClearFades(ChangedEntry(changed, *r, [](CComponent*) {}), media);
            continue;
        }
        for (const CComponent* sound : LinkedSound(timeline, r->id))
            ClearFades(ChangedEntry(changed, *sound, [](CComponent*) {}), media);
    }
    return 0;
}

int ApplyAutoAudioCrossfades(const CTimeline* timeline, const CComponentList* upper, const CComponentList* lower,
                             CComponentList* changed)
{
    if (upper == nullptr || lower == nullptr || changed == nullptr || !AudioDissolveOn())
        return 0;
    CLightLockHolder holdUpper(upper->m_OuterLock);
    CLightLockHolder holdLower(lower->m_OuterLock);
    CLightLockHolder holdChanged(changed->m_OuterLock);
    if (upper->GetCount() == 0 || lower->GetCount() == 0)
        return changed->GetCount();
    // An envelope met for the first time loses its old fades before it takes
    // the crossfade; one already changed in this pass keeps what it got.
    auto reset = [](CComponent* c) { c->ResetLevelEnvelope(); };
    auto fadeIn = [&](const CComponent& sound, int64_t length, int64_t at) {
        CComponent* entry = ChangedEntry(changed, sound, reset);
        CLightLockHolder hold(entry->m_LevelPoints.m_OuterLock);
        entry->m_LevelPoints.SetFadeIn(length, at, kDissolveFadeTag, 0);
    };
    auto fadeOut = [&](const CComponent& sound, int64_t length, int64_t at) {
        CComponent* entry = ChangedEntry(changed, sound, reset);
        CLightLockHolder hold(entry->m_LevelPoints.m_OuterLock);
        entry->m_LevelPoints.SetFadeOut(length, at, kDissolveFadeTag, 0);
    };
    for (int32_t i = 0; const CComponent* x = upper->GetAt(i); ++i) {
        if (x->videoDisabled != 0)
            continue;   // as for the dissolves: a picture switched off hands nothing over
        const int64_t xs = EditFrameOf(x->start), xe = EditFrameOf(x->stop);
        for (int32_t k = 0; const CComponent* y = lower->GetAt(k); ++k) {
            const int64_t ys = EditFrameOf(y->start), ye = EditFrameOf(y->stop);
            if (y->videoDisabled != 0 || !(xe > ys && ye > xs))
                continue;
            if ((ys >= xs && ye <= xe) || (xs >= ys && xe <= ye))
                continue;   // a clip inside the other has no sound to hand over
            const bool lowerEndsLater = ys > xs;   // y starts inside x and ends after it
            const int64_t from = lowerEndsLater ? ys : xs, to = lowerEndsLater ? xe : ye;
            const double lengthMs = EditMsOf(to - from);
            if (x->audioChannels > 0 && x->type == COMPONENT_VIDEO) {
                const auto length = static_cast<int64_t>(lengthMs * SpeedOf(*x));
                for (const CComponent* sound : LinkedSound(timeline, x->id)) {
                    if (sound->unsynced != 0)
                        continue;
                    if (lowerEndsLater)
                        fadeOut(*sound, length, UnusedTail(*x));
                    else
                        fadeIn(*sound, length, static_cast<int64_t>(x->trimIn));
                }
            }
            if (y->audioChannels > 0 && y->type == COMPONENT_VIDEO && y->unsynced == 0) {
                const auto length = static_cast<int64_t>(lengthMs * SpeedOf(*y));
                for (const CComponent* sound : LinkedSound(timeline, y->id)) {
                    if (lowerEndsLater)
                        fadeIn(*sound, length, static_cast<int64_t>(y->trimIn));
                    else
                        fadeOut(*sound, length, UnusedTail(*y));
                }
            }
        }
    }
    return changed->GetCount();
}

int WriteChangedComponents(CTimeline* timeline, CComponentList* changed)
{
    if (timeline == nullptr || changed == nullptr)
        return -1;
    CLightLockHolder hold(timeline->m_Tracks.m_OuterLock);
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        track->UpdateComponents(changed);
    return 0;
}
