#pragma once
// The window that shows a popup menu and waits for a choice (its own modal
// loop). Answers the chosen command, or 0 when dismissed.

#include "platform/ui/UiTypes.h"

int UiRunPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
