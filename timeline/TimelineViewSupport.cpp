// The editor view's small commands that keep the view, the kernel and the
// menus in step: the command states, the one-frame steps, the jumps to the
// first and the last clip, the volume reload, the drag lists at the start
// of a move, the reload requests and the scroll hook.

#include "timeline/TimelineView.h"

#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "platform/ui/CmdUI.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"

#include <cmath>

namespace {

// A clip time cut to whole milliseconds before clip edges are compared.
double WholeMs(double ms) { return std::trunc(ms); }

// The kept count may be older than the selection. A command disabled here
// does not run at all, so "none selected" is counted again: a clip picked
// just before Delete is pressed is deleted. A kept count above 0 only lets
// a command run that then finds nothing to act on.
bool AnySelected(CTimelineView& view)
{
    if (view.GetSelectedCount() > 0)
        return true;
    view.m_SelectedCountTime = 0;
    return view.GetSelectedCount() > 0;
}

}  // namespace

void CTimelineView::OnUpdateSelectionCommand(CCmdUI* ui) { ui->Enable(AnySelected(*this)); }

void CTimelineView::OnUpdateMatchFrame(CCmdUI* ui)
{
    ui->Enable(AnySelected(*this) && GetComponentIdAtPlayhead() != 0);
}

void CTimelineView::StepOneFrame(BOOL forward)
{
    if (g_pPlayKernel) {
        g_pPlayKernel->BeginScrub();
        g_pPlayKernel->Pause();
        if (forward)
            g_pPlayKernel->StepForward();
        else
            g_pPlayKernel->StepBackward();
    }
    InvalidateTrackHeaders();
    UpdatePlayCursor(FALSE);
}

void CTimelineView::OnFrameNext() { StepOneFrame(TRUE); }

void CTimelineView::OnFramePrev() { StepOneFrame(FALSE); }

void CTimelineView::OnGoToEnd()
{
    CComponentList none, clips;
    GetComponentsNotIn(&none, &clips);
    double end = 0;
    {
        CLightLockHolder hold(clips.m_OuterLock);
        for (int32_t i = 0; const CComponent* clip = clips.GetAt(i); ++i) {
            const double stop = WholeMs(clip->stop);
            if (i == 0 || stop > end)
                end = stop;
        }
    }
    CTimecode tc;
    tc.SetMilliseconds(end);
    const int64_t frame = tc.GetFrames();
    if (g_pPlayKernel)
        g_pPlayKernel->LocateFrame(static_cast<double>(frame));
    PostToHost(ID_TIMELINE2_ZOOM_CHANGE);
}

void CTimelineView::OnGoToStart()
{
    CComponentList none, clips;
    GetComponentsNotIn(&none, &clips);
    double start = 0;
    {
        CLightLockHolder hold(clips.m_OuterLock);
        for (int32_t i = 0; const CComponent* clip = clips.GetAt(i); ++i) {
            const double first = WholeMs(clip->start);
            if (i == 0 || first < start)
                start = first;
        }
    }
    CTimecode tc;
    tc.SetMilliseconds(start);
    const int64_t frame = tc.GetFrames();
    if (g_pPlayKernel)
        g_pPlayKernel->LocateFrame(static_cast<double>(frame));
    g_DragContext.currentFrame = static_cast<double>(frame);
    PostToHost(ID_TIMELINE2_ZOOM_CHANGE);
}

void CTimelineView::OnClipVolumeChanged()
{
    if (!g_pPlayKernel || !g_pProject)
        return;
    const int64_t t = static_cast<int64_t>(g_pPlayKernel->GetCurrentTime());
    CComponentList clips;
    g_pProject->GetComponentsAtTime(m_Timeline.id, &clips, t);
    UpdateTrackComponents(&clips);
}

void CTimelineView::OnUpdateStartMove()
{
    CComponentList selected, others;
    GetSelectedComponents(&selected, FALSE);
    GetSelectedComponents(&others, TRUE);
    {
        CLightLockHolder hold(g_DragClips.m_OuterLock);
        g_DragClips = selected;
    }
    CLightLockHolder hold(g_StaticClips.m_OuterLock);
    g_StaticClips = others;
}

void CTimelineView::OnInitialCursorPos() { Reinitialize(); }

void CTimelineView::OnMulticamReloadProject() { ReloadTimeline(TRUE); }

BOOL CTimelineView::OnScrollBy(CSize sizeScroll, BOOL doScroll)
{
    const BOOL scrolled = CCustomFormView::OnScrollBy(sizeScroll, doScroll);
    RelayoutTracks(0);
    PostToHost(ID_TIMELINE2_UPDATE_CURSOR);
    return scrolled;
}
