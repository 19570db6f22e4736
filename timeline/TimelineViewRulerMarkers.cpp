// The markers of the ruler: set, add and remove at the play position, and
// remove the selected ones or all, each with an undo entry.

#include "timeline/TimelineView.h"

#include "editing/ClipMarkers.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "res/CommandIds.h"

#include <cmath>
#include <vector>

void CTimelineView::RunRulerMarkerCommand(int command)
{
    if (!g_pProject || !g_pPlayKernel)
        return;
    g_pProject->GetTimelineMarkers(&m_Timeline);
    CTimeline before;
    before = m_Timeline;
    // The ruler's axis is the timeline's own: a clip of no trim at speed 1.
    CComponent ruler;
    ruler.start = 0;
    ruler.trimIn = 0;
    ruler.speed = 1;
    ruler.m_Markers = m_Timeline.m_Markers;
    std::vector<int32_t> selected;
    for (int32_t i = 0; const CMarkerPoint* m = ruler.m_Markers.GetAt(i); ++i)
        if (m->selected)
            selected.push_back(+m->number);
    const double play = std::trunc(g_pPlayKernel->GetDisplayedTime());
    if (!ApplyMarkerCommand(&ruler, static_cast<MarkerCommand>(command), play, selected))
        return;
    m_Timeline.m_Markers = ruler.m_Markers;
    g_pProject->PushUndo(&before, "Change Mark Point", 1);
    g_pProject->SetTimelineMarkers(&m_Timeline);
    PostToHost(ID_TIMELINE2_MARK_CHANGE);
    RefreshView();
}

void CTimelineView::OnSetRuleMarker() { RunRulerMarkerCommand(MARKER_TOGGLE); }
void CTimelineView::OnAddRulerMarker() { RunRulerMarkerCommand(MARKER_ADD); }
void CTimelineView::OnRemoveRulerMarker() { RunRulerMarkerCommand(MARKER_REMOVE_AT); }
void CTimelineView::OnRemoveAllRulerMarkers() { RunRulerMarkerCommand(MARKER_REMOVE_ALL); }
void CTimelineView::OnRemoveSelectedRulerMarkers() { RunRulerMarkerCommand(MARKER_REMOVE_SELECTED); }
