// The ruler's mouse: seeking on the scale, the bars' own input, ruler marker
// selection and the context menu.

#include "timeline/TimelineTimeBand.h"

#include "app/CursorSet.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "res/CommandIds.h"
#include "res/TimelineResource.h"
#include "timeline/EditState.h"
#include "timeline/TimelineTracks.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cmath>

namespace {
// The y that marker hits are measured from: the base of the triangles.
constexpr int kMarkerHitY = 39;
// The hit test compares a distance cut to a whole number and includes the radius itself, so a
// point just under 7 pixels away still hits.
constexpr int kMarkerHitRadius = 6;
// Markers this close (ms) to either end of a Shift range are selected with it.
constexpr double kRangeSlackMs = 7;

// The high bit says the key is down; the low bit is only its toggle state and is masked off.
bool KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// The walk stops at the first null from GetAt, so an empty list counts 0.
int SelectedCount(const CMarkerPointList& markers)
{
    CLightLockHolder outer(markers.m_OuterLock);
    int n = 0;
    for (int32_t i = 0; const CMarkerPoint* marker = markers.GetAt(i); ++i)
        n += marker->selected ? 1 : 0;
    return n;
}
}  // namespace

// Returns the index of the marker nearest to the point, or -1. The index counts in
// m_Timeline.m_Markers as they stand now, so use it before the list can change.
int CTimelineTimeBand::HitTestMarker(int x, int y)
{
    CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
    int best = -1;
    int bestDistance = kMarkerHitRadius;
    for (int32_t i = 0; const CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(i); ++i) {
        // The time goes through whole frames first, then scale and scroll. A marker on frame 100
        // at 2 pixels per frame with a scroll of 50 lies at x 150; a press at 153, 43 is then 3
        // and 4 pixels off, distance 5, a hit.
        const int mx = static_cast<int>(static_cast<double>(FrameOfMs(static_cast<double>(marker->time))) *
                                            m_PixelsPerFrame -
                                        m_ScrollX);
        const double dx = mx - x;
        const double dy = kMarkerHitY - y;
        const int d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        // On equal distances the later marker wins.
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Only adds to the selection and takes its ends in either order: 5000 and 2000 select from 1993 to
// 5007. The project is not told, so the caller has to store the markers.
void CTimelineTimeBand::SelectMarkersInRange(double a, double b)
{
    const double from = std::min(a, b) - kRangeSlackMs;
    const double to = std::max(a, b) + kRangeSlackMs;
    {
        CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
        for (int32_t i = 0; CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(i); ++i) {
            const double t = static_cast<double>(marker->time);
            if (t >= from && t <= to)
                marker->selected = 1;
        }
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

// The markers are read again before they are changed, so the write at the end does not put back an
// older list. Marker changes that were not stored are given up.
void CTimelineTimeBand::DeselectAllMarkers()
{
    if (g_pProject)
        g_pProject->GetTimelineMarkers(&m_Timeline);
    // Only a selection cleared is written: a click beside unselected markers
    // leaves the project unmodified.
    int32_t count = 0;
    {
        // The lock covers just the walk and is let go before the project is called.
        CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
        for (int32_t i = 0; CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(i); ++i) {
            count += marker->selected ? 1 : 0;
            marker->selected = 0;
        }
    }
    if (count > 0 && g_pProject)
        g_pProject->SetTimelineMarkers(&m_Timeline);
    if (m_hWnd)
        Invalidate(FALSE);
}

// Takes an absolute frame and adds no frameOffset, unlike SeekToX. BeginMovieUpdate relies on this
// when it passes a snapped frame.
void CTimelineTimeBand::LocateScrub(int64_t frame)
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Pause();
    g_pPlayKernel->BeginScrub();
    g_pPlayKernel->LocateFrame(static_cast<double>(frame));
}

// Turns a ruler x into a frame and sends the kernel there. It stays out of the way while the movie
// range is being moved, as that drag sets currentFrame itself.
void CTimelineTimeBand::SeekToX(int x)
{
    if (!g_pPlayKernel || g_EditState == EDIT_STATE_DRAGGING)
        return;
    int64_t frame;
    // Without a scale the division is impossible, so the current frame is kept, less the offset
    // that is added back below. Otherwise the nearest frame is taken, with a half going down: at 4
    // pixels per frame and a scroll of 100, x 31 gives 32.5 and frame 32, x 32 gives 32.75 and
    // frame 33.
    if (m_PixelsPerFrame == 0)
        frame = static_cast<int64_t>(g_pPlayKernel->GetCurrentFrame() - g_DragContext.frameOffset);
    else
        frame = static_cast<int64_t>(static_cast<double>(m_ScrollX + x - 1) / m_PixelsPerFrame + 0.499);
    // The drag context keeps the frame without frameOffset; only the kernel gets the sum.
    g_DragContext.currentFrame = static_cast<double>(frame);
    g_pPlayKernel->Pause();
    // The scrub stays open between moves; OnLButtonUp or a lost capture ends it.
    g_pPlayKernel->BeginScrub();
    g_pPlayKernel->LocateFrame(static_cast<double>(frame) + g_DragContext.frameOffset);
    PostMessage(WM_COMMAND, ID_TIMELINE2_UPDATE_RELATIVE_TC, 0);
}

// A press goes to the segment bar, then the movie bar, and only then to the scale and its markers.
void CTimelineTimeBand::OnLButtonDown(UINT flags, CPoint point)
{
    // With the capture the moves and the release still arrive when the mouse leaves the ruler.
    SetCapture();
    bool highlighted;
    {
        // Only the flag is read under the lock; Clear runs after it is released.
        CLightLockHolder hold(g_HighlightRange.lock);
        highlighted = g_HighlightRange.active != 0;
    }
    // A press on a bar also drops the highlight and widens the play range to the whole timeline.
    if (highlighted) {
        g_HighlightRange.Clear();
        if (g_pPlayKernel)
            g_pPlayKernel->SetRange(0, m_Timeline.length);
    }
    if (m_pSegmentBar && m_pSegmentBar->HitTest(point.x, point.y, nullptr)) {
        m_pSegmentBar->OnLButtonDown(flags, point.x, point.y);
        return;
    }
    if (m_pMovieBar && m_pMovieBar->HitTest(point.x, point.y, nullptr)) {
        m_pMovieBar->OnLButtonDown(flags, point.x, point.y);
        return;
    }

    // Cleared only for a press on the scale, since the bars have returned by now. It must come
    // before SeekToX, which fills currentFrame.
    g_DragContext.Clear();
    const bool ctrlFlag = (flags & MK_CONTROL) != 0;
    // With Ctrl held the press leaves the playhead alone, so markers can be added to a selection
    // without seeking.
    if (!ctrlFlag) {
        g_EditState = EDIT_STATE_CURSOR_DRAG;
        ::SetCursor(g_hSelectCursor);
        if (m_pMovieBar && point.x > m_pMovieBar->GetClipAreaLeft())
            SeekToX(point.x);
    }

    const bool ctrl = KeyHeld(VK_CONTROL);
    const bool shift = KeyHeld(VK_SHIFT);
    if (g_pProject)
        g_pProject->GetTimelineMarkers(&m_Timeline);
    // Counted before anything is deselected: the count decides below whether the hit marker
    // becomes the anchor of a Shift range or extends one.
    int selected = SelectedCount(m_Timeline.m_Markers);
    const int hit = HitTestMarker(point.x, point.y);
    if (hit < 0) {
        g_DragContext.markerHit = 0;
        if (!ctrl)
            DeselectAllMarkers();
        CChildDialog::OnLButtonDown(flags, point);
        return;
    }

    if (!ctrl && !shift) {
        DeselectAllMarkers();
        selected = 0;
    }
    g_DragContext.markerHit = 1;
    // When the setting asks for Shift, a press without it only selects the marker and starts no
    // marker drag.
    if (g_AppConfig.m_MainConfig.iUseShiftToUnlock == 0 || shift) {
        // Sent, not posted, so that the start of the move is handled before the marker is
        // selected. OnMarkerStartMove reads the timeline again, which could undo a selection made
        // earlier.
        SendMessage(WM_COMMAND, ID_MARKER_RLSTARTMOVE, 0);
        g_EditState = EDIT_STATE_MARKER_DRAG;
    }
    {
        CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
        if (CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(hit)) {
            const double time = static_cast<double>(marker->time);
            // Both frames start on the marker, not under the pointer, so the move begins with a
            // difference of 0.
            g_DragContext.anchorFrame = g_DragContext.currentFrame = static_cast<double>(FrameOfMs(time));
            g_DragContext.hitMarker = hit;
            marker->selected = 1;
            // The anchor stays while other markers are selected. A click at 1000 ms followed by a
            // Shift click at 4000 ms selects from 993 to 4007.
            if (selected == 0)
                m_MarkerAnchorTime = time;
            m_MarkerCurrentTime = time;
        }
    }
    if (selected > 0 && shift)
        SelectMarkersInRange(m_MarkerAnchorTime, m_MarkerCurrentTime);
    // The selection goes to the project too, because the next press reads the markers back from
    // there.
    if (g_pProject)
        g_pProject->SetTimelineMarkers(&m_Timeline);
    Invalidate(FALSE);
    CChildDialog::OnLButtonDown(flags, point);
}

// With no drag under way a marker takes precedence over the bars; during a drag the scale seeks
// along with the pointer.
void CTimelineTimeBand::OnMouseMove(UINT flags, CPoint point)
{
    const int state = g_EditState;
    if (state == EDIT_STATE_IDLE) {
        if (HitTestMarker(point.x, point.y) >= 0) {
            g_DragContext.markerHit = 1;
            ::SetCursor(g_hRulerCursor);
            return;
        }
        g_DragContext.markerHit = 0;
    } else if (state == EDIT_STATE_RUBBER_BAND) {
        return;
    } else if (state == EDIT_STATE_ZOOM_TOOL || state == EDIT_STATE_BLOCKED) {
        ::SetCursor(g_hArrowCursor);
        return;
    }
    if (m_pMovieBar && m_pMovieBar->HitTest(point.x, point.y, nullptr)) {
        m_pMovieBar->OnMouseMove(flags, point.x, point.y);
        return;
    }
    if (state != EDIT_STATE_IDLE) {
        SeekToX(point.x);
        ::SetCursor(g_hSelectCursor);
    } else {
        ::SetCursor(g_hArrowCursor);
    }
    // This follows SeekToX because the marker move is worked out from the currentFrame it has just
    // stored, less anchorFrame.
    if (state == EDIT_STATE_MARKER_DRAG) {
        g_DragContext.markerHit = HitTestMarker(point.x, point.y) >= 0 ? 1 : 0;
        SendMessage(WM_COMMAND, ID_MARKER_RLUPDATEMOVE, 0);
    }
}

void CTimelineTimeBand::OnLButtonUp(UINT flags, CPoint point)
{
    if (::GetCapture() == m_hWnd) {
        // ReleaseCapture calls OnCaptureChanged before it returns. The flag marks this as an
        // ordinary release, so the drag is not ended twice.
        m_ReleasingCapture = true;
        ::ReleaseCapture();
        m_ReleasingCapture = false;
    }
    if (g_pPlayKernel)
        g_pPlayKernel->EndScrub();
    PostMessage(WM_COMMAND, ID_REPOSITORY_FOCUS_TO_TIMELINE, 0);
    const int state = g_EditState;
    // A drag begun on the scale ends here wherever the button is let go: a
    // bar would end it without committing the markers' move.
    const bool scaleDrag = state == EDIT_STATE_CURSOR_DRAG || state == EDIT_STATE_MARKER_DRAG;
    if (!scaleDrag && m_pSegmentBar && m_pSegmentBar->HitTest(point.x, point.y, nullptr)) {
        m_pSegmentBar->OnLButtonUp(flags, point.x, point.y);
        return;
    }
    if (!scaleDrag && m_pMovieBar && m_pMovieBar->HitTest(point.x, point.y, nullptr)) {
        m_pMovieBar->OnLButtonUp(flags, point.x, point.y);
        return;
    }
    // A state without a case, such as the cursor drag, has nothing to commit and posts nothing.
    UINT ending = 0;
    switch (state) {
    case EDIT_STATE_RUBBER_BAND: ending = ID_TIMELINE_END_MULTI_SEL; break;
    case EDIT_STATE_VAR_IN: ending = ID_TIMELINE_END_SET_VAR_IN; break;
    case EDIT_STATE_VAR_OUT: ending = ID_TIMELINE_END_SET_VAR_OUT; break;
    case EDIT_STATE_SET_IN: ending = ID_TIMELINE_END_SET_IN; break;
    case EDIT_STATE_SET_OUT: ending = ID_TIMELINE_END_SET_OUT; break;
    case EDIT_STATE_DRAGGING: ending = ID_TIMELINE_END_MOVE; break;
    case EDIT_STATE_MARKER_DRAG: ending = ID_MARKER_RLENDMOVE; break;
    default: break;
    }
    // The command is posted, so its handler runs after the state below is reset and cannot learn
    // from g_EditState which drag it ends.
    if (ending)
        PostMessage(WM_COMMAND, ending, 0);
    if (state != EDIT_STATE_RUBBER_BAND)
        g_EditState = EDIT_STATE_IDLE;
    CChildDialog::OnLButtonUp(flags, point);
}

void CTimelineTimeBand::OnCaptureChanged(CWnd* wnd)
{
    // A drag that lost the mouse ends here, as its release would have ended
    // it; otherwise moves without a button would go on seeking.
    const int state = g_EditState;
    if (!m_ReleasingCapture && IsButtonDragState(state)) {
        if (g_pPlayKernel && g_pPlayKernel->IsScrubbing())
            g_pPlayKernel->EndScrub();
        // Called directly where a release would post commands, so the drag is committed before the
        // state is reset.
        switch (state) {
        case EDIT_STATE_SET_IN:
        case EDIT_STATE_SET_OUT:
        case EDIT_STATE_DRAGGING: EndMovieDrag(); break;
        case EDIT_STATE_MARKER_DRAG: OnMarkerEndMove(); break;
        default: break;
        }
        ResetEditStateOnCaptureLost();
        g_DragContext.pendingDrag = 0;
        ::SetCursor(g_hArrowCursor);
    }
    CChildDialog::OnCaptureChanged(wnd);
}

// Only markerHit and the cursor are brought up to date here; the selection and the playhead stay
// as the first press left them.
void CTimelineTimeBand::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (HitTestMarker(point.x, point.y) >= 0) {
        g_DragContext.markerHit = 1;
        ::SetCursor(g_hRulerCursor);
    } else {
        g_DragContext.markerHit = 0;
    }
    CChildDialog::OnLButtonDblClk(flags, point);
}

void CTimelineTimeBand::OnRButtonUp(UINT flags, CPoint point)
{
    if (m_pSegmentBar && m_pSegmentBar->HitTest(point.x, point.y, nullptr)) {
        m_pSegmentBar->OnRButtonUp(flags, point.x, point.y);
        return;
    }
    if (m_pMovieBar && m_pMovieBar->HitTest(point.x, point.y, nullptr)) {
        m_pMovieBar->OnRButtonUp(flags, point.x, point.y);
        return;
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_TIMELINE_RULER_MENU))
        return;
    // The popup belongs to the local menu, which lasts long enough because TrackPopupMenu returns
    // only after the popup has closed.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    POINT screen{};
    ::GetCursorPos(&screen);
    // The chosen command goes to the host when there is one, otherwise to the ruler.
    CWnd* owner = m_pHost ? m_pHost : this;
    popup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, screen.x, screen.y - 2, owner);
}

// Only ends the edit state; the playhead is not moved here.
void CTimelineTimeBand::OnGoToEnd() { g_EditState = EDIT_STATE_IDLE; }
