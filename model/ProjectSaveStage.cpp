#include "model/ProjectSaveStage.h"

#include "model/FileUtils.h"
#include "model/ProjectBackups.h"
#include "platform/win32/Win32.h"

#include <strings.h>

int CProjectSaveStage::Write(const char* path, bool rotateBackups, const std::function<int(FILE*)>& writer)
{
    if (path == nullptr || path[0] == '\0' || !writer)
        return -1;
    std::string finalPath = path;
    std::string stagedPath = finalPath + "~";
    if (stagedPath.size() >= MAX_PATH)
        return -1;
    for (size_t i = 0; i < m_Files.size(); ++i)
        if (strcasecmp(m_Files[i].path.c_str(), path) == 0) {
            m_Files.erase(m_Files.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }

    DeleteFileA(stagedPath.c_str());   // a leftover would keep its longer tail
    FILE* stream = OpenDataFile(stagedPath.c_str(), 0);
    if (stream == nullptr)
        return -1;
    int result = writer(stream);
    if (fflush(stream) != 0 || ferror(stream) != 0)
        result = -1;
    if (fclose(stream) != 0)
        result = -1;
    if (result != 0) {
        DeleteFileA(stagedPath.c_str());
        return -1;
    }
    m_Files.push_back({finalPath, stagedPath, rotateBackups});
    return 0;
}

int CProjectSaveStage::Commit()
{
    int result = 0;
    for (const StagedFile& file : m_Files) {
        char backup1[MAX_PATH];
        bool rotated = false;
        if (file.rotateBackups && MakeSiblingPath(file.path.c_str(), ".Bk1", backup1) == 0
            && GetFileAttributesA(file.path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            RotateBackups(file.path.c_str(), 0);
            rotated = true;
        }
        if (!MoveFileExA(file.stagedPath.c_str(), file.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            // The last good content goes back where readers expect it.
            if (rotated)
                MoveFileA(backup1, file.path.c_str());
            DeleteFileA(file.stagedPath.c_str());
            result = -1;
        }
    }
    m_Files.clear();
    return result;
}

void CProjectSaveStage::Discard()
{
    for (const StagedFile& file : m_Files)
        DeleteFileA(file.stagedPath.c_str());
    m_Files.clear();
}
