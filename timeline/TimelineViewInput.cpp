// The editor view's own input: Esc and the razor keys, the middle-button
// zoom, the right-button release, mouse moves and the wheel, the rubber band
// and the group-move tool, the pointer moves that follow the play cursor and
// the snapping of the razor.

#include "app/ColorScheme.h"
#include "app/CursorSet.h"
#include "kernel/AppPlayKernel.h"
#include "model/MarkerPoint.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomScale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The zoom panel's "+" and "-" buttons.
constexpr UINT kZoomInButton = 1035;
constexpr UINT kZoomOutButton = 1037;
// A middle-button drag takes one zoom step per this many pixels.
constexpr int kZoomStepPixels = 30;
// Snapping reaches this many pixels either side.
constexpr double kSnapPixels = 7.0;

bool KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

int64_t FrameOfTime(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms);
    return tc.GetFrames();
}

// A dotted outline in XOR, closed so that each corner pixel is drawn once:
// the same call again takes it all away.
void XorOutline(CDC* dc, const RECT& r)
{
    CPen pen(PS_DOT, 1, COLOR_TIM_CURSOR);
    CPen* oldPen = dc->SelectObject(&pen);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->SetROP2(R2_XORPEN);
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    dc->SetROP2(R2_COPYPEN);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldPen);
}

}  // namespace

CTimelineBaseTrack* CTimelineView::TrackWindowAt(POINT client)
{
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        if (window->HitTest(client.x, client.y, nullptr))
            return window;
    return nullptr;
}

// --- Keys ---

BOOL CTimelineView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        const UINT key = static_cast<UINT>(pMsg->wParam);
        if (key == VK_ESCAPE) {
            EndToolStates();
            ::SetCursor(g_hArrowCursor);
            OnClearHighLightSet();
            if (m_RubberBandShown)
                RefreshView();
        } else if (g_EditState == EDIT_STATE_RAZOR && g_pPlayKernel) {
            const double frame = g_pPlayKernel->GetCurrentFrame();
            if (key == VK_RETURN) {
                CutAtPlayPosition();
            } else if (key == VK_LEFT || key == VK_RIGHT) {
                MovePointerToTime(frame, FALSE);
                InvalidateTrackHeaders();
            }
        }
    }
    return CCustomFormView::PreTranslateMessage(pMsg);
}

// --- Mouse ---

void CTimelineView::OnMButtonDown(UINT flags, CPoint point)
{
    bool highlighted;
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        highlighted = g_HighlightRange.active != 0;
    }
    if (highlighted)
        OnClearHighLightSet();
    const bool playing = g_pPlayKernel && g_pPlayKernel->GetState() == KERNEL_PLAYING;
    if (!playing && !(flags & MK_SHIFT)) {
        // The press selects and places the play cursor as a left click would.
        // The windows are gathered first: their handlers call back into the view.
        std::vector<CTimelineBaseTrack*> pressed;
        {
            CLightLockHolder hold(m_TrackWindowsLock);
            for (CTimelineBaseTrack* window : m_TrackWindows)
                if (window->HitTest(point.x, point.y, nullptr))
                    pressed.push_back(window);
        }
        for (CTimelineBaseTrack* window : pressed)
            window->OnLButtonDown(flags, point.x, point.y);
    }
    if (g_EditState != EDIT_STATE_MIDDLE_ZOOM) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        g_DragContext.anchorFrame = cursor.x;
        g_EditState = EDIT_STATE_MIDDLE_ZOOM;
        ::SetCursor(g_hZoomCursor);
    }
    // The release must reach this view wherever the pointer goes meanwhile.
    if (m_hWnd && ::GetCapture() != m_hWnd)
        SetCapture();
    InvalidateTrackHeaders();
    CCustomFormView::OnMButtonDown(flags, point);
}

