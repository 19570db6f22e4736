// The clip move tools: the selected pictures chained over the first two
// video tracks with overlaps from their handles or by moving them, or
// swapped between the two tracks; and the mark range set to the selection.

#include "timeline/TimelineView.h"

#include "editing/ClipArrange.h"
#include "editing/ClipAttributes.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipTransitionDurDialog.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "monitor/VUMeterView.h"
#include "platform/ui/MessageBoxes.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"

#include <vector>

namespace {

// The transition length from the dialog; false on Cancel.
bool AskTransitionLength(CWnd* owner, int* ms)
{
    ClipTransitionDurDialog dialog(owner);
    dialog.LoadDefault();
    if (dialog.DoModal() != IDOK)
        return false;
    // The typed text goes through CTimecode to become milliseconds, and the cast drops any
    // fraction of one.
    CTimecode tc;
    tc.Parse(dialog.m_Duration.GetString());
    *ms = static_cast<int>(tc.GetMilliseconds());
    // Zero counts as a valid length. A negative one ends the command just as Cancel does, although
    // *ms has already been written by then.
    return *ms >= 0;
}

} // namespace

// Shared by the three move commands. ArrangeClips works on the timeline that RunClipEdit hands to
// the callback. The callback can only say whether the edit is to be kept, so the exact outcome
// leaves it through the captured result.
void CTimelineView::ArrangeSelected(int tool, int transitionMs)
{
    CComponent current;
    std::vector<int64_t> ids;
    // A current clip with a positive id is required even though only the ids go on to
    // ArrangeClips.
    if (!TakeClipCommandTargets(&current, &ids, true) || current.id <= 0 || ids.empty())
        return;
    // If the callback is not run, this value stays and the command ends without a message or a
    // reselection.
    int result = ARRANGE_NOTHING;
    RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, "MoveClips", nullptr, [&](CTimeline& work) {
        result = ArrangeClips(&work, ids, static_cast<ArrangeTool>(tool), transitionMs);
        return result == ARRANGE_DONE;
    });
    // Only these two outcomes are explained to the user. Any other outcome but ARRANGE_DONE ends
    // silently, with the selection as it was.
    if (result == ARRANGE_COLLISION || result == ARRANGE_NO_TRACK) {
        g_DragContext.blocked = 0;
        ::MessageBox(GetSafeHwnd(),
                     result == ARRANGE_COLLISION ? kObjectCollisionText
                                                 : "The clips need two video tracks and audio tracks for their sound.",
                     kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (result == ARRANGE_DONE)
        FinishClipCommand(ids);
}

void CTimelineView::OnMoveClipsWithHandles()
{
    int ms = 0;
    if (AskTransitionLength(this, &ms))
        ArrangeSelected(ARRANGE_WITH_HANDLES, ms);
}

void CTimelineView::OnApplyTransitionsMovingClips()
{
    int ms = 0;
    if (AskTransitionLength(this, &ms))
        ArrangeSelected(ARRANGE_MOVING, ms);
}

void CTimelineView::OnSwapClipsV1V2() { ArrangeSelected(ARRANGE_SWAP, 0); }

void CTimelineView::OnMarkRangeToSelection()
{
    if (!g_pProject)
        return;
    // The view's copy is reloaded first because the whole of m_Timeline, not just the two marks,
    // is handed back to the project below.
    ReloadTimeline(FALSE);
    CComponentList selected;
    GetSelectedComponents(&selected, FALSE);
    int64_t from = 0, to = 0;
    // Without an extent to take, both marks keep their old values.
    if (!SelectionExtent(&m_Timeline, ClipIdsOf(&selected), &from, &to))
        return;
    m_Timeline.markIn = static_cast<double>(from);
    m_Timeline.markOut = static_cast<double>(to);
    // The project must hold the new marks before the kernel, the meters and the host are told of
    // the change.
    g_pProject->SetTimeline(&m_Timeline);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
    PostToHost(ID_TIMELINE2_MARK_CHANGE);
}
