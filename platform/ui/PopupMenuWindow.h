#pragma once
// The window that shows a popup menu and waits for a choice (its own modal
// loop). Answers the chosen command, or 0 when dismissed.

#include "platform/ui/UiTypes.h"

// Opened from a menu bar, Left and Right end it with step -1 or +1 (the
// neighbouring popup opens next); fromKeyboard puts the first item hot.
int UiRunPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, bool fromKeyboard = false, int* step = nullptr);
