// Painting of the editor view: the tracks through one memory picture, the
// play cursor, the highlighted range, and the narrow strips the play cursor
// invalidates while it moves.

#include "app/ColorScheme.h"
#include "app/MemDC.h"
#include "kernel/AppPlayKernel.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomScale.h"

#include <algorithm>

// Draws the tracks into a memory picture of the clip box, with the playhead, the highlighted range
// and the rubber band on top, and decides how much is invalidated when something changes. The
// background is not erased separately, because OnPaint fills it itself. A counter raised by
// InvalidateTrackHeaders tells the next paint to gather the clip information again. The playhead
// has two remembered positions: UpdatePlayCursor keeps the last one it asked for, DrawPlayhead the
// last one painted, and the painted one says which strip must be restored.
BOOL CTimelineView::OnEraseBkgnd(CDC*) { return TRUE; }

void CTimelineView::OnPaint()
{
    CPaintDC paint(this);
    RECT clip{};
    paint.GetClipBox(&clip);
    CMemDC dc(&paint, &clip);
    dc.FillSolidRect(&clip, SFONDO_WINDOW);
    if (m_HeaderState != m_PaintedHeaderState) {
        m_PaintedHeaderState = m_HeaderState;
        RefreshTrackClipInfo();
    }
    RECT client{};
    GetClientRect(&client);
    {
        CLightLockHolder hold(m_TrackWindowsLock);
        for (size_t w = 0; w < m_TrackWindows.size(); ++w) {
            CTimelineBaseTrack* window = m_TrackWindows[w];
            if (window->m_Rect.top >= client.bottom || window->m_Rect.bottom < 0)
                continue;
            if (window->m_Rect.bottom < clip.top || window->m_Rect.top > clip.bottom)
                continue;
            // The two lists run in parallel: entry w names the track that window w shows.
            const size_t track = static_cast<size_t>(m_WindowTracks[w]);
            // The lock stays held while the window paints, since info points into the list that
            // RefreshTrackClipInfo rewrites under the same lock.
            CLightLockHolder paintLock(m_TimelineLock);
            const CTrackClipInfo* info = track < m_TrackClipInfo.size() ? &m_TrackClipInfo[track] : nullptr;
            window->Paint(&dc, &clip, info);
        }
    }
    DrawPlayhead(&dc);
    DrawHighlightRange(&dc);
    RepaintRubberBand(&dc);
}

int CTimelineView::RefreshTrackClipInfo()
{
    CLightLockHolder hold(m_TimelineLock);
    // The list is cleared before the kernel is tested, so old clips do not stay in it when there
    // is no kernel to ask.
    std::fill(m_TrackClipInfo.begin(), m_TrackClipInfo.end(), CTrackClipInfo{});
    if (!g_pPlayKernel)
        return -1;
    const double now = g_pPlayKernel->GetCurrentTime();
    CLightLockHolder tracks(m_Timeline.m_Tracks.m_OuterLock);
    // The smaller count keeps GetClipsAt within the list: with 5 tracks and 3 entries, 3 are asked
    // for.
    const int32_t count = std::min<int32_t>(m_Timeline.m_Tracks.GetCount(), static_cast<int32_t>(m_TrackClipInfo.size()));
    m_Timeline.m_Tracks.GetClipsAt(now, count, m_TrackClipInfo.data());
    return 0;
}

void CTimelineView::DrawPlayhead(CDC* dc)
{
    CDC* own = nullptr;
    if (!dc) {
        if (!m_hWnd)
            return;
        dc = own = GetDC();
    }
    const int x = g_pPlayKernel ? XOfFrame(g_pPlayKernel->GetDisplayedFrame()) : 0;
    const int bottom = m_LayoutRect.bottom - m_LayoutRect.top - 2;
    int left = 0;
    GetTrackGeometry(nullptr, &left);
    CPen pen(PS_SOLID, 1, COLOR_TIM_CURSOR);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->SetROP2(R2_COPYPEN);
    if (x > left) {
        dc->MoveTo(x, 0);
        dc->LineTo(x, bottom);
    }
    m_PaintedPlayheadX = x;
    // The old pen goes back before the local one is destroyed, since GDI does not delete a pen
    // that is still selected.
    dc->SelectObject(oldPen);
    if (own)
        ReleaseDC(own);
}

