// The editor view's trims: the in and out steps of an edge drag and their
// ends, the variable-speed drags, the picked clip of "Match Frame", the
// trims to the play position, the extension into the neighbouring gap and
// the razor cut.

#include "timeline/TimelineView.h"

#include "editing/ClipMoveEdit.h"
#include "editing/ClipTrim.h"
#include "editing/EditFrames.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"

#include <algorithm>

namespace {

bool KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// The range of `clips` as `timeline` holds them now, widened by `range`.
CComponentRange RangeIn(const CTimeline& timeline, const CComponentList& clips, const CComponentRange& range)
{
    // Each clip is looked up again by id, so places are taken from `timeline` and not from
    // `clips`. A clip the timeline doesn't hold is skipped, and if none is found the result is
    // `range` unchanged.
    CComponentList now;
    for (int32_t i = 0; const CComponent* c = clips.GetAt(i); ++i)
        if (const CComponent* found = FindTimelineClip(&timeline, c->id)) {
            // The list gets a copy of its own, so it never shares a clip with the timeline.
            auto* copy = new CComponent;
            *copy = *found;
            now.Add(copy);
        }
    CComponentRange out = range;
    if (now.GetCount() > 0)
        now.GetTimeRange(&out, range.from, range.to);
    return out;
}

} // namespace

void CTimelineView::OnUpdateSetIn() { UpdateEdgeTrim(false, false); }

void CTimelineView::OnUpdateSetOut() { UpdateEdgeTrim(true, false); }

void CTimelineView::OnUpdateSetVarIn() { UpdateEdgeTrim(false, true); }

void CTimelineView::OnUpdateSetVarOut() { UpdateEdgeTrim(true, true); }

// One step of an edge drag: limit the edge, snap it, apply it to copies of the dragged clips and
// test those against g_StaticClips. Only the track windows and the drag state change here. The
// project is written once, by EndEdgeTrim.
void CTimelineView::UpdateEdgeTrim(bool outEdge, bool varSpeed)
{
    CDragContext& drag = g_DragContext;
    CComponentList copies;
    // Copies are taken from g_DragClips afresh on every step, so trims don't pile up: the edge is
    // worked out from anchorFrame and currentFrame, not from the step before.
    CopyClipList(&copies, &g_DragClips);
    if (!varSpeed) {
        drag.trimInfoShown = 1;
        CComponent current;
        if (g_pPlayKernel && GetFocusedComponent(&current))
            drag.sourceTimecodeFrame = current.GetSourceTimecodeFrame(g_pPlayKernel->GetCurrentTime());
    }
    // `blocked` is set anew on each step: it stays 0 for a free edge, becomes 1 when the test
    // below finds a collision and 2 when the step is dropped for the last valid placement.
    // LimitEdgeTrim can set it too.
    drag.blocked = 0;
    LimitEdgeTrim(&copies, drag.anchorFrame, &drag.currentFrame, outEdge, varSpeed, &drag.blocked);
    if (!KeyHeld(VK_CONTROL)) {
        // Holding Ctrl turns snapping off. A negative result means that no snap point was found,
        // and the edge stays where the limit left it.
        const int64_t snapped = FindSnapPoint(static_cast<int64_t>(drag.currentFrame), &g_StaticClips);
        if (snapped >= 0) {
            drag.currentFrame = static_cast<double>(snapped);
            SeekPlayer(snapped);
        }
    }
    // The returned frame replaces the one asked for, so the preview seek and the repaint test
    // below go by the edge as applied.
    drag.currentFrame = ApplyEdgeTrim(&copies, drag.anchorFrame, drag.currentFrame, outEdge, varSpeed);
    const int hit = TestCollision(&copies, &g_StaticClips, nullptr, FALSE);
    if (hit != 0)
        drag.blocked = 1;
    // The preview shows the frame at the new edge.
    SeekPlayer(static_cast<int64_t>(drag.frameOffset + drag.currentFrame));
    // A result of 2 or more rejects this step and shows the last valid clips again. A result of 1
    // only marks the drag as blocked: its clips are still kept as valid below.
    if (hit >= 2) {
        CComponentList valid;
        CopyClipList(&valid, &g_DragValidClips);
        UpdateTrackComponents(&valid);
        drag.blocked = 2;
    } else {
        // This is the placement that a later rejected step falls back on and that EndEdgeTrim
        // stores.
        CopyClipList(&g_DragValidClips, &copies);
        UpdateTrackComponents(&copies);
    }
    // Whole frames are compared, so a move from 120.2 to 120.8 repaints nothing, as both count as
    // 120.
    if (static_cast<int>(drag.currentFrame) != m_LastTrimFrame) {
        if (m_hWnd)
            Invalidate(TRUE);
        if (drag.blocked == 0 && !varSpeed)
            PostToHost(ID_TIMELINE2_UPDATE_TIME_BAND);
    }
    m_LastTrimFrame = static_cast<int>(drag.currentFrame);
}

