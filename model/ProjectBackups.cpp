#include "model/ProjectBackups.h"

#include "model/FileUtils.h"
#include "platform/win32/Win32.h"

#include <cstring>

namespace {

bool IsReadWritableFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    return _access(path, 6) == 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

int MakeSiblingPath(const char* path, const char* ext, char* out)
{
    if (path == nullptr || ext == nullptr || out == nullptr)
        return -1;
    size_t length = strlen(path);
    size_t base = length;
    for (size_t i = length; i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            break;
        if (path[i - 1] == '.') {
            base = i - 1;
            break;
        }
    }
    size_t extLength = strlen(ext);
    if (base + extLength + 1 > MAX_PATH) {
        out[0] = '\0';
        return -1;
    }
    memmove(out, path, base);
    memcpy(out + base, ext, extLength + 1);
    return 0;
}

int RotateBackups(const char* path, int keepFile)
{
    if (path == nullptr)
        return -1;
    char backup1[MAX_PATH];
    char backup2[MAX_PATH];
    if (MakeSiblingPath(path, ".Bk1", backup1) != 0 || MakeSiblingPath(path, ".Bk2", backup2) != 0)
        return 0;
    if (IsReadWritableFile(backup1)) {
        DeleteFileA(backup2);
        MoveFileA(backup1, backup2);
    }
    if (keepFile == 0 && IsReadWritableFile(path)) {
        DeleteFileA(backup1);
        MoveFileA(path, backup1);
    }
    return 0;
}

int ReplaceFileSafely(const char* path, bool rotate, const std::function<int(FILE*)>& writer)
{
    if (path == nullptr || path[0] == '\0' || !writer)
        return -1;
    char fresh[MAX_PATH];
    size_t length = strlen(path);
    if (length + 2 > MAX_PATH)
        return -1;
    memcpy(fresh, path, length);
    memcpy(fresh + length, "~", 2);

    DeleteFileA(fresh);   // a stale leftover would keep its longer tail
    FILE* stream = OpenDataFile(fresh, 0);
    if (stream == nullptr)
        return -1;
    int result = writer(stream);
    if (fflush(stream) != 0 || ferror(stream) != 0)
        result = -1;
    if (fclose(stream) != 0)
        result = -1;
    if (result != 0) {
        DeleteFileA(fresh);
        return -1;
    }

    char backup1[MAX_PATH];
    bool rotated = false;
    if (rotate && MakeSiblingPath(path, ".Bk1", backup1) == 0 && IsReadWritableFile(path)) {
        RotateBackups(path, 0);
        rotated = true;
    }
    if (!MoveFileExA(fresh, path, MOVEFILE_REPLACE_EXISTING)) {
        // Put the last good file back where the caller expects it.
        if (rotated)
            MoveFileA(backup1, path);
        DeleteFileA(fresh);
        return -1;
    }
    return 0;
}
