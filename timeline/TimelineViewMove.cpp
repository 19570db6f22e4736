// The editor view's clip moves: the one-frame keys, the steps and the end of
// a move drag, the commit into a gap too short for the moved clips, and the
// end of the group-move tool.

#include "timeline/TimelineView.h"

#include "editing/ClipCollision.h"
#include "editing/ClipInsertDialog.h"
#include "editing/ClipMove.h"
#include "editing/ClipMoveEdit.h"
#include "editing/EditFrames.h"
#include "editing/SortGroupList.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "monitor/VUMeterView.h"
#include "res/CommandIds.h"
#include "timeline/ClipSelection.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"

#include <algorithm>

namespace {

bool KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// With "iDisableOrizMove" on, Alt allows the horizontal move; off, Alt forbids it.
bool VerticalOnly()
{
    const bool alt = KeyHeld(VK_MENU);
    const bool noHorizontal = g_AppConfig.m_MainConfig.iDisableOrizMove != 0;
    return alt != noHorizontal;
}

} // namespace

void CTimelineView::ShowEditedTimeline()
{
    ReloadTimeline(TRUE);
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
    RefreshView();
    PostToHost(ID_TIMELINE2_UPDATE_TIME_BAND);
}

void CTimelineView::OnUpdateMove()
{
    CDragContext& drag = g_DragContext;
    if (static_cast<int>(drag.currentFrame) == m_LastTrimFrame && drag.currentTrack == m_LastDragTrack)
        return;
    CComponentList copies;
    CopyClipList(&copies, &g_DragClips);
    const bool verticalOnly = VerticalOnly();
    const bool snap = !verticalOnly && !KeyHeld(VK_CONTROL) && drag.noSnapOnce == 0;
    drag.noSnapOnce = 0;
    if (snap)
        drag.currentFrame = SnapMoveFrame(drag.currentFrame, drag.frameOffset, drag.endOffset,
                                          [this](int64_t frame) { return FindSnapPoint(frame, &g_StaticClips); });
    MovePlacement move;
    move.frameDelta = static_cast<int>(drag.currentFrame - drag.anchorFrame);
    if (verticalOnly) {
        drag.currentFrame = drag.anchorFrame;
        move.frameDelta = 0;
    }
    move.trackDelta = drag.currentTrack - drag.originTrack;
    move.pressClipType = drag.pressClipType;
    move.firstAudioTrack = m_FirstAudioTrack;
    move.audioTrackCount = m_AudioTrackCount;
    const int result = PlaceMovedClips(&m_Timeline, &copies, move, &g_MoveGroupSet);
    drag.blocked = result >= 2 ? 2 : 0;
    if (result < 2)
        CopyClipList(&g_DragValidClips, &copies);
    CopyClipList(&g_DragGhostClips, &copies);
    if (static_cast<int>(drag.currentFrame) != m_LastTrimFrame || drag.currentTrack != m_LastDragTrack) {
        if (m_hWnd) {
            Invalidate(TRUE);
            UpdateWindow();
        }
    }
    m_LastTrimFrame = static_cast<int>(drag.currentFrame);
    m_LastDragTrack = drag.currentTrack;
    PostToHost(ID_TIMELINE2_UPDATE_TIME_BAND);
}

void CTimelineView::OnEndMove()
{
    CDragContext& drag = g_DragContext;
    drag.rulerInfoShown = 0;
    drag.trimInfoShown = 0;
    if (drag.insertIndicator == 1) {
        CommitInsertMove();
        return;
    }
    // Replacing belongs to the paste from the repository; the drag ends here.
    if (drag.insertIndicator == 2) {
        g_EditState = EDIT_STATE_IDLE;
        drag.blocked = 0;
        return;
    }
    CComponentList valid;
    CopyClipList(&valid, &g_DragValidClips);
    g_EditState = EDIT_STATE_IDLE;
    drag.blocked = 0;
    if (!g_pProject || valid.GetCount() == 0)
        return;
    CComponentRange range{0, 0};
    valid.GetTimeRange(&range, static_cast<int64_t>(drag.rangeStart), static_cast<int64_t>(drag.rangeEnd));
    if (WriteMovedClips(g_pProject, g_pPlayKernel, m_Timeline.id, &valid, &range, kMoveUndoLabel) != 1)
        return;
    ShowEditedTimeline();
    SelectComponents(&valid);
    InvalidateTrackHeaders();
}