void CTimelineView::OnEndSetIn() { EndEdgeTrim(false, false); }

void CTimelineView::OnEndSetOut() { EndEdgeTrim(true, false); }

void CTimelineView::OnEndSetVarIn() { EndEdgeTrim(false, true); }

void CTimelineView::OnEndSetVarOut() { EndEdgeTrim(true, true); }

// Ends the drag by storing g_DragValidClips, the last accepted placement, so releasing the mouse
// on a rejected position still gives a valid edit. The drag state is reset before the project is
// looked at, so the drag ends even without a project.
void CTimelineView::EndEdgeTrim(bool outEdge, bool varSpeed)
{
    CDragContext& drag = g_DragContext;
    CComponentList valid;
    CopyClipList(&valid, &g_DragValidClips);
    UpdateTrackComponents(&valid);
    drag.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    if (varSpeed)
        g_VarSpeedTrimMode = 0;
    if (g_pPlayKernel)
        g_pPlayKernel->EndClipPreview();
    if (!g_pProject)
        return;
    CComponentRange range{0, 0};
    // The range joins the clips' new place with the one noted in rangeStart and rangeEnd. A clip
    // that covered 1000 to 3000 and now starts at 1500 still gives 1000 to 3000, so the part it
    // left is updated too.
    valid.GetTimeRange(&range, static_cast<int64_t>(drag.rangeStart), static_cast<int64_t>(drag.rangeEnd));
    // The view's copy still holds the timeline from before the drag: the drag
    // changed the track windows only.
    const int written = RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id,
                                    outEdge ? kTrimOutUndoLabel : kTrimInUndoLabel, &range,
                                    [&](CTimeline& timeline) { return WriteClipsToTimeline(&timeline, &valid, false) > 0; });
    // Only a result of 1 counts as stored. For any other, the view isn't reloaded and the
    // selection isn't set again.
    if (written == 1) {
        if (!varSpeed)
            RestartStillSources(&valid);
        ShowEditedTimeline();
        if (!varSpeed)
            SelectComponents(&valid);
    }
    // The preview seeks of the drag moved the player, so it goes back to the frame noted in
    // markFrame.
    SeekPlayer(static_cast<int64_t>(drag.markFrame));
    if (!varSpeed) {
        drag.rulerInfoShown = 0;
        drag.trimInfoShown = 0;
        PostToHost(ID_TIMELINE2_UPDATE_TIME_BAND);
    }
}

void CTimelineView::OnStartSetVarIn() { StartVarSpeedTrim(EDIT_STATE_VAR_IN); }

void CTimelineView::OnStartSetVarOut() { StartVarSpeedTrim(EDIT_STATE_VAR_OUT); }

