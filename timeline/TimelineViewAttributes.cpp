// The editor view's clip attribute commands: play direction, scaling,
// enable and disable, panning and mute, clip gain, the link of the level
// handles, link groups, sync and the split of the sound channels, and the
// timeline's reference time. A dialog is seeded from the current clip; after
// its OK the clips are changed in the project by id, field by field.

#include "timeline/TimelineView.h"

#include "editing/ClipAttributes.h"
#include "editing/ClipLevelLinkDialog.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipMuteDialog.h"
#include "editing/ClipPanningDialog.h"
#include "editing/ClipReverseDialog.h"
#include "editing/ClipScaleDialog.h"
#include "editing/ClipVolumeDialog.h"
#include "editing/GotoSelTcDialog.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Track.h"
#include "platform/ui/CmdUI.h"
#include "res/ClipCommandIds.h"
#include "res/EditDeleteIds.h"
#include "timeline/EditState.h"

#include <vector>

namespace {

// For edits that need the sources started anew: the written clips' sources are restarted first and
// the kernel is paused after that, so the pause comes last. Without a kernel only the restart is
// done.
void RestartAndPause(CTimelineView& view, CComponentList* written)
{
    view.RestartComponentSources(written);
    if (g_pPlayKernel)
        g_pPlayKernel->Pause();
}

void TellFlags(CComponentList* written)
{
    if (g_pPlayKernel)
        g_pPlayKernel->UpdateComponentListFlags(written);
}

void SayWarning(CWnd* owner, UINT stringId)
{
    CString text;
    text.LoadString(stringId);
    ::MessageBox(owner->GetSafeHwnd(), text, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
}

} // namespace

// The selection's ids and, when asked for, the current clip; false when
// there is nothing to act on.
bool CTimelineView::TakeClipCommandTargets(CComponent* current, std::vector<int64_t>* ids, bool needCurrent)
{
    // The ids are filled in before any check, so a caller may find them set even when the result
    // is false.
    CComponentList selected;
    GetSelectedComponents(&selected, FALSE);
    *ids = ClipIdsOf(&selected);
    const bool hasCurrent = current != nullptr && GetFocusedComponent(current);
    // With needCurrent, the current clip decides alone and the selection may be empty; otherwise
    // either one is enough. A current clip with nothing selected thus gives true and no ids, which
    // is why the callers test ids.empty() themselves.
    if (needCurrent ? !hasCurrent : (!hasCurrent && ids->empty()))
        return false;
    // A missing project fails here, so callers that got true can use g_pProject without testing it
    // again.
    return g_pProject != nullptr;
}

// The common end of a clip edit. The timeline is shown anew before the clips are looked up,
// because the lookup reads m_Timeline; ids are used since they still name the clips after the edit
// has replaced their data.
void CTimelineView::FinishClipCommand(const std::vector<int64_t>& ids)
{
    ShowEditedTimeline();
    CComponentList again;
    CollectClipsById(&m_Timeline, ids, &again);
    SelectComponents(&again);
}

void CTimelineView::OnReverse()
{
    CComponent current;
    std::vector<int64_t> ids;
    const bool any = TakeClipCommandTargets(&current, &ids, false);
    if (!any)
        return;
    ClipReverseDialog dialog(this);
    // The current clip is asked for again because a true result may rest on the selection alone,
    // leaving current unfilled. In that case the dialog opens at mode 0.
    dialog.m_PlayMode = GetFocusedComponent(&current) ? current.reverse : 0;
    // The empty selection is tested only after the dialog: with a current clip but nothing
    // selected, the dialog still opens and OK changes nothing.
    if (dialog.DoModal() != IDOK || ids.empty())
        return;
    const int mode = dialog.m_PlayMode;
    CComponentList written;
    // The callback returns false for a clip that already plays this way, so it is not reported as
    // changed. Any result but 1 leaves the command before playback is touched.
    if (ChangeProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, kReverseUndoLabel, ids, [&](CComponent& c) {
            if (c.reverse == mode)
                return false;
            c.reverse = static_cast<uint8_t>(mode);
            return true;
        }, &written) != 1)
        return;
    RestartAndPause(*this, &written);
    FinishClipCommand(ids);
}

