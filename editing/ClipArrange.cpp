/*
 * Lays the selected pictures out one after another, alternating between the first two video
 * tracks, and takes their sound along. All work is done on copies in `moved`: first the pictures
 * get their new times, then Place gives pictures and sound their tracks, then the result is tested
 * against the remaining clips. The timeline is written only after that test passes, so an early
 * return leaves it as it was. SelectionExtent is separate and only reads.
 */
#include "editing/ClipArrange.h"

#include "editing/ClipAttributes.h"
#include "editing/ClipCollision.h"
#include "editing/ClipMoveEdit.h"
#include "model/ComponentTypes.h"
#include "model/Track.h"

#include <algorithm>
#include <cmath>

namespace {

// A stored speed of 0 counts as normal speed, which also keeps the divisions by speed defined.
double SpeedOf(const CComponent& c) { return c.speed == 0.0f ? 1.0 : static_cast<double>(c.speed); }
bool IsPicture(const CComponent& c) { return c.type == COMPONENT_VIDEO || c.type == COMPONENT_IMAGE; }
int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

// Track indexes; -1 stands for a track that was not found.
struct Slots {
    int v1 = -1, v2 = -1, a1 = -1;
};

Slots FindSlots(const CTimeline& timeline)
{
    Slots s;
    for (int32_t i = 0; const CTrack* t = timeline.m_Tracks.GetAt(i); ++i) {
        if (t->type == TRACK_VIDEO && s.v1 < 0)
            s.v1 = i;
        else if (t->type == TRACK_VIDEO && s.v2 < 0)
            s.v2 = i;
        if (t->type == TRACK_AUDIO && s.a1 < 0)
            s.a1 = i;
    }
    return s;
}

// A missing slot (-1) answers false, so callers need no check of their own.
bool Holds(const CTimeline& timeline, int track, int32_t type)
{
    const CTrack* t = track >= 0 ? timeline.m_Tracks.GetAt(track) : nullptr;
    return t != nullptr && t->CanHold(type);
}

// The sound clips of the moved set that belong to `picture`.
std::vector<CComponent*> SoundPartners(CComponentList& moved, const CComponent& picture)
{
    std::vector<CComponent*> partners;
    for (int32_t i = 0; CComponent* c = moved.GetAt(i); ++i) {
        if (c->type != COMPONENT_AUDIO || c == &picture)
            continue;
        // The link can be stored on either side: the sound names the picture, the picture names
        // the sound, or both name the same third id. A picture with linkedId 0 matches only by the
        // first way, otherwise every unlinked sound would match it.
        const bool linked = c->linkedId == picture.id || (picture.linkedId != 0 && (c->id == picture.linkedId ||
                                                                                    c->linkedId == picture.linkedId));
        // A pair is separated only when both clips are marked unsynced; one mark alone still lets
        // the sound follow.
        if (linked && (picture.unsynced == 0 || c->unsynced == 0))
            partners.push_back(c);
    }
    return partners;
}

// Puts `picture` on `track` and its sound on the matching audio slots with
// the picture's times; false when a slot is missing or cannot hold a clip.
bool Place(const CTimeline& timeline, CComponentList& moved, CComponent* picture, int track, const Slots& s,
           bool onSecond, ArrangeTool tool)
{
    if (!Holds(timeline, track, picture->type))
        return false;
    picture->m_TrackIndex = track;
    int n = 0;
    for (CComponent* sound : SoundPartners(moved, *picture)) {
        // Each picture track has two audio tracks, counted from the first one. With that at index
        // 2, sound of a picture on the first video track goes to 2 and 3, on the second to 4 and
        // 5.
        const int slot = s.a1 < 0 ? -1 : s.a1 + (onSecond ? 2 : 0) + n++;
        if (!Holds(timeline, slot, sound->type))
            return false;
        sound->m_TrackIndex = slot;
        // A swap leaves the times of the sound alone, even where they differ from the picture's.
        if (tool == ARRANGE_SWAP)
            continue;
        sound->start = picture->start;
        sound->stop = picture->stop;
        // Growing into the handles changed which part of the source plays, so the sound must take
        // the same part; moving changes only the place.
        if (tool == ARRANGE_WITH_HANDLES) {
            sound->trimIn = picture->trimIn;
            sound->duration = picture->duration;
        }
    }
    return true;
}

// Leaves just the anchors, set to span the whole source and not only the trimmed part.
void ResetEnvelope(CComponent* clip)
{
    clip->m_LevelPoints.RemoveAllButAnchors();
    clip->m_LevelPoints.SetAnchorTimes(0, Trunc(clip->sourceDuration));
}

} // namespace

