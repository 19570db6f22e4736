#pragma once
// The commands that the track windows and clip items post for the drag
// under way, by edit state; 0 for a state that has none.

#include "res/CommandIds.h"
#include "timeline/EditState.h"

class CCmdTarget;
class CMenu;

class CWnd;

// The end of a drag at its release. The move's end is left out where the
// caller ends a move its own way.
inline UINT DragEndCommand(int state, bool withMove)
{
    switch (state) {
    case EDIT_STATE_VAR_IN: return ID_TIMELINE_END_SET_VAR_IN;
    case EDIT_STATE_VAR_OUT: return ID_TIMELINE_END_SET_VAR_OUT;
    case EDIT_STATE_SET_IN: return ID_TIMELINE_END_SET_IN;
    case EDIT_STATE_SET_OUT: return ID_TIMELINE_END_SET_OUT;
    case EDIT_STATE_DRAGGING: return withMove ? ID_TIMELINE_END_MOVE : 0;
    case EDIT_STATE_RAZOR: return ID_TIMELINE_END_SCISSOR;
    case EDIT_STATE_GROUP_MOVE: return ID_TIMELINE_END_MOVE_GROUP;
    default: return 0;
    }
}

// The step of a drag at a move over a clip item.
inline UINT DragUpdateCommand(int state)
{
    switch (state) {
    case EDIT_STATE_VAR_IN: return ID_TIMELINE_UPDATE_SET_VAR_IN;
    case EDIT_STATE_VAR_OUT: return ID_TIMELINE_UPDATE_SET_VAR_OUT;
    case EDIT_STATE_SET_IN: return ID_TIMELINE_UPDATE_SET_IN;
    case EDIT_STATE_SET_OUT: return ID_TIMELINE_UPDATE_SET_OUT;
    case EDIT_STATE_DRAGGING: return ID_TIMELINE_UPDATE_MOVE;
    case EDIT_STATE_RAZOR: return ID_TIMELINE_UPDATE_SCISSOR;
    case EDIT_STATE_GROUP_MOVE: return ID_TIMELINE_UPDATE_MOVE_GROUP;
    default: return 0;
    }
}

// One step of the middle-button zoom of a track window or item: past 30
// pixels from the last step the zoom panel gets "+" (rightwards) or "-".
// Answers whether it stepped.
bool StepMiddleZoom();

// The first submenu of a menu resource at the cursor, 2 pixels up, centred,
// tracking the right button; the owner receives the chosen command.
void ShowTrackPopupMenu(UINT menuId, CWnd* owner);
// Greys the items of `menu` (and of its submenus) that no handler of `owner`
// takes: commands not built yet show, but cannot be chosen.
void DisableUnhandledItems(CMenu* menu, CCmdTarget* owner);
