// The editor view's side of the repository: copying the selected clips into
// the repository panel's repository, taking the tracks of clips dragged out
// of it, and placing them on the timeline (at the drop or play position,
// inserted, or replacing a clip).

#include "timeline/TimelineView.h"

#include "editing/ClipDialogSupport.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipReplaceDialog.h"
#include "editing/ClipSpeedDialog.h"
#include "editing/EditFrames.h"
#include "editing/RepositoryClips.h"
#include "editing/RepositoryPaste.h"
#include "editing/SortGroupList.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "monitor/RepositoryPanel.h"
#include "monitor/VUMeterView.h"
#include "res/CommandIds.h"
#include "res/EditDeleteIds.h"
#include "res/RepositoryIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"

#include <algorithm>

namespace {

// Carries clips between the timeline and the repository. Copies of the selection go out to the
// panel; clips coming in lie in g_DragClips, get tracks assigned, have their stops refitted to
// their speed and are placed by PasteFromRepository, which hands insert and replace drops to the
// commit methods. g_DragClips, g_StaticClips and g_DragContext are the state shared by these
// steps. Pasting works on its own copy of the clips, because UnselectAll empties g_DragClips along
// the way.
constexpr const char* kPasteUndoLabel = "Paste";
// A bit of m_ViewFlags. While it is set, OnRepositoryStartMoveBegin does nothing and both speed
// adapters return 0 without touching the clips.
constexpr UINT kNoRepositoryMoves = 8;

void ShowWarning(CWnd* owner, UINT textId)
{
    CString text;
    text.LoadString(textId);
    ::MessageBox(owner->GetSafeHwnd(), text, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
}

// Each clip lasts on the timeline what its media lasts at its speed.
void FitStopsToSpeed(CComponentList* clips)
{
    // The start stays and only the stop moves, so gaps or overlaps between the clips of the list
    // can change here.
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i)
        clip->stop = clip->start + TimelineLengthOf(*clip);
}

} // namespace

void CTimelineView::OnCopyToRepository()
{
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0)
        return;
    // The copy needs a repository to go to, and is seen there: the panel shows the project's.
    if (!CRepositoryPanel::GetActivePanel() || !g_pRepositoryFrame->IsWindowVisible())
        ShowRepositoryFrame();
    // Asked again because showing the frame need not have given an active panel. Without one the
    // command ends with the selection kept.
    CRepositoryPanel* panel = CRepositoryPanel::GetActivePanel();
    if (!panel)
        return;
    CComponentList all, copies;
    GetAllComponents(&all);
    MakeRepositoryCopies(&selected, &all, &copies);
    panel->CopyToRepository(&copies);
    UnselectAll();
    Invalidate();
}

void CTimelineView::OnRepositoryStartMoveBegin()
{
    if ((m_ViewFlags & kNoRepositoryMoves) != 0)
        return;
    // The items alone: the dragged clips stay.
    {
        // Goes window by window because the view's own UnselectAll would also empty g_DragClips,
        // the very clips being dragged.
        CLightLockHolder hold(m_TrackWindowsLock);
        for (CTimelineBaseTrack* window : m_TrackWindows)
            window->UnselectAll();
    }
    CComponentList all;
    GetAllComponents(&all);
    // Every clip on the timeline counts as static: the dragged ones come from the repository and
    // are not on it yet.
    CopyClipList(&g_StaticClips, &all);
    // Stays -1 when no track is reported, and originTrack then keeps its value.
    int first = -1;
    const int dropped = AssignRepositoryTracks(&m_Timeline, &g_DragClips, &first);
    if (first >= 0)
        g_DragContext.originTrack = first;
    g_MoveGroupSet.Build(&g_StaticClips);
    // The box runs its own message loop, so it comes last, after the lists, the origin track and
    // the move groups are set.
    if (dropped > 0)
        ShowWarning(this, IDS_REPOSITORY_NO_TRACK);
}

