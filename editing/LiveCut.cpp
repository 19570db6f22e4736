#include "editing/LiveCut.h"

#include "editing/MulticamCut.h"
#include "kernel/PlayKernel.h"
#include "model/Project.h"

#include <cstdio>

int LiveCutToCamera(CProject* project, PlayKernel* kernel, int64_t timelineId, int32_t camera, int64_t playFrame)
{
    if (project == nullptr || camera < 0)
        return MULTICAM_CUT_NO_ANGLE;
    int outcome = MULTICAM_CUT_NO_ANGLE;
    CComponentList flagged;
    {
        // The project's own timeline, cut in place under the list's lock: a
        // change made meanwhile elsewhere (a volume from the meters) is
        // neither lost nor restored stale by undo, and whoever copies the
        // timeline sees it whole from before or after the cut.
        CLightLockHolder hold(project->m_Timelines.m_OuterLock);
        CTimeline* own = project->m_Timelines.FindById(timelineId);
        if (own == nullptr)
            return MULTICAM_CUT_NO_ANGLE;
        CLightLockHolder holdTimeline(own->m_Lock);
        {
            CLightLockHolder holdTracks(own->m_Tracks.m_OuterLock);
            outcome = PlanCutToCamera(own, camera, playFrame);
        }
        if (outcome == MULTICAM_CUT_NO_CLIP || outcome == MULTICAM_CUT_NO_ANGLE)
            return outcome;
        // The entry holds the timeline as it is before this cut.
        char label[32];
        std::snprintf(label, sizeof label, kMulticamUndoLabel, camera + 1);
        project->PushUndo(own, label, 1);
        if (outcome != MULTICAM_CUT_DONE)
            return outcome;
        {
            CLightLockHolder holdTracks(own->m_Tracks.m_OuterLock);
            CutTimelineToCamera(own, camera, playFrame, &flagged);
        }
        ++project->m_Modified;
    }
    if (kernel != nullptr) {
        kernel->TimelineChanged();
        // The kernel takes the list's lock itself.
        if (flagged.GetCount() > 0)
            kernel->UpdateComponentListFlags(&flagged);
    }
    return outcome;
}
