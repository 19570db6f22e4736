#include "editing/LiveCut.h"

#include "editing/MulticamCut.h"
#include "kernel/PlayKernel.h"
#include "model/Project.h"

#include <cstdio>

int LiveCutToCamera(CProject* project, PlayKernel* kernel, int64_t timelineId, int32_t camera, int64_t playFrame)
{
    if (project == nullptr || camera < 0)
        return MULTICAM_CUT_NO_ANGLE;
    {
        CLightLockHolder hold(project->m_Timelines.m_OuterLock);
        if (project->m_Timelines.FindById(timelineId) == nullptr)
            return MULTICAM_CUT_NO_ANGLE;
    }
    // Fresh from the project: a change made meanwhile elsewhere (a volume from
    // the meters) is neither lost nor restored stale by undo.
    CTimeline timeline;
    timeline.id = timelineId;
    project->GetTimeline(&timeline);
    const int outcome = PlanCutToCamera(&timeline, camera, playFrame);
    if (outcome == MULTICAM_CUT_NO_CLIP || outcome == MULTICAM_CUT_NO_ANGLE)
        return outcome;

    // The entry holds the timeline as it is before this cut; then the same
    // copy is cut and written back whole, once.
    char label[32];
    std::snprintf(label, sizeof label, kMulticamUndoLabel, camera + 1);
    project->PushUndo(&timeline, label, 1);
    if (outcome != MULTICAM_CUT_DONE)
        return outcome;
    CComponentList flagged;
    CutTimelineToCamera(&timeline, camera, playFrame, &flagged);
    project->SetTimeline(&timeline);
    if (kernel != nullptr) {
        kernel->TimelineChanged();
        // The kernel takes the list's lock itself.
        if (flagged.GetCount() > 0)
            kernel->UpdateComponentListFlags(&flagged);
    }
    return outcome;
}
