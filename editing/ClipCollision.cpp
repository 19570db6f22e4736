/*
 * Decides whether clips may stand where an edit puts them. Times are compared in whole frames, and
 * the reason for a hit is left as a mark on the clip. TestClipCollision judges one clip;
 * TestCollision runs it over a moved set, and RemoveCollidingComponents deletes what it hits.
 * AdjustTrackOffset and FindTrackForComponent look at tracks instead of times. The functions
 * working on whole lists hold the list locks, while TestClipCollision takes none.
 */
#include "editing/ClipCollision.h"

#include "editing/EditFrames.h"
#include "model/ComponentTypes.h"
#include "model/Track.h"
#include "timeline/EditState.h"

#include <utility>
#include <vector>

namespace {

int64_t FrameOf(double ms) { return EditFrameOf(ms); }

double MsOf(int64_t frames) { return EditMsOf(frames); }

constexpr double kOverhangMarginMs = 10000;

// Without a timeline there is no upper bound.
int64_t MaxFrame(const CTimeline* timeline) { return timeline != nullptr ? FrameOf(timeline->length) : INT64_MAX; }

bool Overlap(const CComponent& a, const CComponent& b)
{
    // Strict on both sides, so clips that only touch do not overlap: frames 0 to 50 and 50 to 80
    // are fine.
    return FrameOf(a.stop) > FrameOf(b.start) && FrameOf(b.stop) > FrameOf(a.start);
}

} // namespace

// Returned by reference so callers can both read and set it; the mark shares the clip's editor
// values.
int32_t& CollisionMark(CComponent& clip) { return clip.m_EditorValues[1]; }

// Checks the bounds first, then the clips on the same track. The mark is set on a hit but not
// cleared otherwise; TestCollision resets it beforehand.
bool TestClipCollision(const CComponentList* others, CComponent* clip, int64_t minFrame, int64_t maxFrame,
                       bool withinMoved, int64_t* overhangMs, bool sameIdCollides)
{
    if (clip == nullptr)
        return false;
    if (FrameOf(clip->start) < minFrame) {
        CollisionMark(*clip) = COLLISION_OUT_OF_BOUNDS;
        return true;
    }
    const int64_t stop = FrameOf(clip->stop);
    if (stop > maxFrame) {
        // A caller that passes `overhangMs` is told how much room is lacking instead of getting a
        // hit. An end 2000 ms too late gives 12000 with the margin.
        if (overhangMs == nullptr) {
            CollisionMark(*clip) = COLLISION_OUT_OF_BOUNDS;
            return true;
        }
        *overhangMs = static_cast<int64_t>(MsOf(stop - maxFrame) + kOverhangMarginMs);
    }
    // During a drag the moved clips are not tested against each other; their bounds were still
    // checked above.
    if (withinMoved && g_EditState.load() == EDIT_STATE_DRAGGING)
        return false;
    if (others == nullptr)
        return false;
    for (int32_t i = 0; const CComponent* other = others->GetAt(i); ++i) {
        if (other == clip || other->m_TrackIndex != clip->m_TrackIndex)
            continue;
        const int64_t otherId = other->id, clipId = clip->id;
        // Usually the clip's own former self, which must not block its move.
        if (otherId == clipId && !sameIdCollides)
            continue;
        if (Overlap(*clip, *other)) {
            CollisionMark(*clip) = COLLISION_OVERLAP;
            return true;
        }
    }
    return false;
}

int TestCollision(const CTimeline* timeline, CComponentList* moved, const CComponentList* others,
                  int64_t* overhangMs, bool sameIdCollides)
{
    if (moved == nullptr || others == nullptr)
        return 0;
    CLightLockHolder holdMoved(moved->m_OuterLock);
    if (moved->GetCount() == 0)
        return 0;
    CLightLockHolder holdOthers(others->m_OuterLock);
    const int64_t maxFrame = MaxFrame(timeline);
    bool hit = false;
    for (int32_t i = 0; CComponent* clip = moved->GetAt(i); ++i) {
        CollisionMark(*clip) = COLLISION_NONE;
        // The test stands before `|| hit` so that it runs for every clip and each one gets its
        // mark.
        hit = TestClipCollision(moved, clip, 0, maxFrame, true, overhangMs, false) || hit;
    }
    // Clashes within the moved set are reported alone; the other clips are tested only when there
    // are none.
    if (!hit)
        for (int32_t i = 0; CComponent* clip = moved->GetAt(i); ++i)
            hit = TestClipCollision(others, clip, 0, maxFrame, false, overhangMs, sameIdCollides) || hit;
    return hit ? 2 : 0;
}