void CTimelineView::OnMButtonUp(UINT flags, CPoint point)
{
    if (g_EditState == EDIT_STATE_MIDDLE_ZOOM) {
        ::SetCursor(g_hArrowCursor);
        g_EditState = EDIT_STATE_IDLE;
        g_DragContext.anchorFrame = 0;
        SetFocus();
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        return;
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CCustomFormView::OnMButtonUp(flags, point);
}

void CTimelineView::OnRButtonUp(UINT flags, CPoint point)
{
    g_ManualScroll = 0;
    const int state = g_EditState;
    if (state == EDIT_STATE_BLOCKED) {
        ::SetCursor(g_hArrowCursor);
        return;
    }
    if (state == EDIT_STATE_ZOOM_TOOL) {
        ::SetCursor(g_hZoomCursor);
        CCustomFormView::OnRButtonUp(flags, point);
        SetFocus();
        return;
    }
    bool marking, moved;
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        marking = g_HighlightRange.dragging != 0;
        moved = g_HighlightRange.endMs != g_HighlightRange.startMs;
    }
    if (marking) {
        if (moved) {
            OnEndHighLightSet();
            return;
        }
        OnClearHighLightSet();
    }
    if (CTimelineBaseTrack* window = TrackWindowAt(point)) {
        window->OnRButtonUp(flags, point.x, point.y);
        return;
    }
    CCustomFormView::OnRButtonUp(flags, point);
}

void CTimelineView::OnMouseMove(UINT flags, CPoint point)
{
    if (g_DragContext.ignoreMoves > 0) {
        --g_DragContext.ignoreMoves;
        CCustomFormView::OnMouseMove(flags, point);
        return;
    }
    const int state = g_EditState;
    if (state == EDIT_STATE_BLOCKED) {
        ::SetCursor(g_hArrowCursor);
        CCustomFormView::OnMouseMove(flags, point);
        return;
    }
    bool marking;
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        marking = g_HighlightRange.dragging != 0;
    }
    if (marking)
        OnUpdateHighLightSet();
    if (state == EDIT_STATE_MIDDLE_ZOOM) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        const double step = cursor.x - g_DragContext.anchorFrame;
        if (std::fabs(step) > kZoomStepPixels) {
            g_DragContext.anchorFrame = cursor.x;
            if (g_pActiveZoom && g_pActiveZoom->m_hWnd) {
                g_pActiveZoom->PostMessage(WM_COMMAND, step > 0 ? kZoomInButton : kZoomOutButton, 0);
                Invalidate(TRUE);
            }
        }
        ::SetCursor(g_hZoomCursor);
        return;
    }
    if (state == EDIT_STATE_ZOOM_TOOL) {
        ::SetCursor(g_hZoomCursor);
        return;
    }
    if (RouteLevelDrag(WM_MOUSEMOVE, flags, point))
        return;
    if (g_pPlayKernel && g_pPlayKernel->IsScrubbing()) {
        InvalidateTrackHeaders();
        if (!KeyHeld(VK_LBUTTON))
            g_pPlayKernel->EndScrub();
    }
    CTimelineBaseTrack* window = TrackWindowAt(point);
    if (!window) {
        CCustomFormView::OnMouseMove(flags, point);
        return;
    }
    window->OnMouseMove(flags, point.x, point.y);
    if (g_EditState == EDIT_STATE_RAZOR && !(flags & MK_CONTROL)) {
        const int64_t snapped = FindSnapPoint(static_cast<int64_t>(g_DragContext.currentFrame), &g_StaticClips);
        if (snapped >= 0) {
            g_DragContext.currentFrame = static_cast<double>(snapped);
            SeekPlayer(snapped);
        }
    }
}

BOOL CTimelineView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const int notches = delta / 120;
    if (g_EditState == EDIT_STATE_RAZOR) {
        if (g_pPlayKernel)
            MovePointerToTime(g_pPlayKernel->GetCurrentFrame() - notches, FALSE);
        return TRUE;
    }
    POINT client = point;   // the wheel comes with screen coordinates
    if (m_hWnd)
        ScreenToClient(&client);
    if (flags & MK_CONTROL) {
        if (CTimelineBaseTrack* window = TrackWindowAt(client)) {
            window->OnMouseWheel(flags, static_cast<short>(-delta), client);
            return TRUE;
        }
    }
    if (flags & MK_SHIFT) {
        if (CWnd* host = Host())
            host->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(-notches)),
                              reinterpret_cast<LPARAM>(m_hWnd));
        return TRUE;
    }
    const BOOL consumed = CCustomFormView::OnMouseWheel(flags, delta, point);
    RelayoutTracks(0);
    PostToHost(ID_TIMELINE2_UPDATE_CURSOR);
    return consumed;
}

