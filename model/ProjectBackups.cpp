/*
 * Derives the backup names beside a file, moves its two backup generations on, and replaces a file
 * through a staged write. MakeSiblingPath builds both names for either way of rotating:
 * RotateBackups renames the file itself away, while KeepBackupGenerations leaves it in place and
 * gives it a second name. ReplaceFileSafely hands the writer to a CProjectSaveStage and commits
 * only when that write answered 0.
 */
#include "model/ProjectBackups.h"

#include "model/FileSync.h"
#include "model/FileUtils.h"
#include "model/ProjectSaveStage.h"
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
    // The backward scan stops at a separator, so a dot in a folder name is not taken for an
    // extension: "a.b\file" with ".Bk1" gives "a.b\file.Bk1".
    for (size_t i = length; i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            break;
        if (path[i - 1] == '.') {
            base = i - 1;
            break;
        }
    }
    size_t extLength = strlen(ext);
    // The 1 is for the terminator: a base of 255 and a 4-character ext make 260, which just fits.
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
        // MoveFileA fails when the target exists, so the older generation has to go first.
        DeleteFileA(backup2);
        MoveFileA(backup1, backup2);
    }
    if (keepFile == 0 && IsReadWritableFile(path)) {
        DeleteFileA(backup1);
        MoveFileA(path, backup1);
    }
    return 0;
}

int KeepBackupGenerations(const char* path)
{
    if (path == nullptr)
        return -1;
    char backup1[MAX_PATH];
    char backup2[MAX_PATH];
    if (MakeSiblingPath(path, ".Bk1", backup1) != 0 || MakeSiblingPath(path, ".Bk2", backup2) != 0)
        return -1;
    if (!FileExists(path) || IsSameFile(path, backup1))
        return 0;
    if (FileExists(backup1) && !MoveFileExA(backup1, backup2, MOVEFILE_REPLACE_EXISTING))
        return -1;
    DeleteFileA(backup1);   // a folder or a dangling name of that path
    return LinkOrCopyFile(path, backup1);
}

int ReplaceFileSafely(const char* path, bool rotate, const std::function<int(FILE*)>& writer)
{
    CProjectSaveStage stage;
    if (stage.Write(path, rotate, writer) != 0)
        return -1;
    return stage.Commit();
}
