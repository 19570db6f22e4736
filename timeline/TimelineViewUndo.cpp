// The editor view after an undo or redo: the restored timeline is read again
// and the kernel and the clips' media follow it.

#include "timeline/TimelineView.h"

#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "monitor/VUMeterView.h"

void CTimelineView::ReloadAfterUndo(CComponentList* mediaChanged)
{
    if (!g_pPlayKernel)
        return;
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    g_pPlayKernel->TimelineChanged();
    for (const BOOL unselected : {FALSE, TRUE}) {
        CComponentList clips;
        GetSelectedComponents(&clips, unselected);
        UpdateTrackComponents(&clips);
        g_pPlayKernel->UpdateComponentListFlags(&clips);
    }
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
    // Only sources whose media changed are rebuilt: the others keep playing.
    ReloadComponentMedia(mediaChanged);
    RefreshView();
}
