// The editor view after an undo or redo: the restored timeline is read again
// and the kernel and the clips' media follow it.

#include "timeline/TimelineView.h"

#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "monitor/VUMeterView.h"

void CTimelineView::ReloadAfterUndo(CComponentList* mediaChanged, CComponentList* enableChanged)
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
        // The enable bytes reach the kernel at once only where they changed,
        // as after a cut: pushing every clip's bytes to the sources playing
        // disturbs the pieces that share them. Without that list, every clip's.
        if (enableChanged == nullptr)
            g_pPlayKernel->UpdateComponentListFlags(&clips);
    }
    if (enableChanged != nullptr)
        g_pPlayKernel->UpdateComponentListFlags(enableChanged);
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
    // Only sources whose media changed are rebuilt: the others keep playing.
    ReloadComponentMedia(mediaChanged);
    RefreshView();
}
