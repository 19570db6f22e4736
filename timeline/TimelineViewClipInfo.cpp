// The editor view's clip information: the current clip in its dialog, and
// the dialog's edits stored on the clip as the project holds it then.

#include "timeline/TimelineView.h"

#include "editing/ClipInfoDialog.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "monitor/VUMeterView.h"

void CTimelineView::OnClipInfo()
{
    CComponent current;
    if (!g_pProject || !GetFocusedComponent(&current))
        return;
    ClipInfoDialog dialog(this, nullptr);
    dialog.m_Clip = current;
    {
        CLightLockHolder hold(m_TimelineLock);
        dialog.m_TimecodeOffset = static_cast<int64_t>(m_Timeline.startOffset);
    }
    if (dialog.DoModal() != IDOK)
        return;
    // Read again: an edit made while the dialog was open is kept.
    auto* fresh = new CComponent;
    fresh->id = current.id;
    if (g_pProject->GetComponent(fresh) != 0) {
        delete fresh;
        return;
    }
    dialog.ApplyEdits(fresh);
    fresh->m_TrackIndex = g_pProject->FindComponentTrack(fresh);
    CComponentList list;
    list.Add(fresh);
    UpdateTrackComponents(&list);
    g_pProject->UpdateComponents(&list, 0);
    {
        CLightLockHolder hold(m_TimelineLock);
        g_pProject->GetTimeline(&m_Timeline);
    }
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
    RefreshView();
}
