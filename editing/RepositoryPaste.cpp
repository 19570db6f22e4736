/*
 * Works out where repository clips land on a timeline and which of them stay, without changing the
 * timeline or the clips already on it. PlaceRepositoryClips edits its work list in place: it sets
 * the lengths, chooses every track, then shifts the clips and resolves collisions. StudyReplace
 * measures the room around a target clip; BuildReplacement starts from that result, makes new
 * clips under the ids of the target's link group and hands them out only when they fit beside the
 * clips that remain. List order matters in both, as the first clip is the one the others are
 * compared with.
 */
#include "editing/RepositoryPaste.h"

#include "editing/ClipCollision.h"
#include "editing/EditFrames.h"
#include "editing/RepositoryClips.h"
#include "model/ComponentTypes.h"
#include "model/Track.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

bool LinkedTo(const CComponent& clip, const CComponent& first)
{
    // Without the test for 0, two unlinked clips would match, as both links are 0.
    return clip.linkedId != 0 && (clip.linkedId == first.id || clip.linkedId == first.linkedId);
}

// A video clip with its one or two sound clips.
bool IsClipPair(const CComponentList& work)
{
    // The clip that the sound is linked to must be at index 0; the same clips in another order are
    // not taken for a pair.
    const int32_t n = work.GetCount();
    if (n != 2 && n != 3)
        return false;
    const CComponent& first = *work.GetAt(0);
    for (int32_t i = 1; i < n; ++i) {
        const CComponent& other = *work.GetAt(i);
        if (other.type != COMPONENT_AUDIO || !LinkedTo(other, first))
            return false;
    }
    return true;
}

bool TrackHolds(const CTimeline* timeline, int index, int32_t type)
{
    // An index that names no track answers false, so callers can pass a computed index without
    // checking it first.
    const CTrack* track = timeline->m_Tracks.GetAt(index);
    return track != nullptr && track->CanHold(type);
}

bool HasLength(const CComponent& clip) { return clip.duration > 0 && clip.stop > clip.start; }

bool IsStill(const CComponent& clip) { return clip.type == COMPONENT_IMAGE || clip.type == COMPONENT_TITLE; }

void GroupOf(const CComponentList* clips, const CComponent& clip, std::vector<const CComponent*>* out)
{
    for (int32_t i = 0; const CComponent* member = clips->GetAt(i); ++i)
        if (IsInLinkGroup(*member, clip))
            out->push_back(member);
}

} // namespace

// Gaps between clips count: clips at 1000 to 3000 and 5000 to 6000 span 5000 ms. Null and empty
// lists give 0.
double PasteSpan(const CComponentList* clips)
{
    if (clips == nullptr || clips->GetCount() == 0)
        return 0;
    double first = std::numeric_limits<double>::max(), last = std::numeric_limits<double>::lowest();
    for (int32_t i = 0; const CComponent* clip = clips->GetAt(i); ++i) {
        // double{} makes a temporary, because std::min takes references and those cannot bind to
        // the fields of a packed record.
        first = std::min(first, double{clip->start});
        last = std::max(last, double{clip->stop});
    }
    return last - first;
}

