/*
 * Works out where dragged clips land and writes them to the timeline. MoveClipsByFrames takes the
 * clips as the timeline holds them now, lets PlaceMovedClips shift them and search for free tracks
 * against the clips that stay, and writes them when that succeeds; WriteMovedClips writes a
 * placement already decided. For a drop into a short gap, InsertMoveOverflow tells how much is
 * missing and which shifts have room, and PlanInsertMove fills two lists, changed and kept,
 * without writing to the timeline. A placement result below 2 means success, from 2 on a refusal.
 */
#include "editing/ClipMove.h"

#include "editing/ClipCollision.h"
#include "editing/ClipMoveEdit.h"
#include "editing/EditFrames.h"
#include "model/SaturatingCast.h"
#include "model/Track.h"

#include <algorithm>
#include <vector>

namespace {

bool IsPictureType(int32_t type)
{
    return type == COMPONENT_VIDEO || type == COMPONENT_IMAGE || type == COMPONENT_TITLE || type == COMPONENT_LIVE;
}

// The pointers still belong to the list and the lock ends with this call, so the list must not
// lose clips while they are used.
std::vector<CComponent*> Members(CComponentList* list)
{
    std::vector<CComponent*> out;
    CLightLockHolder hold(list->m_OuterLock);
    for (int32_t i = 0; CComponent* c = list->GetAt(i); ++i)
        out.push_back(c);
    return out;
}

void AppendCopy(CComponentList* out, const CComponent& clip)
{
    auto* copy = new CComponent;
    *copy = clip;
    out->Add(copy);
}

// The range the transition pass covers: where the clips were and where they are.
CComponentRange SpanOf(const CComponentList& a, const CComponentList& b)
{
    CComponentRange before{0, 0}, after{0, 0};
    a.GetTimeRange(&before, 0, 0);
    b.GetTimeRange(&after, before.from, before.to);
    return after;
}

} // namespace

// Asks for a snap at both edges and answers the frame that puts the edge on it; the leading edge
// wins. With frame 100 and offsets 10 and 60, the questions are 110 and 160: a snap at 112 gives
// 102, and if only the second answers, with 158, the result is 98.
double SnapMoveFrame(double currentFrame, double frameOffset, double endOffset,
                     const std::function<int64_t(int64_t)>& findSnap)
{
    const int64_t a = findSnap(static_cast<int64_t>(frameOffset + currentFrame));
    const int64_t b = findSnap(static_cast<int64_t>(endOffset + currentFrame));
    if (a >= 0)
        return static_cast<double>(a) - frameOffset;
    if (b > 0)
        return static_cast<double>(b) - endOffset;
    return currentFrame;
}

