// The level points of the editor view's clips: the drag of volume handles,
// DMX values and effect keys that the clip items start, the points they add
// and remove, the envelope copied to the linked sound, and the commands that
// set, nudge, invert, clear and delete the selected points. Each change
// makes one undo entry from a fresh copy of the project's timeline, taken
// before anything changes, and none when nothing changed.

#include "timeline/TimelineView.h"

#include "editing/DmxSetChDialog.h"
#include "editing/DmxSetValDialog.h"
#include "editing/LevelCommands.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "monitor/VUMeterView.h"
#include "timeline/ClipSelection.h"
#include "timeline/ComponentBase.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"

#include <algorithm>

namespace {

// How often the window of a held Up or Down key looks for its release.
constexpr UINT kValueRunPollMs = 60;
constexpr UINT_PTR kValueRunTimer = 1;

// The key as of the key messages taken from the queue so far: repeats still
// queued behind a release that the desktop has already seen continue the run.
bool KeyHeld(UINT vk) { return IsQueueKeyDown(static_cast<int>(vk)); }

void RefreshMeters()
{
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
}

// A clip as the project has it now, with the point selection of the item's
// copy carried over when the two lists are the same points.
bool FreshWithSelection(const CComponent& item, CComponent* out)
{
    out->id = item.id;
    if (!g_pProject || g_pProject->GetComponent(out) != 0)
        return false;
    CLevelPointList& points = out->m_LevelPoints;
    CLightLockHolder hold(points.m_OuterLock);
    const bool same = points.GetCount() == item.m_LevelPoints.GetCount();
    for (int32_t i = 0; CLevelPoint* p = points.GetAt(i); ++i) {
        const CLevelPoint* shown = same ? item.m_LevelPoints.GetAt(i) : nullptr;
        p->selected = shown && shown->time == p->time ? shown->selected : 0;
    }
    return true;
}

}  // namespace

// Watches a held Up or Down key, so that a run of repeats ends with one
// kernel update however the key's release reaches the program.
class CValueRunWatch : public CWnd {
public:
    explicit CValueRunWatch(CTimelineView* view) : m_View(view) {}
    void PostNcDestroy() override { delete this; }

protected:
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (m_View && !KeyHeld(m_View->m_ValueRunKey))
            m_View->FinishValueRun();
    }
    DECLARE_MESSAGE_MAP()

private:
    CTimelineView* m_View;
};

