#pragma once
// The window layer's folder picker behind the model's BrowseForFolder. The
// model does not know the window layer, so the application installs the
// picker at start-up: InstallFolderPickerHook().

#include "model/FolderPicker.h"
#include "platform/ui/FolderBrowser.h"
#include "platform/ui/WinUser.h"

#include <string>

// The initial selection, held between BrowseForFolder and its callback.
inline std::string g_FolderPickerSelection;

// Selects the initial folder when the picker opens; shows each selected
// folder as the picker's status text.
inline int BrowseForFolderCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data != 0) {
        ::SendMessageA(hwnd, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(g_FolderPickerSelection.c_str()));
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH];
        if (SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(lParam), path))
            ::SendMessageA(hwnd, BFFM_SETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

// 1 and the chosen path in result when a file-system folder was chosen; 0
// otherwise, the result emptied when the user cancelled.
inline int ShowFolderPicker(CString* result, const char* title, HWND owner, const char* root,
                            const char* initialSelection, UINT flags)
{
    LPITEMIDLIST rootList = nullptr;
    if (root != nullptr && root[0] != '\0') {
        // Stored paths are single-byte text: each byte widens as it is.
        std::wstring wide;
        for (const char* p = root; *p != '\0'; ++p)
            wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        SHParseDisplayName(wide.c_str(), nullptr, &rootList, 0, nullptr);
    }
    char displayName[MAX_PATH] = "";
    BROWSEINFO info{};
    info.hwndOwner = owner;
    info.pidlRoot = rootList;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = flags;
    info.lpfn = BrowseForFolderCallback;
    info.lParam = initialSelection != nullptr ? 1 : 0;
    g_FolderPickerSelection = initialSelection != nullptr ? initialSelection : "";
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    if (rootList != nullptr)
        ILFree(rootList);
    if (chosen == nullptr) {
        if (result != nullptr)
            result->Empty();
        return 0;
    }
    char path[MAX_PATH];
    const BOOL converted = SHGetPathFromIDList(chosen, path);
    ILFree(chosen);
    if (!converted)
        return 0;
    if (result != nullptr)
        *result = path;
    return 1;
}

inline void InstallFolderPickerHook()
{
    SetFolderPickerHook(ShowFolderPicker);
}
