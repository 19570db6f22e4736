// The input side of a clip item: its hit zones and markers, the presses and
// moves its track hands on, the marker drag and the context menu. Every
// press selects the item and makes it current; the host carries out edits.

#include "timeline/ComponentBase.h"

#include "app/CursorSet.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/MarkerPoint.h"
#include "model/MarkerPointList.h"
#include "model/Project.h"
#include "res/CommandIds.h"
#include "res/TrackMenuIds.h"
#include "timeline/ComponentItems.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TrackInputCommands.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

CComponent g_MarkerSnapshot;

namespace {

// Edge zones are this many pixels wide.
constexpr int kEdgePixels = 4;
// A marker is hit within this many pixels of its anchor.
constexpr int kMarkerHitPixels = 7;
// Markers within this many ms of a Shift range join it.
constexpr double kMarkerRangeSlackMs = 7.0;
constexpr int kDragThreshold = 2;

bool KeyDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

double SpeedOf(const CComponent& clip) { return clip.speed > 0 ? static_cast<double>(clip.speed) : 1.0; }

}  // namespace

// --- Hit tests ---

int CComponentBase::HitTestZone(int x, int y)
{
    const int w = Width();
    if (x <= kEdgePixels)
        return 2;
    if (x >= w - kEdgePixels)
        return 3;
    return 1;
}

