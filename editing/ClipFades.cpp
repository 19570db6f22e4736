/*
 * Puts fades on clips: on the level curve for sound, and on the key curve of a dissolve effect for
 * pictures. Lengths arrive in timeline milliseconds, are turned into media time and checked
 * against the part the clip plays, and are then shaped on a copy or a new effect, so a fade that
 * fails leaves the clip as it was. The project commands run these per clip through
 * ChangeProjectClips, with lengths given by the caller or worked out from overlapping sounds.
 */
#include "editing/ClipFades.h"

#include "editing/ClipAttributes.h"
#include "editing/ClipMoveEdit.h"
#include "editing/EditFrames.h"
#include "model/EffectDissolve.h"
#include "model/KeyGroup.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "model/Track.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The editor's fades; the audio dissolve's carry 0 and are cleared by it.
constexpr int32_t kEditorFadeTag = 1;
// The level of a flat envelope at unity.
constexpr float kUnityLevel = 80.0f;
constexpr const char* kDissolveKeyGroup = "DISSOLVE";
constexpr float kDissolveValue = 100.0f;

// A speed of 0 or below counts as 1, so a length is not scaled to nothing or turned negative.
double SpeedOf(const CComponent& clip) { return clip.speed > 0.0f ? static_cast<double>(clip.speed) : 1.0; }

// A timeline length as a length of the clip's media.
int64_t SourceLength(const CComponent& clip, int64_t ms)
{
    // Media runs faster than the timeline at speeds above 1: 1000 ms at speed 2 cover 2000 ms of
    // media. Zero and negative lengths give 0.
    return ms > 0 ? static_cast<int64_t>(static_cast<double>(ms) * SpeedOf(clip)) : 0;
}

// The media length the clip's curves run over; never shorter than the part
// the clip plays, whatever its record says of its media.
double CurveLength(const CComponent& clip, bool liveBySource)
{
    // Images and titles have no media length to go by, so their duration is used; live clips
    // follow `liveBySource`. With a recorded source of 5000, trimIn 1000 and duration 6000, the
    // result is 7000.
    double length = clip.sourceDuration;
    if (clip.type == COMPONENT_IMAGE || clip.type == COMPONENT_TITLE ||
        (clip.type == COMPONENT_LIVE && !liveBySource))
        length = clip.duration;
    return std::max(length, clip.trimIn + clip.duration);
}

// Takes one side's fade off a curve, whoever made it; the anchor of that
// side goes back to the level the fade reached.
void ClearFadeSide(CLevelPointList& points, uint8_t pin)
{
    CLightLockHolder hold(points.m_OuterLock);
    // -1 stands for no fade point found, in which case the anchor keeps its value. With removed
    // points at 0 and 80, the anchor goes to 80.
    float reached = -1.0f;
    for (int32_t i = 0; i < points.GetCount();) {
        const CLevelPoint* p = points.GetAt(i);
        if (p->kind == LEVEL_POINT_PLAIN && p->pin == pin) {
            reached = std::max(reached, static_cast<float>(p->value));
            // The index stays put after a removal, since the next point moves into this place.
            points.RemoveAt(i);
            continue;
        }
        ++i;
    }
    if (reached < 0)
        return;
    const uint8_t anchor = pin == LEVEL_PIN_FADE_IN ? LEVEL_POINT_START_ANCHOR : LEVEL_POINT_END_ANCHOR;
    for (int32_t i = 0; CLevelPoint* p = points.GetAt(i); ++i)
        if (p->kind == anchor)
            p->value = reached;
}

// Adds a flat curve: one point at 0 and one at `end`, both at `value`. It does not look for
// existing anchors, so callers use it on a list without points.
void AddAnchors(CLevelPointList& points, int64_t end, float value)
{
    for (uint8_t kind : {LEVEL_POINT_START_ANCHOR, LEVEL_POINT_END_ANCHOR}) {
        auto* point = new CLevelPoint;
        point->kind = kind;
        point->value = value;
        point->time = kind == LEVEL_POINT_START_ANCHOR ? 0 : end;
        points.Add(point);
    }
}

// Shapes `points` (anchors at 0 and `end`) into the fades of `sides`.
bool ShapeFades(CLevelPointList& points, int64_t end, int64_t head, int64_t tail, int64_t fadeIn, int64_t fadeOut,
                int32_t sides)
{
    // The anchors come first, so a curve kept from earlier spans the present length before fades
    // are set on it.
    points.SetAnchorTimes(0, end);
    // Clearing does not depend on the new length, so a length of 0 takes the fade off its side. A
    // side that `sides` leaves out keeps its points.
    if (sides != FADE_OUT_ONLY)
        ClearFadeSide(points, LEVEL_PIN_FADE_IN);
    if (sides != FADE_IN_ONLY)
        ClearFadeSide(points, LEVEL_PIN_FADE_OUT);
    CLightLockHolder hold(points.m_OuterLock);
    // A nonzero answer means that the fade could not be set. By then `points` has already been
    // changed, so callers must pass a curve they can throw away.
    if (sides != FADE_OUT_ONLY && fadeIn > 0 && points.SetFadeIn(fadeIn, head, kEditorFadeTag, 0) != 0)
        return false;
    if (sides != FADE_IN_ONLY && fadeOut > 0 && points.SetFadeOut(fadeOut, tail, kEditorFadeTag, 0) != 0)
        return false;
    return true;
}