// Prepares what UpdateEdgeTrim and EndEdgeTrim work on: the selected clips are the ones dragged,
// the unselected ones are the obstacles, and the range before the drag goes to rangeStart and
// rangeEnd.
void CTimelineView::StartVarSpeedTrim(int state)
{
    CComponentList selected, others;
    GetSelectedComponents(&selected, FALSE);
    GetSelectedComponents(&others, TRUE);
    CopyClipList(&g_DragClips, &selected);
    CopyClipList(&g_StaticClips, &others);
    // The valid list starts as the untouched selection, so a drag that collides on its very first
    // step has a placement to return to.
    CopyClipList(&g_DragValidClips, &selected);
    CComponentRange range{0, 0};
    selected.GetTimeRange(&range, 0, 0);
    CDragContext& drag = g_DragContext;
    drag.rangeStart = static_cast<double>(range.from);
    drag.rangeEnd = static_cast<double>(range.to);
    // EndEdgeTrim seeks back to this frame. Without a kernel there is no play position, and the
    // anchor of the drag stands in.
    drag.markFrame = g_pPlayKernel ? g_pPlayKernel->GetCurrentFrame() : drag.anchorFrame;
    g_EditState = state;
}

// Picks the clip for the trim. A focused clip is taken as it is and the selection stays. Otherwise
// the clip under the playhead is looked up, selected with its linked clips and focused; an id of 0
// means there is none, and then the old selection is already gone.
void CTimelineView::OnMatchFrame()
{
    if (!g_pPlayKernel)
        return;
    CComponent current;
    if (GetFocusedComponent(&current)) {
        g_TrimClip = current;
        // Both start out equal. OnUpdateFromTrimClip passes the pair to ApplyTrimClip, with
        // m_WorkClip as the state before the change.
        m_WorkClip = g_TrimClip;
        return;
    }
    g_DragContext.Clear();
    UnselectAll();
    const int64_t id = GetComponentIdAtPlayhead();
    if (id == 0)
        return;
    CComponentList linked;
    GetComponentsById(id, &linked);
    SelectComponents(&linked);
    FocusComponent(id);
    if (const CComponent* picked = linked.FindById(id)) {
        g_TrimClip = *picked;
        m_WorkClip = g_TrimClip;
    }
}

void CTimelineView::OnTrimClipButton(UINT)
{
    // The lock spans both the clearing and the refill, so nobody else who takes it meets a
    // half-filled list.
    CLightLockHolder hold(g_DragValidClips.m_OuterLock);
    g_DragValidClips.RemoveAll();
    if (g_pProject)
        GetLinkedComponents(g_TrimClip.id, g_TrimClip.linkedId, g_TrimClip.type, &g_DragValidClips, FALSE);
}

// Applies the change between m_WorkClip and g_TrimClip to the clip and its linked group as one
// edit, and shows the result only once it is stored.
void CTimelineView::OnUpdateFromTrimClip()
{
    if (!g_pProject)
        return;
    CComponentList group;
    GetLinkedComponents(g_TrimClip.id, g_TrimClip.linkedId, g_TrimClip.type, &group, FALSE);
    if (group.GetCount() == 0)
        return;
    const bool preserve = g_AppConfig.m_MainConfig.iPreservePosOnTrim != 0;
    const CDragContext& drag = g_DragContext;
    // The starting range is kept apart because the edit below overwrites `range`, which
    // RunClipEdit holds by pointer, once the new places of the group are known.
    const CComponentRange widen{static_cast<int64_t>(drag.rangeStart), static_cast<int64_t>(drag.rangeEnd)};
    CComponentRange range = widen;
    bool collided = false;
    const int written = RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, kTrimClipUndoLabel, &range,
                                    [&](CTimeline& timeline) {
                                        if (!ApplyTrimClip(&timeline, g_TrimClip, m_WorkClip, preserve, &group)) {
                                            // The edit returns false for a collision and also when
                                            // nothing was written. The flag tells the two apart,
                                            // and the message waits until RunClipEdit has
                                            // returned.
                                            collided = true;
                                            return false;
                                        }
                                        group.GetTimeRange(&range, widen.from, widen.to);
                                        return WriteClipsToTimeline(&timeline, &group, false) > 0;
                                    });
    if (collided) {
        ::MessageBox(GetSafeHwnd(), kObjectCollisionText, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (written != 1)
        return;
    // The stored clip becomes the base of the next trim, so the same change isn't applied twice.
    m_WorkClip = g_TrimClip;
    g_DragContext.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    ShowEditedTimeline();
}

void CTimelineView::OnTrimInOnPlayhead() { TrimOnPlayhead(false); }

void CTimelineView::OnTrimOutOnPlayhead() { TrimOnPlayhead(true); }

void CTimelineView::TrimOnPlayhead(bool outEdge)
{
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) <= 0 || !g_pProject || !g_pPlayKernel)
        return;
    g_DragContext.currentFrame = g_pPlayKernel->GetDisplayedFrame();
    // The displayed frame is cut to a whole number before it is converted, so 48.7 trims at the
    // start of frame 48 and not inside it.
    const auto playMs = static_cast<int64_t>(EditMsOf(static_cast<int64_t>(g_DragContext.currentFrame)));
    const int written = RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id,
                                    outEdge ? kTrimOutOnPlayheadUndoLabel : kTrimInOnPlayheadUndoLabel, nullptr,
                                    [&](CTimeline& timeline) { return TrimToPlayhead(&timeline, &selected, playMs, outEdge) > 0; });
    g_DragContext.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    if (written == 1)
        ShowEditedTimeline();
    SelectComponents(&selected);
}