int CComponentBase::HitTestMarker(UINT flags, int x, int y)
{
    if (m_Mode == 1 || m_Clip.m_Markers.GetCount() == 0)
        return -1;
    const double speed = SpeedOf(m_Clip);
    const int h = Height();
    const double baseX =
        1 - static_cast<int>(static_cast<double>(FrameOfMs(m_Clip.trimIn)) * m_PixelsPerFrame / speed);
    int best = -1;
    int bestDistance = kMarkerHitPixels;
    CLightLockHolder hold(m_Clip.m_Markers.m_OuterLock);
    for (int32_t i = 0; i < m_Clip.m_Markers.GetCount(); ++i) {
        const CMarkerPoint* marker = m_Clip.m_Markers.GetAt(i);
        if (!marker)
            continue;
        const int ax = static_cast<int>(
            baseX + static_cast<double>(FrameOfMs(static_cast<double>(marker->time))) * m_PixelsPerFrame / speed);
        const int ay = h - 2;
        const double dx = x - ax, dy = y - ay;
        const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        // On an equal distance the later marker wins.
        if (distance < kMarkerHitPixels && distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best >= 0)
        g_DragContext.hitMarker = best;
    return best;
}

int64_t CComponentBase::FrameFromX(int x)
{
    if (m_PixelsPerFrame == 0)
        return 0;
    return static_cast<int64_t>((x + m_Origin) / m_PixelsPerFrame + 0.499);
}

void CComponentBase::ScrubToX(int x, BOOL relative)
{
    const bool moving = g_EditState == EDIT_STATE_DRAGGING;
    const double offset = g_DragContext.frameOffset;
    int64_t target = FrameFromX(x);
    if (relative) {
        const double base = moving || !g_pPlayKernel ? 0.0 : g_pPlayKernel->GetCurrentFrame() - offset;
        target = static_cast<int64_t>(base) + x;
    }
    g_DragContext.currentFrame = static_cast<double>(target);
    if (moving || !g_pPlayKernel)
        return;
    const double located = static_cast<double>(target) + offset;
    if (static_cast<int64_t>(g_pPlayKernel->GetCurrentFrame()) == static_cast<int64_t>(located))
        return;
    g_pPlayKernel->BeginScrub();
    g_pPlayKernel->LocateFrame(located);
    PostCommand(ID_TIMELINE2_UPDATE_CURSOR, FALSE);
}

void CComponentBase::UpdateZoneCursor(int x, int y)
{
    g_DragContext.hitZone = HitTestZone(x, y);
    ::SetCursor(g_hArrowCursor);
}

int CComponentBase::CountSelectedMarkers()
{
    int count = 0;
    CLightLockHolder hold(m_Clip.m_Markers.m_OuterLock);
    for (int32_t i = 0; i < m_Clip.m_Markers.GetCount(); ++i)
        if (const CMarkerPoint* marker = m_Clip.m_Markers.GetAt(i); marker && marker->selected)
            ++count;
    return count;
}

int CComponentBase::SelectMarkersInRange(double a, double b)
{
    const double from = std::min(a, b) - kMarkerRangeSlackMs;
    const double to = std::max(a, b) + kMarkerRangeSlackMs;
    int count = 0;
    {
        CLightLockHolder hold(m_Clip.m_Markers.m_OuterLock);
        for (int32_t i = 0; i < m_Clip.m_Markers.GetCount(); ++i) {
            CMarkerPoint* marker = m_Clip.m_Markers.GetAt(i);
            const double t = marker ? static_cast<double>(marker->time) : 0;
            if (marker && t >= from && t <= to) {
                marker->selected = 1;
                ++count;
            }
        }
    }
    Invalidate();
    return count;
}

// --- Buttons ---

bool CComponentBase::PressSelect(UINT flags, int x, int y)
{
    g_ManualScroll = 0;
    if (!m_Selectable)
        m_SelState = 0;
    g_DragContext.hitZone = HitTestZone(x, y);
    ::SetCursor(g_hArrowCursor);
    if (m_Mode == 0 && g_EditState == EDIT_STATE_RAZOR) {
        if (m_SelState == 2)
            PostCommand(ID_TIMELINE_END_SCISSOR, FALSE);
        return false;
    }
    g_DragContext.Clear();
    if (m_Mode == 0 && g_pProject && g_pProject->GetComponentTrackState(&m_Clip, 0) != 0)
        return false;
    const int track = g_pProject ? g_pProject->FindComponentTrack(&m_Clip) : -1;
    g_DragContext.originTrack = g_DragContext.currentTrack = track;
    const bool wasSelected = m_SelState > 0;
    PostCommand(ID_TIMELINE2_UNSELECT_SINGLE, TRUE);
    if (!(flags & MK_CONTROL) && !wasSelected)
        PostCommand(ID_TIMELINE2_UNSELECT_MULTIPLE, TRUE);
    SetSelState(2);
    PostCommand(ID_TIMELINE_UPDATE_PARENT_SELECTION, TRUE);
    return true;
}

void CComponentBase::OnRButtonDown(UINT flags, int x, int y)
{
    // A right press on the curve of a selected item keeps the selection.
    if (LevelRButtonDown(flags, x, y))
        return;
    PressSelect(flags, x, y);
}

void CComponentBase::OnLButtonDblClk(UINT flags, int x, int y) { LevelLButtonDblClk(flags, x, y); }

void CComponentBase::OnLButtonDown(UINT flags, int x, int y)
{
    if (LevelLButtonDown(flags, x, y))
        return;
    if (!PressSelect(flags, x, y))
        return;
    g_DragContext.pressClipType = m_Clip.type;
    const bool ctrl = KeyDown(VK_CONTROL);
    const bool shift = KeyDown(VK_SHIFT);
    if (m_SelState == 0 || m_Mode == 1) {
        if (!ctrl)
            ClearMarkerSelection();
        return;
    }
    int selected = CountSelectedMarkers();
    const int hit = HitTestMarker(flags, x, y);
    if (hit < 0) {
        g_DragContext.markerHit = 0;
        if (!ctrl)
            ClearMarkerSelection();
        return;
    }
    if (!ctrl && !shift) {
        ClearMarkerSelection();
        selected = 0;
    }
    g_DragContext.markerHit = 1;
    g_MarkerSnapshot = m_Clip;
    if (!(g_AppConfig.m_MainConfig.iUseShiftToUnlock && !shift))
        PostCommand(ID_MARKER_STARTMOVE, TRUE);
    double markerTime = 0;
    {
        CLightLockHolder hold(m_Clip.m_Markers.m_OuterLock);
        CMarkerPoint* marker = m_Clip.m_Markers.GetAt(hit);
        if (!marker)
            return;
        marker->selected = 1;
        markerTime = static_cast<double>(marker->time);
    }
    g_DragContext.pressX = x;
    g_DragContext.pressY = y;
    g_DragContext.anchorFrame = g_DragContext.currentFrame = static_cast<double>(FrameFromX(x));
    g_DragContext.frameOffset = g_DragContext.endOffset = 0;
    if (selected == 0) {
        m_MarkerRangeAnchor = m_MarkerRangeEnd = markerTime;
    } else {
        m_MarkerRangeEnd = markerTime;
        if (shift)
            SelectMarkersInRange(m_MarkerRangeAnchor, m_MarkerRangeEnd);
    }
}

void CComponentBase::OnLButtonUp(UINT flags, int x, int y)
{
    g_DragContext.pendingDrag = 0;
    g_ManualScroll = 0;
    const int state = g_EditState;
    // A level drag ends with the item that owns it; a release over another
    // item must leave it running for the view to end.
    if (state == EDIT_STATE_LEVEL_DRAG && m_Clip.id != g_DragContext.levelClipId)
        return;
    LevelLButtonUp(flags, x, y);
    if (state == EDIT_STATE_RUBBER_BAND) {
        PostCommand(ID_TIMELINE_END_MULTI_SEL, FALSE);
        return;
    }
    if (m_Mode == 0) {
        g_DragContext.currentTrack = g_pProject ? g_pProject->FindComponentTrack(&m_Clip) : -1;
        if (const UINT end = DragEndCommand(state, true))
            PostCommand(end, FALSE);
    } else if (state == EDIT_STATE_DRAGGING && m_SelState == 0) {
        g_DragContext.dropRight = x >= Width() / 2 ? 1 : 0;
        g_DragContext.dropClipId = m_Clip.id;
        PostCommand(ID_REPOSITORY_END_REP_MOVE, FALSE);
    }
    g_EditState = EDIT_STATE_IDLE;
    g_VarSpeedTrimMode = 0;
}

void CComponentBase::OnRButtonUp(UINT flags, int x, int y) { ShowContextMenu(IDR_MENU_CLIP); }

void CComponentAudio::OnRButtonUp(UINT flags, int x, int y) { ShowContextMenu(IDR_MENU_AUDIO_CLIP); }

void CComponentBase::ShowContextMenu(UINT menuId)
{
    g_DragContext.pendingDrag = 0;
    g_ManualScroll = 0;
    ShowTrackPopupMenu(menuId, m_pHost);
}

// --- Moves ---

void CComponentBase::OnMouseMove(UINT flags, int x, int y)
{
    ShowInfo();
    if (LevelMouseMove(flags, x, y))
        return;
    const int state = g_EditState;
    if (state == EDIT_STATE_MARKER_DRAG) {
        if (m_Clip.id != g_MarkerSnapshot.id)
            return;
        g_DragContext.currentFrame = static_cast<double>(FrameFromX(x));
        g_MarkerSnapshot = m_Clip;
        PostCommand(ID_MARKER_UPDATEMOVE, TRUE);
        if (HitTestMarker(flags, x, y) >= 0) {
            g_DragContext.markerHit = 1;
            ::SetCursor(g_hLevelPointCursor);
        } else {
            g_DragContext.markerHit = 0;
        }
        Invalidate();
        return;
    }
    if (state == EDIT_STATE_IDLE && m_SelState > 0 && m_Mode == 0) {
        if (HitTestMarker(flags, x, y) >= 0) {
            g_DragContext.markerHit = 1;
            ::SetCursor(g_hLevelPointCursor);
            return;
        }
        g_DragContext.markerHit = 0;
    }
    if (g_DragContext.pendingDrag) {
        if (!m_Movable)
            return;
        if (std::abs(x - g_DragContext.pressX) > kDragThreshold || std::abs(y - g_DragContext.pressY) > kDragThreshold) {
            g_DragContext.pendingDrag = 0;
            g_ManualScroll = 0;
            ::SetCursor(g_hMoveCursor);
            PostCommand(ID_TIMELINE_START_MOVE, FALSE);
            return;
        }
    }
    if (state == EDIT_STATE_RUBBER_BAND) {
        // In the host's client coordinates, as the track windows give the band.
        g_DragContext.bandCurrentX = m_Rect.left + x;
        g_DragContext.bandCurrentY = m_Rect.top + y;
        PostCommand(ID_TIMELINE_UPDATE_MULTI_SEL, FALSE);
    }
    if (m_Mode == 1) {
        UpdateZoneCursor(x, y);
        if (state == EDIT_STATE_DRAGGING)
            PostCommand(ID_TIMELINE_UPDATE_MOVE, FALSE);
        return;
    }
    if (state != EDIT_STATE_IDLE)
        ScrubToX(x, FALSE);
    UpdateZoneCursor(x, y);
    if (g_DragContext.noGuides || (x == g_DragContext.lastX && y == g_DragContext.lastY))
        return;
    if (const UINT update = DragUpdateCommand(state))
        PostCommand(update, FALSE);
    g_DragContext.lastX = x;
    g_DragContext.lastY = y;
}

// --- The movie bar ---

void CComponentMovie::OnLButtonDown(UINT flags, int x, int y)
{
    CDragContext& drag = g_DragContext;
    drag.Clear();
    UpdateZoneCursor(x, y);
    drag.originTrack = drag.currentTrack = -1;
    drag.noGuides = 1;
    const int zone = m_Trimmable ? HitTestZone(x, y) : 1;
    const auto startFrame = static_cast<double>(FrameOfMs(m_Clip.start));
    const auto stopFrame = static_cast<double>(FrameOfMs(m_Clip.stop));
    if (zone == 2 || zone == 3) {
        drag.anchorFrame = drag.currentFrame = zone == 2 ? startFrame : stopFrame;
        PostCommand(zone == 2 ? ID_TIMELINE_START_SET_IN : ID_TIMELINE_START_SET_OUT, FALSE);
        return;
    }
    const auto anchor = static_cast<double>(FrameFromX(x));
    drag.anchorFrame = drag.currentFrame = anchor;
    // The signed distance to the nearer end, the stop on a tie.
    drag.frameOffset = stopFrame - anchor > anchor - startFrame ? startFrame - anchor : stopFrame - anchor;
    drag.pendingDrag = 1;
    drag.pressX = x;
    drag.pressY = y;
    ::SetCursor(g_hMoveCursor);
    PostCommand(ID_TIMELINE_UPDATE_START_MOVE, FALSE);
}

void CComponentMovie::OnMouseMove(UINT flags, int x, int y)
{
    ShowInfo();
    CDragContext& drag = g_DragContext;
    if (drag.pendingDrag && (std::abs(x - drag.pressX) > kDragThreshold || std::abs(y - drag.pressY) > kDragThreshold)) {
        drag.pendingDrag = 0;
        g_ManualScroll = 0;
        ::SetCursor(g_hMoveCursor);
        PostCommand(ID_TIMELINE_START_MOVE, FALSE);
        return;
    }
    const int state = g_EditState;
    if (state != EDIT_STATE_IDLE)
        ScrubToX(x, FALSE);
    UpdateZoneCursor(x, y);
    if (!drag.noGuides)
        return;
    if (const UINT update = DragUpdateCommand(state))
        PostCommand(update, FALSE);
}

// --- The marker drag ---

void CComponentBase::ApplyMarkerDrag()
{
    if (m_SelState <= 0 || !g_pProject)
        return;
    const double speed = SpeedOf(m_Clip);
    const double frames = g_DragContext.currentFrame - g_DragContext.anchorFrame;
    const double delta = (frames < 0 ? -1.0 : 1.0) * MsOfFrame(std::fabs(frames)) * speed;
    const double oneFrame = MsOfFrame(1);

    // The project keeps the clip as it was when the drag began: every update
    // moves the markers from there by the whole delta.
    std::vector<uint8_t> selected;
    {
        CLightLockHolder hold(m_Clip.m_Markers.m_OuterLock);
        for (int32_t i = 0; i < m_Clip.m_Markers.GetCount(); ++i) {
            const CMarkerPoint* marker = m_Clip.m_Markers.GetAt(i);
            selected.push_back(marker ? marker->selected : 0);
        }
    }
    CComponent fresh;
    fresh.id = m_Clip.id;
    if (g_pProject->GetComponent(&fresh) != 0)
        return;
    CComponentBase::SetComponent(&fresh);
    if (std::find(selected.begin(), selected.end(), 1) == selected.end())
        return;

    CMarkerPointList& markers = m_Clip.m_Markers;
    CLightLockHolder hold(markers.m_OuterLock);
    const int32_t count = markers.GetCount();
    auto isSelected = [&](int32_t i) { return i < static_cast<int32_t>(selected.size()) && selected[i]; };
    std::vector<double> original(static_cast<size_t>(count));
    std::vector<uint8_t> chosen(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        original[static_cast<size_t>(i)] = markers.GetAt(i) ? static_cast<double>(markers.GetAt(i)->time) : 0;
        chosen[static_cast<size_t>(i)] = isSelected(i) ? 1 : 0;
    }
    // The selection moves as a block, so markers stopped by a neighbour keep
    // their spacing instead of piling up on one time.
    const double moved =
        ClampSelectionDelta(original, chosen, delta, 0, m_Clip.sourceDuration - oneFrame, oneFrame);
    for (int32_t i = 0; i < count; ++i) {
        CMarkerPoint* marker = markers.GetAt(i);
        if (!marker)
            continue;
        marker->selected = chosen[static_cast<size_t>(i)];
        if (!marker->selected)
            continue;
        marker->time = static_cast<int64_t>(original[static_cast<size_t>(i)] + moved);
        // Marker times are media times: the play cursor goes to where the
        // clip shows that media, at the clip's speed.
        if (g_DragContext.markerFrame == -1 && i == g_DragContext.hitMarker)
            g_DragContext.markerFrame = static_cast<double>(
                FrameOfMs(m_Clip.start + (static_cast<double>(marker->time) - m_Clip.trimIn) / speed));
    }
    MarkMarkersChanged();
}
