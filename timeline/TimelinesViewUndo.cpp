// Undo and redo of the tab view: each entry is a whole timeline; applying it
// restores the project's timeline, shows its tab and reloads the editor view.

#include "timeline/TimelinesView.h"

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

// The active tab after an undo or redo: laid out again where the user left
// its scroll, its editor view and the kernel reloaded.
void ShowRestored(CTimelinesView& tabs, bool applied, int scrollX, CComponentList* mediaChanged,
                  CComponentList* enableChanged)
{
    tabs.SetFocus();
    if (!applied)
        return;
    if (TimelineDialog* dialog = tabs.GetActiveDialog()) {
        dialog->UpdateLayout(FALSE);
        dialog->ScrollToX(scrollX);
        if (CTimelineView* view = dialog->GetView())
            view->ReloadAfterUndo(mediaChanged, enableChanged);
    }
}

int ActiveScrollX(CTimelinesView& tabs)
{
    TimelineDialog* dialog = tabs.GetActiveDialog();
    return dialog ? dialog->m_ScrollXPos : 0;
}

}  // namespace

bool CTimelinesView::ApplyUndoEntry(bool redo, CComponentList* mediaChanged, CComponentList* enableChanged)
{
    TimelineDialog* activeDialog = GetActiveDialog();
    const int64_t activeId = DialogTimelineId(activeDialog);
    TimelineDialog* dialog = nullptr;
    int index = -1;
    int count = 0;
    // A timeline without an open tab cannot be shown: its entry is dropped.
    auto shown = [&](int64_t id) {
        CLightLockHolder hold(m_DialogsLock);
        count = static_cast<int>(m_Dialogs.size());
        for (int i = 0; i < count; ++i)
            if (DialogTimelineId(m_Dialogs[static_cast<size_t>(i)]) == id) {
                dialog = m_Dialogs[static_cast<size_t>(i)];
                index = i;
                return true;
            }
        return false;
    };
    if (!m_UndoStep.Apply(g_pProject, redo, shown, mediaChanged, enableChanged))
        return false;
    CTimeline& restored = m_UndoStep.Restored();
    dialog->SetTimeline(&restored);
    // Both read the restored content from the project afterwards: the
    // meters at once, the kernel at its next TimelineChanged. A kernel that
    // plays this timeline already needs no copy of it before then.
    if (g_pPlayKernel && g_pPlayKernel->timelineId != restored.id)
        g_pPlayKernel->SetTimeline(&restored);
    if (g_pVUMeterView)
        g_pVUMeterView->SetTimeline(&restored, 1);
    if (restored.id != activeId) {
        const int tab = count - 1 - index;
        m_Selected = -1;
        if (m_Tabs.m_hWnd)
            m_Tabs.SetCurSel(tab);
        SelectTab(tab);
    }
    dialog->ReloadTimeline(TRUE);
    return true;
}

void CTimelinesView::OnUndo()
{
    if (!g_pProject || !GetActiveDialog())
        return;
    const int scrollX = ActiveScrollX(*this);
    CComponentList mediaChanged, enableChanged;
    const bool applied = ApplyUndoEntry(false, &mediaChanged, &enableChanged);
    ShowRestored(*this, applied, scrollX, &mediaChanged, &enableChanged);
}

void CTimelinesView::OnRedo()
{
    if (!g_pProject || !GetActiveDialog())
        return;
    const int scrollX = ActiveScrollX(*this);
    CComponentList mediaChanged, enableChanged;
    const bool applied = ApplyUndoEntry(true, &mediaChanged, &enableChanged);
    ShowRestored(*this, applied, scrollX, &mediaChanged, &enableChanged);
}

void CTimelinesView::OnUpdateUndo(CCmdUI* ui) { UpdateUndoItem(ui, IDS_TIMELINE_UNDO, false); }

void CTimelinesView::OnUpdateRedo(CCmdUI* ui) { UpdateUndoItem(ui, IDS_TIMELINE_REDO, true); }
