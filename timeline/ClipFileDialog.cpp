/*
 * Runs a modal file dialog on a local name buffer and puts the process's current directory back
 * afterwards, whether the user confirmed or cancelled.
 */
#include "timeline/ClipFileDialog.h"

#include "model/FileUtils.h"
#include "platform/ui/FileDialog.h"

#include <cstdio>
#include <string>

bool AskClipFileName(CWnd* owner, bool save, const char* title, const char* description, const char* pattern,
                     const char* folder, std::string* chosen, const char* initialName)
{
    char before[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof before, before);
    // For "Text" and "*.txt" this gives "Text|*.txt||", the bar-separated form CFileDialog
    // expects.
    const std::string filter = std::string(description) + "|" + pattern + "||";
    char file[MAX_PATH] = {};
    std::snprintf(file, sizeof file, "%s", initialName != nullptr ? initialName : pattern);
    const DWORD flags = save ? (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT) : (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    CFileDialog dialog(save ? FALSE : TRUE, nullptr, nullptr, flags, filter.c_str(), owner);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder;
    // The dialog writes the chosen path into this buffer, so it must live until GetPathName has
    // been read.
    dialog.m_ofn.lpstrFile = file;
    dialog.m_ofn.nMaxFile = sizeof file;
    const bool ok = dialog.DoModal() == IDOK;
    if (ok && chosen != nullptr)
        *chosen = dialog.GetPathName().GetString();
    if (before[0])
        ::SetCurrentDirectoryA(before);
    return ok;
}
