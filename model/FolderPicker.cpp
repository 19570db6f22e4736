/*
 * Forwards folder requests to an installed callback, or reports no choice when there is none.
 */
#include "model/FolderPicker.h"

#include <atomic>

namespace {
std::atomic<FolderPickerHook> g_Picker{nullptr};
}

FolderPickerHook SetFolderPickerHook(FolderPickerHook hook)
{
    // Returns the previous hook, so a caller can put it back.
    return g_Picker.exchange(hook);
}

int BrowseForFolder(CString* result, const char* title, HWND owner, const char* root,
                    const char* initialSelection, UINT flags)
{
    // Loaded once, so the pointer tested is the one called.
    FolderPickerHook picker = g_Picker.load();
    if (picker == nullptr) {
        if (result != nullptr)
            result->Empty();
        return 0;
    }
    return picker(result, title, owner, root, initialSelection, flags);
}