BEGIN_MESSAGE_MAP(CValueRunWatch, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// --- The items ---

template <class Each>
static void EachItem(CTimelineView& view, Each each)
{
    CLightLockHolder hold(view.m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : view.m_TrackWindows) {
        CLightLockHolder items(window->m_ItemLock);
        for (CComponentBase* item : window->m_Items)
            each(item);
    }
}

CComponentBase* CTimelineView::LevelDragItem()
{
    CComponentBase* owner = nullptr;
    const int64_t id = g_DragContext.levelClipId;
    EachItem(*this, [&](CComponentBase* item) {
        if (!owner && id != 0 && item->GetId() == id)
            owner = item;
    });
    return owner;
}

bool CTimelineView::RouteLevelDrag(UINT message, UINT flags, POINT point)
{
    if (g_EditState != EDIT_STATE_LEVEL_DRAG)
        return false;
    // The item that owns the drag hears its moves and its release wherever
    // the pointer is, so a neighbour never takes it over.
    CComponentBase* owner = LevelDragItem();
    const int x = owner ? point.x - owner->m_Rect.left : 0, y = owner ? point.y - owner->m_Rect.top : 0;
    if (message == WM_MOUSEMOVE) {
        if (owner)
            owner->OnMouseMove(flags, x, y);
        return true;
    }
    if (owner)
        owner->OnLButtonUp(flags, x, y);
    if (g_EditState == EDIT_STATE_LEVEL_DRAG)
        OnLevelEndMove();
    return true;
}

// --- Undo ---

void CTimelineView::TakeLevelUndo(const char* label)
{
    m_LevelUndoLabel = nullptr;
    if (!g_pProject)
        return;
    m_LevelUndo.id = m_Timeline.id;
    if (g_pProject->GetTimeline(&m_LevelUndo) == 0)
        m_LevelUndoLabel = label;
}

void CTimelineView::PushLevelUndo()
{
    if (g_pProject && m_LevelUndoLabel)
        g_pProject->PushUndo(&m_LevelUndo, m_LevelUndoLabel, 1);
    m_LevelUndoLabel = nullptr;
}

void CTimelineView::ShowLevelChange(BOOL tellKernel)
{
    // The prepare pass takes the new envelope now rather than at its next
    // round, so a change made while playing is heard within the frame; the
    // view's own copy follows while it does.
    if (tellKernel && g_pPlayKernel) {
        g_pPlayKernel->TimelineChanged();
        g_pPlayKernel->RequestUpdate();
    }
    {
        CLightLockHolder hold(m_TimelineLock);
        g_pProject->GetTimeline(&m_Timeline);
    }
    RefreshMeters();
}

// --- The drag ---

void CTimelineView::OnLevelStartMove()
{
    if (g_EditState == EDIT_STATE_LEVEL_DRAG)
        OnLevelEndMove();
    FinishValueRun();
    g_EditState = EDIT_STATE_LEVEL_DRAG;
    TakeLevelUndo("Change Level");
    EachItem(*this, [](CComponentBase* item) { item->BeginLevelDrag(); });
}

void CTimelineView::OnLevelDragUpdate()
{
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        window->ApplyLevelPointDrag();
}

void CTimelineView::OnLevelEndMove()
{
    g_EditState = EDIT_STATE_IDLE;
    if (!g_pProject)
        return;
    bool changed = false;
    EachItem(*this, [&](CComponentBase* item) { changed = changed || item->m_LevelsChanged; });
    // A click, or a drag back to where it began, leaves no undo entry.
    if (!changed) {
        m_LevelUndoLabel = nullptr;
        return;
    }
    PushLevelUndo();
    {
        CLightLockHolder hold(m_TrackWindowsLock);
        for (CTimelineBaseTrack* window : m_TrackWindows)
            window->CommitLevelPoints();
    }
    // The level-unlink byte keeps a clip's handles to itself.
    if (!g_MarkerSnapshot.bindSetting3AB) {
        CComponentList partners;
        if (CopyEnvelopeToPartners(&partners) > 0) {
            g_pProject->UpdateComponents(&partners, 0);
            UpdateTrackComponents(&partners);
        }
    }
    ShowLevelChange(TRUE);
}

int CTimelineView::CopyEnvelopeToPartners(CComponentList* partners)
{
    CComponent snapshot;
    snapshot = g_MarkerSnapshot;
    if (snapshot.type != COMPONENT_AUDIO)
        return 0;
    const int64_t key = snapshot.linkedId != 0 ? snapshot.linkedId : snapshot.id;
    if (key == 0)
        return 0;
    CComponentList selected;
    GetSelectedComponents(&selected, FALSE);
    int count = 0;
    CLightLockHolder hold(selected.m_OuterLock);
    for (int32_t i = 0; const CComponent* clip = selected.GetAt(i); ++i) {
        if (clip->type != COMPONENT_AUDIO || clip->id == snapshot.id)
            continue;
        if (clip->linkedId != key && !(clip->linkedId == 0 && clip->id == key))
            continue;
        auto* partner = new CComponent;
        if (!FreshWithSelection(*clip, partner)) {
            delete partner;
            continue;
        }
        CopyEnvelopeRefitted(snapshot, partner);
        partners->Add(partner);
        ++count;
    }
    return count;
}

void CTimelineView::OnUpdateLinkedLevels()
{
    if (!g_pProject)
        return;
    CComponentList partners;
    TakeLevelUndo("Level change");
    if (CopyEnvelopeToPartners(&partners) == 0) {
        m_LevelUndoLabel = nullptr;
        return;
    }
    PushLevelUndo();
    g_pProject->UpdateComponents(&partners, 0);
    UpdateTrackComponents(&partners);
    ShowLevelChange(TRUE);
    RefreshView();
}

void CTimelineView::OnStartAddPoint()
{
    FinishValueRun();
    TakeLevelUndo("Add Level");
}

void CTimelineView::OnStartRemovePoint()
{
    FinishValueRun();
    TakeLevelUndo("Remove Level");
}

void CTimelineView::OnLevelPointChanged()
{
    if (!g_pProject)
        return;
    PushLevelUndo();
    ShowLevelChange(TRUE);
}

// --- The value commands ---

int CTimelineView::EditSelectedLevels(int command, const char* label, float value, BOOL tellKernel)
{
    if (!g_pProject)
        return 0;
    CComponentList shown;
    if (GetSelectedComponents(&shown, FALSE) == 0)
        return 0;
    CTimeline before;
    before.id = m_Timeline.id;
    if (label && g_pProject->GetTimeline(&before) != 0)
        return 0;
    CComponentList changed;
    {
        CLightLockHolder hold(shown.m_OuterLock);
        for (int32_t i = 0; const CComponent* clip = shown.GetAt(i); ++i) {
            auto* fresh = new CComponent;
            if (FreshWithSelection(*clip, fresh) && ApplyLevelCommand(fresh, static_cast<LevelCommand>(command), value))
                changed.Add(fresh);
            else
                delete fresh;
        }
    }
    if (changed.GetCount() == 0)
        return 0;
    if (label)
        g_pProject->PushUndo(&before, label, 1);
    g_pProject->UpdateComponents(&changed, 0);
    UpdateTrackComponents(&changed);
    if (tellKernel)
        ShowLevelChange(TRUE);
    RefreshView();
    return changed.GetCount();
}

void CTimelineView::RunLevelCommand(int command, const char* label, float value)
{
    FinishValueRun();
    EditSelectedLevels(command, label, value, TRUE);
}

void CTimelineView::OnSelectAllValues()
{
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0)
        return;
    {
        CLightLockHolder hold(selected.m_OuterLock);
        for (int32_t i = 0; CComponent* clip = selected.GetAt(i); ++i) {
            CLightLockHolder points(clip->m_LevelPoints.m_OuterLock);
            for (int32_t k = 0; CLevelPoint* p = clip->m_LevelPoints.GetAt(k); ++k)
                p->selected = 1;
        }
    }
    UpdateTrackComponents(&selected);
    RefreshView();
    g_DragContext.globalLevelEdit = 1;
}

