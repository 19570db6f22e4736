// The editor view's left and right buttons: presses go to the track windows
// under the pointer, Shift-click selects a range, Ctrl-click on the current
// clip unselects its link group, a release outside every track ends the drag
// under way. And the clip-marker drag that the clip items start.

#include "timeline/TimelineView.h"

#include "app/CursorSet.h"
#include "kernel/AppPlayKernel.h"
#include "model/MarkerPointList.h"
#include "model/Project.h"
#include "model/Track.h"
#include "res/CommandIds.h"
#include "timeline/ComponentBase.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineZoom.h"

#include <algorithm>

namespace {

constexpr UINT kZoomInButton = 1035;
constexpr UINT kZoomOutButton = 1037;
constexpr UINT kStartHighLightSet = 33421;

// Whether every clip of the two timelines holds its markers at the same times.
bool SameClipMarkers(const CTimeline& a, const CTimeline& b)
{
    // Tracks and clips are paired by their index, not by id, so the counts must agree before the
    // walk starts. Two tracks against three give false at once.
    if (a.m_Tracks.GetCount() != b.m_Tracks.GetCount())
        return false;
    for (int32_t t = 0; const CTrack* x = a.m_Tracks.GetAt(t); ++t) {
        const CTrack* y = b.m_Tracks.GetAt(t);
        if (y == nullptr || x->m_Components.GetCount() != y->m_Components.GetCount())
            return false;
        // The loop runs until GetAt gives null. Only marker times are compared, so a clip that was
        // merely moved or trimmed does not count as changed here.
        for (int32_t i = 0; const CComponent* c = x->m_Components.GetAt(i); ++i) {
            const CComponent* d = y->m_Components.GetAt(i);
            if (d == nullptr || !SameMarkerTimes(c->m_Markers, d->m_Markers))
                return false;
        }
    }
    return true;
}

// The clip a Shift-click range starts from and the clip clicked last.
struct ShiftSelectAnchor {
    // Zero in either id means that none is set.
    int64_t anchorId = 0;
    int64_t clickedId = 0;
    int64_t anchorStart = 0;
    int64_t anchorStop = 0;
    int64_t clickedStart = 0;
    int64_t clickedStop = 0;
};
ShiftSelectAnchor g_ShiftSelectAnchor;

// The lock covers only the read and is let go before the caller acts on the answer.
bool HighlightActive()
{
    CLightLockHolder hold(g_HighlightRange.lock);
    return g_HighlightRange.active != 0;
}

}  // namespace

// Gives back a list of its own, so the caller can run the windows' handlers without holding
// m_TrackWindowsLock. The list is empty when the point lies outside every track.
std::vector<CTimelineBaseTrack*> CTimelineView::TrackWindowsAt(POINT client)
{
    std::vector<CTimelineBaseTrack*> found;
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        if (window->HitTest(client.x, client.y, nullptr))
            found.push_back(window);
    return found;
}

// The other windows are picked out under the lock and cleared after it is released. With an empty
// list every track window is cleared, which is what a press outside the tracks does.
void CTimelineView::ClearLevelSelectionsBut(const std::vector<CTimelineBaseTrack*>& pressed)
{
    std::vector<CTimelineBaseTrack*> others;
    {
        CLightLockHolder hold(m_TrackWindowsLock);
        for (CTimelineBaseTrack* window : m_TrackWindows)
            if (std::find(pressed.begin(), pressed.end(), window) == pressed.end())
                others.push_back(window);
    }
    for (CTimelineBaseTrack* window : others)
        window->ClearLevelSelections();
}

