/*
 * Keeps the dissolves on an effect track in line with the overlaps of the video tracks around it.
 * UpdateTimelineTransitions finds each video, effect, video run and copies the clips of both video
 * tracks; CollectOverlapTransitions turns their overlaps into fresh transition clips, and
 * MergeTransitions fits the effect track to those. Overlaps are found in whole milliseconds, but
 * old and new transitions are matched in edit frames. Sound changes gather in one list that is
 * written back to the tracks at the end. RemoveInvalidComponents is a separate sweep over all
 * tracks.
 */
#include "editing/TransitionPass.h"

#include "editing/AudioFades.h"
#include "editing/EditFrames.h"
#include "model/AppConfig.h"
#include "model/EffectDissolve.h"
#include "model/KeyGroup.h"
#include "model/Track.h"

#include <algorithm>
#include <vector>

namespace {

int64_t FrameOf(double ms) { return EditFrameOf(ms); }

constexpr size_t kDirectionByte = 6;   // of the effect's parameter bytes

bool Shown(const CComponent& clip) { return clip.videoDisabled == 0; }

// The length is stored twice, in the clip and in its single dissolve effect, and both come from
// the same start and stop.
CComponent* NewTransition(int64_t start, int64_t stop, uint8_t direction)
{
    auto* clip = new CComponent;
    clip->type = COMPONENT_EFFECT;
    clip->start = static_cast<double>(start);
    clip->stop = static_cast<double>(stop);
    clip->duration = static_cast<double>(stop - start);
    clip->speed = 1.0f;
    clip->autoTransition = kTransitionMadeByPass;
    auto* dissolve = new CEffectDissolve;
    dissolve->paramBytes[kDirectionByte] = direction;
    dissolve->SetDuration(stop - start);
    clip->m_Effects.Add(dissolve);
    return clip;
}

// Fits `existing` to the times and direction of `fresh`, rescaling its keys.
void FitTransition(CComponent* existing, const CComponent& fresh)
{
    // The old length has to be read before the duration is overwritten below, since the keys are
    // scaled by the ratio of the two.
    const int64_t oldLength = static_cast<int64_t>(existing->duration);
    const int64_t newLength = static_cast<int64_t>(fresh.duration);
    const CEffect* freshEffect = fresh.m_Effects.GetAt(0);
    const uint8_t direction = freshEffect != nullptr ? freshEffect->paramBytes[kDirectionByte] : 0;
    existing->start = fresh.start;
    existing->stop = fresh.stop;
    existing->duration = fresh.duration;
    CLightLockHolder hold(existing->m_Effects.m_OuterLock);
    for (int32_t i = 0; CEffect* effect = existing->m_Effects.GetAt(i); ++i) {
        effect->paramBytes[kDirectionByte] = direction;
        // With an unchanged length the key times already fit, so only the direction byte is
        // written.
        if (static_cast<float>(oldLength) == static_cast<float>(newLength))
            continue;
        CLightLockHolder holdGroups(effect->m_KeyGroups.m_OuterLock);
        for (int32_t k = 0; CKeyGroup* group = effect->m_KeyGroups.GetAt(k); ++k)
            group->m_Points.ScaleTimes(oldLength, newLength);
    }
}

} // namespace

bool ComponentInRange(const CComponent& clip, const CComponentRange& range)
{
    const double s = clip.start, e = clip.stop;
    const double from = static_cast<double>(range.from), to = static_cast<double>(range.to);
    // Both ends of the range count as inside, so a clip of 0 to 1000 is in a range of 1000 to
    // 2000. The last test catches a clip that covers the range with neither end in it.
    return (s >= from && s <= to) || (e >= from && e <= to) || (s <= from && e >= to);
}

int CollectOverlapTransitions(const CComponentList* upper, const CComponentList* lower, CComponentList* out)
{
    if (upper == nullptr || lower == nullptr || out == nullptr)
        return 0;
    CLightLockHolder holdOut(out->m_OuterLock);
    out->RemoveAll();
    for (int32_t i = 0; const CComponent* x = upper->GetAt(i); ++i) {
        if (!Shown(*x))
            continue;
        const auto xs = static_cast<int64_t>(x->start), xe = static_cast<int64_t>(x->stop);
        for (int32_t k = 0; const CComponent* y = lower->GetAt(k); ++k) {
            if (!Shown(*y))
                continue;
            const auto ys = static_cast<int64_t>(y->start), ye = static_cast<int64_t>(y->stop);
            // At least one millisecond must be shared. An upper clip of 0 to 1000 and a lower one
            // of 800 to 2000 give a transition of 800 to 1000 with direction 1; a lower clip
            // starting at 1000 gives none. Equal starts also give direction 1.
            if (xe >= ys + 1 && ye - 1 >= xs)
                out->Add(NewTransition(std::max(xs, ys), std::min(xe, ye), ys >= xs ? 1 : 0));
        }
    }
    return out->GetCount();
}