// Returns true only when the length was changed here. The caller then has to call
// ShowLongerTimeline, once, after its last try.
bool CTimelineView::ExtendTimelineTo(double endMs)
{
    if (!g_pProject || m_Timeline.length >= endMs)
        return false;
    // The view's copy can be behind the project, so it is read again and tested a second time
    // before a longer length is stored.
    g_pProject->GetTimeline(&m_Timeline);
    if (m_Timeline.length >= endMs)
        return false;
    // A frame more: the pasted clips start on the frame grid.
    m_Timeline.length = endMs + EditMsOf(1);
    StoreTimeline();
    ReloadTimeline(TRUE);
    RelayoutTracks(0);
    if (g_pPlayKernel)
        g_pPlayKernel->SetRange(0, m_Timeline.length);
    return true;
}

void CTimelineView::OnPasteFromRepository() { PasteFromRepository(FALSE); }

// Returns 0 when the clips were placed, but also when there is nothing to paste, no project, or
// the drop went to a commit method. With `retry` set, a nonzero result adds nothing, so the caller
// can move currentFrame and call again. Without it, clips with a nonzero result are still added
// and the drag is marked blocked, except when a track is missing or the audio overflows.
int CTimelineView::PasteFromRepository(BOOL retry)
{
    CComponentList work;
    {
        CLightLockHolder hold(g_DragClips.m_OuterLock);
        if (g_DragClips.GetCount() == 0)
            return 0;
    }
    if (!g_pProject)
        return 0;
    g_pProject->PushUndo(&m_Timeline, kPasteUndoLabel, 1);
    // Must come before UnselectAll below, which empties g_DragClips.
    CopyClipList(&work, &g_DragClips);
    FitStopsToSpeed(&work);
    // Measured after the stops are refitted, so the span matches the lengths that are pasted.
    const double span = PasteSpan(&work);

    CDragContext& drag = g_DragContext;
    g_DragValidClips.RemoveAll();
    drag.originTrack = drag.currentTrack;
    drag.frameOffset = 0;
    UnselectAll();
    Invalidate();
    CComponentList others;
    GetAllComponents(&others);
    if (drag.insertIndicator == 1 || drag.insertIndicator == 2) {
        // UnselectAll has emptied g_DragClips, and CommitReplaceMove reads its clips from the two
        // shared lists, so they are filled again first.
        CopyClipList(&g_DragClips, &work);
        CopyClipList(&g_StaticClips, &others);
        if (drag.insertIndicator == 1)
            CommitInsertMove();
        else
            CommitReplaceMove();
        return 0;
    }

    MarkOfflineComponents(&work);
    // The cast drops the fraction: a drop at frame 120.7 lands on the start of frame 120.
    const double dropMs = EditMsOf(static_cast<int64_t>(drag.currentFrame));
    // Placing needs the room to exist already: a drop at 8000 ms with a span of 5000 ms asks for
    // 13000 ms.
    const bool extended = ExtendTimelineTo(dropMs + span);
    PasteOutcome outcome;
    int result = PlaceRepositoryClips(&m_Timeline, &work, &others, dropMs, drag.currentTrack, &outcome);
    drag.blocked = 0;
    if (result == PASTE_NO_TRACK) {
        drag.blocked = 1;
        return result;
    }
    if (!retry || result == 0) {
        // Overflow outranks the placement result: even a 0 becomes PASTE_AUDIO_OVERFLOW, and no
        // clip is added.
        if (outcome.audioOverflow) {
            result = PASTE_AUDIO_OVERFLOW;
            drag.blocked = 1;
        } else {
            if (result != 0)
                drag.blocked = 1;
            AddComponents(&work, TRUE);
            UpdateTransitions(TRUE, nullptr);
        }
        Invalidate();
        g_EditState = EDIT_STATE_IDLE;
        g_VarSpeedTrimMode = 0;
        SelectComponents(&work);
        PostToHost(ID_TIMELINE_WINDOW);
    }
    // The copy command shows the longer timeline once its tries are done.
    if (extended && !retry)
        ShowLongerTimeline();
    return result;
}

void CTimelineView::ShowLongerTimeline()
{
    ApplyZoom();
    // The tabs are made anew for the new length: they take the play position from the project.
    if (g_pProject && g_pPlayKernel)
        g_pProject->SetTimelineCursor(&m_Timeline, static_cast<int64_t>(g_pPlayKernel->GetCurrentTime()));
    PostTimelineListChanged();
}