void CTimelineView::DrawHighlightRange(CDC* dc)
{
    double start, end;
    {
        // The bounds are copied under the lock, so the drawing below does not have to hold it.
        CLightLockHolder hold(g_HighlightRange.lock);
        if (!g_HighlightRange.active)
            return;
        g_HighlightRange.startMs = std::max(g_HighlightRange.startMs, 0.0);
        g_HighlightRange.endMs = std::max(g_HighlightRange.endMs, 0.0);
        start = g_HighlightRange.startMs;
        end = g_HighlightRange.endMs;
    }
    CDC* own = nullptr;
    if (!dc) {
        if (!m_hWnd)
            return;
        dc = own = GetDC();
    }
    int left = 0;
    GetTrackGeometry(nullptr, &left);
    const int xs = std::max(XOfFrame(static_cast<double>(FrameOfMs(start))), left);
    const int xe = std::max(XOfFrame(static_cast<double>(FrameOfMs(end))), left);
    RECT client{};
    GetClientRect(&client);
    // XOR mixes the rectangle with the pixels of the tracks instead of covering them.
    const int old = dc->SetROP2(R2_XORPEN);
    dc->Rectangle(std::min(xs, xe), client.top, std::max(xs, xe), client.bottom);
    dc->SetROP2(old);
    if (own)
        ReleaseDC(own);
}

void CTimelineView::UpdatePlayCursor(BOOL force)
{
    if (!m_hWnd)
        return;
    const int x = g_pPlayKernel ? XOfFrame(g_pPlayKernel->GetDisplayedFrame()) : 0;
    const int bottom = m_LayoutRect.bottom - m_LayoutRect.top - 2;
    if (x == m_LastPlayheadX && !force)
        return;
    m_LastPlayheadX = x;
    if (m_PaintedPlayheadX >= m_LayoutRect.left && m_PaintedPlayheadX <= m_LayoutRect.right) {
        float ppf = 0;
        GetTrackGeometry(&ppf, nullptr);
        // The strip to restore follows the width of a frame, within limits: 0.5 pixels a frame
        // gives 4, 20 gives 20 and 200 gives 85. A cursor painted at 300 with w at 20 is cleared
        // from 280 to 304.
        const int w = std::clamp(static_cast<int>(ppf), 4, 85);
        RECT old{m_PaintedPlayheadX - w, 0, m_PaintedPlayheadX + 4, bottom};
        InvalidateRect(&old, FALSE);
    }
    RECT now{x - 1, 0, x + 1, bottom};
    InvalidateRect(&now, FALSE);
}

void CTimelineView::InvalidateHighlight()
{
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        g_HighlightRange.startMs = std::max(g_HighlightRange.startMs, 0.0);
        g_HighlightRange.endMs = std::max(g_HighlightRange.endMs, 0.0);
    }
    if (m_hWnd)
        InvalidateRect(nullptr, FALSE);
}

void CTimelineView::InvalidateTrackHeaders()
{
    ++m_HeaderState;
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        window->InvalidateHeaderIcons();
}

void CTimelineView::RefreshView()
{
    if (!m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    int left = 0;
    GetTrackGeometry(nullptr, &left);
    client.left = left;
    // The repaint removes any band.
    m_RubberBandShown = 0;
    PostToHost(ID_TIMELINE2_UPDATE_CURSOR);
    // Only the part from the track area's left edge onwards is invalidated, and UpdateWindow has
    // it painted before the method goes on.
    InvalidateRect(&client, TRUE);
    UpdateWindow();
    PostToHost(ID_TIMELINE2_UPDATE_CURSOR);
}

void CTimelineView::RedrawSelectionFrames()
{
    const int count = GetTrackWindowCount();
    // An index that has no window is passed over.
    for (int w = 0; w < count; ++w)
        if (CTimelineBaseTrack* window = GetTrackWindow(w))
            window->RedrawSelections();
}
