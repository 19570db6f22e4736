// The drags the ruler carries out: the movie bar's move and trims of the
// movie range, and the move of the selected ruler markers.

#include "timeline/TimelineTimeBand.h"

#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineTracks.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// Snapping reaches this many pixels of the movie bar either side.
constexpr double kSnapPixels = 7.0;

bool KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// Milliseconds of a whole number of frames, as a whole number.
int MsOfFrames(int frames) { return static_cast<int>(MsOfFrame(static_cast<double>(frames))); }
}  // namespace

int64_t CTimelineTimeBand::FindSnapFrame(int64_t target)
{
    if (!g_pProject || !m_pMovieBar)
        return -1;
    const float ppf = m_pMovieBar->GetPixelsPerFrame();
    if (ppf <= 0)
        return -1;
    const int64_t limit = static_cast<int64_t>(kSnapPixels / ppf);
    CComponentList clips;
    g_pProject->GetAllComponents(&clips);
    int64_t result = -1;
    int64_t best = limit;
    bool found = false;
    auto consider = [&](int64_t candidate) {
        const int64_t distance = std::llabs(candidate - target);
        if (distance > limit || (found && distance >= best))
            return;
        found = true;
        best = distance;
        result = candidate;
    };
    CLightLockHolder outer(clips.m_OuterLock);
    for (int32_t i = 0; const CComponent* clip = clips.GetAt(i); ++i) {
        consider(FrameOfMs(clip->start));
        consider(FrameOfMs(clip->stop));
    }
    return result;
}

void CTimelineTimeBand::StartMovieDrag(int state)
{
    g_EditState = state;
    // The undo entry waits for the end: a press that moves nothing makes none.
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
}

void CTimelineTimeBand::OnStartMove() { StartMovieDrag(EDIT_STATE_DRAGGING); }
void CTimelineTimeBand::OnStartSetIn() { StartMovieDrag(EDIT_STATE_SET_IN); }
void CTimelineTimeBand::OnStartSetOut() { StartMovieDrag(EDIT_STATE_SET_OUT); }

void CTimelineTimeBand::BeginMovieUpdate()
{
    // The project keeps the movie range of the drag start until the drag ends.
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    g_DragContext.blocked = 0;
    if (KeyHeld(VK_CONTROL))
        return;
    const int64_t target = static_cast<int64_t>(g_DragContext.frameOffset + g_DragContext.currentFrame);
    const int64_t hit = FindSnapFrame(target);
    if (hit < 0)
        return;
    g_DragContext.currentFrame = static_cast<double>(hit) - g_DragContext.frameOffset;
    LocateScrub(hit);
}

