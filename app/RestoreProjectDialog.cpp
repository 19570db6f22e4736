#include "app/RestoreProjectDialog.h"

#include "model/FileSync.h"
#include "model/FileUtils.h"
#include "model/ProjectBackups.h"
#include "model/ProjectHeader.h"
#include "model/SaveJournal.h"
#include "res/TimelineFilesIds.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The base of the project file's name, which its backups share.
std::string BaseNameOf(const char* path)
{
    char name[MAX_PATH];
    ExtractFileName(path, name);
    StripExtension(name);
    return name;
}

bool IsBackupOf(const std::string& fileName, const std::string& base)
{
    const size_t dot = fileName.rfind('.');
    return dot != std::string::npos && strncasecmp(fileName.c_str() + dot, ".bk", 3) == 0
        && strcasecmp(fileName.substr(0, dot).c_str(), base.c_str()) == 0;
}

// Only the header is checked: it is what a load needs before anything else.
bool ReadsAsProjectFile(const char* path)
{
    FILE* stream = OpenDataFile(path, 1);
    if (stream == nullptr)
        return false;
    uint32_t size = 0;
    char header[kProjectHeaderSize];
    const bool good = ReadFileRange(0, sizeof size, &size, stream) == sizeof size && size != 0
        && size <= kProjectHeaderSize && ReadFileRange(0, size, header, stream) == static_cast<int64_t>(size);
    CloseDataFile(stream);
    return good;
}

}  // namespace

ProjectRestoreDialog::ProjectRestoreDialog(CWnd* parent)
    : CCustomDialog(IDD_PROJECT_RESTORE, parent), m_Path("c:\\Exp\\ProvaTimeline.qdpj")
{
}

BOOL ProjectRestoreDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    m_Tree.SubclassDlgItem(IDC_BACKUP_TREE, this);
    m_Tree.SetEditLimit(100);
    m_Tree.SetBkColor(RGB(230, 230, 230));
    m_Tree.SetTextColor(RGB(0, 0, 0));
    char folder[MAX_PATH];
    ExtractFolder(m_Path, folder);
    const size_t n = strlen(folder);
    if (n > 1 && (folder[n - 1] == '\\' || folder[n - 1] == '/'))
        folder[n - 1] = 0;
    // Names are compared without regard to case, as the listing matches them;
    // backups of other files in the folder are not this project's.
    const std::string base = BaseNameOf(m_Path);
    m_Files.ScanFolder(folder, "*.bk*", SCAN_FILES, 0);
    for (int32_t i = 0; i < m_Files.GetCount(); ++i) {
        const FileEntryObj* file = m_Files.GetAt(i);
        if (file == nullptr || !IsBackupOf(file->m_Name, base))
            continue;
        char text[MAX_PATH + 64];
        snprintf(text, sizeof text, "%s   %s", file->m_DateText, file->m_Name);
        m_Tree.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, static_cast<LPARAM>(i), TVI_ROOT, TVI_LAST);
    }
    return TRUE;
}

void ProjectRestoreDialog::OnOK()
{
    HTREEITEM item = m_Tree.m_hWnd ? m_Tree.GetSelectedItem() : nullptr;
    const intptr_t index = item ? static_cast<intptr_t>(m_Tree.GetItemData(item)) : -1;
    const FileEntryObj* file = index >= 0 ? m_Files.GetAt(static_cast<int32_t>(index)) : nullptr;
    if (file == nullptr) {
        EndDialog(IDCANCEL);
        return;
    }
    m_Path = file->m_FullPath;
    EndDialog(IDOK);
}

int RestoreProjectBackup(const char* projectPath, const char* backupPath)
{
    char backup1[MAX_PATH];
    char restoring[MAX_PATH];
    if (projectPath == nullptr || backupPath == nullptr || MakeSiblingPath(projectPath, ".Bk1", backup1) != 0
        || JoinPath(restoring, sizeof restoring, projectPath, ".restoring") != 0)
        return -1;
    if (!ReadsAsProjectFile(backupPath))
        return -2;
    // The backup's content is kept aside first, so that moving the
    // generations on loses nothing.
    if (CopyFileChunked(restoring, backupPath) != 0 || !FileExists(restoring)) {
        DeleteFileA(restoring);
        return -1;
    }
    // The save journal describes the files of the present save: read against
    // the restored project file it would take the restore for an interrupted
    // save and put the present files back.
    const std::string journal = CSaveJournal::PathFor(projectPath);
    if (FileExists(journal.c_str()) && !DeleteFileA(journal.c_str())) {
        DeleteFileA(restoring);
        return -1;
    }
    int moved = 0;
    if (strcasecmp(backupPath, backup1) == 0) {
        DeleteFileA(backup1);
        moved = LinkOrCopyFile(projectPath, backup1);
    } else {
        moved = KeepBackupGenerations(projectPath);
    }
    if (moved != 0 || !MoveFileExA(restoring, projectPath, MOVEFILE_REPLACE_EXISTING)) {
        // The chosen backup goes back under its own name.
        MoveFileExA(restoring, backupPath, MOVEFILE_REPLACE_EXISTING);
        return -1;
    }
    SyncFolderOf(projectPath);
    return 0;
}