void CTimelineView::OnExtendLeft() { ExtendSelected(false); }

void CTimelineView::OnExtendRight() { ExtendSelected(true); }

// Extends the selected clips through ExtendToGap. When that changes nothing the edit returns false
// and the view isn't reloaded.
void CTimelineView::ExtendSelected(bool right)
{
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) <= 0 || !g_pProject)
        return;
    CComponentRange before{0, 0};
    selected.GetTimeRange(&before, 0, 0);
    CDragContext& drag = g_DragContext;
    drag.rangeStart = static_cast<double>(before.from);
    drag.rangeEnd = static_cast<double>(before.to);
    drag.blocked = 0;
    CComponentRange range = before;
    const int written = RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id,
                                    right ? kExtendRightUndoLabel : kExtendLeftUndoLabel, &range,
                                    [&](CTimeline& timeline) {
                                        if (ExtendToGap(&timeline, &selected, right) == 0)
                                            return false;
                                        // The new places are read from the edited timeline and
                                        // joined with the old range: a clip from 1000 to 2000 that
                                        // now ends at 2600 gives 1000 to 2600.
                                        range = RangeIn(timeline, selected, before);
                                        return true;
                                    });
    if (written == 1)
        ShowEditedTimeline();
    SelectComponents(&selected);
}

// Cuts the focused clip at the drag's frame. The preview is ended first, so it also stops when no
// clip has the focus.
void CTimelineView::OnEndScissor()
{
    if (g_pPlayKernel)
        g_pPlayKernel->EndClipPreviewAndRefresh();
    CComponent current;
    if (!GetFocusedComponent(&current))
        return;
    g_ToolClip = current;
    CDragContext& drag = g_DragContext;
    CComponentList group;
    GetLinkedComponents(g_ToolClip.id, g_ToolClip.linkedId, g_ToolClip.type, &group, FALSE);
    CComponentRange range{0, 0};
    // The range takes in the whole linked group, not just the focused clip.
    group.GetTimeRange(&range, static_cast<int64_t>(drag.rangeStart), static_cast<int64_t>(drag.rangeEnd));
    const auto t = static_cast<int64_t>(EditMsOf(static_cast<int64_t>(drag.currentFrame)));
    if (g_pProject && ScissorAt(g_pProject, g_pPlayKernel, m_Timeline.id, t, &g_ToolClip, &range) == 1)
        ShowEditedTimeline();
    drag.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    RefreshView();
    UnselectAll();
}

// Does nothing without a clip or a project. The edit counts as a change only when
// SplitTimelineClip returns exactly 1, and the view is reloaded only once that is stored.
void CTimelineView::SplitClipAt(int64_t t, const CComponent* clip, int64_t sharedId, const CComponentRange* range)
{
    if (clip == nullptr || !g_pProject)
        return;
    if (RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, nullptr, range, [&](CTimeline& timeline) {
            return SplitTimelineClip(&timeline, t, clip, sharedId, g_pPlayKernel) == 1;
        }) == 1)
        ShowEditedTimeline();
}

void CTimelineView::OnMovieOutputStub()
{
    BeginWaitCursor();
    EndWaitCursor();
}