void CTimelineView::OnCaptureChanged(CWnd* wnd)
{
    // The ends of our drags set the state back before they let go of the
    // capture; a drag state still set here lost its release.
    // A level drag keeps what the user dragged, as its release would.
    if (g_EditState == EDIT_STATE_LEVEL_DRAG)
        OnLevelEndMove();
    const int state = g_EditState;
    // A clip-marker drag cut off ends as a release would: its markers go to
    // the project under the drag's own undo entry, not a later click's.
    if (state == EDIT_STATE_MARKER_DRAG) {
        OnMarkerEndMove();
        ::SetCursor(g_hArrowCursor);
    }
    if (ResetEditStateOnCaptureLost()) {
        ::SetCursor(g_hArrowCursor);
        g_DragContext.pendingDrag = 0;
        if (g_pPlayKernel && g_pPlayKernel->IsScrubbing())
            g_pPlayKernel->EndScrub();
        if (state == EDIT_STATE_RUBBER_BAND || m_RubberBandShown)
            RefreshView();
    }
    CCustomFormView::OnCaptureChanged(wnd);
}

// --- The pointer ---

void CTimelineView::MovePointerToTime(double frame, BOOL press)
{
    if (m_hWnd) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        // On the play cursor's own pixel.
        POINT screen{XOfFrame(frame), 0};
        ClientToScreen(&screen);
        screen.y = cursor.y;
        // Placing the pointer brings one move of its own, which is not the user's.
        const HWND target = ::GetCapture() ? ::GetCapture() : ::WindowFromPoint(screen);
        if (target == m_hWnd)
            g_DragContext.ignoreMoves = 1;
        ::SetCursorPos(screen.x, screen.y);
        if (press) {
            // The press goes to the track windows themselves: a synthetic
            // button would stay down, and its drag with it.
            POINT client = screen;
            ScreenToClient(&client);
            if (CTimelineBaseTrack* track = TrackWindowAt(client))
                track->OnLButtonDown(MK_LBUTTON, client.x, client.y);
        }
    }
    g_DragContext.anchorFrame = g_DragContext.currentFrame = frame;
    g_DragContext.frameOffset = 0;
    // While it plays the pointer only follows: locating to the frame on
    // screen would pull the playing clock back each time.
    if (g_pPlayKernel && g_EditState != EDIT_STATE_DRAGGING && g_pPlayKernel->GetState() != KERNEL_PLAYING) {
        g_pPlayKernel->BeginScrub();
        g_pPlayKernel->LocateFrame(frame);
    }
}

void CTimelineView::MovePointerToTrackTime(int64_t frame, int track, BOOL press)
{
    if (m_hWnd) {
        float ppf = 0;
        int left = 0;
        GetTrackGeometry(&ppf, &left);
        RECT window{};
        GetWindowRect(&window);
        int windowIndex = -1;
        {
            CLightLockHolder hold(m_TrackWindowsLock);
            for (size_t w = 0; w < m_WindowTracks.size(); ++w)
                if (m_WindowTracks[w] == track)
                    windowIndex = static_cast<int>(w);
        }
        RECT trackRect{};
        const int y = GetTrackScreenRect(windowIndex, &trackRect) == 0 ? (trackRect.top + trackRect.bottom) / 2 : window.top;
        const POINT screen{static_cast<LONG>(static_cast<double>(frame) * ppf + left - m_ScrollX + window.left + 1.0), y};
        ::SetCursorPos(screen.x, screen.y);
        if (press) {
            // The track hears the press and then a move, as a drag begins.
            POINT client = screen;
            ScreenToClient(&client);
            if (CTimelineBaseTrack* pressed = TrackWindowAt(client)) {
                pressed->OnLButtonDown(MK_LBUTTON, client.x, client.y);
                pressed->OnMouseMove(MK_LBUTTON, client.x, client.y);
            }
        }
    }
    g_DragContext.frameOffset = 0;
    g_DragContext.originTrack = g_DragContext.currentTrack = track;
    g_DragContext.anchorFrame = g_DragContext.currentFrame = static_cast<double>(frame);
    if (g_pPlayKernel && g_EditState != EDIT_STATE_DRAGGING) {
        g_pPlayKernel->BeginScrub();
        g_pPlayKernel->LocateFrame(static_cast<double>(frame));
    }
}

