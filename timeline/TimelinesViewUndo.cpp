// Undo and redo of the tab view: each entry is a whole timeline; applying it
// restores the project's timeline, shows its tab and reloads the editor view.

#include "timeline/TimelinesView.h"

#include "editing/MediaChanges.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "monitor/VUMeterView.h"
#include "res/CommandIds.h"
#include "res/TimelineResource.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"

namespace {

int64_t DialogTimelineId(TimelineDialog* dialog)
{
    CLightLockHolder hold(dialog->m_TimelineLock);
    return dialog->m_Timeline.id;
}

void UpdateUndoItem(CCmdUI* ui, UINT baseText, bool redo)
{
    CString text;
    text.LoadString(baseText);
    // The stored label may fill all its bytes without a terminator.
    char label[kUndoLabelSize + 1] = {};
    const bool any = g_pProject && (redo ? g_pProject->GetRedoInfo(label, nullptr, kUndoLabelSize)
                                         : g_pProject->GetUndoInfo(label, nullptr, kUndoLabelSize));
    if (any) {
        text += " ";
        text += label;
        text += redo ? "\tCTRL+Y" : "\tCTRL+Z";
    }
    ui->SetText(text);
    ui->Enable(any ? TRUE : FALSE);
}

// Zoom and scroll are how the user looks at the timeline, not what was
// edited: the restored timeline keeps the zoom the project has now.
void KeepZoom(CTimeline* restored, int64_t id)
{
    CTimeline shown;
    shown.id = id;
    if (g_pProject->GetTimeline(&shown) != 0)
        return;
    restored->zoomLevel = shown.zoomLevel;
    restored->zoomFine = shown.zoomFine;
}

// The active tab after an undo or redo: laid out again where the user left
// its scroll, its editor view and the kernel reloaded.
void ShowRestored(CTimelinesView& tabs, bool applied, int scrollX, CComponentList* mediaChanged)
{
    tabs.SetFocus();
    if (!applied)
        return;
    if (TimelineDialog* dialog = tabs.GetActiveDialog()) {
        dialog->UpdateLayout(FALSE);
        dialog->ScrollToX(scrollX);
        if (CTimelineView* view = dialog->GetView())
            view->ReloadAfterUndo(mediaChanged);
    }
}

int ActiveScrollX(CTimelinesView& tabs)
{
    TimelineDialog* dialog = tabs.GetActiveDialog();
    return dialog ? dialog->m_ScrollXPos : 0;
}

}  // namespace

bool CTimelinesView::ApplyUndoEntry(bool redo, CComponentList* mediaChanged)
{
    TimelineDialog* activeDialog = GetActiveDialog();
    const int64_t activeId = DialogTimelineId(activeDialog);
    CUndoData entry;
    while (redo ? g_pProject->PopRedo(&entry) : g_pProject->PopUndo(&entry)) {
        const int64_t id = entry.m_Timeline.id;
        TimelineDialog* dialog = nullptr;
        int index = -1;
        int count = 0;
        {
            CLightLockHolder hold(m_DialogsLock);
            count = static_cast<int>(m_Dialogs.size());
            for (int i = 0; i < count && !dialog; ++i)
                if (DialogTimelineId(m_Dialogs[static_cast<size_t>(i)]) == id) {
                    dialog = m_Dialogs[static_cast<size_t>(i)];
                    index = i;
                }
        }
        // A timeline without an open tab cannot be shown: its entry is dropped.
        if (!dialog)
            continue;
        const std::string label = entry.GetLabel();
        // The state left goes on the other stack as the project holds it:
        // the tab's copy may be older than the last edit.
        CTimeline current;
        current.id = id;
        g_pProject->GetTimeline(&current);
        if (redo)
            g_pProject->PushUndo(&current, label.c_str(), 0);
        else
            g_pProject->PushRedo(&current, label.c_str());
        KeepZoom(&entry.m_Timeline, id);
        if (mediaChanged != nullptr)
            CollectMediaChanges(current, entry.m_Timeline, mediaChanged);
        g_pProject->SetTimeline(&entry.m_Timeline);
        dialog->SetTimeline(&entry.m_Timeline);
        // Both read the restored content from the project afterwards: the
        // meters at once, the kernel at its next TimelineChanged.
        if (g_pPlayKernel)
            g_pPlayKernel->SetTimeline(&current);
        if (g_pVUMeterView)
            g_pVUMeterView->SetTimeline(&current, 1);
        if (id != activeId) {
            const int tab = count - 1 - index;
            m_Selected = -1;
            if (m_Tabs.m_hWnd)
                m_Tabs.SetCurSel(tab);
            SelectTab(tab);
        }
        dialog->ReloadTimeline(TRUE);
        return true;
    }
    return false;
}

void CTimelinesView::OnUndo()
{
    if (!g_pProject || !GetActiveDialog())
        return;
    const int scrollX = ActiveScrollX(*this);
    CComponentList mediaChanged;
    const bool applied = ApplyUndoEntry(false, &mediaChanged);
    ShowRestored(*this, applied, scrollX, &mediaChanged);
}

void CTimelinesView::OnRedo()
{
    if (!g_pProject || !GetActiveDialog())
        return;
    const int scrollX = ActiveScrollX(*this);
    CComponentList mediaChanged;
    const bool applied = ApplyUndoEntry(true, &mediaChanged);
    ShowRestored(*this, applied, scrollX, &mediaChanged);
}

void CTimelinesView::OnUpdateUndo(CCmdUI* ui) { UpdateUndoItem(ui, IDS_TIMELINE_UNDO, false); }

void CTimelinesView::OnUpdateRedo(CCmdUI* ui) { UpdateUndoItem(ui, IDS_TIMELINE_REDO, true); }
