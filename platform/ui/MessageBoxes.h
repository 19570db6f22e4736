#pragma once
// Message boxes drawn in our own windows: the test hooks answer first; in
// unattended runs the default button answers; else a modal box is shown.

#include "platform/ui/UiTypes.h"

int UiMessageBox(HWND owner, const char* text, const char* caption, UINT type);
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = (UINT)-1);
// Makes our message boxes the win32 layer's MessageBoxA.
void UiInstallMessageBoxHook();
