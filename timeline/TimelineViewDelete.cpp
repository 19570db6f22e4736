// The editor view's commands that take clips out of the timeline or cut
// them into pieces, and the gap delete that closes the space they leave.

#include "timeline/TimelineView.h"

#include "editing/ClipDelete.h"
#include "editing/ClipMoveEdit.h"
#include "editing/GapDelete.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "monitor/VUMeterView.h"
#include "res/EditDeleteIds.h"
#include "timeline/EditState.h"

#include <cmath>

namespace {

void RefreshMeters()
{
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
}

// The span the last edit touched, which widens the transition pass.
CComponentRange DragRange()
{
    return {static_cast<int64_t>(g_DragContext.rangeStart), static_cast<int64_t>(g_DragContext.rangeEnd)};
}

} // namespace

int CTimelineView::RemoveComponents(CComponentList* clips)
{
    // A null or empty list returns 0 before the project, the meters or the view is touched.
    if (clips == nullptr)
        return 0;
    {
        // The lock covers only the count and is released before the removal, which gets the list
        // itself.
        CLightLockHolder hold(clips->m_OuterLock);
        if (clips->GetCount() == 0)
            return 0;
    }
    const CComponentRange widen = DragRange();
    // Unlike OnDelete, this passes no undo label. The refresh below runs whatever the count is,
    // whereas OnDelete refreshes only if something was removed.
    const int removed = RemoveProjectComponents(g_pProject, g_pPlayKernel, m_Timeline.id, clips, &widen, nullptr);
    RefreshMeters();
    ReloadTimeline(TRUE);
    return removed;
}

void CTimelineView::OnDelete()
{
    if (!g_pProject)
        return;
    CComponentList selected;
    // The selection's time range must be stored in g_DragContext before DragRange reads it below,
    // so that the transition pass covers the deleted clips and not just the span of an earlier
    // edit.
    if (GetSelectedComponents(&selected, FALSE) > 0) {
        CComponentRange range{0, 0};
        selected.GetTimeRange(&range, 0, 0);
        g_DragContext.rangeStart = static_cast<double>(range.from);
        g_DragContext.rangeEnd = static_cast<double>(range.to);
    }
    const CComponentRange widen = DragRange();
    if (RemoveProjectComponents(g_pProject, g_pPlayKernel, m_Timeline.id, &selected, &widen, kDeleteUndoLabel) > 0) {
        RefreshMeters();
        ReloadTimeline(TRUE);
    }
}

void CTimelineView::OnCut()
{
    if (!g_pProject)
        return;
    // Like OnCopy, a cut collects the unselected clips as well, and both lists must be taken
    // before the edit removes anything.
    CComponentList selected, unselected;
    GetSelectedComponents(&selected, FALSE);
    GetSelectedComponents(&unselected, TRUE);
    const CComponentRange widen = DragRange();
    if (CutProjectComponents(g_pProject, g_pPlayKernel, m_Timeline.id, &selected, &unselected, &widen) > 0) {
        RefreshMeters();
        ReloadTimeline(TRUE);
    }
}

void CTimelineView::OnRippleDelete() { RippleDelete(0); }

void CTimelineView::OnRippleDeleteSingleTrack() { RippleDelete(1); }

// Acts on the current clip and ignores the rest of the selection. A singleTrack of 1 limits the
// closing of the space to one track; the menu's plain command passes 0.
void CTimelineView::RippleDelete(int singleTrack)
{
    CComponent current;
    if (!g_pProject || !GetFocusedComponent(&current))
        return;
    const CComponentRange widen = DragRange();
    CComponentList moved;
    const int outcome =
        RippleDeleteComponent(g_pProject, g_pPlayKernel, m_Timeline.id, &current, &widen, singleTrack == 1, &moved);
    // A negative outcome leaves the view and the selection untouched; the others are shown in the
    // same way as those of a gap delete.
    if (outcome < 0)
        return;
    ShowGapOutcome(outcome, &moved);
}

void CTimelineView::OnDeleteGap() { GapDelete(0); }

void CTimelineView::OnDeleteGapSingleTrack() { GapDelete(1); }

