/*
 * Forces files and folder entries to disk, gives a file a second name, and compares files by
 * identity or by content. Paths are mapped to host paths before the direct system calls, while the
 * Win32-style calls take them unmapped.
 */
#include "model/FileSync.h"

#include "model/FileUtils.h"
#include "platform/win32/Path.h"
#include "platform/win32/Win32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

std::string HostFolderOf(const char* path)
{
    const std::string host = MapToHostPath(path);
    const size_t slash = host.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/a/b.dat" gives "/a", "/b.dat" gives "/", and a bare name gives the current folder.
    return slash == 0 ? "/" : host.substr(0, slash);
}

} // namespace

int SyncStream(FILE* stream)
{
    // fsync sees only what has left the stream's own buffer, so the flush comes first. ferror also
    // reports a write that failed earlier.
    if (stream == nullptr || fflush(stream) != 0 || ferror(stream) != 0)
        return -1;
    return fsync(fileno(stream)) == 0 ? 0 : -1;
}

int SyncFolderOf(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return -1;
    // A rename or link changes the folder, not the file, so the folder itself has to be synced.
    const int folder = open(HostFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    const int result = fsync(folder) == 0 ? 0 : -1;
    close(folder);
    return result;
}

int LinkOrCopyFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr)
        return -1;
    const std::string hostFrom = MapToHostPath(from);
    const std::string hostTo = MapToHostPath(to);
    if (link(hostFrom.c_str(), hostTo.c_str()) == 0)
        return 0;
    // An existing destination is a refusal; other link errors lead to the copy.
    if (errno == EEXIST)
        return -1;
    // No links here: a copy under a passing name, synced, then renamed, so the
    // destination is never a partial file.
    const std::string passing = std::string(to) + "~";
    // A leftover from an interrupted copy would make CopyFileA fail, as TRUE forbids overwriting.
    DeleteFileA(passing.c_str());
    if (!CopyFileA(from, passing.c_str(), TRUE))
        return -1;
    FILE* copy = OpenDataFile(passing.c_str(), 1);
    const bool synced = copy != nullptr && fsync(fileno(copy)) == 0;
    CloseDataFile(copy);
    // Flags of 0 make the move fail if the destination has appeared meanwhile, so it is not
    // replaced.
    if (!synced || !MoveFileExA(passing.c_str(), to, 0)) {
        DeleteFileA(passing.c_str());
        return -1;
    }
    return 0;
}

bool IsSameFile(const char* a, const char* b)
{
    struct stat first {}, second {};
    if (a == nullptr || b == nullptr || stat(MapToHostPath(a).c_str(), &first) != 0
        || stat(MapToHostPath(b).c_str(), &second) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match. A copy with equal bytes
    // is a different file.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool DigestFile(const char* path, int64_t* size, uint64_t* digest)
{
    if (path == nullptr || !FileExists(path))
        return false;
    FILE* stream = OpenDataFile(path, 1);
    if (stream == nullptr)
        return false;
    uint64_t hash = 14695981039346656037ull;   // FNV-1a
    int64_t total = 0;
    unsigned char buffer[65536];
    size_t got = 0;
    // fread returns 0 both at the end and on an error; ferror below tells them apart.
    while ((got = fread(buffer, 1, sizeof buffer, stream)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            hash ^= buffer[i];
            hash *= 1099511628211ull;
        }
        total += static_cast<int64_t>(got);
    }
    const bool ok = ferror(stream) == 0;
    CloseDataFile(stream);
    if (!ok)
        return false;
    // Results are written only after a complete read, and either pointer may be null. An empty
    // file gives size 0 and the starting hash.
    if (size != nullptr)
        *size = total;
    if (digest != nullptr)
        *digest = hash;
    return true;
}
