// The editor view's selection and the clip copies that every edit command
// collects here, changes and writes back; the collision tests they run first.

#include "timeline/TimelineView.h"

#include "editing/ClipCollision.h"
#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "res/CommandIds.h"
#include "timeline/ClipSelection.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "platform/win32/Clock.h"

#include <cmath>

namespace {

// The selected count is asked by every command-state update.
constexpr DWORD kSelectedCountCacheMs = 100;

// Calls `visit` (window, index of its track) for every track window in
// order, under the view's track-window lock.
template <typename Visit>
void EachWindow(CTimelineView& view, Visit visit)
{
    // Held for the whole walk. The two vectors are read with the same index, so they must keep the
    // same length and order.
    CLightLockHolder hold(view.m_TrackWindowsLock);
    for (size_t w = 0; w < view.m_TrackWindows.size(); ++w)
        visit(view.m_TrackWindows[w], view.m_WindowTracks[w]);
}

} // namespace

// Empties `out` first and returns its new count, or -1 for null. With `unselected` set it gathers
// the other clips instead. The list's lock is taken before the track-window lock; keep that order
// when nesting the two.
int CTimelineView::GetSelectedComponents(CComponentList* out, BOOL unselected)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder holdOut(out->m_OuterLock);
    out->RemoveAll();
    EachWindow(*this, [&](CTimelineBaseTrack* window, int track) { window->CollectSelected(out, unselected, track); });
    return out->GetCount();
}

int CTimelineView::GetSelectedCount()
{
    const DWORD now = timeGetTime();
    // A time of 0 means that no count is kept, which AnySelected uses to force a new one. The
    // unsigned difference survives the wrap of the clock: from 0xFFFFFFF0 to 0x10 it is 32 ms,
    // still within the cache time.
    if (m_SelectedCountTime != 0 && now - m_SelectedCountTime < kSelectedCountCacheMs)
        return m_SelectedCount;
    m_SelectedCountTime = now;
    CComponentList selected;
    m_SelectedCount = GetSelectedComponents(&selected, FALSE);
    return m_SelectedCount;
}

// Stops at the first window that reports a focused clip. EachWindow cannot stop early, hence the
// loop written out here.
BOOL CTimelineView::GetFocusedComponent(CComponent* out)
{
    if (out == nullptr)
        return FALSE;
    CLightLockHolder hold(m_TrackWindowsLock);
    for (size_t w = 0; w < m_TrackWindows.size(); ++w)
        if (m_TrackWindows[w]->GetFocusedComponent(out, m_WindowTracks[w]))
            return TRUE;
    return FALSE;
}

// Each window is asked, since the view does not know which one holds the id. The result is 0 even
// when none does.
int CTimelineView::SetComponentSelState(int64_t id, int state)
{
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->SetComponentSelState(id, state); });
    return 0;
}

void CTimelineView::SetFocusedSelState(int state)
{
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->SetFocusedSelState(state); });
}

void CTimelineView::FocusComponent(int64_t id)
{
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->FocusComponent(id); });
}

void CTimelineView::SelectComponents(CComponentList* clips)
{
    if (clips == nullptr)
        return;
    CLightLockHolder holdClips(clips->m_OuterLock);
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->SelectComponents(clips); });
}

// Besides the selection this empties g_DragClips, so a caller that still needs the dragged clips
// has to copy them first, as PasteFromRepository does.
void CTimelineView::UnselectAll()
{
    EachWindow(*this, [](CTimelineBaseTrack* window, int) { window->UnselectAll(); });
    // Taken after EachWindow has released the track-window lock, so the two are not nested here.
    CLightLockHolder hold(g_DragClips.m_OuterLock);
    g_DragClips.RemoveAll();
}

// Clears the old selection first: the range replaces it and does not add to it.
void CTimelineView::SelectRange(int64_t from, int64_t to)
{
    UnselectAll();
    if (m_hWnd)
        Invalidate(TRUE);
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->SelectRangeAndRedraw(from, to); });
}

int CTimelineView::SelectInRubberBand()
{
    // The corners go in as dragged, not sorted: a drag from x 200 to x 50 gives left 200 and right
    // 50.
    const RECT band{g_DragContext.bandAnchorX, g_DragContext.bandAnchorY, g_DragContext.bandCurrentX,
                    g_DragContext.bandCurrentY};
    return SelectInRubberBand(band);
}

int CTimelineView::SelectInRubberBand(const RECT& band)
{
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->SelectInRubberBand(band); });
    return 0;
}

void CTimelineView::OnUnselectSingle() { SetFocusedSelState(CLIP_SELECTED); }

void CTimelineView::OnUnselectMultiple()
{
    UnselectAll();
    if (m_hWnd)
        Invalidate(TRUE);
}

// Walks a copy of the selection taken beforehand. Clips that SelectLinked adds are not in that
// copy, so their own links are not followed in the same call.
void CTimelineView::OnUpdateParentSelection()
{
    CComponentList selected;
    GetSelectedComponents(&selected, FALSE);
    CLightLockHolder hold(m_TrackWindowsLock);
    for (int32_t i = 0; CComponent* clip = selected.GetAt(i); ++i) {
        if (ClipSelState(*clip) == CLIP_UNSELECTED)
            continue;
        for (CTimelineBaseTrack* window : m_TrackWindows)
            window->SelectLinked(clip);
    }
}

