/*
 * Runs the file dialog on a local name buffer and writes the caller's path only after OK, so a
 * cancelled dialog leaves the path as it was.
 */
#include "app/FileBrowse.h"

#include "platform/ui/FileDialog.h"

#include <cstring>

BOOL BrowseForFile(CWnd* owner, BOOL open, const char* title, const char* filter, const char* folder,
                   const char* initialName, CString& path)
{
    char file[201] = {};
    // The last byte stays zero, so a longer name is cut to 200 characters.
    std::strncpy(file, initialName ? initialName : "", sizeof file - 1);
    CFileDialog dialog(open, nullptr, nullptr, 0, filter, owner);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrFile = file;
    dialog.m_ofn.nMaxFile = 200;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    path = dialog.GetPathName();
    return TRUE;
}
