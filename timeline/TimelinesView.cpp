/*
 * Shows the project's timelines as tabs, each with a dialog of its own, above one shared transport
 * panel. m_pCopies holds copies of the timelines; RebuildTabs makes tabs and dialogs from them, so
 * RefreshCopies has to run first. SelectTab shows one dialog and hands its timeline to the panel
 * and the kernel, but only when the index differs from m_Selected, which is why callers set that
 * to -1 to force it. Commands pass through OnCmdMsg, which sends some to the active editor view,
 * lets HandleCommand act on the active dialog and leaves the rest to the message map.
 */
#include "timeline/TimelinesView.h"

#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "res/CommandIds.h"
#include "res/TimelineFilesIds.h"
#include "res/TimelineResource.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"

#include <algorithm>
#include <string>

namespace {
// Commands the editor view of the active tab answers.
const UINT kForwarded[] = {
    1062,  1070,  1073,  1074,  32811, 32812, 32813, 32905, 32906, 32907, 32908, 32910, 32911, 32912, 32913,
    32914, 32915, 32917, 32933, 32938, 33043, 33044, 33059, 33064, 33171, 33172, 33173, 33175, 33176, 33239,
    33241, 33251, 33254, 33255, 33263, 33264, 33265, 33275, 33276, 33277, 33279, 33311, 33312, 33323, 33326,
    33327, 33339, 33342, 33344, 33346, 33352, 33353, 33411, 33412, 33414, 33415, 33416, 33417, 33418, 33471,
    33507, 33516, 33517, 33522, 33523, 33524, 33525, 33526, 33527, 33528, 33529, 33530, 33548, 33549, 33573,
    33585, 33588, 33596, 33610, 33616, 33620, 33644, 33653, 33671, 33693, 33717, 42771,
    // The one-frame clip moves of Ctrl+Right and Ctrl+Left, and Cut (Ctrl+X).
    33219, 33220, 57635,
    // Up and Down step the selected level points.
    33309, 33310,
    // The clip attribute, fade and speed commands of the clip menus and keys.
    33036, 33038, 33048, 33056, 33185, 33325, 33389, 33391, 33434, 33454, 33455, 33456, 33457, 33515, 33624,
    33647, 33649,
    // Clip Info (C), the clip menu's one-frame moves, ripple delete and the
    // removal of a clip's sound or picture.
    32925, 42794, 42795, 33618, 33619, 33195, 33196,
    // Clip markers, the ruler's copy of them, and the effect commands.
    33247, 33248, 33249, 33261, 33270, 33272, 33482, 33484, 33491, 33004, 33005, 33099, 33100, 33101, 33103,
    33437, 33439, 33441, 33464, 33465, 33617,
    // Track heights, the DMX and effect-curve export and Find Target (T).
    32827, 32828, 32829, 32830, 32831, 32964, 33274,
    // The clip move tools, Copy and Paste.
    33594, 57634, 57637,
    // The list of the program's keys.
    33674,
    // The repository's copy and paste commands.
    32879, 33284};
constexpr UINT kPrintToTape = 33479;
constexpr UINT kOpenPrintToTape = 33481;

bool IsForwarded(UINT id) { return std::find(std::begin(kForwarded), std::end(kForwarded), id) != std::end(kForwarded); }

// Commands whose state the active editor view gives (its selection, the clip under the playhead).
const UINT kEditorStates[] = {32811, 32812, 32813, 32905, 32906, 32908, 32910, 32911, 32912, 32913, 32918, 42769,
                              33036, 33038, 33048, 33056, 33185, 33325, 33389, 33434, 33454, 33455, 33456, 33457,
                              33515, 33624,
    // The export formats (their check marks).
    33171, 33172, 33173, 33175, 33339, 33342, 33344, 33346, 33412, 33414, 33415, 33416, 33417, 33418};

bool IsEditorState(UINT id)
{
    return std::find(std::begin(kEditorStates), std::end(kEditorStates), id) != std::end(kEditorStates);
}

// The description names the tab; an empty one gives way to the timeline's name.
std::string TabText(const CTimeline& timeline)
{
    const std::string title = RECORD_TEXT(timeline.description);
    return title.empty() ? std::string(RECORD_TEXT(timeline.name)) : title;
}

// Gives the child's place in the parent's client coordinates, as MoveWindow expects. Without a
// window the rectangle is all zeros.
RECT ChildRect(CWnd* parent, CWnd& child)
{
    RECT r{};
    if (child.m_hWnd) {
        child.GetWindowRect(&r);
        parent->ScreenToClient(&r);
    }
    return r;
}
}  // namespace

