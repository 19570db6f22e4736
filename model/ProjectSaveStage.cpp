/*
 * Writes the files of a save beside their final paths and later renames them into place. Write
 * lists a file only once its staged copy is complete, synced and digested; Commit, SyncFolders and
 * Discard then work from that list. Commit does not stop at a file that fails: it drops that one
 * and goes on with the rest.
 */
#include "model/ProjectSaveStage.h"

#include "model/FileSync.h"
#include "model/FileUtils.h"
#include "model/ProjectBackups.h"
#include "platform/win32/Win32.h"

#include <strings.h>

int CProjectSaveStage::Write(const char* path, bool rotateBackups, const std::function<int(FILE*)>& writer)
{
    if (path == nullptr || path[0] == '\0' || !writer)
        return -1;
    std::string finalPath = path;
    std::string stagedPath = StagedPathOf(finalPath);
    if (stagedPath.size() >= MAX_PATH)
        return -1;
    for (size_t i = 0; i < m_Files.size(); ++i)
        if (strcasecmp(m_Files[i].path.c_str(), path) == 0) {
            // The earlier entry goes before the new write starts, so if that write fails the path
            // is no longer staged at all.
            DeleteFileA(m_Files[i].stagedPath.c_str());
            m_Files.erase(m_Files.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }

    DeleteFileA(stagedPath.c_str());   // a leftover would keep its longer tail
    FILE* stream = OpenDataFile(stagedPath.c_str(), 0);
    if (stream == nullptr)
        return -1;
    int result = writer(stream);
    if (SyncStream(stream) != 0)
        result = -1;
    if (fclose(stream) != 0)
        result = -1;
    StagedFile staged{finalPath, stagedPath, rotateBackups, 0, 0};
    // Taken from the closed file, so size and digest describe what reached it.
    if (result == 0 && !DigestFile(stagedPath.c_str(), &staged.size, &staged.digest))
        result = -1;
    if (result != 0) {
        DeleteFileA(stagedPath.c_str());
        return -1;
    }
    m_Files.push_back(staged);
    return 0;
}

int CProjectSaveStage::CommitFile(const std::string& stagedPath, const std::string& path, bool rotateBackups)
{
    // Backups come first, while the old content still lies at the path; if they fail, the rename
    // is not tried.
    if (rotateBackups && KeepBackupGenerations(path.c_str()) != 0)
        return -1;
    return MoveFileExA(stagedPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : -1;
}

int CProjectSaveStage::Commit()
{
    int result = 0;
    for (const StagedFile& file : m_Files)
        if (CommitFile(file.stagedPath, file.path, file.rotateBackups) != 0) {
            DeleteFileA(file.stagedPath.c_str());
            result = -1;
        }
    // Must run before the list is cleared, as it takes the folders from it.
    SyncFolders();
    m_Files.clear();
    return result;
}

void CProjectSaveStage::SyncFolders() const
{
    std::vector<std::string> synced;
    for (const StagedFile& file : m_Files) {
        char folder[MAX_PATH];
        ExtractFolder(file.path.c_str(), folder);
        bool done = false;
        for (const std::string& other : synced)
            done = done || strcasecmp(other.c_str(), folder) == 0;
        if (!done) {
            SyncFolderOf(file.path.c_str());
            synced.push_back(folder);
        }
    }
}

void CProjectSaveStage::Discard()
{
    for (const StagedFile& file : m_Files)
        DeleteFileA(file.stagedPath.c_str());
    m_Files.clear();
}