// Whether the fades fit the part of the media the clip plays.
bool FadesFit(const CComponent& clip, int64_t fadeIn, int64_t fadeOut, int32_t sides)
{
    // A side left alone counts as 0, so only the new lengths are measured.
    const int64_t in = sides == FADE_OUT_ONLY ? 0 : fadeIn, out = sides == FADE_IN_ONLY ? 0 : fadeOut;
    const double used = clip.type == COMPONENT_IMAGE || clip.type == COMPONENT_TITLE || clip.type == COMPONENT_LIVE
                            ? (clip.stop - clip.start) * SpeedOf(clip)
                            : clip.duration;
    // Both sides are in media time. At speed 2, two fades of 1000 ms take 2000 each and just fit a
    // duration of 4000; a duration of 3999.9 is cut to 3999 and refuses them.
    return static_cast<double>(in + out) <= std::floor(used);
}

CKeyGroup* DissolveCurveOf(CEffect* effect)
{
    if (effect == nullptr)
        return nullptr;
    for (int32_t i = 0; CKeyGroup* group = effect->m_KeyGroups.GetAt(i); ++i)
        if (std::string_view(group->name) == kDissolveKeyGroup)
            return group;
    return nullptr;
}

int32_t FirstDissolveIndex(const CComponent& clip)
{
    for (int32_t i = 0; const CEffect* effect = clip.m_Effects.GetAt(i); ++i)
        if (effect->type == 1)
            return i;
    return -1;
}

} // namespace

// The media before the clip's first played moment, there to be used by a fade-in.
int64_t FadeHeadHandle(const CComponent& clip) { return static_cast<int64_t>(clip.trimIn); }

int64_t FadeTailHandle(const CComponent& clip, bool liveBySource)
{
    // What is left of the media behind the played part: length 10000, duration 6000 and trimIn
    // 1000 leave 3000. It cannot be negative, as CurveLength covers at least trimIn plus duration,
    // and a rest under 5 ms counts as none.
    const double tail = CurveLength(clip, liveBySource) - clip.duration - clip.trimIn;
    return tail < 5 ? 0 : static_cast<int64_t>(tail);
}

bool FadeClipAudio(CComponent* clip, int64_t fadeIn, int64_t fadeOut, int32_t sides)
{
    if (clip == nullptr)
        return false;
    const int64_t in = SourceLength(*clip, fadeIn), out = SourceLength(*clip, fadeOut);
    if (!FadesFit(*clip, in, out, sides))
        return false;
    // All shaping happens on this copy, which replaces the clip's curve only after ShapeFades
    // succeeds.
    CLevelPointList shaped;
    {
        CLightLockHolder hold(clip->m_LevelPoints.m_OuterLock);
        shaped = clip->m_LevelPoints;
    }
    const auto end = static_cast<int64_t>(CurveLength(*clip, false));
    // A clip without a curve gets a flat one at unity, because the fades need both anchors.
    if (shaped.GetCount() == 0)
        AddAnchors(shaped, end, kUnityLevel);
    if (sides == FADE_BOTH_SIDES)
        shaped.RemoveFades(nullptr);
    if (!ShapeFades(shaped, end, FadeHeadHandle(*clip), FadeTailHandle(*clip, false), in, out, sides))
        return false;
    CLightLockHolder hold(clip->m_LevelPoints.m_OuterLock);
    clip->m_LevelPoints = shaped;
    return true;
}

bool FadeClipVideo(CComponent* clip, int64_t fadeIn, int64_t fadeOut, int32_t sides)
{
    if (clip == nullptr || !IsPictureClip(clip->type))
        return false;
    // Matters for live clips only: one-sided fades measure them by their source, two-sided ones by
    // their duration.
    const bool liveBySource = sides != FADE_BOTH_SIDES;
    const int64_t in = SourceLength(*clip, fadeIn), out = SourceLength(*clip, fadeOut);
    if (!FadesFit(*clip, in, out, sides))
        return false;
    const auto end = static_cast<int64_t>(CurveLength(*clip, liveBySource));
    auto* effect = new CEffectDissolve;
    // The effect's own key groups are dropped, leaving the DISSOLVE group added below as its only
    // one.
    effect->m_KeyGroups.RemoveAll();
    auto* group = new CKeyGroup;
    SetRecordTextFull(group->name, sizeof group->name, kDissolveKeyGroup);
    group->minimum = group->maximum = group->startValue = group->endValue = kDissolveValue;
    effect->m_KeyGroups.Add(group);
    CLightLockHolder holdEffects(clip->m_Effects.m_OuterLock);
    const int32_t old = FirstDissolveIndex(*clip);
    // A one-sided fade keeps the other side of the fade the clip has.
    const CKeyGroup* before = sides != FADE_BOTH_SIDES && old >= 0 ? DissolveCurveOf(clip->m_Effects.GetAt(old)) : nullptr;
    // The old curve is taken over only when it has at least two points, enough for both anchors.
    // It is copied while the old effect still exists, as `before` points into that effect.
    if (before != nullptr && before->m_Points.GetCount() >= 2)
        group->m_Points = before->m_Points;
    else
        AddAnchors(group->m_Points, end, kDissolveValue);
    // On failure the clip still has its old dissolve, and only the new effect is thrown away.
    if (!ShapeFades(group->m_Points, end, FadeHeadHandle(*clip), FadeTailHandle(*clip, liveBySource), in, out, sides)) {
        delete effect;
        return false;
    }
    if (old >= 0)
        clip->m_Effects.RemoveAt(old);
    clip->m_Effects.Add(effect);
    return true;
}

int FadeProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                     bool video, int64_t fadeIn, int64_t fadeOut, int32_t sides, CComponentList* written)
{
    bool tooLong = false;
    // The first clip that cannot take the fade sets `tooLong`, and the clips after it are skipped.
    // The last callback then answers false, which tells ChangeProjectClips that the edit must not
    // stand, so one short clip stops the fade for all.
    const int result = ChangeProjectClips(project, kernel, timelineId, kFadeUndoLabel, ids, [&](CComponent& clip) {
        if (tooLong || (video ? !IsPictureClip(clip.type) : clip.type != COMPONENT_AUDIO))
            return false;
        const bool faded = video ? FadeClipVideo(&clip, fadeIn, fadeOut, sides)
                                 : FadeClipAudio(&clip, fadeIn, fadeOut, sides);
        tooLong = !faded;
        return faded;
    }, written, [&] { return !tooLong; });
    if (result < 0)
        return -1;
    // Tested before `result`, which could not tell a fade that was too long from one with nothing
    // to do.
    if (tooLong)
        return FADE_TOO_LONG;
    return result == 1 ? FADE_DONE : FADE_NOTHING;
}

int AutoFadeProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                         CComponentList* written)
{
    CTimeline now;
    now.id = timelineId;
    if (project == nullptr)
        return -1;
    project->GetTimeline(&now);
    CComponentList sounds;
    // Overlaps are measured against this list, read before the edit and holding only clips named
    // in `ids`; a sound that is not listed causes no fade.
    CollectClipsById(&now, ids, &sounds);
    const int result = ChangeProjectClips(project, kernel, timelineId, kAutoFadeUndoLabel, ids, [&](CComponent& q) {
        if (q.type != COMPONENT_AUDIO)
            return false;
        const auto S = static_cast<int64_t>(q.start), E = static_cast<int64_t>(q.stop);
        const CComponent* mine = sounds.FindById(q.id);
        const int32_t track = mine != nullptr ? mine->m_TrackIndex : -1;
        int64_t fadeIn = 0, fadeOut = 0;
        for (int32_t i = 0; const CComponent* r = sounds.GetAt(i); ++i) {
            const int64_t rid = r->id;
            // Passes over the clip itself, clips linked to it, and clips on its own track.
            if (r->type != COMPONENT_AUDIO || rid == q.id || (q.linkedId != 0 && r->linkedId == q.linkedId) ||
                rid == q.linkedId || r->m_TrackIndex == track)
                continue;
            const auto rs = static_cast<int64_t>(r->start), re = static_cast<int64_t>(r->stop);
            // The other clip starts inside this one and outlasts it. For 0 to 5000 against 4000 to
            // 8000, this clip fades out over 1000, and the other, on its own turn, fades in over
            // the same 1000. Clips that share an end, or lie wholly inside another, get no fade
            // from each other; of several overlaps the longest counts.
            if (S < rs && rs < E && re > E)
                fadeOut = std::max(fadeOut, E - rs);
            if (rs < S && S < re && re < E)
                fadeIn = std::max(fadeIn, re - S);
        }
        CComponent flat;
        flat = q;
        // Old fades go first, so the new ones start from a curve without them and a second run
        // does not build on the first.
        FadeClipAudio(&flat, 0, 0, FADE_BOTH_SIDES);
        if (fadeIn > 0 && !FadeClipAudio(&flat, fadeIn, 0, FADE_IN_ONLY))
            fadeIn = 0;
        // A fade that does not fit is left out without stopping the edit, since a failed
        // FadeClipAudio does not change `flat`.
        if (fadeOut > 0)
            FadeClipAudio(&flat, 0, fadeOut, FADE_OUT_ONLY);
        CLightLockHolder hold(q.m_LevelPoints.m_OuterLock);
        // Only the curve goes back to the clip. This happens without an overlap too, so a listed
        // sound that overlaps nothing loses the fades it had.
        q.m_LevelPoints = flat.m_LevelPoints;
        return true;
    }, written);
    return result;
}