IMPLEMENT_DYNAMIC(CTimelinesView, CCustomFormView)

BEGIN_MESSAGE_MAP(CTimelinesView, CCustomFormView)
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_RBUTTONUP()
    ON_NOTIFY(TCN_SELCHANGE, IDC_TIMELINE_TABS, OnTabSelChange)
    ON_COMMAND(ID_TIMELINE_UPDATE_TIMELINE_LIST, OnUpdateTimelineList)
    ON_COMMAND(ID_TIMELINE_FILE_OPEN, OnOpenTimeline)
    ON_COMMAND(ID_TIMELINE_DUPLICATE, OnDuplicateTimeline)
    ON_COMMAND(ID_TIMELINE_FILE_CLOSE, OnCloseTimeline)
    ON_COMMAND(ID_TIMELINE_FILE_DELETE, OnDeleteTimeline)
    ON_COMMAND_RANGE(ID_TAB_FIRST_POSITION, ID_TAB_FIRST_POSITION, OnTabOrder)
    ON_COMMAND_RANGE(ID_TAB_MOVE_LEFT, ID_TAB_MOVE_LEFT, OnTabOrder)
    ON_COMMAND_RANGE(ID_TAB_MOVE_RIGHT, ID_TAB_MOVE_RIGHT, OnTabOrder)
    ON_COMMAND_RANGE(ID_TAB_LAST_POSITION, ID_TAB_LAST_POSITION, OnTabOrder)
    ON_COMMAND(ID_TIMELINE_EXPORT, OnExportTimelineFile)
    ON_COMMAND(ID_TIMELINE_IMPORT, OnImportTimelineFile)
    ON_COMMAND(ID_EDIT_UNDO, OnUndo)
    ON_COMMAND(ID_EDIT_REDO, OnRedo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateRedo)
END_MESSAGE_MAP()

CTimelinesView::CTimelinesView() : CCustomFormView(IDD_TIMELINES_VIEW), m_pCopies(new CTimelineList) {}

CTimelinesView::~CTimelinesView()
{
    // The panel and the dialogs were made with this view as their host, so they go while its
    // window still stands. The copies go last, because both were handed pointers to them.
    DestroyTransportPanel();
    DestroyDialogs();
    // The window goes before the members that subclass its controls.
    if (m_hWnd)
        DestroyWindow();
    delete m_pCopies;
}

int CTimelinesView::GetDialogCount()
{
    CLightLockHolder hold(m_DialogsLock);
    return static_cast<int>(m_Dialogs.size());
}

// m_Dialogs runs backwards, as RebuildTabs fills it from the last tab to the first: of three
// dialogs, tab 0 is entry 2. An index out of range gives null, and so does the -1 of "no tab
// selected", so callers have to test the result.
TimelineDialog* CTimelinesView::DialogOfTab(int tab)
{
    CLightLockHolder hold(m_DialogsLock);
    const int n = static_cast<int>(m_Dialogs.size());
    if (tab < 0 || tab >= n)
        return nullptr;
    return m_Dialogs[static_cast<size_t>(n - 1 - tab)];
}

TimelineDialog* CTimelinesView::GetActiveDialog() { return DialogOfTab(m_Selected); }

void CTimelinesView::RefreshActiveTimeline()
{
    if (TimelineDialog* dialog = GetActiveDialog())
        dialog->ReloadView();
}

// Empties the list and fills it with new objects, so a pointer taken from m_pCopies before this
// call must be fetched again. Without a project the list stays empty.
void CTimelinesView::RefreshCopies()
{
    CLightLockHolder copies(m_pCopies->m_OuterLock);
    m_pCopies->RemoveAll();
    if (!g_pProject)
        return;
    CLightLockHolder project(g_pProject->m_Timelines.m_OuterLock);
    for (int32_t i = 0; i < g_pProject->m_Timelines.GetCount(); ++i) {
        const CTimeline* timeline = g_pProject->m_Timelines.GetAt(i);
        if (!timeline)
            continue;
        auto* copy = new CTimeline;
        *copy = *timeline;
        m_pCopies->Add(copy);
    }
}