// Pastes at the play position in up to three tries. With a clip from 1000 to 3000 ms under a
// cursor at 2000 ms and 25 frames a second, the tries land on frames 50, 75 and 76.
void CTimelineView::OnCopyFromRepository()
{
    CComponentList work;
    {
        CLightLockHolder hold(g_DragClips.m_OuterLock);
        if (g_DragClips.GetCount() == 0)
            return;
    }
    CopyClipList(&work, &g_DragClips);
    FitStopsToSpeed(&work);
    const double span = PasteSpan(&work);
    CDragContext& drag = g_DragContext;
    const double frame = g_pPlayKernel ? g_pPlayKernel->GetCurrentFrame() : drag.currentFrame;
    const double time = g_pPlayKernel ? g_pPlayKernel->GetCurrentTime() : EditMsOf(static_cast<int64_t>(frame));
    drag.currentFrame = frame;
    drag.originTrack = 0;
    drag.frameOffset = 0;
    bool extended = ExtendTimelineTo(time + span);

    int result = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            // The second try lands after the clip under the play position,
            // the third one frame further.
            drag.currentFrame = attempt == 1 ? static_cast<double>(EditFrameOf(
                                                   static_cast<double>(GetComponentEndAt(static_cast<int64_t>(time)))))
                                             : drag.currentFrame + 1;
            drag.originTrack = 0;
            drag.frameOffset = 0;
            // The try before emptied g_DragClips through UnselectAll. Without this refill the next
            // call would find no clips and return 0, as if it had pasted.
            CopyClipList(&g_DragClips, &work);
        }
        const double before = m_Timeline.length;
        result = PasteFromRepository(TRUE);
        // A later try lands further on and may lengthen the timeline itself. Comparing lengths
        // catches that, since the call does not show it while retrying.
        extended = extended || m_Timeline.length != before;
        // Another place does not give missing tracks.
        if (result == 0 || result == PASTE_NO_TRACK)
            break;
    }
    if (result != 0) {
        drag.blocked = 1;
        ShowWarning(this, result == PASTE_NO_TRACK ? IDS_PASTE_NO_TRACK : IDS_COLLIDED_OBJECTS);
    }
    if (result == 0) {
        // The cursor moves to the end of the pasted clips so that the next paste follows them:
        // frame 75 and a span of 2000 ms at 25 frames a second give frame 125.
        drag.currentFrame += static_cast<double>(EditFrameOf(span));
        if (g_pPlayKernel)
            g_pPlayKernel->LocateFrame(drag.currentFrame);
        if (!extended)
            PostToHost(ID_TIMELINE_CENTER_TIMELINE_CURSOR);
    }
    if (extended)
        ShowLongerTimeline();
}