void CTimelineView::OnClipScale()
{
    CComponent current;
    std::vector<int64_t> ids;
    if (!TakeClipCommandTargets(&current, &ids, true))
        return;
    ClipScaleDialog dialog(this);
    dialog.m_ScaleMode = current.scaleMode;
    dialog.m_AspectCorrection = current.aspectCorrection;
    if (dialog.DoModal() != IDOK || ids.empty())
        return;
    const int scale = dialog.m_ScaleMode, aspect = dialog.m_AspectCorrection;
    CComponentList written;
    // One differing field is enough to write both: with the scale mode unchanged and only the
    // aspect correction switched, the clip still counts as changed.
    if (ChangeProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, kClipScaleUndoLabel, ids, [&](CComponent& c) {
            if (c.scaleMode == scale && c.aspectCorrection == aspect)
                return false;
            c.scaleMode = static_cast<uint8_t>(scale);
            c.aspectCorrection = static_cast<uint8_t>(aspect);
            return true;
        }, &written) != 1)
        return;
    RestartAndPause(*this, &written);
    FinishClipCommand(ids);
}

void CTimelineView::OnEnableDisableClip()
{
    CComponent current;
    std::vector<int64_t> ids;
    if (!TakeClipCommandTargets(&current, &ids, true))
        return;
    ClipMuteDialog dialog(this);
    // An audio clip shows its audio byte; every other type shows the video byte. The same type is
    // passed to the project call below.
    dialog.m_State = current.type == COMPONENT_AUDIO ? current.audioDisabled : current.videoDisabled;
    if (dialog.DoModal() != IDOK || ids.empty())
        return;
    CComponentList flagged;
    if (SetProjectClipsDisabled(g_pProject, g_pPlayKernel, m_Timeline.id, ids, current.type, dialog.m_State,
                                &flagged) != 1)
        return;
    // The enable bytes reach the bound sources now, not at the next rebuild.
    TellFlags(&flagged);
    // The restart follows the flag update, so the sources start again with the new enable state
    // already given to the kernel.
    RestartComponentSources(&flagged);
    FinishClipCommand(ids);
}

void CTimelineView::OnAudioPanning()
{
    CComponent current;
    std::vector<int64_t> ids;
    if (!TakeClipCommandTargets(&current, &ids, true) || current.type != COMPONENT_AUDIO)
        return;
    ClipPanningDialog dialog(this);
    // A clip never panned starts at the side of the channel it carries.
    dialog.m_Pan = current.bindSetting3B8 != 0 ? static_cast<float>(current.pan)
                                               : ((current.sharedAudio & 1) != 0 ? 100.0f : 0.0f);
    // The pan default above depends on the lowest bit of sharedAudio: a value of 1 or 3 starts at
    // 100, a value of 0 or 2 at 0. The mute has no such default and is read straight from the
    // clip.
    dialog.m_Mute = current.audioDisabled;
    if (dialog.DoModal() != IDOK || ids.empty())
        return;
    const float pan = dialog.m_Pan;
    const int mute = dialog.m_Mute;
    // Only audio clips with the same sharedAudio as the current clip are changed. If the current
    // clip has 1 and a selected one has 2, the second keeps its pan and mute, so a pair is not
    // pushed to one side.
    const int32_t side = current.sharedAudio;
    CComponentList written;
    if (ChangeProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, kPanningUndoLabel, ids, [&](CComponent& c) {
            if (c.type != COMPONENT_AUDIO || c.sharedAudio != side)
                return false;
            const float was = c.pan;
            // bindSetting3B8 belongs to the test: a clip still at 0 is written even if its pan and
            // mute already match. Otherwise the dialog would go on showing the channel's default
            // for it instead of the stored pan.
            if (c.audioDisabled == mute && was == pan && c.bindSetting3B8 == 1)
                return false;
            c.audioDisabled = static_cast<uint8_t>(mute);
            c.pan = pan;
            c.bindSetting3B8 = 1;
            return true;
        }, &written) != 1)
        return;
    // The mute is heard at once: the kernel's own flags of the bound clips follow.
    TellFlags(&written);
    FinishClipCommand(ids);
}