void CTimelinesView::DestroyDialogs()
{
    // The dialogs are taken out under the lock but deleted outside it. Code that runs while a
    // window is destroyed may ask for the active dialog, which takes the same lock; it then finds
    // an empty list and not a dialog half gone.
    std::vector<TimelineDialog*> doomed;
    {
        CLightLockHolder hold(m_DialogsLock);
        doomed.swap(m_Dialogs);
    }
    for (TimelineDialog* dialog : doomed)
        delete dialog;
}

void CTimelinesView::RebuildTabs()
{
    // Read before the tabs are deleted, since that loses the selection. GetCurSel gives -1 when no
    // tab is selected, which becomes 0.
    int remembered = m_Tabs.m_hWnd ? std::max(m_Tabs.GetCurSel(), 0) : 0;
    if (m_Tabs.m_hWnd)
        m_Tabs.DeleteAllItems();
    DestroyDialogs();
    int n = 0;
    {
        CLightLockHolder copies(m_pCopies->m_OuterLock);
        n = m_pCopies->GetCount();
        // Going from last to first and inserting each tab at position 0 leaves the tabs in list
        // order, while m_Dialogs ends up reversed. DialogOfTab relies on exactly this.
        for (int32_t t = n - 1; t >= 0; --t) {
            const CTimeline* copy = m_pCopies->GetAt(t);
            if (m_Tabs.m_hWnd)
                m_Tabs.InsertItem(0, copy ? TabText(*copy).c_str() : "");
            auto* dialog = new TimelineDialog(this, copy);
            CLightLockHolder hold(m_DialogsLock);
            m_Dialogs.push_back(dialog);
        }
    }
    if (n > 0) {
        // After the last tab went away, its neighbour takes its place.
        remembered = std::min(remembered, n - 1);
        // The dialogs are new even if the index is the same, so SelectTab must take this as a
        // change of tab.
        m_Selected = -1;
        // Setting the selection from code sends no TCN_SELCHANGE, so SelectTab is called as well.
        if (m_Tabs.m_hWnd)
            m_Tabs.SetCurSel(remembered);
        SelectTab(remembered);
    } else {
        m_Selected = -1;
    }
}

// Shows the dialog of a tab. The copies are refreshed and the highlight cleared before the index
// is checked, so that happens even when -1 is returned; the shown dialog then stays. Choosing the
// current tab again lays it out and focuses it without touching playback.
int CTimelinesView::SelectTab(int index)
{
    RefreshCopies();
    g_HighlightRange.Clear();
    const int n = GetDialogCount();
    if (index < 0 || index >= n)
        return -1;
    {
        CLightLockHolder hold(m_DialogsLock);
        for (TimelineDialog* dialog : m_Dialogs)
            dialog->Hide();
    }
    if (index != m_Selected) {
        // Fetched after RefreshCopies above, which has replaced the objects in the list.
        CTimeline* copy = m_pCopies->GetAt(index);
        if (m_pTool && copy) {
            m_pTool->SetTimeline(copy);
            m_pTool->ApplyPlayRange();
            if (g_pPlayKernel) {
                // Playback of the old timeline ends before the kernel takes the new one.
                PlayStatus status;
                g_pPlayKernel->GetPlayStatus(&status);
                if (status.state == KERNEL_PLAYING)
                    g_pPlayKernel->Pause();
                // A shuttle step set for the old timeline must not carry over to the new one.
                g_pPlayKernel->SetShuttleStep(0);
                g_pPlayKernel->SetTimeline(copy);
            }
            m_pTool->ApplyPlayRange();
            if (TimelineDialog* dialog = DialogOfTab(index))
                dialog->LocateToCursor();
        }
        // Has to be set before the dialog is placed: PlaceActiveDialog and GetActiveDialog go by
        // m_Selected, not by `index`.
        m_Selected = index;
    }
    if (TimelineDialog* dialog = DialogOfTab(index)) {
        // The order matters: placing needs the dialog's window, the layout needs its final size,
        // and the focus comes last, when the dialog is visible and laid out.
        dialog->ShowChild(this);
        PlaceActiveDialog();
        dialog->UpdateLayout(TRUE);
        dialog->SetFocus();
        dialog->FocusToTimeline();
    }
    if (m_pTool)
        m_pTool->UpdateMarkTexts();
    if (TimelineDialog* dialog = GetActiveDialog()) {
        dialog->RefreshRuler();
        dialog->UpdateCursor();
    }
    return 0;
}

