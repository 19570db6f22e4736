#include "kernel/ProjectTimeline.h"

#if __has_include("model/Project.h")
#include "model/Project.h"

bool RefreshTimelineFromProject(CTimeline* copy)
{
    if (!g_pProject) return false;
    g_pProject->GetTimeline(copy);
    return true;
}
#else
bool RefreshTimelineFromProject(CTimeline* copy)
{
    return false;
}
#endif