// The replacement is built in a list of its own, so a cancelled dialog or a failed build returns
// before the project is written.
void CTimelineView::CommitReplaceMove()
{
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    CComponentList moved, others;
    CopyClipList(&moved, &g_DragClips);
    CopyClipList(&others, &g_StaticClips);
    CDragContext& drag = g_DragContext;
    ReplaceSituation s;
    if (!StudyReplace(&m_Timeline, &moved, &others, drag.replaceTargetId, &s)) {
        ::SetCursor(previous);
        return;
    }
    // Without a question, duration option 0 and the effect option read from the settings are used.
    int durationOption = 0;
    int effectOption = ReadClipDialogValue("\\ClipReplaceDialog", "iEffectOption", 1);
    if (s.ask) {
        ClipReplaceDialog dialog(this);
        dialog.m_SourceDurationAllowed = s.sourceDurationAllowed ? 1 : 0;
        dialog.m_TargetDurationAllowed = s.targetDurationAllowed ? 1 : 0;
        // Choice 1 is preset only when the target duration alone is allowed; both or neither
        // allowed gives 0.
        dialog.m_DurationChoice = s.sourceDurationAllowed || !s.targetDurationAllowed ? 0 : 1;
        if (dialog.DoModal() != IDOK) {
            ::SetCursor(previous);
            return;
        }
        durationOption = dialog.m_DurationChoice;
        effectOption = dialog.m_EffectOption;
    }
    CComponentList made;
    const int result =
        BuildReplacement(&m_Timeline, &moved, &others, drag.replaceTargetId, durationOption, effectOption, &made);
    drag.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    if (result != REPLACE_DONE) {
        ::SetCursor(previous);
        // A missing target ends the command without a message.
        if (result != REPLACE_NO_TARGET)
            ShowWarning(this, result == REPLACE_NO_LENGTH ? IDS_PASTE_NO_TRACK : IDS_OBJECT_COLLISION);
        return;
    }
    CopyClipList(&g_DragValidClips, &made);
    if (g_pPlayKernel)
        for (int32_t i = 0; CComponent* clip = made.GetAt(i); ++i)
            if (clip->type != COMPONENT_AUDIO)
                g_pPlayKernel->UpdateComponentEffects(clip);
    if (g_pProject) {
        // The new clips carry the ids of the clips they replace: the update writes them in place.
        g_pProject->UpdateComponents(&made, 1);
        // Read back after the update, so that the view's copy holds the stored clips before the
        // kernel is told of the change.
        g_pProject->GetTimeline(&m_Timeline);
        if (g_pPlayKernel)
            g_pPlayKernel->TimelineChanged();
    }
    ShowEditedTimeline();
    SelectComponents(&made);
    SeekPlayer(static_cast<int64_t>(drag.markFrame));
    ::SetCursor(previous);
}

// Returns -1 for a null list, 0 when repository moves are off or the dialog is cancelled,
// otherwise the result of AdaptClipsToSpeed.
int CTimelineView::AdaptClipsWithSpeedDialog(CComponentList* clips, BOOL chain)
{
    if ((m_ViewFlags & kNoRepositoryMoves) != 0)
        return 0;
    if (!clips)
        return -1;
    ClipSpeedDialog dialog(this);
    {
        // Held just to read the first clip, so the list is not locked while the dialog is open. An
        // empty list leaves the dialog's own starting values.
        CLightLockHolder hold(clips->m_OuterLock);
        if (const CComponent* first = clips->GetAt(0)) {
            dialog.m_CurrentSpeed = first->speed * 100.0f;
            dialog.m_VarSpeedMode = first->fieldSelection;
            dialog.m_CurTrimVal = first->bindSetting3AE;
        }
    }
    if (dialog.DoModal() != IDOK)
        return 0;
    RepositorySpeed speed;
    // The dialog speaks in percent and the clips in factors: 250 becomes 2.5. The clamp keeps the
    // factor between 0.01 and 200.
    speed.factor = std::clamp(static_cast<double>(dialog.m_NewSpeed), 1.0, 20000.0) / 100.0;
    speed.frameMode = dialog.m_VarSpeedMode;
    speed.trimmer = dialog.m_CurTrimVal;
    speed.keepDuration = dialog.m_KeepDur;
    CLightLockHolder hold(m_TrackWindowsLock);
    return AdaptClipsToSpeed(clips, speed, chain != FALSE);
}

// Does the work of AdaptClipsWithSpeedDialog without asking: the four values come from the stored
// dialog settings.
int CTimelineView::AdaptClipsWithSpeedDefaults(CComponentList* clips, BOOL chain)
{
    if ((m_ViewFlags & kNoRepositoryMoves) != 0)
        return 0;
    if (!clips)
        return -1;
    RepositorySpeed speed;
    speed.factor = StoredSpeedFactor(ReadClipDialogValue("\\SpeedDialog", "iDefaultSpeedChange", 10000));
    speed.trimmer = ReadClipDialogValue("\\SpeedDialog", "m_CurTrimVal", 0);
    speed.frameMode = ReadClipDialogValue("\\SpeedDialog", "m_VarSpeedMode", 0);
    speed.keepDuration = ReadClipDialogValue("\\SpeedDialog", "m_KeepDur", 0);
    CLightLockHolder hold(m_TrackWindowsLock);
    return AdaptClipsToSpeed(clips, speed, chain != FALSE);
}