// Moves the copies in place, so after a refusal they may hold a placement that was tried, not the
// one they came with.
int PlaceMovedClips(const CTimeline* timeline, CComponentList* copies, const MovePlacement& move,
                    CSortGroupList* staying)
{
    if (copies == nullptr)
        return 0;
    const std::vector<CComponent*> c = Members(copies);
    if (c.empty())
        return 0;
    // The list order matters: the first clip must be the one its sounds link to.
    const bool pair = c.size() == 2 && c[1]->type == COMPONENT_AUDIO && c[1]->linkedId == c[0]->id;
    const bool triple = c.size() == 3 && c[1]->type == COMPONENT_AUDIO && c[2]->type == COMPONENT_AUDIO &&
                        c[1]->linkedId == c[0]->id && c[2]->linkedId == c[0]->id;
    const bool searchSound = (pair || triple) && move.pressClipType != COMPONENT_AUDIO;
    // before holds the tracks prior to any step, noted those the first failed pass left; the
    // search counts its steps from noted.
    std::vector<int32_t> before, noted;
    for (const CComponent* clip : c)
        before.push_back(clip->m_TrackIndex);

    const int audioEnd = move.firstAudioTrack + move.audioTrackCount;
    int trackDelta = move.trackDelta;
    int up = 1, down = 1, extraPasses = 0, result = 0;
    bool shifted = false;
    // Every pass either ends or uses up a step of the sound-track search or
    // one of the two extra passes; the bound only guards against a loop.
    const int maxPasses = 2 * (timeline != nullptr ? timeline->m_Tracks.GetCount() : 0) + 8;
    for (int pass = 0; pass < maxPasses; ++pass) {
        result = 0;
        bool fits = true;
        if (trackDelta != 0) {
            result = AdjustTrackOffset(timeline, copies, &trackDelta, 0);
            fits = result <= 1;
        }
        if (fits) {
            // Times shift once; later passes vary only the tracks.
            if (!shifted) {
                // From frames, not by adding a frame's whole milliseconds:
                // at 29.97 fps that sum drifts off the frame grid.
                for (CComponent* clip : c) {
                    clip->start = EditMsOf(EditFrameOf(clip->start) + move.frameDelta);
                    clip->stop = EditMsOf(EditFrameOf(clip->stop) + move.frameDelta);
                }
                shifted = true;
            }
            for (CComponent* clip : c)
                clip->m_TrackIndex += trackDelta;
            // A collision replaces the result of the track adjustment; without one, a 1 from there
            // is returned as success.
            if (const int hit = TestGroupMoveCollision(timeline, copies, staying, nullptr); hit != 0)
                result = hit;
            if (result < 2)
                return result;
        }
        if (searchSound) {
            // The picture stays; its sound looks for free sound tracks, above first.
            if (noted.empty())
                for (const CComponent* clip : c)
                    noted.push_back(clip->m_TrackIndex);
            // Up is measured from the first sound and down from the last, which keeps both sounds
            // of a triple on sound tracks when the first lies above the second.
            const int lowest = triple ? noted[2] : noted[1];
            const bool canUp = noted[1] - up >= move.firstAudioTrack;
            const bool canDown = lowest + down < audioEnd;
            if (!canUp && !canDown)
                return std::max(result, 2);
            // With sound tracks 3 to 6 and a sound noted on 4, the steps are -1, then 1 and 2;
            // after that neither way is open and the move is refused.
            const int step = canUp ? -up++ : down++;
            if (pair) {
                // Reset because the next pass adds trackDelta to every clip again.
                if (IsPictureType(c[0]->type))
                    c[0]->m_TrackIndex = before[0];
                const bool soundHit = CollisionMark(*c[1]) == COLLISION_OVERLAP ||
                                      (c[0]->type == COMPONENT_AUDIO && CollisionMark(*c[0]) == COLLISION_OVERLAP);
                if (soundHit && c[0]->m_TrackIndex < audioEnd && c[1]->m_TrackIndex < audioEnd - 1) {
                    if (!IsPictureType(c[0]->type))
                        c[0]->m_TrackIndex = noted[0] + step;
                    c[1]->m_TrackIndex = noted[1] + step;
                }
            } else {
                if (c[0]->type == COMPONENT_VIDEO)
                    c[0]->m_TrackIndex = before[0];
                // Both sounds take the step even when just one of them collides, so their distance
                // in tracks stays.
                const bool soundHit =
                    CollisionMark(*c[1]) == COLLISION_OVERLAP || CollisionMark(*c[2]) == COLLISION_OVERLAP;
                for (size_t k = 1; k < 3; ++k)
                    if (c[k]->type == COMPONENT_AUDIO && soundHit)
                        c[k]->m_TrackIndex = noted[k] + step;
            }
            continue;
        }
        // Indexes add up over the passes: after a collision at 1, a pass with -1 puts the clips
        // back on the tracks they came from, unless AdjustTrackOffset changes the delta, so the
        // move in time may still succeed there.
        if ((trackDelta == 1 || trackDelta == -1) && extraPasses < 2) {
            trackDelta = -trackDelta;
            ++extraPasses;
            continue;
        }
        return std::max(result, 2);
    }
    return std::max(result, 2);
}