void CTimelineView::CommitInsertMove()
{
    BeginWaitCursor();
    CDragContext& drag = g_DragContext;
    CComponentList moved, others;
    CopyClipList(&moved, &g_DragClips);
    CopyClipList(&others, &g_StaticClips);
    InsertMoveGap gap;
    gap.gapStartMs = EditMsOf(static_cast<int64_t>(drag.gapStart));
    gap.gapEndMs = EditMsOf(static_cast<int64_t>(drag.gapEnd));
    gap.dragLengthMs = drag.dragLength;
    gap.timelineLengthMs = m_Timeline.length;
    gap.track = drag.currentTrack;
    gap.trackDelta = drag.currentTrack - drag.originTrack;
    int allowed[4] = {1, 1, 1, 1};
    InsertMoveOverflow(gap, &others, allowed);

    ClipInsertDialog dialog(this);
    dialog.m_RippleFollowingAllowed = allowed[INSERT_RIPPLE_FOLLOWING];
    dialog.m_RippleEarlierAllowed = allowed[INSERT_RIPPLE_EARLIER];
    dialog.m_ShiftFollowingAllowed = allowed[INSERT_SHIFT_FOLLOWING];
    dialog.m_ShiftEarlierAllowed = allowed[INSERT_SHIFT_EARLIER];
    CComponentList changed, kept;
    if (dialog.DoModal() == IDOK)
        PlanInsertMove(gap, dialog.m_InsertMode, &moved, &others, &m_Timeline, &changed, &kept);
    drag.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    if (changed.GetCount() == 0) {
        EndWaitCursor();
        return;
    }
    if (TestCollision(&changed, &kept, nullptr, FALSE) != 0) {
        EndWaitCursor();
        ::MessageBox(GetSafeHwnd(), kObjectCollisionText, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    CopyClipList(&g_DragValidClips, &changed);
    CComponentRange range{0, 0};
    changed.GetTimeRange(&range, static_cast<int64_t>(drag.rangeStart), static_cast<int64_t>(drag.rangeEnd));
    if (g_pProject && WriteMovedClips(g_pProject, g_pPlayKernel, m_Timeline.id, &changed, &range, kMoveUndoLabel) == 1)
        ShowEditedTimeline();
    EndWaitCursor();
}

void CTimelineView::OnMoveClipNextFrame() { MoveClipsOneFrame(1); }

void CTimelineView::OnMoveClipPrevFrame() { MoveClipsOneFrame(-1); }

void CTimelineView::MoveClipsOneFrame(int direction)
{
    if (!g_pProject)
        return;
    m_LastTrimFrame = -1;
    MovePlacement move;
    move.frameDelta = VerticalOnly() ? 0 : direction;
    move.pressClipType = g_DragContext.pressClipType;
    move.firstAudioTrack = m_FirstAudioTrack;
    move.audioTrackCount = m_AudioTrackCount;
    // The keys and the clip menu move the selected clips.
    CComponentList dragged, placed;
    if (GetSelectedComponents(&dragged, FALSE) == 0)
        return;
    // The clips are taken as the timeline holds them now, so each press moves
    // them one frame on from where the last one left them.
    if (MoveClipsByFrames(g_pProject, g_pPlayKernel, m_Timeline.id, &dragged, move, &placed) == 1) {
        g_EditState = EDIT_STATE_IDLE;
        g_DragContext.blocked = 0;
        CopyClipList(&g_DragValidClips, &placed);
        ShowEditedTimeline();
        SelectComponents(&placed);
        // The clips placed are read again from the project, without the
        // selection states: the clip that was current stays current, so the
        // keys that act on it (C, X) still find it.
        CLightLockHolder hold(dragged.m_OuterLock);
        for (int32_t i = 0; CComponent* clip = dragged.GetAt(i); ++i)
            if (ClipSelState(*clip) == CLIP_CURRENT)
                FocusComponent(clip->id);
    }
    {
        CLightLockHolder hold(g_DragGhostClips.m_OuterLock);
        g_DragGhostClips.RemoveAll();
    }
    RefreshView();
}

// The press of the group-move tool picks the clips from the pointer to the
// end of the timeline; the release moves them by the pointer's travel, each
// taken again by id as the project holds it then, with one undo entry.
void CTimelineView::OnEndMoveGroup()
{
    CDragContext& drag = g_DragContext;
    if (m_GroupMoveClips.GetCount() > 0) {
        CComponentList group;
        CopyClipList(&group, &m_GroupMoveClips);
        m_GroupMoveClips.RemoveAll();
        MovePlacement move;
        move.frameDelta = static_cast<int>(static_cast<int64_t>(drag.currentFrame) - m_GroupMovePressFrame);
        move.firstAudioTrack = m_FirstAudioTrack;
        move.audioTrackCount = m_AudioTrackCount;
        CComponentList placed;
        if (MoveClipsByFrames(g_pProject, g_pPlayKernel, m_Timeline.id, &group, move, &placed,
                              kMoveGroupUndoLabel) == 1) {
            ShowEditedTimeline();
            SelectComponents(&placed);
            InvalidateTrackHeaders();
        }
        return;
    }
    UnselectAll();
    const auto t = static_cast<int64_t>(EditMsOf(static_cast<int64_t>(drag.currentFrame)));
    int selected = 0;
    {
        CLightLockHolder hold(m_TrackWindowsLock);
        for (CTimelineBaseTrack* window : m_TrackWindows)
            selected += window->SelectInRange(t, static_cast<int64_t>(m_Timeline.length));
    }
    if (selected == 0)
        return;
    m_GroupMovePressFrame = static_cast<int64_t>(drag.currentFrame);
    drag.markFrame = drag.currentFrame;
    GetSelectedComponents(&m_GroupMoveClips, FALSE);
    int64_t earliest = -1;
    for (int32_t i = 0; const CComponent* c = m_GroupMoveClips.GetAt(i); ++i) {
        const int64_t frame = EditFrameOf(c->start);
        earliest = earliest < 0 ? frame : std::min(earliest, frame);
    }
    drag.anchorFrame = static_cast<double>(earliest);
}