int64_t CTimelineView::FindSnapPoint(int64_t frame, CComponentList* clips)
{
    float ppf = 0;
    GetTrackGeometry(&ppf, nullptr);
    if (ppf == 0)
        ppf = 1;
    double limit = kSnapPixels / ppf;
    int64_t result = -1;
    // Strictly nearer only: on a tie the earlier candidate stays.
    auto consider = [&](int64_t candidate) {
        const double distance = std::fabs(static_cast<double>(frame - candidate));
        if (distance < limit) {
            limit = distance;
            result = candidate;
        }
    };
    if (g_pProject) {
        CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
        for (int32_t i = 0; const CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(i); ++i) {
            const int64_t ms = marker->time;
            consider(FrameOfTime(static_cast<double>(ms)));
        }
    }
    if (clips) {
        CLightLockHolder outer(clips->m_OuterLock);
        for (int32_t i = 0; const CComponent* clip = clips->GetAt(i); ++i) {
            const double start = clip->start;
            const double stop = clip->stop;
            consider(FrameOfTime(start));
            consider(FrameOfTime(stop));
        }
    }
    return result;
}

void CTimelineView::SeekPlayer(int64_t frame)
{
    if (!g_pPlayKernel || g_EditState == EDIT_STATE_DRAGGING)
        return;
    g_pPlayKernel->BeginScrub();
    g_pPlayKernel->LocateFrame(static_cast<double>(frame));
}

// --- The rubber band ---

void CTimelineView::DrawRubberBand(CDC* dc, BOOL eraseOnly)
{
    if (g_EditState != EDIT_STATE_RUBBER_BAND || g_DragContext.source != 0)
        return;
    const RECT band{g_DragContext.bandAnchorX, g_DragContext.bandAnchorY, g_DragContext.bandCurrentX,
                    g_DragContext.bandCurrentY};
    const bool flat = band.right == band.left || band.bottom == band.top;
    if (flat && !m_RubberBandShown)
        return;
    if (m_RubberBandShown && std::memcmp(&band, &m_RubberBandRect, sizeof band) == 0)
        return;
    CDC* own = nullptr;
    if (!dc) {
        if (!m_hWnd)
            return;
        dc = own = GetDC();
        if (!dc)
            return;
    }
    if (m_RubberBandShown) {
        XorOutline(dc, m_RubberBandRect);
        m_RubberBandShown = 0;
    }
    // A band folded flat is only taken away.
    if (!eraseOnly && !flat) {
        m_RubberBandRect = band;
        XorOutline(dc, band);
        m_RubberBandShown = 1;
    }
    if (own)
        ReleaseDC(own);
}

void CTimelineView::RepaintRubberBand(CDC* dc)
{
    if (m_RubberBandShown && dc)
        XorOutline(dc, m_RubberBandRect);
}

void CTimelineView::OnStartMultiSel()
{
    if (g_pPlayKernel)
        g_pPlayKernel->Pause();
    g_EditState = EDIT_STATE_RUBBER_BAND;
}

void CTimelineView::OnEndMultiSel()
{
    SelectInRubberBand();
    g_DragContext.Clear();
    g_EditState = EDIT_STATE_IDLE;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    OnUpdateParentSelection();
    RefreshView();
}

void CTimelineView::OnGroupMoveTool()
{
    MovePointerToTrackTime(static_cast<int64_t>(g_DragContext.currentFrame), g_DragContext.originTrack, FALSE);
    g_EditState = EDIT_STATE_GROUP_MOVE;
    m_GroupMoveClips.RemoveAll();   // a press whose release never came picks nothing for this one
    ::SetCursor(g_hGroupMoveCursor);
}