void CTimelineView::OnLButtonDown(UINT flags, CPoint point)
{
    if (HighlightActive())
        OnClearHighLightSet();
    if (g_EditState == EDIT_STATE_BLOCKED) {
        ::SetCursor(g_hArrowCursor);
        return;
    }
    const bool ctrl = (flags & MK_CONTROL) != 0;
    const bool shift = (flags & MK_SHIFT) != 0;
    CComponent current;
    int64_t currentBefore = 0;
    // Read before the track windows get the press, because their handlers may make another clip
    // current. The Ctrl branch further down needs to know which clip was current until now.
    if (ctrl && GetFocusedComponent(&current))
        currentBefore = current.id;
    InvalidateTrackHeaders();
    if (!shift) {
        // A press without Shift drops the range, so the next Shift-click starts from a new anchor.
        g_ShiftSelectAnchor.anchorId = g_ShiftSelectAnchor.clickedId = 0;
    } else if (GetFocusedComponent(&current)) {
        if (g_ShiftSelectAnchor.anchorId == 0)
            g_ShiftSelectAnchor.anchorId = current.id;
        // These are the times of the clip that was current before this press. With no current clip
        // they stay as the last Shift-click left them.
        g_ShiftSelectAnchor.anchorStart = static_cast<int64_t>(current.start);
        g_ShiftSelectAnchor.anchorStop = static_cast<int64_t>(current.stop);
    }
    // With the capture held, moves and the release reach this window even when the pointer leaves
    // it. OnLButtonUp lets it go again through ReleaseDragCapture.
    if (m_hWnd && ::GetCapture() != m_hWnd)
        SetCapture();
    // While a group move is under way a press only ends it; no track window sees the press and the
    // selection stays as it is.
    if (g_EditState == EDIT_STATE_GROUP_MOVE) {
        SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP, 0);
        return;
    }
    // The windows are gathered first: their handlers call back into the view.
    const std::vector<CTimelineBaseTrack*> pressed = TrackWindowsAt(point);
    // Pressed windows are left out because their own handler, called next, deals with the press.
    ClearLevelSelectionsBut(pressed);
    for (CTimelineBaseTrack* window : pressed)
        window->OnLButtonDown(flags, point.x, point.y);
    if (g_EditState == EDIT_STATE_ZOOM_TOOL) {
        ::SetCursor(g_hZoomCursor);
        // Posted, not sent, so the zoom window handles it only after this handler has gone on. The
        // track windows have had the press by then.
        if (g_pActiveZoom && g_pActiveZoom->GetSafeHwnd())
            g_pActiveZoom->PostMessage(WM_COMMAND, kZoomInButton, 0);
        CCustomFormView::OnLButtonDown(flags, point);
        return;
    }
    if (!pressed.empty()) {
        // Asked again, since the handlers just called may have changed the current clip.
        const bool hasCurrent = GetFocusedComponent(&current) != FALSE;
        if (shift) {
            if (hasCurrent && g_ShiftSelectAnchor.anchorId != 0) {
                g_ShiftSelectAnchor.clickedId = current.id;
                g_ShiftSelectAnchor.clickedStart = static_cast<int64_t>(current.start);
                g_ShiftSelectAnchor.clickedStop = static_cast<int64_t>(current.stop);
                // The range spans both clips whichever was clicked first: with an anchor at
                // 5000-6000 and a click on 1000-2000 it runs from 1000 to 6000. While a level
                // point or line is hovered, the click is noted but the selection is left alone.
                if (!g_DragContext.pointHover && !g_DragContext.lineHover)
                    SelectRangeOnTracks(std::min(g_ShiftSelectAnchor.anchorStart, g_ShiftSelectAnchor.clickedStart),
                                        std::max(g_ShiftSelectAnchor.anchorStop, g_ShiftSelectAnchor.clickedStop),
                                        pressed);
            } else if (hasCurrent) {
                // The first Shift-click with nothing current before it makes the clicked clip the
                // anchor. No range is selected yet.
                g_ShiftSelectAnchor.anchorId = current.id;
                g_ShiftSelectAnchor.clickedId = 0;
            } else {
                g_ShiftSelectAnchor.anchorId = g_ShiftSelectAnchor.clickedId = 0;
            }
        } else if (ctrl && hasCurrent) {
            // Only a clip that was current before the press and still is loses its group.
            // Ctrl-click on another clip changes the current clip, so the ids differ and just the
            // frames are redrawn.
            if (current.id == currentBefore) {
                CComponentList group;
                GetLinkedComponents(current.id, current.linkedId, current.type, &group, FALSE);
                for (int32_t i = 0; const CComponent* clip = group.GetAt(i); ++i)
                    SetComponentSelState(clip->id, 0);
            }
            RedrawSelectionFrames();
        }
        return;
    }
    // Reached only when no track was hit. Ctrl keeps the selection, and so does a marker hit,
    // which would otherwise lose it as the marker is grabbed.
    if (!ctrl && !g_DragContext.markerHit) {
        UnselectAll();
        if (m_hWnd)
            Invalidate(TRUE);
    }
    CCustomFormView::OnLButtonDown(flags, point);
}

