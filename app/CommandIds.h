#pragma once
// The command vocabulary the windows notify each other with: WM_COMMAND,
// the id in wParam (code 0), lParam 0. The ids are in res/CommandIds.h.

#include "platform/ui/Mfc.h"
#include "res/CommandIds.h"

// Posts (or, with send, sends) a notification; a target that no longer
// exists loses it without harm. Answers whether it was delivered.
inline BOOL PostInternalCommand(HWND target, UINT id, BOOL send = FALSE)
{
    if (!target || !::IsWindow(target))
        return FALSE;
    if (send) {
        ::SendMessageA(target, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return TRUE;
    }
    return ::PostMessageA(target, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}