int ArrangeClips(CTimeline* timeline, const std::vector<int64_t>& ids, ArrangeTool tool, int transitionMs)
{
    if (timeline == nullptr)
        return ARRANGE_NOTHING;
    const Slots s = FindSlots(*timeline);
    CComponentList moved;
    // One id at a time, because CollectClipsById answers in track order; a single call would lose
    // the caller's order, which decides who overlaps whom.
    for (int64_t id : ids)
        CollectClipsById(timeline, {id}, &moved);
    std::vector<CComponent*> pictures;
    for (int32_t i = 0; CComponent* c = moved.GetAt(i); ++i)
        if (IsPicture(*c))
            pictures.push_back(c);
    if (pictures.empty())
        return ARRANGE_NOTHING;
    // Half the transition in whole ms, taken from each side of the cut.
    const int h = transitionMs / 2;
    std::vector<CComponent*> grown;
    // Which of V1 and V2 the k-th picture goes to.
    bool firstOnSecond = false;
    // A swap starts on the track the first picture is not on; the others alternate from there.
    if (tool == ARRANGE_SWAP)
        firstOnSecond = pictures[0]->m_TrackIndex == s.v1;
    for (size_t k = 0; k < pictures.size(); ++k) {
        CComponent* q = pictures[k];
        if (k > 0 && tool == ARRANGE_WITH_HANDLES) {
            CComponent* p = pictures[k - 1];
            // Handles in timeline time, each clip at its own speed.
            const double tail = (p->sourceDuration - p->trimIn - p->duration) / SpeedOf(*p);
            const double head = q->trimIn / SpeedOf(*q);
            // Both clips need enough handle; if either falls short neither grows, and they are
            // placed end to end.
            const bool grow = h > 0 && tail >= h && head >= h;
            if (grow) {
                p->duration += h * SpeedOf(*p);
                p->stop += h;
                q->start -= h;
                q->trimIn -= h * SpeedOf(*q);
                q->duration += h * SpeedOf(*q);
                for (CComponent* c : {p, q})
                    if (std::find(grown.begin(), grown.end(), c) == grown.end())
                        grown.push_back(c);
            }
            // Taken after growing, so the move below keeps the added head. For a transition of
            // 1000 each clip grows by 500 and `q` starts 1000 before the new end of `p`.
            const int64_t length = Trunc(q->stop - q->start);
            q->start = static_cast<double>(Trunc(p->stop - (grow ? 2 * h : 0)));
            q->stop = q->start + static_cast<double>(length);
        } else if (k > 0 && tool == ARRANGE_MOVING) {
            const CComponent* p = pictures[k - 1];
            const int64_t lp = Trunc(p->stop) - Trunc(p->start), lq = Trunc(q->stop) - Trunc(q->start);
            // At most half of either clip, so the overlaps at both ends of a middle clip cannot
            // meet and its two neighbours, which share a track, stay apart. Lengths 1500 and 4000
            // with a transition of 1000 give 750.
            const int64_t d = std::min<int64_t>({transitionMs, lp / 2, lq / 2});
            q->start = static_cast<double>(Trunc(p->stop) - d);
            q->stop = q->start + static_cast<double>(lq);
        }
    }
    // A second pass, since Place copies the picture's times to its sound and the next picture may
    // still have grown the end of this one.
    for (size_t k = 0; k < pictures.size(); ++k) {
        const bool onSecond = ((k % 2) == 1) != firstOnSecond;
        if (!Place(*timeline, moved, pictures[k], onSecond ? s.v2 : s.v1, s, onSecond, tool))
            return ARRANGE_NO_TRACK;
    }
    CComponentList others;
    CollectClipsNotIn(timeline, &moved, &others);
    // Without an overhang pointer, running past the end of the timeline counts as a collision too.
    if (TestCollision(timeline, &moved, &others, nullptr, false) != 0)
        return ARRANGE_COLLISION;
    // Only the pictures that grew, and their sound, lose their envelope: a
    // DMX curve or an untouched clip keeps its own.
    for (CComponent* c : grown) {
        ResetEnvelope(c);
        for (CComponent* sound : SoundPartners(moved, *c))
            ResetEnvelope(sound);
    }
    WriteClipsToTimeline(timeline, &moved, true);
    return ARRANGE_DONE;
}

bool SelectionExtent(const CTimeline* timeline, const std::vector<int64_t>& ids, int64_t* from, int64_t* to)
{
    if (timeline == nullptr)
        return false;
    CComponentList clips;
    CollectClipsById(timeline, ids, &clips);
    // Seeds on the timeline's own axis, never its displayed start timecode.
    int64_t lo = Trunc(timeline->length), hi = 0;
    bool any = false;
    for (int32_t i = 0; const CComponent* c = clips.GetAt(i); ++i) {
        // Clips without a length have no extent and must not widen the result.
        if (c->duration <= 0)
            continue;
        lo = std::min(lo, Trunc(c->start));
        hi = std::max(hi, Trunc(c->stop));
        any = true;
    }
    // Both outputs are written together or not at all; with either one null the caller only gets
    // the answer.
    if (any && from != nullptr && to != nullptr) {
        *from = lo;
        *to = hi;
    }
    return any;
}
