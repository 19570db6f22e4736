/*
 * Holds the editor's shared drag state and clip lists, and takes the edit state back to idle when
 * a drag loses the mouse capture.
 */
#include "timeline/EditState.h"

std::atomic<int> g_EditState{0};
int g_VarSpeedTrimMode = 0;
CDragContext g_DragContext;
CComponentList g_DragClips;
CComponentList g_StaticClips;
CComponentList g_DragValidClips;
CComponentList g_DragGhostClips;
CComponentList g_ClipClipboard;
HighlightRange g_HighlightRange;

bool IsButtonDragState(int state)
{
    switch (state) {
    case EDIT_STATE_IDLE:
    case EDIT_STATE_RAZOR:
    case EDIT_STATE_ZOOM_TOOL:
    case EDIT_STATE_GROUP_MOVE:
    case EDIT_STATE_BLOCKED:
        return false;
    // A state missing from the cases above counts as a drag, so a new tool state must be listed
    // there.
    default:
        return true;
    }
}

bool ResetEditStateOnCaptureLost()
{
    int state = g_EditState.load();
    if (!IsButtonDragState(state))
        return false;
    // Only the state seen here is reset: a tool chosen meanwhile stays.
    if (!g_EditState.compare_exchange_strong(state, EDIT_STATE_IDLE))
        return false;
    g_VarSpeedTrimMode = 0;
    return true;
}

void HighlightRange::Clear()
{
    CLightLockHolder hold(lock);
    active = dragging = 0;
    startMs = endMs = lengthMs = 0;
}