// The placeholder control m_DialogPlace marks the area. LayoutPanels moves that control, and the
// active dialog takes over its rectangle here.
void CTimelinesView::PlaceActiveDialog()
{
    TimelineDialog* dialog = GetActiveDialog();
    if (!dialog || !dialog->m_hWnd || !m_DialogPlace.m_hWnd)
        return;
    const RECT place = ChildRect(this, m_DialogPlace);
    dialog->MoveWindow(&place);
}

void CTimelinesView::CreateTransportPanel()
{
    // An earlier panel goes first, so the view has at most one and g_pTimelineTool points to it.
    DestroyTransportPanel();
    m_pTool = new CTimelineTool(this, nullptr);
    m_pTool->ShowChild(this);
    g_pTimelineTool = m_pTool;
    if (m_TransportPlace.m_hWnd) {
        const RECT place = ChildRect(this, m_TransportPlace);
        m_pTool->MoveWindow(&place);
    }
}

void CTimelinesView::DestroyTransportPanel()
{
    // Cleared before the delete, so code running while the panel is destroyed can't reach it
    // through the global.
    g_pTimelineTool = nullptr;
    delete m_pTool;
    m_pTool = nullptr;
}

void CTimelinesView::OnInitialUpdate()
{
    // The controls are subclassed only once, even if the view is initialised again.
    if (!m_Tabs.m_hWnd) {
        m_Tabs.SubclassDlgItem(IDC_TIMELINE_TABS, this);
        m_TransportPlace.SubclassDlgItem(IDC_TRANSPORT_PLACE, this);
        m_DialogPlace.SubclassDlgItem(IDC_DIALOG_PLACE, this);
    }
    RefreshCopies();
    // In MFC the base class calls OnUpdate from here, which builds the tabs and dialogs. The
    // controls therefore have to be subclassed before this line, and the saved tab can only be
    // selected after it.
    CCustomFormView::OnInitialUpdate();
    const int saved = g_pProject ? g_pProject->m_Header.activeTab : 0;
    m_Tabs.ModifyStyle(0, TCS_OWNERDRAWFIXED);
    CreateTransportPanel();
    RECT client{};
    GetClientRect(&client);
    LayoutPanels(client.right, client.bottom);
    // RebuildTabs may have selected a tab before the transport panel existed. With -1, SelectTab
    // hands the timeline over again, now that the panel can take it.
    m_Selected = -1;
    SelectTab(saved);
    m_Tabs.SetCurSel(saved);
}

void CTimelinesView::OnUpdate(CView*, LPARAM, CObject*)
{
    RefreshCopies();
    RebuildTabs();
}

void CTimelinesView::OnUpdateTimelineList()
{
    RefreshCopies();
    RebuildTabs();
}

void CTimelinesView::OnTabSelChange(NMHDR*, LRESULT* result)
{
    BeginWaitCursor();
    SelectTab(m_Tabs.GetCurSel());
    EndWaitCursor();
    if (g_pProject) {
        // The open tab is part of the project header, so changing it counts as a change to the
        // project.
        ++g_pProject->m_Modified;
        // m_Selected is stored and not the tab control's index, so a tab that SelectTab turned
        // down isn't saved.
        g_pProject->m_Header.activeTab = m_Selected;
    }
    if (result)
        *result = 0;
}

void CTimelinesView::OnSize(UINT type, int cx, int cy)
{
    CCustomFormView::OnSize(type, cx, cy);
    LayoutPanels(cx, cy);
}

// As a form passes the focus on to its control, the tab view passes it to
// the editor view of the active tab, where the shuttle keys are heard.
void CTimelinesView::OnSetFocus(CWnd* oldWnd)
{
    CCustomFormView::OnSetFocus(oldWnd);
    if (TimelineDialog* dialog = GetActiveDialog())
        if (dialog->m_hWnd && dialog->IsWindowVisible())
            dialog->FocusToTimeline();
}

