// Copy and Paste of clips through the clip clipboard.

#include "timeline/TimelineView.h"

#include "editing/ClipDelete.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipPaste.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "res/EditDeleteIds.h"
#include "timeline/EditState.h"

namespace {
// A bit mask within m_ViewFlags: a view with this bit set neither copies nor pastes.
constexpr int kViewFlagNoClipboard = 8;
constexpr const char* kCollidedRemoved = "Collided objects detected! (..Removed)";
}

void CTimelineView::OnCopy()
{
    if (m_ViewFlags & kViewFlagNoClipboard)
        return;
    CComponentList selected, unselected;
    GetSelectedComponents(&selected, FALSE);
    // TRUE asks for the clips that are not selected; the clipboard copy takes both lists.
    GetSelectedComponents(&unselected, TRUE);
    CopyToClipClipboard(&selected, &unselected);
}

void CTimelineView::OnPaste()
{
    if ((m_ViewFlags & kViewFlagNoClipboard) || !g_pProject || g_ClipClipboard.GetCount() == 0)
        return;
    // At the play position, the one the user sees.
    const double at = g_pPlayKernel ? g_pPlayKernel->GetDisplayedTime() : m_Timeline.cursor;
    PasteResult result;
    // The old selection goes before the edit is tried, so it is lost even when nothing can be
    // pasted.
    UnselectAll();
    RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, "Paste", nullptr, [&](CTimeline& work) {
        // With no clip pasted the callback returns false, and the edit is not kept.
        result = PasteClips(&work, &g_ClipClipboard, at, g_pPlayKernel);
        return result.pasted > 0;
    });
    // Removed and pasted clips are counted apart: a paste may warn about collisions and still show
    // the clips that found room.
    if (result.removed > 0) {
        g_DragContext.blocked = 1;
        ::MessageBox(GetSafeHwnd(), kCollidedRemoved, "Warning", MB_OK | MB_ICONWARNING);
    }
    if (result.pasted > 0)
        ShowEditedTimeline();
    g_EditState = EDIT_STATE_IDLE;
}