void CTimelineView::OnSelectAll()
{
    // The clips are selected first, because OnUpdateParentSelection below starts from the
    // selection it finds.
    EachWindow(*this, [](CTimelineBaseTrack* window, int) { window->SelectAll(); });
    g_DragContext.Clear();
    g_EditState = EDIT_STATE_IDLE;
    OnUpdateParentSelection();
    RefreshView();
}

int CTimelineView::GetAllComponents(CComponentList* out)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder holdOut(out->m_OuterLock);
    out->RemoveAll();
    EachWindow(*this, [&](CTimelineBaseTrack* window, int track) { window->CollectAll(out, track); });
    return out->GetCount();
}

// With an empty `exclude` nothing is held back, which is how OnGoToStart and OnGoToEnd get all the
// clips. Both lists are locked before the windows.
int CTimelineView::GetComponentsNotIn(const CComponentList* exclude, CComponentList* out)
{
    if (exclude == nullptr || out == nullptr)
        return -1;
    CLightLockHolder holdExclude(exclude->m_OuterLock);
    CLightLockHolder holdOut(out->m_OuterLock);
    out->RemoveAll();
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->CollectNotIn(exclude, out); });
    return exclude->GetCount();
}

// With `append` set the old content stays, so the links of several clips can be gathered by
// repeated calls. The count returned then covers the whole list, not just the clips added.
int CTimelineView::GetLinkedComponents(int64_t id, int64_t id2, int type, CComponentList* out, BOOL append)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder holdOut(out->m_OuterLock);
    if (!append)
        out->RemoveAll();
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->CollectLinked(id, id2, type, out); });
    return out->GetCount();
}

int CTimelineView::GetComponentsById(int64_t id, CComponentList* out)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder holdOut(out->m_OuterLock);
    out->RemoveAll();
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->CollectById(id, out); });
    return out->GetCount();
}

// Unlike GetAllComponents this does not empty `out`: clips are added to what it holds. The result
// is 0 even when nothing was found, so the caller has to look at the list.
int CTimelineView::GetTrackComponentsInRange(CComponentList* out, int64_t from, int64_t to, int track)
{
    if (out == nullptr)
        return -1;
    EachWindow(*this, [&](CTimelineBaseTrack* window, int index) {
        if (index == track)
            window->CollectInRange(out, from, to, FALSE);
    });
    return 0;
}

// Adds to `out` without emptying it, as GetTrackComponentsInRange does, but asks the windows of
// all tracks.
int CTimelineView::GetComponentsInRange(CComponentList* out, int64_t from, int64_t to)
{
    if (out == nullptr)
        return -1;
    EachWindow(*this, [&](CTimelineBaseTrack* window, int) { window->CollectInRange(out, from, to, FALSE); });
    return 0;
}

// The first window in order with a clip at `t` decides, even if a later one has a longer clip
// there. A stop of 2999.6 is returned as 2999. Where no clip lies, `t` itself comes back, and -1
// when there is no play kernel.
int64_t CTimelineView::GetComponentEndAt(int64_t t)
{
    if (g_pPlayKernel == nullptr)
        return -1;
    CComponent found;
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        if (window->GetComponentAt(static_cast<double>(t), &found))
            return static_cast<int64_t>(found.stop);
    return t;
}

// 0 stands for no clip and for no kernel alike; OnUpdateMatchFrame disables its command on it.
int64_t CTimelineView::GetComponentIdAtPlayhead()
{
    if (g_pPlayKernel == nullptr)
        return 0;
    const double t = g_pPlayKernel->GetCurrentTime();
    CComponent found;
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        if (window->GetComponentAt(t, &found))
            return found.id;
    return 0;
}

// Counts in the view's copy of the timeline under the track list's own lock; the track windows
// play no part.
int CTimelineView::CountTracksOfType(int type)
{
    int count = 0;
    CLightLockHolder hold(m_Timeline.m_Tracks.m_OuterLock);
    for (int32_t i = 0; const CTrack* track = m_Timeline.m_Tracks.GetAt(i); ++i)
        count += track->type == type ? 1 : 0;
    return count;
}

// The leading :: picks the free function. Without it the lookup would stop at this method, whose
// parameters differ, and the call would not compile. The same holds for the three methods below.
int CTimelineView::FindTrackForComponent(const CComponent* clip) { return ::FindTrackForComponent(&m_Timeline, clip); }

int CTimelineView::TestCollision(CComponentList* moved, CComponentList* others, int64_t* overhangMs,
                                 BOOL sameIdCollides)
{
    // Comparing with FALSE makes any nonzero BOOL count as true.
    return ::TestCollision(&m_Timeline, moved, others, overhangMs, sameIdCollides != FALSE);
}

int CTimelineView::RemoveCollidingComponents(CComponentList* list, CComponentList* others, BOOL sameIdCollides)
{
    return ::RemoveCollidingComponents(&m_Timeline, list, others, sameIdCollides != FALSE);
}

int CTimelineView::AdjustTrackOffset(CComponentList* clips, int* offset, int type)
{
    return ::AdjustTrackOffset(&m_Timeline, clips, offset, type);
}