int RemoveCollidingComponents(const CTimeline* timeline, CComponentList* list, const CComponentList* others,
                              bool sameIdCollides)
{
    if (list == nullptr || others == nullptr)
        return 0;
    CLightLockHolder holdList(list->m_OuterLock);
    CLightLockHolder holdOthers(others->m_OuterLock);
    const int64_t maxFrame = MaxFrame(timeline);
    int removed = 0;
    // First the list is cleared of clashes within itself, then tested against `others`, so a clip
    // already dropped plays no part in the second pass.
    for (const bool withinList : {true, false}) {
        for (int32_t i = 0; CComponent* clip = list->GetAt(i);) {
            const bool hit = withinList ? TestClipCollision(list, clip, 0, maxFrame, true, nullptr, false)
                                        : TestClipCollision(others, clip, 0, maxFrame, false, nullptr, sameIdCollides);
            if (!hit) {
                ++i;
                continue;
            }
            const int32_t before = list->GetCount();
            list->RemoveById(clip->id, 1);
            removed += before - list->GetCount();
            // Removal shifts the indexes, so the walk starts over. Of two clips that overlap only
            // each other the first goes, and the second then passes.
            i = 0;
        }
    }
    return removed;
}

int AdjustTrackOffset(const CTimeline* timeline, CComponentList* clips, int* offset, int32_t type)
{
    if (timeline == nullptr || clips == nullptr || offset == nullptr)
        return 0;
    CLightLockHolder holdClips(clips->m_OuterLock);
    // A copy of what the attempts need, so the track lock is released before they start.
    std::vector<std::pair<int32_t, bool>> tracks;   // type, locked
    {
        CLightLockHolder holdTracks(timeline->m_Tracks.m_OuterLock);
        for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
            tracks.emplace_back(track->type, track->locked != 0);
    }
    auto attempt = [&](int o) {
        for (int32_t i = 0; const CComponent* clip = clips->GetAt(i); ++i) {
            const int32_t clipType = clip->type;
            // With a `type` given, only clips of that type shift; the others are still tested on
            // their present track. One clip that does not fit fails the whole offset.
            const int64_t target = clip->m_TrackIndex + ((type == 0 || clipType == type) ? o : 0);
            if (target < 0 || target >= static_cast<int64_t>(tracks.size()) || tracks[static_cast<size_t>(target)].second)
                return 2;
            if (!IsComponentAllowedOnTrack(tracks[static_cast<size_t>(target)].first, clipType))
                return 1;
        }
        return 0;
    };
    int o = *offset;
    // Moves one track at a time toward 0 until all clips fit: on four tracks an offset of 3 tries
    // 3, 2, 1, 0. The number of tries is limited by the track count.
    for (size_t tries = 0;; ++tries) {
        if (attempt(o) == 0) {
            const bool first = o == *offset;
            *offset = o;
            // 0 means the wanted offset fits, 1 that a smaller one was put in `offset`; 2 below
            // means none did.
            return first ? 0 : 1;
        }
        if (o == 0 || tries + 1 >= tracks.size() + 1)
            break;
        o += o > 0 ? -1 : 1;
    }
    *offset = 0;
    return 2;
}

// Takes the lowest track index that accepts the clip's type; the clip's times are not considered.
int32_t FindTrackForComponent(const CTimeline* timeline, const CComponent* clip)
{
    if (timeline == nullptr || clip == nullptr)
        return -1;
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        if (track->CanHold(clip->type))
            return t;
    return -1;
}
