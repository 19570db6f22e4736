#include "editing/UndoStep.h"

#include "editing/MediaChanges.h"
#include "model/Project.h"

bool CUndoStep::Apply(CProject* project, bool redo, const std::function<bool(int64_t)>& shown,
                      CComponentList* mediaChanged, CComponentList* enableChanged)
{
    if (project == nullptr)
        return false;
    while (redo ? project->PopRedo(&m_Entry) : project->PopUndo(&m_Entry)) {
        CTimeline& restored = m_Entry.m_Timeline;
        const int64_t id = restored.id;
        if (shown && !shown(id))
            continue;
        const std::string label = m_Entry.GetLabel();
        {
            // The state left goes on the other stack as the project holds it
            // (a view's copy may be older than the last edit), taken from the
            // project's own timeline under its list's lock.
            CLightLockHolder hold(project->m_Timelines.m_OuterLock);
            const CTimeline* own = project->m_Timelines.FindById(id);
            CTimeline blank;
            if (own == nullptr) {
                blank.id = id;
                own = &blank;
            }
            if (redo)
                project->PushUndo(own, label.c_str(), 0);
            else
                project->PushRedo(own, label.c_str());
            // Zoom and scroll are how the user looks at the timeline, not
            // what was edited: the restored timeline keeps the zoom it has now.
            restored.zoomLevel = own->zoomLevel;
            restored.zoomFine = own->zoomFine;
            if (mediaChanged != nullptr)
                CollectMediaChanges(*own, restored, mediaChanged);
            if (enableChanged != nullptr)
                CollectEnableChanges(*own, restored, enableChanged);
        }
        project->SetTimeline(&restored);
        return true;
    }
    return false;
}