int MoveClipsByFrames(CProject* project, PlayKernel* kernel, int64_t timelineId, CComponentList* dragged,
                      const MovePlacement& move, CComponentList* placed, const char* label)
{
    if (dragged == nullptr)
        return 0;
    if (move.frameDelta == 0 && move.trackDelta == 0)
        return 0;
    CComponentList moved;
    CComponentRange range{0, 0};
    const int written = RunClipEdit(project, kernel, timelineId, label, &range, [&](CTimeline& timeline) {
        // The clips as the timeline holds them now: an edit since the drag
        // list was taken is not undone by writing its old copies back.
        {
            CLightLockHolder hold(dragged->m_OuterLock);
            for (int32_t i = 0; const CComponent* d = dragged->GetAt(i); ++i) {
                int32_t track = 0;
                if (const CComponent* now = FindTimelineClip(&timeline, d->id, &track);
                    now != nullptr && moved.FindById(d->id) == nullptr) {
                    AppendCopy(&moved, *now);
                    moved.GetAt(moved.GetCount() - 1)->m_TrackIndex = track;
                }
            }
        }
        if (moved.GetCount() == 0)
            return false;
        // Taken before the placement changes the clips, for the span of old and new positions.
        CComponentList original;
        original = moved;
        CComponentList others;
        CollectClipsNotIn(&timeline, &moved, &others);
        CSortGroupList staying;
        staying.Build(&others);
        if (PlaceMovedClips(&timeline, &moved, move, &staying) >= 2)
            return false;
        range = SpanOf(original, moved);
        WriteClipsToTimeline(&timeline, &moved, true);
        return true;
    });
    if (written == 1 && placed != nullptr) {
        CLightLockHolder hold(placed->m_OuterLock);
        placed->RemoveAll();
        *placed = moved;
    }
    return written < 0 ? -1 : written;
}

int WriteMovedClips(CProject* project, PlayKernel* kernel, int64_t timelineId, CComponentList* moved,
                    const CComponentRange* range, const char* label)
{
    if (moved == nullptr)
        return 0;
    return RunClipEdit(project, kernel, timelineId, label, range, [&](CTimeline& timeline) {
        // The copies were taken when the drag began: only their placement
        // goes back, onto the clips as the timeline holds them now, so an
        // edit made meanwhile (a volume from the meters) is kept.
        for (int32_t i = 0; CComponent* copy = moved->GetAt(i); ++i) {
            const CComponent* now = FindTimelineClip(&timeline, copy->id);
            if (now == nullptr)
                continue;
            // Built on the current clip and then put into the caller's list, so moved ends up with
            // current data as well.
            CComponent placed;
            placed = *now;
            placed.start = copy->start;
            placed.stop = copy->stop;
            placed.trimIn = copy->trimIn;
            placed.duration = copy->duration;
            placed.m_TrackIndex = copy->m_TrackIndex;
            *copy = placed;
        }
        return WriteClipsToTimeline(&timeline, moved, true) > 0;
    });
}

int64_t InsertMoveOverflow(const InsertMoveGap& gap, const CComponentList* others, int allowed[4])
{
    // A gap of 1000 to 3000 and a drag of 5000 give an overflow of 3000.
    const auto g0 = SaturatingInt64(gap.gapStartMs), g1 = SaturatingInt64(gap.gapEndMs);
    const auto h = SaturatingInt64(gap.dragLengthMs - static_cast<double>(g1 - g0));
    int64_t first = g0, last = g1, trackFirst = g0, trackLast = g1;
    if (others != nullptr) {
        CLightLockHolder hold(others->m_OuterLock);
        for (int32_t i = 0; const CComponent* c = others->GetAt(i); ++i) {
            const auto s = SaturatingInt64(c->start), e = SaturatingInt64(c->stop);
            first = std::min(first, s);
            last = std::max(last, e);
            if (c->m_TrackIndex == gap.track) {
                trackFirst = std::min(trackFirst, s);
                trackLast = std::max(trackLast, e);
            }
        }
    }
    const auto length = SaturatingInt64(gap.timelineLengthMs);
    if (allowed != nullptr) {
        // Ripples are measured over all tracks, shifts over the gap's track. With overflow 3000,
        // length 10000, the last clip ending at 8000 and the last on this track at 6000, rippling
        // needs 3000 of 2000 and is forbidden, shifting has 4000 and is allowed.
        allowed[INSERT_RIPPLE_FOLLOWING] = h > length - last ? 0 : 1;
        allowed[INSERT_RIPPLE_EARLIER] = h > first ? 0 : 1;
        allowed[INSERT_SHIFT_FOLLOWING] = h > length - trackLast ? 0 : 1;
        allowed[INSERT_SHIFT_EARLIER] = h > trackFirst ? 0 : 1;
    }
    return h;
}

