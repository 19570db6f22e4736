#pragma once
#include "platform/afx/Afx.h"
#include "platform/win32/Win32.h"

// The folder picker belongs to the window layer, which installs it here at
// start-up (InstallFolderPickerHook of app/FolderPickerHook.h, where its
// callback lives too); until then no folder is ever chosen.
typedef int (*FolderPickerHook)(CString* result, const char* title, HWND owner, const char* root,
                                const char* initialSelection, UINT flags);
FolderPickerHook SetFolderPickerHook(FolderPickerHook hook);

// 1 and the chosen path in result when a folder was chosen; 0 otherwise (the
// result is emptied when the user cancels).
int BrowseForFolder(CString* result, const char* title, HWND owner, const char* root,
                    const char* initialSelection, UINT flags);
