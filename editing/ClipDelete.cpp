/*
 * Takes clips out of a project's timeline as undoable edits: delete, cut, ripple delete, slice,
 * and removal of the picture or the sound. Each command works out the time span it touches and
 * hands RunClipEdit a callback that changes a copy of the timeline; a callback that answers false
 * leaves the project as it was. Counts and outcomes come back through variables the callback
 * captures, while RunClipEdit's own result tells failure (below 0) from no change (0). Cut fills
 * the shared clip lists before it deletes.
 */
#include "editing/ClipDelete.h"

#include "editing/ClipMoveEdit.h"
#include "editing/GapDelete.h"
#include "editing/EditFrames.h"
#include "kernel/PlayKernel.h"
#include "model/Project.h"
#include "model/Track.h"
#include "timeline/EditState.h"

namespace {

// The track kinds the editor shows; other tracks are not the editor's to change.
bool IsEditorTrack(const CTrack* track)
{
    // A range test on the kind values: whatever lies from video to DMX counts, and a null track
    // does not.
    return track != nullptr && track->type >= TRACK_VIDEO && track->type <= TRACK_DMX;
}

// The span an edit touches, read under the list's lock. A null list gives 0 to 0 and an empty one
// gives `widen` itself when there is one. Without `widen`, GetTimeRange gets two equal ends, which
// means no widening.
CComponentRange RangeOf(const CComponentList* clips, const CComponentRange* widen)
{
    CComponentRange range{0, 0};
    if (clips == nullptr)
        return range;
    CLightLockHolder hold(clips->m_OuterLock);
    if (clips->GetCount() == 0)
        return widen != nullptr ? *widen : range;
    clips->GetTimeRange(&range, widen != nullptr ? widen->from : 0, widen != nullptr ? widen->to : 0);
    return range;
}

// The caller holds `to`'s outer lock.
void CopyList(const CComponentList* from, CComponentList* to)
{
    // `to` is emptied first, so a null `from` leaves it empty. `from` has to be a different list,
    // or its clips would be gone before the copy.
    to->RemoveAll();
    if (from == nullptr)
        return;
    CLightLockHolder holdFrom(from->m_OuterLock);
    *to = *from;
}

// An undo entry for a command that ends up changing nothing, which the
// command makes all the same. -1 without a project or the timeline.
int PushUndoOnly(CProject* project, int64_t timelineId, const char* label)
{
    if (project == nullptr)
        return -1;
    {
        // The look-up has a scope of its own, so the list's lock is released before the timeline
        // is copied and the entry pushed.
        CLightLockHolder hold(project->m_Timelines.m_OuterLock);
        if (project->m_Timelines.FindById(timelineId) == nullptr)
            return -1;
    }
    CTimeline timeline;
    // GetTimeline picks the timeline by the id already in its argument, so the id is set first.
    timeline.id = timelineId;
    project->GetTimeline(&timeline);
    project->PushUndo(&timeline, label, 1);
    return 0;
}

} // namespace

int RemoveComponentsFromTimeline(CTimeline* timeline, const CComponentList* clips)
{
    if (timeline == nullptr || clips == nullptr)
        return 0;
    CLightLockHolder holdClips(clips->m_OuterLock);
    int removed = 0;
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        if (!IsEditorTrack(track))
            continue;
        CComponentList& own = track->m_Components;
        // `i` moves on only past a clip that stays, because after DetachAt the next clip sits at
        // the same index. With clips 5, 6, 7 and a list of 5 and 6, both go at i = 0 and 7 is then
        // tested there.
        for (int32_t i = 0; i < own.GetCount();) {
            CComponent* clip = own.GetAt(i);
            if (clip != nullptr && clips->FindById(clip->id) != nullptr) {
                own.DetachAt(i);
                delete clip;
                ++removed;
            } else {
                ++i;
            }
        }
    }
    return removed;
}

int RemoveProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* clips,
                            const CComponentRange* widen, const char* undoLabel)
{
    const CComponentRange range = RangeOf(clips, widen);
    int removed = 0;
    const int written = RunClipEdit(project, kernel, timelineId, undoLabel, &range, [&](CTimeline& timeline) {
        removed = RemoveComponentsFromTimeline(&timeline, clips);
        return removed > 0;
    });
    // Nothing removed makes no entry: an empty one would wipe the redo stack.
    return written < 0 ? -1 : (written == 0 ? 0 : removed);
}

void CopyToClipClipboard(const CComponentList* selected, const CComponentList* unselected)
{
    {
        // Both locks are held over both copies, so a thread that takes either one finds its list
        // as it was before or after, not half filled. They are released before the drag list's
        // lock is taken.
        CLightLockHolder holdStatic(g_StaticClips.m_OuterLock);
        CLightLockHolder holdClipboard(g_ClipClipboard.m_OuterLock);
        CopyList(selected, &g_ClipClipboard);
        CopyList(unselected, &g_StaticClips);
    }
    CLightLockHolder hold(g_DragValidClips.m_OuterLock);
    g_DragValidClips.RemoveAll();
}

int CutProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* selected,
                         const CComponentList* unselected, const CComponentRange* widen)
{
    if (project == nullptr)
        return -1;
    {
        // Tested before the clipboard is touched: a cut whose timeline is not found keeps the
        // earlier clipboard contents.
        CLightLockHolder hold(project->m_Timelines.m_OuterLock);
        if (project->m_Timelines.FindById(timelineId) == nullptr)
            return -1;
    }
    CopyToClipClipboard(selected, unselected);
    return RemoveProjectComponents(project, kernel, timelineId, selected, widen, kCutUndoLabel);
}

int RippleDeleteComponent(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponent* current,
                          const CComponentRange* widen, bool singleTrack, CComponentList* moved)
{
    if (current == nullptr)
        return -1;
    // RunClipEdit gets the address of `range`, but the callback fills it, so its value counts only
    // once the callback has run. `outcome` stays -1 when the callback stops before the gap is
    // tried.
    CComponentRange range{0, 0};
    int outcome = -1;
    const int written = RunClipEdit(project, kernel, timelineId, kRippleDeleteUndoLabel, &range, [&](CTimeline& timeline) {
        CComponentList group;
        CollectLinkGroup(&timeline, current->id, current->linkedId, current->type, &group);
        // A current clip that has left the timeline meanwhile leaves no gap.
        const CComponent* now = group.FindById(current->id);
        if (now == nullptr)
            return false;
        // The gap is measured on the clip as the timeline holds it now, before the group is
        // deleted.
        const CGapSpan gap{static_cast<double>(EditFrameOf(now->start)), static_cast<double>(EditFrameOf(now->stop)),
                           current->m_TrackIndex};
        range = RangeOf(&group, widen);
        RemoveComponentsFromTimeline(&timeline, &group);
        // The close is tried on the same copy: on a collision nothing is
        // deleted either, and the whole edit is one undo entry.
        CComponentRange closed{0, 0};
        outcome = CloseTimelineGap(&timeline, gap, singleTrack, moved, &closed);
        if (outcome == GAP_DELETE_COLLISION)
            return false;
        if (outcome == GAP_DELETE_DONE) {
            // The span must cover both the deleted group and the clips that moved: 1000 to 3000
            // deleted and 3000 to 9000 closed give 1000 to 9000.
            range.from = std::min(range.from, closed.from);
            range.to = std::max(range.to, closed.to);
        }
        return true;
    });
    // A collision writes nothing, so `written` is 0 and the caller learns of it from `outcome`.
    return written < 0 ? -1 : outcome;
}

int SliceProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* clips,
                           int64_t timeMs, const CComponentRange* widen)
{
    if (clips == nullptr || clips->GetCount() == 0)
        return 0;
    const CComponentRange range = RangeOf(clips, widen);
    int split = 0;
    const int written = RunClipEdit(project, kernel, timelineId, kSliceUndoLabel, &range, [&](CTimeline& timeline) {
        split = SliceTimeline(&timeline, clips, timeMs);
        return split > 0;
    });
    // Answers 0 once the entry is made, or -1 when the timeline is no longer there.
    if (written == 0)
        return PushUndoOnly(project, timelineId, kSliceUndoLabel);
    return written < 0 ? -1 : split;
}

int RemoveProjectAudioOrVideo(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* selected,
                              int32_t removedType)
{
    if (selected == nullptr || selected->GetCount() == 0)
        return 0;
    const CComponentRange range = RangeOf(selected, nullptr);
    const char* label = removedType == COMPONENT_VIDEO ? kRemoveVideoUndoLabel : kRemoveAudioUndoLabel;
    CComponentList removed;
    const int written = RunClipEdit(project, kernel, timelineId, label, &range,
                                    [&](CTimeline& timeline) {
                                        return SeparateAudioVideo(&timeline, selected, removedType, &removed) > 0;
                                    });
    if (written < 0)
        return -1;
    // Nothing was unsynced, so `removed` is empty: the loop below then releases the player of each
    // selected clip, and the result is 0.
    if (written == 0) {
        PushUndoOnly(project, timelineId, label);
        if (kernel != nullptr)
            kernel->TimelineChanged();
    }
    if (kernel != nullptr) {
        // The halves that stay are bound anew: unsynced, they play on their own.
        CLightLockHolder hold(selected->m_OuterLock);
        for (int32_t i = 0; CComponent* clip = selected->GetAt(i); ++i)
            if (removed.FindById(clip->id) == nullptr)
                kernel->ReleaseComponentPlayer(clip);
        kernel->Pause();
    }
    return removed.GetCount();
}
