// The editor view's speed commands and the tools that act on the current
// clip: the speed dialog, the razor (cut at the pointer or, with Enter, at
// the play position) and the variable-speed trim mode.

#include "timeline/TimelineView.h"

#include "app/CursorSet.h"
#include "editing/ClipAttributes.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipSpeed.h"
#include "editing/ClipSpeedDialog.h"
#include "editing/ClipTrim.h"
#include "editing/EditFrames.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "platform/ui/CmdUI.h"
#include "res/ClipCommandIds.h"
#include "res/EditDeleteIds.h"
#include "timeline/EditState.h"

#include <cmath>

namespace {

// Where a tool lands on `clip`: the pointer's frame when it is over the
// clip, else the middle of the clip on the timeline.
int64_t ToolTargetFrame(const CComponent& clip)
{
    const double start = clip.start, stop = clip.stop;
    const int64_t first = EditFrameOf(start), last = EditFrameOf(stop);
    const double pointer = g_DragContext.currentFrame;
    if (pointer >= static_cast<double>(first) && pointer <= static_cast<double>(last))
        return static_cast<int64_t>(pointer);
    return EditFrameOf(std::trunc((start + stop) * 0.5));
}

} // namespace

void CTimelineView::OnClipSpeed()
{
    CComponentList selected;
    if (!g_pProject || GetSelectedComponents(&selected, FALSE) == 0)
        return;
    CComponent reference;
    if (!GetFocusedComponent(&reference))
        reference = *selected.GetAt(0);
    const std::vector<int64_t> ids = ClipIdsOf(&selected);
    ClipSpeedDialog dialog(this);
    dialog.m_CurrentSpeed = reference.speed * 100.0f;
    dialog.m_VarSpeedMode = reference.fieldSelection;
    dialog.m_CurTrimVal = reference.bindSetting3AE;
    if (dialog.DoModal() != IDOK)
        return;
    ClipSpeedChange change;
    change.percent = dialog.m_NewSpeed;
    change.keepDuration = dialog.m_KeepDur;
    change.setFrameMode = dialog.m_VarSpeedMode != dialog.m_ShownVarSpeedMode;
    change.frameMode = dialog.m_VarSpeedMode;
    change.setTrimmer = dialog.m_CurTrimVal != dialog.m_ShownTrimVal;
    change.trimmer = dialog.m_CurTrimVal;
    CComponentList written;
    ClipSpeedOutcome outcome;
    const int result = ChangeProjectSpeed(g_pProject, g_pPlayKernel, m_Timeline.id, ids, change, &written, &outcome);
    g_DragContext.blocked = 0;
    EndToolStates();
    if (result == 1) {
        RestartComponentSources(&written);
        if (g_pPlayKernel)
            g_pPlayKernel->Pause();
        ShowEditedTimeline();
        SelectComponents(&written);
    }
    if (outcome.collided > 0 || outcome.clamped > 0) {
        CString text;
        text.LoadString(outcome.collided > 0 ? IDS_OBJECT_COLLISION : IDS_SPEED_MEDIA_TOO_SHORT);
        ::MessageBox(GetSafeHwnd(), text, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
    }
}

void CTimelineView::OnRazor()
{
    CComponent current;
    if ((m_ViewFlags & 2) != 0 || !GetFocusedComponent(&current))
        return;
    CComponentList unselected;
    GetSelectedComponents(&unselected, TRUE);
    CopyClipList(&g_StaticClips, &unselected);
    g_ToolClip = current;
    MovePointerToTrackTime(ToolTargetFrame(current), current.m_TrackIndex, FALSE);
    g_EditState = EDIT_STATE_RAZOR;
    ::SetCursor(g_hRazorCursor);
    if (g_pPlayKernel)
        g_pPlayKernel->BeginClipPreview(&g_ToolClip, 0);
}

void CTimelineView::OnVariableSpeed()
{
    CComponent current;
    if (!GetFocusedComponent(&current))
        return;
    g_ToolClip = current;
    MovePointerToTrackTime(ToolTargetFrame(current), current.m_TrackIndex, FALSE);
    g_VarSpeedTrimMode = 1;
}

void CTimelineView::EndToolStates()
{
    // The razor shows its clip alone in the preview: whatever ends the razor ends that.
    if (g_EditState == EDIT_STATE_RAZOR && g_pPlayKernel)
        g_pPlayKernel->EndClipPreview();
    g_EditState = EDIT_STATE_IDLE;
    g_VarSpeedTrimMode = 0;
}

void CTimelineView::CutAtPlayPosition()
{
    if (!g_pPlayKernel)
        return;
    // The cut is made where the play cursor stands, on the kept position:
    // no click is made up on the screen, where another window may lie.
    g_DragContext.currentFrame = g_pPlayKernel->GetCurrentFrame();
    OnEndScissor();
}

void CTimelineView::OnUpdateVariableSpeed(CCmdUI* ui)
{
    // No edge drag of this view reads the variable-speed mode.
    ui->Enable(FALSE);
}
