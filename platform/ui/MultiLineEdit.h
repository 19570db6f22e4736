#pragma once
// The multi-line mode of edit controls (ES_MULTILINE): lines ending with
// "\r\n", word wrap at the window's width, a caret moved by keys and the
// pointer, a selection, typing, a text limit, read-only, and EN_CHANGE. The
// "Edit" class sends multi-line windows here and the rest to the single-line
// edit underneath.

#include "platform/ui/UiTypes.h"

LRESULT UiMultiLineEditProc(HWND h, UINT m, WPARAM w, LPARAM l);
// Puts the dispatching procedure over the "Edit" class; single-line windows keep the class's own.
void UiRegisterMultiLineEdit();