void CTimelineView::OnRButtonDown(UINT flags, CPoint point)
{
    if (g_EditState == EDIT_STATE_BLOCKED) {
        ::SetCursor(g_hArrowCursor);
        return;
    }
    if (g_EditState == EDIT_STATE_GROUP_MOVE) {
        SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP, 0);
        return;
    }
    if (g_pPlayKernel) {
        // An active highlight is cleared before the command starts a new one. SendMessage returns
        // only when the command is done, so this comes ahead of the track windows' own handling of
        // the press.
        if (HighlightActive())
            OnClearHighLightSet();
        SendMessage(WM_COMMAND, kStartHighLightSet, 0);
    }
    const std::vector<CTimelineBaseTrack*> pressed = TrackWindowsAt(point);
    ClearLevelSelectionsBut(pressed);
    for (CTimelineBaseTrack* window : pressed)
        window->OnRButtonDown(flags, point.x, point.y);
    if (g_EditState == EDIT_STATE_ZOOM_TOOL) {
        ::SetCursor(g_hZoomCursor);
        // The right button zooms out where the left one zooms in, again by a posted command.
        if (g_pActiveZoom && g_pActiveZoom->GetSafeHwnd())
            g_pActiveZoom->PostMessage(WM_COMMAND, kZoomOutButton, 0);
        return;
    }
    InvalidateTrackHeaders();
    // The track windows under the pointer have had the press.
    if (!pressed.empty())
        return;
    if (!(flags & MK_CONTROL)) {
        UnselectAll();
        if (m_hWnd)
            Invalidate(TRUE);
    }
    CCustomFormView::OnRButtonDown(flags, point);
}

void CTimelineView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (g_EditState == EDIT_STATE_GROUP_MOVE) {
        SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE_GROUP, 0);
        return;
    }
    if (CTimelineBaseTrack* window = TrackWindowAt(point)) {
        window->OnLButtonDblClk(flags, point.x, point.y);
        // A double click inside a track normally ends with that track. On a marker or a level
        // point it goes on to the base class as well.
        if (!g_DragContext.markerHit && !g_DragContext.pointHover)
            return;
    } else if (!(flags & MK_CONTROL) && !g_DragContext.markerHit) {
        UnselectAll();
        if (m_hWnd)
            Invalidate(TRUE);
    }
    CCustomFormView::OnLButtonDblClk(flags, point);
}

void CTimelineView::OnLButtonUp(UINT flags, CPoint point)
{
    g_ManualScroll = 0;
    if (g_pPlayKernel)
        g_pPlayKernel->EndClipPreview();
    // The ghosts go before any test of the edit state, so a release clears them in the blocked and
    // zoom states too. Counting and removing share one lock; the redraw waits until it is
    // released.
    bool ghosts;
    {
        CLightLockHolder hold(g_DragGhostClips.m_OuterLock);
        ghosts = g_DragGhostClips.GetCount() > 0;
        if (ghosts)
            g_DragGhostClips.RemoveAll();
    }
    if (ghosts && m_hWnd)
        Invalidate(TRUE);
    if (g_EditState == EDIT_STATE_BLOCKED) {
        ::SetCursor(g_hArrowCursor);
        return;
    }
    if (g_EditState == EDIT_STATE_ZOOM_TOOL) {
        ReleaseDragCapture();
        ::SetCursor(g_hZoomCursor);
        CCustomFormView::OnLButtonUp(flags, point);
        SetFocus();
        return;
    }
    if (g_pPlayKernel)
        g_pPlayKernel->EndScrub();
    // OnMarkerEndMove sets the state to idle, so the steps below no longer see a marker drag, and
    // letting go of the capture does not end it a second time.
    if (g_EditState == EDIT_STATE_MARKER_DRAG)
        OnMarkerEndMove();
    // A level drag gets the release first, even when the pointer has moved over another track.
    // Only if it does not take it does the track under the pointer get its turn.
    if (RouteLevelDrag(WM_LBUTTONUP, flags, point)) {
        ReleaseDragCapture();
        return;
    }
    if (CTimelineBaseTrack* window = TrackWindowAt(point)) {
        window->OnLButtonUp(flags, point.x, point.y);
        ReleaseDragCapture();
        return;
    }
    if (g_EditState == EDIT_STATE_RUBBER_BAND) {
        SelectInRubberBand();
        g_DragContext.Clear();
        // This must come before ReleaseDragCapture at the end, which returns without letting go
        // while the rubber-band state is set.
        g_EditState = EDIT_STATE_IDLE;
        OnUpdateParentSelection();
        RefreshView();
    } else {
        // Each end command runs only while its state still holds.
        const struct {
            int state;
            UINT command;
        } ends[] = {{EDIT_STATE_VAR_IN, ID_TIMELINE_END_SET_VAR_IN}, {EDIT_STATE_VAR_OUT, ID_TIMELINE_END_SET_VAR_OUT},
                    {EDIT_STATE_SET_IN, ID_TIMELINE_END_SET_IN},     {EDIT_STATE_SET_OUT, ID_TIMELINE_END_SET_OUT},
                    {EDIT_STATE_DRAGGING, ID_TIMELINE_END_MOVE},     {EDIT_STATE_RAZOR, ID_TIMELINE_END_SCISSOR},
                    {EDIT_STATE_GROUP_MOVE, ID_TIMELINE_END_MOVE_GROUP}, {EDIT_STATE_LEVEL_DRAG, ID_LEVEL_ENDMOVE}};
        // The state is read anew for each row, because SendMessage runs the command at once and
        // the command may change it. A command that sets the state to idle keeps the later rows
        // from running.
        for (const auto& end : ends)
            if (g_EditState == end.state)
                SendMessage(WM_COMMAND, end.command, 0);
        // Set whatever the commands did, so no drag state outlives the release.
        g_EditState = EDIT_STATE_IDLE;
        g_VarSpeedTrimMode = 0;
    }
    ReleaseDragCapture();
    CCustomFormView::OnLButtonUp(flags, point);
}

