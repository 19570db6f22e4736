/*
 * Works out a gap's closing on copies and touches the real clips last. CloseTimelineGap gathers
 * the clips after the gap, widens them to their link groups, shifts those copies and tests them
 * against copies of the clips that stay; only then are the new times written back by id.
 * DeleteProjectGap runs this inside RunClipEdit.
 */
#include "editing/GapDelete.h"

#include "editing/ClipCollision.h"
#include "editing/ClipMoveEdit.h"
#include "editing/EditFrames.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "model/Track.h"

#include <cmath>

namespace {

double MsOfFrame(double frame)
{
    CTimecode tc;
    tc.SetFrames(frame);
    return tc.GetMilliseconds();
}

bool IsEditorTrack(const CTrack* track)
{
    return track != nullptr && track->type >= TRACK_VIDEO && track->type <= TRACK_DMX;
}

void AddCopy(CComponentList* list, const CComponent& clip, int32_t track)
{
    auto* copy = new CComponent;
    *copy = clip;
    copy->m_TrackIndex = track;
    list->Add(copy);
}

} // namespace

int CloseTimelineGap(CTimeline* timeline, const CGapSpan& gap, bool singleTrack, CComponentList* moved,
                     CComponentRange* range)
{
    if (timeline == nullptr || gap.startFrame < 0)
        return GAP_DELETE_NOTHING;
    const double start = MsOfFrame(gap.startFrame);
    // Both ends are converted and then subtracted, so the length is the distance between two frame
    // times.
    const double length = MsOfFrame(gap.endFrame) - start;
    // Written as a negation so that a length that is not a number is refused as well.
    if (!(length > 0) || start < 0 || start > timeline->length)
        return GAP_DELETE_NOTHING;
    const double from = std::trunc(start), to = std::trunc(timeline->length);

    // The clips lying after the gap's start, in track order, then their link groups.
    CComponentList after;
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        // The single-track limit applies only to this gathering; linked clips on other tracks
        // still join below.
        if (!IsEditorTrack(track) || (singleTrack && t != gap.track))
            continue;
        // Compared in frames: a stop a fraction of a millisecond past the
        // whole-millisecond length still lies within the timeline.
        for (int32_t i = 0; const CComponent* clip = track->m_Components.GetAt(i); ++i)
            if (from <= clip->start && EditFrameOf(clip->stop) <= EditFrameOf(to))
                AddCopy(&after, *clip, t);
    }
    if (after.GetCount() == 0)
        return GAP_DELETE_NOTHING;
    CComponentList shifted;
    for (int32_t i = 0; const CComponent* clip = after.GetAt(i); ++i) {
        // A group met through an earlier member is already in.
        if (shifted.FindById(clip->id) != nullptr)
            continue;
        // Groups may overlap, so each member is checked again before it is added; every clip is in
        // `shifted` once.
        CComponentList group;
        CollectLinkGroup(timeline, clip->id, clip->linkedId, clip->type, &group);
        for (int32_t k = 0; const CComponent* member = group.GetAt(k); ++k)
            if (shifted.FindById(member->id) == nullptr)
                AddCopy(&shifted, *member, member->m_TrackIndex);
    }
    // Taken from all editor tracks even in single-track mode, since a linked clip may move on
    // another track.
    CComponentList still;
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        if (!IsEditorTrack(track))
            continue;
        for (int32_t i = 0; const CComponent* clip = track->m_Components.GetAt(i); ++i)
            if (shifted.FindById(clip->id) == nullptr)
                AddCopy(&still, *clip, t);
    }

    // With a gap from 2000 to 3000, a clip at 5000 to 7000 moves to 4000 to 6000. Only the copies
    // change here.
    for (int32_t i = 0; CComponent* clip = shifted.GetAt(i); ++i) {
        clip->start -= length;
        clip->stop -= length;
    }
    // Filled before the collision test so that the caller can show the intended places after a
    // refusal too.
    if (moved != nullptr) {
        CLightLockHolder hold(moved->m_OuterLock);
        for (int32_t i = 0; const CComponent* clip = shifted.GetAt(i); ++i)
            AddCopy(moved, *clip, clip->m_TrackIndex);
    }
    if (TestCollision(timeline, &shifted, &still, nullptr, false) != 0)
        return GAP_DELETE_COLLISION;

    // Reached only when nothing collides. Just start and stop are written, so the clips keep their
    // identity and other fields.
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; CComponent* clip = track->m_Components.GetAt(i); ++i)
            if (const CComponent* place = shifted.FindById(clip->id); place != nullptr && IsEditorTrack(track)) {
                clip->start = place->start;
                clip->stop = place->stop;
            }
    // The span runs from the gap's start to the timeline's length, both cut to whole milliseconds.
    if (range != nullptr)
        shifted.GetTimeRange(range, static_cast<int64_t>(from), static_cast<int64_t>(to));
    return GAP_DELETE_DONE;
}

int DeleteProjectGap(CProject* project, PlayKernel* kernel, int64_t timelineId, const CGapSpan& gap, bool singleTrack,
                     CComponentList* moved)
{
    CComponentRange range{0, 0};
    int outcome = GAP_DELETE_NOTHING;
    // The callback answers true only when clips moved; `outcome` keeps the finer reason, which a
    // plain true or false would lose.
    const int written = RunClipEdit(project, kernel, timelineId, kGapDeleteUndoLabel, &range, [&](CTimeline& timeline) {
        outcome = CloseTimelineGap(&timeline, gap, singleTrack, moved, &range);
        return outcome == GAP_DELETE_DONE;
    });
    // A negative result takes precedence over `outcome`, which may still hold its initial value.
    return written < 0 ? -1 : outcome;
}