void CTimelineTimeBand::EndMovieUpdate()
{
    bool changed = false;
    {
        CLightLockHolder outer(m_MovieTrack.m_Components.m_OuterLock);
        if (CComponent* movie = m_MovieTrack.m_Components.GetAt(0)) {
            m_MovieTrack.rangeStart = m_Timeline.startOffset;
            m_MovieTrack.rangeLength = m_Timeline.length;
            movie->duration = m_Timeline.movieLength;
            movie->start = m_Timeline.movieStart;
            movie->stop = m_Timeline.movieStart + m_Timeline.movieLength;
            changed = true;
        }
    }
    // The bar takes the list's lock itself.
    if (changed && m_pMovieBar) {
        m_pMovieBar->UpdateComponents(&m_MovieTrack.m_Components);
        m_pMovieBar->LayoutItems();
    }
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CTimelineTimeBand::OnUpdateMove()
{
    BeginMovieUpdate();
    const int64_t in = FrameOfMs(m_Timeline.movieStart);
    const int64_t length = FrameOfMs(m_Timeline.movieLength);
    const int64_t total = FrameOfMs(m_Timeline.length);
    double& current = g_DragContext.currentFrame;
    const double anchor = g_DragContext.anchorFrame;
    const int d = static_cast<int>(current - anchor);
    if (in + d < 0) {
        current -= static_cast<double>(in + d);
        g_DragContext.blocked = 1;
    }
    if (in + d + length > total) {
        current -= static_cast<double>(in + d + length - total);
        g_DragContext.blocked = 1;
    }
    const int delta = MsOfFrames(static_cast<int>(current - anchor));
    m_Timeline.movieStart += delta;
    if (m_Timeline.movieStart + m_Timeline.movieLength > m_Timeline.length)
        m_Timeline.movieStart = m_Timeline.length - m_Timeline.movieLength;
    // A movie longer than the timeline keeps its in point at the start.
    if (m_Timeline.movieStart < 0)
        m_Timeline.movieStart = 0;
    EndMovieUpdate();
}

void CTimelineTimeBand::OnUpdateSetIn() { UpdateMovieTrim(true); }
void CTimelineTimeBand::OnUpdateSetOut() { UpdateMovieTrim(false); }

void CTimelineTimeBand::UpdateMovieTrim(bool inPoint)
{
    BeginMovieUpdate();
    const int64_t in = FrameOfMs(m_Timeline.movieStart);
    const int64_t out = in + FrameOfMs(m_Timeline.movieLength);
    const double total = static_cast<double>(FrameOfMs(m_Timeline.length));
    double& current = g_DragContext.currentFrame;
    const double anchor = g_DragContext.anchorFrame;
    current = std::clamp(current, 0.0, total);
    const int d = static_cast<int>(current - anchor);
    // The two points stay a pixel's worth of frames apart.
    const double onePixel = 1.0 / (m_PixelsPerFrame != 0 ? m_PixelsPerFrame : 1.0f);
    if (inPoint && static_cast<double>(in + d) > static_cast<double>(out) - onePixel) {
        current -= static_cast<double>(in + d - out) + onePixel;
        g_DragContext.blocked = 1;
    } else if (!inPoint && static_cast<double>(in) + onePixel > static_cast<double>(out + d)) {
        current -= static_cast<double>(out + d - in) - onePixel;
        g_DragContext.blocked = 1;
    }
    const int delta = MsOfFrames(static_cast<int>(current - anchor));
    if (inPoint) {
        m_Timeline.movieStart += delta;
        m_Timeline.movieLength -= delta;
    } else {
        m_Timeline.movieLength += delta;
    }
    if (m_Timeline.movieStart < 0)
        m_Timeline.movieStart = 0;
    // Past the timeline's end the moved point stops there; the other stays.
    if (m_Timeline.movieStart + m_Timeline.movieLength > m_Timeline.length) {
        if (inPoint)
            m_Timeline.movieStart = std::max(0.0, m_Timeline.length - m_Timeline.movieLength);
        else
            m_Timeline.movieLength = m_Timeline.length - m_Timeline.movieStart;
    }
    EndMovieUpdate();
    PostMessage(WM_COMMAND, ID_TIMELINE2_UPDATE_RELATIVE_TC, 0);
}

void CTimelineTimeBand::EndMovieDrag()
{
    g_DragContext.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    // Only the movie in and length go to the project, and only when they
    // changed: a clip edit made during the drag stays.
    if (g_DragContext.noGuides && g_pProject) {
        bool known;
        {
            CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
            known = g_pProject->m_Timelines.FindById(m_Timeline.id) != nullptr;
        }
        CTimeline now;
        now.id = m_Timeline.id;
        if (known && g_pProject->GetTimeline(&now) == 0 &&
            (now.movieStart != m_Timeline.movieStart || now.movieLength != m_Timeline.movieLength)) {
            g_pProject->PushUndo(&now, "Movie Change", 1);
            now.movieStart = m_Timeline.movieStart;
            now.movieLength = m_Timeline.movieLength;
            g_pProject->SetTimeline(&now);
        }
    }
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
}

void CTimelineTimeBand::OnEndMove() { EndMovieDrag(); }
void CTimelineTimeBand::OnEndSetIn() { EndMovieDrag(); }
void CTimelineTimeBand::OnEndSetOut() { EndMovieDrag(); }

// --- Ruler markers ---

void CTimelineTimeBand::OnMarkerStartMove()
{
    if (g_EditState == EDIT_STATE_MARKER_DRAG)
        OnMarkerEndMove();
    g_EditState = EDIT_STATE_MARKER_DRAG;
    if (!g_pProject)
        return;
    // The snapshot must hold the project's tracks as they are now, not as
    // the ruler last read them: an undo puts the whole timeline back. It
    // becomes the undo entry at the end, when the markers moved.
    g_pProject->GetTimeline(&m_Timeline);
    m_MarkerDragStart = m_Timeline;
}

void CTimelineTimeBand::OnMarkerUpdateMove()
{
    if (!g_pProject || !g_pPlayKernel)
        return;
    g_DragContext.markerFrame = -1;
    const int f = static_cast<int>(g_DragContext.currentFrame - g_DragContext.anchorFrame);
    const int64_t delta = f < 0 ? -MsOfFrames(-f) : MsOfFrames(f);
    const int64_t one = MsOfFrames(1);

    // Every step moves from the positions of the drag start, which the
    // project keeps; the selection is the ruler's.
    CMarkerPointList kept;
    {
        CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
        kept = m_Timeline.m_Markers;
    }
    g_pProject->GetTimelineMarkers(&m_Timeline);
    {
        CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
        const int32_t count = m_Timeline.m_Markers.GetCount();
        for (int32_t j = 0; j < count; ++j) {
            CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(j);
            const CMarkerPoint* old = kept.GetAt(j);
            marker->selected = old ? old->selected : 0;
        }
        // The selection moves as a block by one delta, bounded by its
        // unselected neighbours; a marker at 0 stays there.
        std::vector<double> times;
        std::vector<uint8_t> selected;
        for (int32_t j = 0; j < count; ++j) {
            const CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(j);
            times.push_back(static_cast<double>(marker->time));
            selected.push_back(marker->selected ? 1 : 0);
        }
        const auto moved = static_cast<int64_t>(ClampSelectionDelta(
            times, selected, static_cast<double>(delta), 0, static_cast<double>(m_Timeline.length - one),
            static_cast<double>(one)));
        for (int32_t j = 0; j < count; ++j) {
            CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(j);
            if (!marker->selected)
                continue;
            marker->time += moved;
            if (g_DragContext.markerFrame == -1 && j == g_DragContext.hitMarker)
                g_DragContext.markerFrame = static_cast<double>(FrameOfMs(static_cast<double>(marker->time)));
        }
    }
    InvalidateTickArea(TRUE);
    if (g_DragContext.markerFrame >= 0)
        g_pPlayKernel->LocateFrame(g_DragContext.markerFrame);
    SendMessage(WM_COMMAND, ID_TIMELINE2_UPDATE_CURSOR, 0);
}

void CTimelineTimeBand::OnMarkerEndMove()
{
    if (!g_pProject)
        return;
    if (m_MarkerDragStart.id == m_Timeline.id && !SameMarkerTimes(m_MarkerDragStart.m_Markers, m_Timeline.m_Markers))
        g_pProject->PushUndo(&m_MarkerDragStart, "Move Marker", 1);
    m_MarkerDragStart.id = 0;
    g_pProject->SetTimelineMarkers(&m_Timeline);
}