void CTimelineView::OnVolumeClipGain()
{
    CComponent current;
    std::vector<int64_t> ids;
    if (!TakeClipCommandTargets(&current, &ids, true))
        return;
    ClipVolumeDialog dialog(this);
    dialog.m_Gain = current.volume;
    // For a linked clip the gain shown comes from the first group member whose own linkedId is 0.
    // If there is none, the current clip's own volume stays in the dialog.
    if (current.linkedId != 0) {
        CComponentList group;
        GetLinkedComponents(current.id, current.linkedId, current.type, &group, FALSE);
        for (int32_t i = 0; const CComponent* c = group.GetAt(i); ++i)
            if (c->linkedId == 0) {
                dialog.m_Gain = c->volume;
                break;
            }
    }
    if (dialog.DoModal() != IDOK || ids.empty())
        return;
    const float gain = dialog.m_Gain;
    CComponentList written;
    // There is no test of the type here: the one gain goes to each selected clip whose volume
    // differs from it, whatever gain that clip had before.
    if (ChangeProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, kClipGainUndoLabel, ids, [&](CComponent& c) {
            const float was = c.volume;
            if (was == gain)
                return false;
            c.volume = gain;
            return true;
        }, &written) != 1)
        return;
    // The kernel gets the written clips first, then their sources restart, and only then is the
    // timeline shown again and the selection restored.
    TellFlags(&written);
    RestartComponentSources(&written);
    FinishClipCommand(ids);
}

void CTimelineView::OnLinkLevelHandles()
{
    CComponent current;
    std::vector<int64_t> ids;
    if (!TakeClipCommandTargets(&current, &ids, true))
        return;
    ClipLevelLinkDialog dialog(this);
    // The stored byte is the reverse of the dialog's mode: a byte of 1 opens the dialog at mode 0,
    // and a byte of 0 at mode 1.
    dialog.m_Mode = 1 - current.bindSetting3AB;
    if (dialog.DoModal() != IDOK || ids.empty())
        return;
    // Turned back the same way, so OK on mode 1 stores 0 and OK on mode 0 stores 1.
    const int unlink = 1 - dialog.m_Mode;
    // No list of written clips is asked for, since no source is restarted after this edit.
    if (ChangeProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, kLinkLevelsUndoLabel, ids, [&](CComponent& c) {
            if (c.bindSetting3AB == unlink)
                return false;
            c.bindSetting3AB = static_cast<uint8_t>(unlink);
            return true;
        }) != 1)
        return;
    FinishClipCommand(ids);
}

void CTimelineView::OnLink() { SetClipGroup(true); }

void CTimelineView::OnUnlink() { SetClipGroup(false); }

void CTimelineView::SetClipGroup(bool link)
{
    CComponent current;
    std::vector<int64_t> ids;
    // Grouping works on the selection alone; current is filled only because the helper takes it,
    // and a current clip without a selection does nothing.
    if (!TakeClipCommandTargets(&current, &ids, false) || ids.empty())
        return;
    // Groups do not change what plays: the kernel is not asked to rebind.
    if (SetProjectClipsGroup(g_pProject, nullptr, m_Timeline.id, ids, link) == 1)
        FinishClipCommand(ids);
}

void CTimelineView::OnUnsync()
{
    CComponent current;
    std::vector<int64_t> ids;
    if (!TakeClipCommandTargets(&current, &ids, false))
        return;
    // Read before the edit, so that current still carries the link that the selection at the end
    // is built from.
    const bool hasCurrent = GetFocusedComponent(&current);
    if (UnsyncProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, ids) == 1) {
        CComponentList written;
        CollectClipsById(&m_Timeline, ids, &written);
        RestartAndPause(*this, &written);
        ShowEditedTimeline();
    }
    // The narrowing of the selection does not depend on the edit: it also runs when
    // UnsyncProjectClips returned something other than 1.
    if (!hasCurrent)
        return;
    // What is selected now is the current clip's own part, to be moved alone.
    UnselectAll();
    CComponentList own;
    GetLinkedComponents(current.id, current.linkedId, current.type, &own, FALSE);
    SelectComponents(&own);
}

