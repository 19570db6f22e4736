/*
 * Refuses a null or empty path, an empty writer and an existing folder, then lets
 * ReplaceFileSafely do the write.
 */
#include "model/BackupFileWriter.h"

#include "model/FileUtils.h"
#include "model/ProjectBackups.h"

int MakeBackupPath(const char* path, const char* ext, char* out)
{
    return MakeSiblingPath(path, ext, out);
}

int WriteFileWithBackups(const char* path, const std::function<int(FILE*)>& writer)
{
    if (path == nullptr || path[0] == 0 || !writer)
        return -1;
    // A failed query returns a value with every bit set, the directory bit included, so it is
    // ruled out first.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return -1;   // a folder of that name is never moved aside
    return ReplaceFileSafely(path, true, writer);
}
