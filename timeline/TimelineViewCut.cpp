// The editor view's camera keys: each press cuts the timeline to one angle.

#include "timeline/TimelineView.h"

#include "app/MainFrm.h"
#include "editing/LiveCut.h"
#include "editing/MulticamCut.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"

#include <cmath>

void CTimelineView::OnSelCam(UINT id)
{
    if (id < ID_MULTICAM_SEL_CAM1 || id > ID_MULTICAM_SEL_CAM9)
        return;
    CutToCamera(static_cast<int>(id - ID_MULTICAM_SEL_CAM1));
}

void CTimelineView::CutToCamera(int camera)
{
    // A drag or another edit owns the timeline until it ends.
    if (g_pProject == nullptr || g_pPlayKernel == nullptr || g_EditState.load() != 0)
        return;
    const int64_t frame = std::llround(g_pPlayKernel->GetCurrentFrame());
    const int outcome = LiveCutToCamera(g_pProject, g_pPlayKernel, m_Timeline.id, camera, frame);
    if (outcome == MULTICAM_CUT_NO_CLIP) {
        CString text;
        text.Format(kMulticamNoClipText, camera + 1);
        if (g_StatusBar.m_hWnd)
            g_StatusBar.SetPaneText(0, text);
        return;
    }
    if (outcome == MULTICAM_CUT_DONE)
        ReloadTimeline(TRUE);
}