void CTimelineView::OnResync()
{
    CComponent current;
    std::vector<int64_t> ids;
    if (!TakeClipCommandTargets(&current, &ids, true))
        return;
    CComponentList group;
    // Resync starts from the current clip, not from the selection, so ids goes unused. The clips
    // to restart and select come back in group.
    const int outcome = ResyncProjectClips(g_pProject, g_pPlayKernel, m_Timeline.id, current, &group);
    if (outcome == RESYNC_COLLISION) {
        SayWarning(this, IDS_OBJECT_COLLISION);
        g_DragContext.blocked = 0;
        return;
    }
    if (outcome == RESYNC_ALONE) {
        SayWarning(this, IDS_RESYNC_ALONE);
        return;
    }
    // Outcomes other than the two warned about above end silently, before playback or the
    // selection is touched.
    if (outcome != RESYNC_DONE)
        return;
    RestartAndPause(*this, &group);
    ShowEditedTimeline();
    SelectComponents(&group);
}

void CTimelineView::OnSplitAudioChannels()
{
    CComponent current;
    std::vector<int64_t> ids;
    if (!TakeClipCommandTargets(&current, &ids, false) || ids.empty())
        return;
    CComponentList written;
    if (SplitProjectAudioChannels(g_pProject, g_pPlayKernel, m_Timeline.id, ids, &written) != 1)
        return;
    // Playback is paused before the timeline is shown again and the written clips' media is
    // reloaded. The selection is then cleared rather than restored by id as in the other commands.
    if (g_pPlayKernel)
        g_pPlayKernel->Pause();
    ShowEditedTimeline();
    ReloadComponentMedia(&written);
    UnselectAll();
}

void CTimelineView::OnSetReferenceTc()
{
    if (!g_pProject)
        return;
    // Read from the project first, so the dialog opens with the stored reference time and not with
    // an older one held by the view.
    g_pProject->GetTimeline(&m_Timeline);
    GotoSelTcDialog dialog(this);
    dialog.m_Mode = 1;
    dialog.m_Time = m_Timeline.referenceTime;
    if (dialog.DoModal() != IDOK)
        return;
    SetReferenceTime(dialog.m_Time);
}

void CTimelineView::OnClearReferenceTc() { SetReferenceTime(0); }

void CTimelineView::SetReferenceTime(int64_t ms)
{
    if (!g_pProject)
        return;
    // Read again even after OnSetReferenceTc has done so: the dialog was open in between, and
    // SetTimeline below stores the whole timeline, which would put back older data.
    g_pProject->GetTimeline(&m_Timeline);
    m_Timeline.referenceTime = ms;
    // Each track carries its own copy of the reference time, and all of them must follow the
    // timeline's. The loop ends at the first null track.
    for (int32_t t = 0; CTrack* track = m_Timeline.m_Tracks.GetAt(t); ++t)
        track->referenceTime = ms;
    g_pProject->SetTimeline(&m_Timeline);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    ShowEditedTimeline();
}

void CTimelineView::OnUpdateCurrentClipCommand(CCmdUI* ui)
{
    CComponent current;
    // Asks for the current clip only, not for a selection, so an enabled command can still find no
    // ids to work on.
    ui->Enable(GetFocusedComponent(&current));
}

void CTimelineView::OnUpdateAudioPanning(CCmdUI* ui)
{
    CComponent current;
    // The same condition OnAudioPanning tests before it opens its dialog; the two should be kept
    // alike.
    ui->Enable(GetFocusedComponent(&current) && current.type == COMPONENT_AUDIO);
}

void CTimelineView::OnUpdateResync(CCmdUI* ui)
{
    CComponent current;
    // The unsynced state is tested only here; OnResync itself leaves it to ResyncProjectClips to
    // judge the clip.
    ui->Enable(GetFocusedComponent(&current) && current.unsynced != 0);
}