int MergeTransitions(const CComponentList* transitions, CTrack* effects, const CComponentRange* range)
{
    if (transitions == nullptr || effects == nullptr)
        return -1;
    CLightLockHolder hold(effects->m_Components.m_OuterLock);
    std::vector<CComponent*> existing;
    std::vector<bool> keep;
    for (int32_t i = 0; CComponent* c = effects->m_Components.GetAt(i); ++i) {
        existing.push_back(c);
        // With a range, clips outside it are kept from the outset. With a null range nothing is,
        // so whatever finds no match below is removed.
        keep.push_back(range != nullptr && !ComponentInRange(*c, *range));
    }
    std::vector<bool> taken(existing.size(), false);
    for (int32_t i = 0; const CComponent* t = transitions->GetAt(i); ++i) {
        const int64_t ts = FrameOf(t->start), te = FrameOf(t->stop);
        CComponent* match = nullptr;
        // The first free clip in track order that shares a frame is taken, even if a later one
        // would overlap more.
        for (size_t k = 0; k < existing.size() && match == nullptr; ++k) {
            if (taken[k])
                continue;   // one transition follows one overlap
            const int64_t ds = FrameOf(existing[k]->start), de = FrameOf(existing[k]->stop);
            if (de > ts && te > ds) {
                match = existing[k];
                taken[k] = true;
                keep[k] = true;
            }
        }
        if (match != nullptr) {
            FitTransition(match, *t);
            continue;
        }
        // The track gets its own copy, because the transitions belong to the caller's list, which
        // may be gone soon after.
        auto* added = new CComponent;
        *added = *t;
        added->type = COMPONENT_EFFECT;
        effects->m_Components.Add(added);
    }
    // Each clip is looked up again by pointer, since additions and earlier removals can make its
    // old index wrong. Only clips gathered before the merge are candidates, so the ones just added
    // stay.
    for (size_t k = existing.size(); k-- > 0;)
        if (!keep[k])
            for (int32_t i = 0, n = effects->m_Components.GetCount(); i < n; ++i)
                if (effects->m_Components.GetAt(i) == existing[k]) {
                    effects->m_Components.RemoveAt(i);
                    break;
                }
    return effects->m_Components.GetCount();
}

int UpdateTimelineTransitions(CTimeline* timeline, const CComponentRange* range, CComponentList* changed)
{
    if (timeline == nullptr)
        return -1;
    // A local list stands in when the caller wants none, because the write-back at the end needs
    // the sound changes in either case.
    CComponentList ownChanged;
    if (changed == nullptr)
        changed = &ownChanged;
    CLightLockHolder hold(timeline->m_Tracks.m_OuterLock);
    // State 0 looks for an upper video track, 1 has one, and 2 also has the effect track below it.
    int state = 0;
    CTrack* upper = nullptr;
    CTrack* effects = nullptr;
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        const int32_t kind = track->type;
        if (state == 0) {
            if (kind == TRACK_VIDEO) {
                upper = track;
                state = 1;
            }
        } else if (state == 1) {
            if (kind == TRACK_EFFECT) {
                effects = track;
                state = 2;
            } else if (kind == TRACK_VIDEO) {
                // Of several video tracks in a row, the last one before the effect track is the
                // upper one.
                upper = track;
            } else {
                state = 0;
            }
        } else {
            // Whatever follows the effect track ends the run. In video, effect, video, effect,
            // video only the first three form a triplet, because the second effect track is met in
            // state 0.
            if (kind == TRACK_VIDEO) {
                CComponentList a, b, found;
                upper->CopyComponents(&a, range);
                track->CopyComponents(&b, range);
                ApplyAutoAudioDissolve(timeline, &a, changed, range);
                ApplyAutoAudioDissolve(timeline, &b, changed, range);
                CollectOverlapTransitions(&a, &b, &found);
                MergeTransitions(&found, effects, range);
                if (g_AppConfig.m_MainConfig.iEnableAutoDissolve != 0)
                    ApplyAutoAudioCrossfades(timeline, &a, &b, changed);
            }
            // The lower track of a triplet does not start the next one.
            state = 0;
        }
    }
    // The sound changes belong to this copy too: a caller that stores the
    // copy stores them.
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        track->UpdateComponents(changed);
    return 0;
}

int RemoveInvalidComponents(CTimeline* timeline)
{
    if (timeline == nullptr)
        return -1;
    int removed = 0;
    // Starting from the present length means that the timeline can grow here but never shrink.
    double end = timeline->length;
    CLightLockHolder hold(timeline->m_Tracks.m_OuterLock);
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        CLightLockHolder holdClips(track->m_Components.m_OuterLock);
        // Walking backwards keeps the indexes still to be visited valid after a removal.
        for (int32_t i = track->m_Components.GetCount(); i-- > 0;) {
            const CComponent* c = track->m_Components.GetAt(i);
            if (c == nullptr)
                continue;
            const double start = c->start, stop = c->stop, duration = c->duration;
            // Duration is a field of its own, so a clip of 0 to 500 with duration 0 is removed
            // too. Removed clips do not count towards the new end.
            if (start >= stop || duration <= 0 || start < 0 || stop < 0) {
                track->m_Components.RemoveAt(i);
                ++removed;
            } else {
                end = std::max(end, stop);
            }
        }
    }
    // A clip past the end is the user's work: the timeline grows instead.
    timeline->length = end;
    return removed;
}