// Clears the whole selection first, on the other tracks too, then selects in the given windows the
// clips lying wholly between the two times. A clip that only reaches into the range stays
// unselected.
void CTimelineView::SelectRangeOnTracks(int64_t from, int64_t to, const std::vector<CTimelineBaseTrack*>& windows)
{
    UnselectAll();
    if (m_hWnd)
        Invalidate(TRUE);
    for (CTimelineBaseTrack* window : windows)
        window->SelectRangeAndRedraw(from, to);
}

void CTimelineView::ReleaseDragCapture()
{
    // Letting go of the capture ends a drag state still set (OnCaptureChanged),
    // so it goes only after the release has ended the drag; the rubber band
    // is left to its end command, which lets go itself.
    if (g_EditState == EDIT_STATE_RUBBER_BAND)
        return;
    // Another window may have taken the capture meanwhile; in that case it is left alone.
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

// --- The clip-marker drag ---

void CTimelineView::OnClipMarkerStartMove()
{
    // A drag still open is finished first. Otherwise its starting timeline would be overwritten
    // below and its undo entry lost.
    if (g_EditState == EDIT_STATE_MARKER_DRAG)
        OnMarkerEndMove();
    g_EditState = EDIT_STATE_MARKER_DRAG;
    if (!g_pProject)
        return;
    // The timeline as the drag found it: the undo entry, made at the end
    // when the markers moved.
    CLightLockHolder hold(m_TimelineLock);
    // The project's timeline is fetched anew before the snapshot, so edits made since the last
    // fetch do not end up in the marker move's undo entry.
    g_pProject->GetTimeline(&m_Timeline);
    m_MarkerDragStart = m_Timeline;
}

void CTimelineView::OnMarkerDragUpdate()
{
    // A step posted before the drag ended must not move the markers again.
    if (g_EditState != EDIT_STATE_MARKER_DRAG)
        return;
    // -1 stands for no frame. A value of 0 or more after the loop comes from this step, so an old
    // position is not located again.
    g_DragContext.markerFrame = -1;
    {
        CLightLockHolder hold(m_TrackWindowsLock);
        for (CTimelineBaseTrack* window : m_TrackWindows)
            window->ApplyMarkerDrag();
    }
    if (g_DragContext.markerFrame >= 0 && g_pPlayKernel)
        g_pPlayKernel->LocateFrame(g_DragContext.markerFrame);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTimelineView::OnMarkerEndMove()
{
    // Set first, so that update steps still waiting in the queue are dropped by
    // OnMarkerDragUpdate.
    g_EditState = EDIT_STATE_IDLE;
    if (!g_pProject)
        return;
    {
        // The markers are committed before the timeline is fetched below; the comparison would
        // otherwise not see their new times. This lock is released before m_TimelineLock is taken.
        CLightLockHolder hold(m_TrackWindowsLock);
        for (CTimelineBaseTrack* window : m_TrackWindows)
            window->CommitMarkers();
    }
    {
        CLightLockHolder hold(m_TimelineLock);
        g_pProject->GetTimeline(&m_Timeline);
        // An undo entry is made only if the same timeline is still open and some marker time
        // differs. A click on a marker without moving it leaves none.
        if (m_MarkerDragStart.id == m_Timeline.id && !SameClipMarkers(m_MarkerDragStart, m_Timeline))
            g_pProject->PushUndo(&m_MarkerDragStart, "Move Marker", 1);
        // Marks the snapshot as used, so that a second call finds no matching id and pushes no
        // second entry.
        m_MarkerDragStart.id = 0;
    }
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
}