int PlaceRepositoryClips(const CTimeline* timeline, CComponentList* work, const CComponentList* others, double dropMs,
                         int currentTrack, PasteOutcome* outcome)
{
    // Used when the caller passes no outcome, so the code below can write to result either way.
    PasteOutcome local;
    PasteOutcome& result = outcome ? *outcome : local;
    result = PasteOutcome{};
    if (timeline == nullptr || work == nullptr || work->GetCount() == 0)
        return PASTE_PLACED;
    // Each clip lasts what its media lasts at its speed.
    for (int32_t i = 0; CComponent* clip = work->GetAt(i); ++i) {
        // The stored stop is replaced before anything is measured. A clip without length ends the
        // paste here, while all clips are still at their old starts and tracks.
        clip->stop = clip->start + TimelineLengthOf(*clip);
        if (!HasLength(*clip))
            return PASTE_NO_TRACK;
    }
    // The earliest clip E and the top track m with its clip B.
    const CComponent* earliest = work->GetAt(0);
    const CComponent* base = work->GetAt(0);
    for (int32_t i = 0; const CComponent* clip = work->GetAt(i); ++i) {
        // Starts are compared as edit frames, so differences within one frame do not count and the
        // first clip in the list wins a tie.
        if (EditFrameOf(clip->start) < EditFrameOf(earliest->start))
            earliest = clip;
        if (clip->m_TrackIndex < base->m_TrackIndex)
            base = clip;
    }
    const int top = base->m_TrackIndex;
    const int32_t baseType = base->type;
    // The shift is measured from the start of the earliest clip's frame and is the same for all
    // clips, which keeps their distances. With origin 4000 and a drop at 10000, a clip at 4500
    // moves to 10500.
    const double origin = EditMsOf(EditFrameOf(earliest->start));
    const int earliestLane = earliest->m_TrackIndex - top;

    int lastAudioTrack = -1, audioTracks = 0, baseTrack = -1;
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        if (track->type == TRACK_AUDIO) {
            ++audioTracks;
            lastAudioTrack = t;
        }
        // The first track that can hold the base type is the fallback for when the pointed
        // position names no track.
        if (baseTrack < 0 && track->CanHold(baseType))
            baseTrack = t;
    }
    // The earliest clip is the one that should land on currentTrack, so the base goes as many
    // tracks higher as the earliest clip lies below it. With the base on track 1, the earliest on
    // 3 and currentTrack 5, the base goes to track 3.
    const int pointed = currentTrack - earliestLane;
    if (timeline->m_Tracks.GetAt(pointed) != nullptr)
        baseTrack = TrackHolds(timeline, pointed, baseType) ? pointed : FindTrackForComponent(timeline, base);

    // Every track is known to hold its clip before any clip moves.
    std::vector<int> tracks;
    for (int32_t i = 0; const CComponent* clip = work->GetAt(i); ++i) {
        // Clips of the base type start from the base's track, other types from the track found for
        // them; the clip's own lane is then added. One clip that does not fit refuses the whole
        // paste.
        const int first = clip->type == baseType ? baseTrack : FindTrackForComponent(timeline, clip);
        const int track = first < 0 ? -1 : first + clip->sharedSourceChannel;
        if (first < 0 || clip->sharedSourceChannel < 0 || !TrackHolds(timeline, track, clip->type))
            return PASTE_NO_TRACK;
        tracks.push_back(track);
    }
    for (int32_t i = 0; CComponent* clip = work->GetAt(i); ++i) {
        clip->start += dropMs - origin;
        clip->stop += dropMs - origin;
        clip->m_TrackIndex = tracks[static_cast<size_t>(i)];
    }

    // A clip with its sound: the sound goes down track by track until it fits.
    if (IsClipPair(*work)) {
        int passes = 0;
        // Only the answer 2 from TestCollision moves the sound; after any other answer
        // RemoveCollidingComponents settles what is left. The pass count bounds the loop by the
        // number of audio tracks.
        while (!result.audioOverflow && TestCollision(timeline, work, others, nullptr, true) == 2
               && passes <= audioTracks) {
            ++passes;
            // Every sound clip must be able to go down before one of them does, so they keep their
            // distance in tracks. With sounds on tracks 2 and 3 and the last audio track 3,
            // neither moves and the overflow is set.
            for (int32_t i = 1; CComponent* clip = work->GetAt(i); ++i)
                if (clip->m_TrackIndex + 1 > lastAudioTrack || !TrackHolds(timeline, clip->m_TrackIndex + 1, clip->type))
                    result.audioOverflow = 1;
            if (!result.audioOverflow)
                for (int32_t i = 1; CComponent* clip = work->GetAt(i); ++i)
                    ++clip->m_TrackIndex;
        }
    }
    result.dropped = RemoveCollidingComponents(timeline, work, others, true);
    return result.dropped;
}

bool StudyReplace(const CTimeline* timeline, const CComponentList* moved, const CComponentList* others,
                  int64_t targetId, ReplaceSituation* out)
{
    if (timeline == nullptr || moved == nullptr || others == nullptr || out == nullptr || moved->GetCount() == 0)
        return false;
    const CComponent* target = others->FindById(targetId);
    if (target == nullptr)
        return false;
    ReplaceSituation s;
    // Points into others, so the result is usable only while that list keeps the clip.
    s.target = target;
    // With no neighbour on a side, the gap reaches to the timeline's start or end.
    double prevEnd = 0, nextStart = timeline->length;
    for (int32_t i = 0; const CComponent* clip = others->GetAt(i); ++i) {
        if (clip == target || clip->m_TrackIndex != target->m_TrackIndex)
            continue;
        // Only clips fully before or after the target on its own track bound the gap. For a target
        // at 5000 to 8000 with neighbours ending at 4000 and starting at 10000, space is 6000.
        if (clip->stop <= target->start)
            prevEnd = std::max(prevEnd, double{clip->stop});
        if (clip->start >= target->stop)
            nextStart = std::min(nextStart, double{clip->start});
    }
    const CComponent& source = *moved->GetAt(0);
    s.space = nextStart - prevEnd;
    s.targetLength = target->stop - target->start;
    s.sourceLength = source.stop - source.start;
    // An image or title has no media that could run out, so it can always supply the target's
    // length.
    s.sourceAvailable = IsStill(source) ? s.targetLength : source.duration - source.trimIn;
    s.sourceDurationAllowed = s.sourceLength <= s.space;
    s.targetDurationAllowed = s.targetLength <= s.sourceAvailable;
    s.ask = s.sourceLength != s.targetLength || source.m_Effects.GetCount() > 0 || target->m_Effects.GetCount() > 0;
    *out = s;
    return true;
}

