#include "model/BackupFileWriter.h"

#include "model/FileUtils.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The file's name without its extension; a dot in a folder name is no
// extension.
std::string BaseOf(const char* path)
{
    std::string base(path);
    const size_t dot = base.find_last_of('.');
    const size_t separator = base.find_last_of("\\/");
    if (dot != std::string::npos && dot > 0 && (separator == std::string::npos || dot > separator))
        base.resize(dot);
    return base;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Move(const std::string& from, const std::string& to)
{
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

} // namespace

int MakeBackupPath(const char* path, const char* ext, char* out)
{
    if (path == nullptr || ext == nullptr || out == nullptr)
        return -1;
    return JoinPath(out, MAX_PATH, BaseOf(path).c_str(), ext);
}

int WriteFileWithBackups(const char* path, const std::function<int(FILE*)>& writer)
{
    if (path == nullptr || path[0] == 0 || !writer)
        return -1;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return -1;   // a folder of that name is never moved aside
    char backup1[MAX_PATH], backup2[MAX_PATH], fresh[MAX_PATH];
    if (MakeBackupPath(path, ".Bk1", backup1) != 0 || MakeBackupPath(path, ".Bk2", backup2) != 0
        || JoinPath(fresh, sizeof fresh, path, ".new") != 0)
        return -1;

    DeleteFileA(fresh);
    FILE* stream = OpenDataFile(fresh, 0);
    if (stream == nullptr)
        return -1;
    bool written = writer(stream) == 0;
    written = fflush(stream) == 0 && written;
    written = ferror(stream) == 0 && written;
    written = fsync(fileno(stream)) == 0 && written;
    written = fclose(stream) == 0 && written;
    if (!written) {
        DeleteFileA(fresh);
        return -1;
    }

    // Only a complete new file moves the generations on.
    const std::string target(path);
    if (Exists(backup1) && !Move(backup1, backup2)) {
        DeleteFileA(fresh);
        return -1;
    }
    const bool hadFile = Exists(target);
    if (hadFile && !Move(target, backup1)) {
        DeleteFileA(fresh);
        return -1;
    }
    if (!Move(fresh, target)) {
        if (hadFile)
            Move(backup1, target);
        DeleteFileA(fresh);
        return -1;
    }
    return 0;
}
