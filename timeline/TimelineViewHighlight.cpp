// The highlighted range of the editor view: marked with the right button,
// then played in a loop until it is cleared.

#include "timeline/TimelineView.h"

#include "kernel/AppPlayKernel.h"
#include "model/Timecode.h"
#include "timeline/EditState.h"
#include "timeline/ZoomScale.h"

#include <algorithm>

namespace {

// The kernel settles on the located frame before the loop starts.
constexpr DWORD kLocateSettleMs = 200;

double MsOfFrames(int64_t frames)
{
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frames));
    return tc.GetMilliseconds();
}

}  // namespace

void CTimelineView::OnStartHighLightSet()
{
    if (!g_pPlayKernel || g_EditState == EDIT_STATE_ZOOM_TOOL)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    g_DragContext.anchorFrame = cursor.x;
    const double at = MsOfFrame(static_cast<double>(GetPointerFrame()));
    CLightLockHolder hold(g_HighlightRange.lock);
    g_HighlightRange.active = 1;
    g_HighlightRange.dragging = 1;
    g_HighlightRange.startMs = g_HighlightRange.endMs = at;
}

void CTimelineView::OnUpdateHighLightSet()
{
    if (!g_pPlayKernel)
        return;
    const double end = MsOfFrame(static_cast<double>(GetPointerFrame()));
    bool changed;
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        if (!g_HighlightRange.dragging)
            return;
        g_HighlightRange.endMs = end;
        // The marking began at the start.
        changed = end != g_HighlightRange.startMs;
    }
    if (changed)
        InvalidateHighlight();
}

void CTimelineView::OnEndHighLightSet()
{
    if (!g_pPlayKernel)
        return;
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        if (!g_HighlightRange.dragging)
            return;
        g_HighlightRange.dragging = 0;
    }
    InvalidateHighlight();
    const double end = MsOfFrame(static_cast<double>(GetPointerFrame()));
    double startMs;
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        g_HighlightRange.endMs = end;
        startMs = g_HighlightRange.startMs;
    }
    InvalidateHighlight();
    const int64_t a = FrameOfMs(startMs);
    const int64_t b = FrameOfMs(end);
    const int64_t from = std::min(a, b);
    const int64_t to = std::max(a, b);
    g_pPlayKernel->Pause();
    g_pPlayKernel->LocateFrame(static_cast<double>(from));
    // The loop starts once the locate has settled, from a timer: the window
    // thread goes on taking keys meanwhile (a camera key cuts on time).
    PlayAfter(kLocateSettleMs, MsOfFrames(from), MsOfFrames(to), PLAYEND_LOOP);
}

void CTimelineView::PlayAfter(DWORD delayMs, double fromMs, double toMs, int endMode)
{
    m_PendingPlay = {true, fromMs, toMs, endMode};
    if (!m_hWnd || !SetTimer(kPendingPlayTimer, delayMs, nullptr))
        OnTimer(kPendingPlayTimer);
}

void CTimelineView::OnTimer(UINT_PTR id)
{
    if (id == kPendingPlayTimer) {
        if (m_hWnd)
            KillTimer(kPendingPlayTimer);
        const PendingPlay play = m_PendingPlay;
        m_PendingPlay.pending = false;
        if (play.pending && g_pPlayKernel)
            g_pPlayKernel->Play(play.fromMs, play.toMs, play.endMode, 1.0f);
        return;
    }
    if (id == kPlayToMarkTimer) {
        if (m_hWnd)
            KillTimer(kPlayToMarkTimer);
        PlayToNextMarkFromPause();
        return;
    }
    CCustomFormView::OnTimer(id);
}

void CTimelineView::OnClearHighLightSet()
{
    m_PendingPlay.pending = false;
    InvalidateHighlight();
    g_HighlightRange.Clear();
    if (g_pPlayKernel)
        g_pPlayKernel->SetRange(0, m_Timeline.length);
}