int BuildReplacement(const CTimeline* timeline, const CComponentList* moved, const CComponentList* others,
                     int64_t targetId, int durationOption, int effectOption, CComponentList* out)
{
    ReplaceSituation s;
    if (out == nullptr || !StudyReplace(timeline, moved, others, targetId, &s))
        return REPLACE_NO_TARGET;
    const CComponent& target = *s.target;
    std::vector<const CComponent*> group;
    GroupOf(others, target, &group);
    // Each moved clip needs a group clip of its own to replace, so a longer list is refused at
    // once.
    if (moved->GetCount() > static_cast<int32_t>(group.size()))
        return REPLACE_COLLISION;
    // Read now because the matching below removes clips from group. All new clips take these two
    // values from the group's first clip in list order.
    const uint8_t scaleMode = group.front()->scaleMode, aspect = group.front()->aspectCorrection;
    const CComponent& firstMoved = *moved->GetAt(0);

    CComponentList rest;
    for (int32_t i = 0; const CComponent* clip = others->GetAt(i); ++i)
        if (std::find(group.begin(), group.end(), clip) == group.end()) {
            auto* copy = new CComponent;
            *copy = *clip;
            rest.Add(copy);
        }
    CComponentList made;
    for (int32_t i = 0; const CComponent* source = moved->GetAt(i); ++i) {
        auto match = std::find_if(group.begin(), group.end(), [&](const CComponent* member) {
            return AreComponentTypesCompatible(member->type, source->type);
        });
        // A moved clip with no compatible group clip left is passed over and does not fail the
        // replacement.
        if (match == group.end())
            continue;
        // Refers to the clip itself and not to its place in the vector, so it stays valid after
        // the erase. The erase makes a second sound clip match the next group clip instead of the
        // same one.
        const CComponent& replaced = **match;
        group.erase(match);
        auto* clip = new CComponent;
        *clip = *source;
        // The clip takes the place of the one it replaces, under its ids:
        // writing it updates that clip and keeps the rest of the group.
        clip->id = replaced.id;
        clip->linkedId = replaced.linkedId;
        // All new clips start with the target, including those that replace one of its partners.
        clip->start = target.start;
        clip->scaleMode = scaleMode;
        clip->aspectCorrection = aspect;
        clip->m_TrackIndex = replaced.m_TrackIndex;
        if (durationOption == 1) {
            double duration = s.targetLength;
            // Media cannot be stretched past its end. For a target of 5000 ms and a source of 8000
            // ms trimmed by 4000, the duration becomes 3999.
            if (!IsStill(*clip))
                duration = std::min(duration, clip->sourceDuration - clip->trimIn - 1);
            clip->duration = duration;
        }
        // Audio clips keep the effects and speed they were copied with.
        if (clip->type != COMPONENT_AUDIO) {
            if (effectOption == 0) {
                CopyClipEffects(clip, &target);
                // A target at normal speed leaves the clip's own speed in place, and images and
                // titles never take one over.
                if (target.speed != 1.0f && target.speed > 0 && !IsStill(*clip))
                    clip->speed = target.speed;
            } else {
                CopyClipEffects(clip, effectOption == 1 ? &firstMoved : nullptr);
            }
        }
        // Comes after the duration and speed are settled, since the length is computed from both.
        clip->stop = clip->start + TimelineLengthOf(*clip);
        if (!HasLength(*clip)) {
            // The clip is in no list yet, so it has to be freed here.
            delete clip;
            return REPLACE_NO_LENGTH;
        }
        made.Add(clip);
    }
    // Group clips that stay are partners the new clips must not overlap.
    for (const CComponent* member : group) {
        auto* copy = new CComponent;
        *copy = *member;
        rest.Add(copy);
    }
    // The new clips are tested together, and one collision refuses them all while out is still
    // untouched.
    if (TestCollision(timeline, &made, &rest, nullptr, true) != 0)
        return REPLACE_COLLISION;
    CLightLockHolder hold(out->m_OuterLock);
    for (int32_t i = 0; const CComponent* clip = made.GetAt(i); ++i) {
        auto* copy = new CComponent;
        *copy = *clip;
        out->Add(copy);
    }
    return REPLACE_DONE;
}