int PlanInsertMove(const InsertMoveGap& gap, int option, const CComponentList* moved, const CComponentList* others,
                   const CTimeline* timeline, CComponentList* changed, CComponentList* kept)
{
    if (moved == nullptr || others == nullptr || changed == nullptr || kept == nullptr)
        return -1;
    const auto g0 = static_cast<double>(SaturatingInt64(gap.gapStartMs));
    const auto g1 = static_cast<double>(SaturatingInt64(gap.gapEndMs));
    const double h = static_cast<double>(InsertMoveOverflow(gap, others, nullptr));
    const bool following = option == INSERT_RIPPLE_FOLLOWING || option == INSERT_SHIFT_FOLLOWING;
    const bool singleTrack = option == INSERT_SHIFT_FOLLOWING || option == INSERT_SHIFT_EARLIER;
    // A clip reaching past the gap's edge counts as a whole, so one that straddles it is shifted
    // too.
    auto lies = [&](const CComponent& c) { return following ? (c.stop > g1 || c.start > g1) : (c.stop < g0 || c.start < g0); };
    auto shift = [&](CComponent* c) {
        const double by = following ? h : -h;
        c->start += by;
        c->stop += by;
    };
    CLightLockHolder holdOthers(others->m_OuterLock);
    if (option <= INSERT_SHIFT_EARLIER && !singleTrack) {
        for (int32_t i = 0; const CComponent* c = others->GetAt(i); ++i) {
            AppendCopy(lies(*c) ? changed : kept, *c);
            if (lies(*c))
                shift(changed->GetAt(changed->GetCount() - 1));
        }
    } else if (singleTrack) {
        *kept = *others;
        // kept starts as all the other clips, and each one shifted is taken out, so it ends up in
        // one list.
        for (int32_t i = 0; const CComponent* c = others->GetAt(i); ++i) {
            // The lookup in changed keeps a link group from being shifted once for each of its
            // members on this track.
            if (c->m_TrackIndex != gap.track || !lies(*c) || changed->FindById(c->id) != nullptr)
                continue;
            CComponentList group;
            CollectLinkGroup(timeline, c->id, c->linkedId, c->type, &group);
            if (group.FindById(c->id) == nullptr)
                AppendCopy(&group, *c);
            for (int32_t k = 0; CComponent* member = group.GetAt(k); ++k) {
                if (changed->FindById(member->id) != nullptr)
                    continue;
                kept->RemoveById(member->id, 0);
                AppendCopy(changed, *member);
                shift(changed->GetAt(changed->GetCount() - 1));
            }
        }
    } else {
        *kept = *others;
    }
    const bool atEnd = option == INSERT_RIPPLE_EARLIER || option == INSERT_SHIFT_EARLIER;
    CLightLockHolder holdMoved(moved->m_OuterLock);
    for (int32_t i = 0; const CComponent* m = moved->GetAt(i); ++i) {
        AppendCopy(changed, *m);
        CComponent* c = changed->GetAt(changed->GetCount() - 1);
        c->m_TrackIndex += gap.trackDelta;
        // A clip no longer than the overflow is not cut to nothing.
        if (option >= INSERT_TRIM_HEAD && c->duration > h) {
            // With a gap of 4000 to 6000 and a clip of 5000, 3000 goes: the head trim moves the
            // trim in by 3000, the tail trim leaves it, and trimming both moves it by 1500; an odd
            // overflow takes its extra ms from the tail.
            c->duration -= h;
            if (option == INSERT_TRIM_HEAD)
                c->trimIn += h;
            else if (option == INSERT_TRIM_BOTH)
                c->trimIn += static_cast<double>(static_cast<int64_t>(h) / 2);
        }
        // Shifting earlier clips opens room before the gap, so the clip ends at the gap's end:
        // 5000 long in a gap of 4000 to 6000, it lies from 1000 to 6000, and with a following
        // option from 4000 to 9000.
        if (atEnd) {
            c->stop = g1;
            c->start = g1 - c->duration;
        } else {
            c->start = g0;
            c->stop = g0 + c->duration;
        }
    }
    return changed->GetCount();
}
