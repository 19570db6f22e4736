#pragma once
// The view of the timeline window: a tab strip with one tab per timeline of
// the project, the dialog of the selected tab, and the transport panel along
// the bottom. It keeps working copies of the timelines, hands the active one
// to the kernel and routes commands to the editor view of the active tab.

#include "app/CustomFormView.h"
#include "app/SkinnedControls.h"
#include "editing/UndoStep.h"
#include "model/ComponentList.h"
#include "model/TimelineList.h"
#include "monitor/Recapture.h"

#include <vector>

class TimelineDialog;
class CTimelineTool;

class CTimelinesView : public CCustomFormView {
    DECLARE_DYNAMIC(CTimelinesView)
public:
    CTimelinesView();
    ~CTimelinesView() override;

    TimelineDialog* GetActiveDialog();
    void RefreshActiveTimeline();
    int SelectTab(int index);
    void RefreshCopies();
    void RebuildTabs();
    void DestroyDialogs();
    void CreateTransportPanel();
    void DestroyTransportPanel();
    void LayoutPanels(int cx, int cy);
    // Batch recapture of the active timeline.
    void OnBatchRecapture();
    int BuildRecaptureList(CTimeline* timeline, const RecaptureListHeader* header);
    RecaptureObjList m_RecaptureList;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    int GetDialogCount();
    int GetSelectedTab() const { return m_Selected; }
    CCustomTabCtrl& GetTabs() { return m_Tabs; }

    CCustomTabCtrl m_Tabs;
    int m_Selected = 0;
    CStatic m_TransportPlace;
    CStatic m_DialogPlace;
    CTimelineTool* m_pTool = nullptr;
    CTimelineList* m_pCopies;
    // In reverse tab order: the dialog of tab t is element n-1-t.
    std::vector<TimelineDialog*> m_Dialogs;
    CLightLock m_DialogsLock;

protected:
    // Kept from one undo or redo to the next: its copies are only written
    // over where the timeline changed.
    CUndoStep m_UndoStep;

    // Puts the shown dialog on its placeholder; no copies, no focus.
    void PlaceActiveDialog();
    TimelineDialog* DialogOfTab(int tab);
    void ForwardToEditor(UINT id);
    BOOL HandleCommand(UINT id);

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnTabSelChange(NMHDR* header, LRESULT* result);
    afx_msg void OnUpdateTimelineList();
    afx_msg void OnRButtonUp(UINT flags, CPoint point) {}

    // The timeline list commands (TimelinesViewList.cpp).
    afx_msg void OnOpenTimeline();
    afx_msg void OnDuplicateTimeline();
    afx_msg void OnCloseTimeline();
    afx_msg void OnDeleteTimeline();
    afx_msg void OnTabOrder(UINT id);
    afx_msg void OnExportTimelineFile();
    afx_msg void OnImportTimelineFile();
    // Close (deleteFiles 0) or Delete (1) of the active tab's timeline.
    void RemoveActiveTimeline(int8_t deleteFiles);
    // Adds a timeline read from a file to the project and shows it.
    void AddReadTimeline(CTimeline* timeline);

    // Undo and redo of whole timelines (TimelinesViewUndo.cpp).
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnUpdateUndo(CCmdUI* ui);
    afx_msg void OnUpdateRedo(CCmdUI* ui);
    // Applies the top undo (or redo) entry whose timeline has an open tab;
    // answers whether one was applied.
    // mediaChanged and enableChanged (may be null) receive the restored clips
    // whose media or enable bytes changed.
    bool ApplyUndoEntry(bool redo, CComponentList* mediaChanged, CComponentList* enableChanged = nullptr);
    DECLARE_MESSAGE_MAP()
};
