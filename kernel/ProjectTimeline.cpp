/*
 * Refreshes a timeline copy from the open project; without one, the copy stays untouched.
 */
#include "kernel/ProjectTimeline.h"

#include "model/Project.h"

bool RefreshTimelineFromProject(CTimeline* copy)
{
    if (!g_pProject) return false;
    g_pProject->GetTimeline(copy);
    return true;
}