// Tabs on top, the transport panel below at its own height, and the dialog in between with what is
// left, but at least 100. With cy 700, tabs 24 and a panel of 80, the dialog gets 596 and the
// panel starts at 620. With cy 150 only 46 would be left, so the dialog gets 100 and the panel
// runs past the bottom.
void CTimelinesView::LayoutPanels(int cx, int cy)
{
    // A size message can arrive before OnInitialUpdate has attached the controls.
    if (!m_Tabs.m_hWnd)
        return;
    const RECT tabs = ChildRect(this, m_Tabs);
    const int h = tabs.bottom - tabs.top;
    m_Tabs.MoveWindow(tabs.left, tabs.top, cx - tabs.left, h);
    if (m_DialogPlace.m_hWnd && m_pTool && m_pTool->m_hWnd) {
        RECT panel{};
        m_pTool->GetWindowRect(&panel);
        const int p = panel.bottom - panel.top;
        const int a = std::max(cy - h - p, 100);
        m_DialogPlace.MoveWindow(0, h, cx, a);
        m_pTool->MoveWindow(0, h + a, cx, p);
    }
    // A resize only moves the shown dialog: no copies, no highlight, no focus.
    PlaceActiveDialog();
}

// Sent and not posted, so the command is done when this returns. Without an active editor window
// it is dropped.
void CTimelinesView::ForwardToEditor(UINT id)
{
    TimelineDialog* dialog = GetActiveDialog();
    CTimelineView* view = dialog ? dialog->GetView() : nullptr;
    if (view && view->m_hWnd)
        view->SendMessage(WM_COMMAND, id, 0);
}

// Carries out the commands meant for the active dialog or the transport panel. TRUE means the id
// is known, even if there was no dialog to act on, so OnCmdMsg passes it no further.
BOOL CTimelinesView::HandleCommand(UINT id)
{
    TimelineDialog* dialog = GetActiveDialog();
    switch (id) {
    case ID_TIMELINE2_ZOOM_CHANGE:
        if (dialog) {
            // The new zoom is laid out first, as centring the cursor depends on the new scale.
            dialog->UpdateLayout(FALSE);
            dialog->CenterCursor();
        }
        return TRUE;
    // These are taken without any action, which keeps them from the base class.
    case 32836:
    case 32791:
    case 33217:
        return TRUE;
    case ID_BATCH_RECAPTURE:
        OnBatchRecapture();
        return TRUE;
    case ID_TIMELINE2_MARK_CHANGE:
        if (m_pTool)
            m_pTool->UpdateMarkTexts();
        if (dialog)
            dialog->RefreshRuler();
        return TRUE;
    case ID_TIMELINE2_UPDATE_CURSOR:
        if (dialog)
            dialog->UpdateCursor();
        return TRUE;
    case 32894:
        if (dialog)
            dialog->EditMovieRange();
        return TRUE;
    case 32897:
        if (dialog)
            dialog->ExtendMovieOnSelected();
        return TRUE;
    case 32898:
        if (dialog)
            dialog->ExtendMovieOnAll();
        return TRUE;
    case ID_TIMELINE2_SET_MOVIE_IN:
        if (dialog)
            dialog->SetMovieIn();
        return TRUE;
    case ID_TIMELINE2_SET_MOVIE_OUT:
        if (dialog)
            dialog->SetMovieOut();
        return TRUE;
    case 33361:
        if (dialog)
            dialog->MovieInView();
        return TRUE;
    case 33363:
        if (dialog)
            dialog->MarkRangeToMovie();
        return TRUE;
    case ID_TIMELINE2_UPDATE_TIME_BAND:
        if (dialog)
            dialog->InvalidateRuler();
        return TRUE;
    case ID_TIMELINE_CENTER_TIMELINE_CURSOR:
        if (dialog)
            dialog->CenterCursor();
        return TRUE;
    default: return FALSE;
    }
}

// Decides for each command who gets it. The list of forwarded ids is checked first, so an id in it
// never reaches HandleCommand or this view's message map.
BOOL CTimelinesView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == (int)CN_UPDATE_COMMAND_UI && pExtra && IsEditorState(nID)) {
        TimelineDialog* dialog = GetActiveDialog();
        CTimelineView* view = dialog ? dialog->GetView() : nullptr;
        if (view && view->m_hWnd)
            return view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        // Without an editor view the menu item or button is greyed, and TRUE stops the search for
        // another handler.
        static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
        return TRUE;
    }
    // When pHandlerInfo is given, MFC only asks who would handle the command, so nothing may be
    // carried out.
    if (nCode == CN_COMMAND && !pHandlerInfo) {
        if (IsForwarded(nID)) {
            ForwardToEditor(nID);
            return TRUE;
        }
        // The editor view gets this command under a different id: 33479 comes in and 33481 goes
        // on.
        if (nID == kPrintToTape) {
            ForwardToEditor(kOpenPrintToTape);
            return TRUE;
        }
        if (HandleCommand(nID))
            return TRUE;
    }
    return CCustomFormView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