void CTimelineView::GapDelete(int singleTrack)
{
    // A negative menuGapStart means that no gap is recorded, so there is nothing to close.
    if (!g_pProject || g_DragContext.menuGapStart < 0)
        return;
    // The gap is described by its start, its end and its track, all read from the shared drag
    // context and not from the selection.
    const CGapSpan gap{g_DragContext.menuGapStart, g_DragContext.menuGapEnd, g_DragContext.currentTrack};
    CComponentList moved;
    const int outcome = DeleteProjectGap(g_pProject, g_pPlayKernel, m_Timeline.id, gap, singleTrack == 1, &moved);
    // Other outcomes return here, before ShowGapOutcome would clear the selection.
    if (outcome != GAP_DELETE_DONE && outcome != GAP_DELETE_COLLISION)
        return;
    ShowGapOutcome(outcome, &moved);
}

// Ends both the ripple delete and the gap delete, so the outcomes of both must agree on the value
// of GAP_DELETE_COLLISION. In either case moved holds the clips to select.
void CTimelineView::ShowGapOutcome(int outcome, CComponentList* moved)
{
    UnselectAll();
    if (outcome == GAP_DELETE_COLLISION) {
        // The clips that would have moved stay selected, to show which.
        SelectComponents(moved);
        CString text;
        text.LoadString(IDS_OBJECT_COLLISION);
        ::MessageBox(GetSafeHwnd(), text, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
        g_DragContext.blocked = 0;
        return;
    }
    // Reloaded before the selection is made, so that the moved clips are selected at their new
    // places.
    ReloadTimeline(TRUE);
    SelectComponents(moved);
    RefreshMeters();
    RefreshView();
}

void CTimelineView::OnSlice()
{
    if (!g_pProject || !g_pPlayKernel)
        return;
    CComponentList clips;
    // Nothing selected: every clip under the play position but the
    // transitions, which the transition pass keeps with their clips.
    if (GetSelectedComponents(&clips, FALSE) == 0) {
        CComponentList all;
        GetSelectedComponents(&all, TRUE);
        // The list stays locked while its clips are walked by pointer.
        CLightLockHolder hold(all.m_OuterLock);
        for (int32_t i = 0; const CComponent* c = all.GetAt(i); ++i)
            if (c->type != COMPONENT_EFFECT) {
                // The clips are copied because all ends with this block, while the slice below
                // still needs them.
                auto* copy = new CComponent;
                *copy = *c;
                clips.Add(copy);
            }
        // A timeline with nothing but transitions leaves the list empty, and there is nothing to
        // slice.
        if (clips.GetCount() == 0)
            return;
    }
    CTimecode tc;
    tc.SetFrames(g_pPlayKernel->GetDisplayedFrame());
    // The displayed frame becomes a whole millisecond, rounded down: if a frame lasts 33.33 ms,
    // frame 10 lies at 333.3 ms and the slice is made at 333.
    const int64_t t = static_cast<int64_t>(std::trunc(tc.GetMilliseconds()));
    const CComponentRange widen = DragRange();
    SliceProjectComponents(g_pProject, g_pPlayKernel, m_Timeline.id, &clips, t, &widen);
    // The drag and edit states are reset and the view is reloaded whatever the slice did, as its
    // result is not looked at.
    g_DragContext.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    ReloadTimeline(TRUE);
    RefreshView();
    RefreshMeters();
    UnselectAll();
}

void CTimelineView::OnRemoveAudio() { RemoveAudioOrVideo(COMPONENT_AUDIO); }

void CTimelineView::OnRemoveVideo() { RemoveAudioOrVideo(COMPONENT_VIDEO); }

// removedType names the kind taken away, not the kind kept.
void CTimelineView::RemoveAudioOrVideo(int removedType)
{
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0 || !g_pProject)
        return;
    RemoveProjectAudioOrVideo(g_pProject, g_pPlayKernel, m_Timeline.id, &selected, removedType);
    RefreshMeters();
    ReloadTimeline(TRUE);
    // The list taken before the edit is selected again after the reload, so the user's selection
    // outlasts the rebuilt timeline.
    SelectComponents(&selected);
}