void CTimelineView::OnSetHandlesToMin() { RunLevelCommand(LEVEL_SET_MIN, "Set Default Values", 0); }
void CTimelineView::OnSetHandlesToDefault() { RunLevelCommand(LEVEL_SET_DEFAULT, "Set Default Values", 0); }
void CTimelineView::OnClearAllLevels() { RunLevelCommand(LEVEL_CLEAR_ALL, "Clear All Levels", 0); }
void CTimelineView::OnInvertValues() { RunLevelCommand(LEVEL_INVERT, "Invert Values", 0); }
void CTimelineView::OnDeleteSelectedValues() { RunLevelCommand(LEVEL_DELETE_SELECTED, "Delete Selected", 0); }

void CTimelineView::OnSetDmxValues()
{
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0)
        return;
    DmxSetValDialog dialog(this);
    dialog.m_Value = 0;
    if (dialog.DoModal() != IDOK)
        return;
    RunLevelCommand(LEVEL_SET_VALUE, "Change Value", std::clamp(dialog.m_Value, 0.0f, kDmxValueMax));
}

void CTimelineView::OnSetDmxChannel()
{
    if (!g_pProject)
        return;
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0)
        return;
    FinishValueRun();
    DmxSetChDialog dialog(this);
    dialog.m_Channel = 1;
    {
        CLightLockHolder hold(selected.m_OuterLock);
        for (int32_t i = 0; CComponent* clip = selected.GetAt(i); ++i)
            if (ClipSelState(*clip) == CLIP_CURRENT) {
                dialog.m_Channel = clip->dmxChannel + 1;
                break;
            }
    }
    if (dialog.DoModal() != IDOK)
        return;
    const int32_t channel = DmxChannelFromAnswer(dialog.m_Channel);
    CTimeline before;
    before.id = m_Timeline.id;
    if (g_pProject->GetTimeline(&before) != 0)
        return;
    CComponentList changed;
    {
        CLightLockHolder hold(selected.m_OuterLock);
        for (int32_t i = 0; const CComponent* clip = selected.GetAt(i); ++i) {
            auto* fresh = new CComponent;
            fresh->id = clip->id;
            if (g_pProject->GetComponent(fresh) == 0 && fresh->dmxChannel != channel) {
                fresh->dmxChannel = channel;
                changed.Add(fresh);
            } else {
                delete fresh;
            }
        }
    }
    if (changed.GetCount() == 0)
        return;
    g_pProject->PushUndo(&before, "Set DMX Channel", 1);
    g_pProject->UpdateComponents(&changed, 0);
    UpdateTrackComponents(&changed);
    ShowLevelChange(TRUE);
    RefreshView();
}

// --- Up and Down ---

void CTimelineView::OnValueUp() { StepSelectedValues(VK_UP, LEVEL_UP); }
void CTimelineView::OnValueDown() { StepSelectedValues(VK_DOWN, LEVEL_DOWN); }

void CTimelineView::StepSelectedValues(UINT key, int command)
{
    // The repeats of a held key continue its run: one undo entry for the
    // whole run, and the kernel hears of it once, when the key goes up.
    const bool running = m_ValueRunKey == key && KeyHeld(key);
    if (!running)
        FinishValueRun();
    if (EditSelectedLevels(command, running ? nullptr : "Change Value", 0, FALSE) == 0 || running)
        return;
    m_ValueRunKey = key;
    if (!m_hWnd)
        return;
    if (!m_ValueRunWatch) {
        auto* watch = new CValueRunWatch(this);
        if (!watch->Create(nullptr, "", WS_CHILD, RECT{0, 0, 0, 0}, this, 0)) {
            delete watch;
            return;
        }
        m_ValueRunWatch = watch;
    }
    m_ValueRunWatch->SetTimer(kValueRunTimer, kValueRunPollMs);
}

void CTimelineView::FinishValueRun()
{
    if (!m_ValueRunKey)
        return;
    m_ValueRunKey = 0;
    if (m_ValueRunWatch && m_ValueRunWatch->GetSafeHwnd())
        m_ValueRunWatch->KillTimer(kValueRunTimer);
    if (g_pProject)
        ShowLevelChange(TRUE);
}
