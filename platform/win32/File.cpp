/*
 * Carries Windows file calls over to POSIX ones. Incoming paths are mapped to host paths before
 * the system call, and the current and temporary folders are mapped back to stored form on the way
 * out. The C runtime functions report failure through errno or their result, while most Win32 ones
 * set the last error. Copies and moves across file systems share one routine that fills a
 * temporary file before giving it the target name. The current directory belongs to the whole
 * process, so every function that changes it affects the others.
 */
#include "platform/win32/File.h"

#include "platform/win32/FileError.h"
#include "platform/win32/Path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

// Several errno values share one code, so the mapping cannot be reversed. Values not listed become
// ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error) {
    switch (error) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG: return ERROR_INVALID_NAME;
        case EBADF: return ERROR_INVALID_HANDLE;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBUSY: return ERROR_SHARING_VIOLATION;
        case EXDEV: return ERROR_NOT_SUPPORTED;
        default: return ERROR_GEN_FAILURE;
    }
}

// Call it straight after the failing system call, before anything else can change errno. It
// returns FALSE so that callers can fail in one return statement.
BOOL FailFromErrno() {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
}

}  // namespace win32

using win32::FailFromErrno;

namespace {

std::string Host(const char* path) { return MapToHostPath(path); }

// The C runtime's mode letters that the host knows: r, w, a, + and x; the
// Windows-only ones (b, t, c, n, S, R, T, D, ccs=...) mean nothing here.
bool CleanMode(const char* mode, char* out) {
    if (!mode) return false;
    size_t n = 0;
    if (*mode != 'r' && *mode != 'w' && *mode != 'a') return false;
    out[n++] = *mode;
    // Other letters are skipped and a comma ends the scan: "rb+" becomes "r+", and "r, ccs=UTF-8"
    // becomes "r".
    for (const char* p = mode + 1; *p && *p != ','; ++p) {
        // The limit leaves room for the terminator in the caller's 4-byte buffer: the first
        // letter, two modifiers and the null.
        if (*p == '+' && n < 3) out[n++] = '+';
        else if (*p == 'x' && n < 3) out[n++] = 'x';
    }
    out[n] = 0;
    return true;
}

}  // namespace

// The stream is nulled before the other arguments are checked, so a failed open leaves no stale
// pointer behind.
errno_t fopen_s(FILE** stream, const char* path, const char* mode) {
    if (!stream) return EINVAL;
    *stream = nullptr;
    char hostMode[4];
    if (!path || !*path || !CleanMode(mode, hostMode)) return EINVAL;
    *stream = std::fopen(Host(path).c_str(), hostMode);
    return *stream ? 0 : errno;
}

int _fseeki64(FILE* stream, int64_t offset, int origin) {
    if (!stream) return -1;
    return ::fseeko(stream, static_cast<off_t>(offset), origin);
}

int64_t _ftelli64(FILE* stream) {
    if (!stream) return -1;
    return static_cast<int64_t>(::ftello(stream));
}

int _access(const char* path, int mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    // F_OK is 0, so mode 0 tests existence alone. Bit 2 asks for write and bit 4 for read; 6 asks
    // for both.
    int how = F_OK;
    if (mode & 2) how |= W_OK;
    if (mode & 4) how |= R_OK;
    return ::access(Host(path).c_str(), how);
}

// For a null path the comma expression sets errno and yields -1 without a system call. The 0777 is
// reduced by the process's umask.
int _mkdir(const char* path) { return path ? ::mkdir(Host(path).c_str(), 0777) : (errno = EINVAL, -1); }
int _rmdir(const char* path) { return path ? ::rmdir(Host(path).c_str()) : (errno = EINVAL, -1); }
int _unlink(const char* path) { return path ? ::unlink(Host(path).c_str()) : (errno = EINVAL, -1); }
int _chdir(const char* path) { return path && *path ? ::chdir(Host(path).c_str()) : (errno = EINVAL, -1); }

namespace {
std::string StoredCurrentDirectory() {
    char buffer[PATH_MAX];
    // getcwd can fail, for instance when the folder has been removed; callers then get the root of
    // C.
    if (!::getcwd(buffer, sizeof buffer)) return "C:\\";
    return HostToStoredPath(buffer);
}
}  // namespace

char* _getcwd(char* buffer, int size) {
    std::string stored = StoredCurrentDirectory();
    if (!buffer) {
        // With no buffer given, the result is allocated with malloc and is the caller's to free.
        // It holds at least size bytes and grows when the path needs more.
        size_t length = std::max(static_cast<size_t>(size > 0 ? size : 0), stored.size() + 1);
        buffer = static_cast<char*>(std::malloc(length));
        if (!buffer) {
            errno = ENOMEM;
            return nullptr;
        }
        std::memcpy(buffer, stored.c_str(), stored.size() + 1);
        return buffer;
    }
    // The terminator counts: a 7-character path needs a size of 8.
    if (size <= 0 || stored.size() + 1 > static_cast<size_t>(size)) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, stored.c_str(), stored.size() + 1);
    return buffer;
}

int _getdrive() {
    std::string stored = StoredCurrentDirectory();
    // Drives count from A = 1, so "C:\" gives 3, which is also the answer for a path with no drive
    // letter.
    if (stored.size() >= 2 && stored[1] == ':') return std::toupper(static_cast<unsigned char>(stored[0])) - 'A' + 1;
    return 3;
}

int _chdrive(int drive) {
    if (drive < 1 || drive > 26) {
        errno = EACCES;
        return -1;
    }
    // Choosing the current drive keeps the current folder instead of jumping to the root.
    if (drive == _getdrive()) return 0;
    // Without a remembered folder per drive, a change of drive lands at its root.
    char root[4] = {static_cast<char>('A' + drive - 1), ':', '\\', 0};
    return ::chdir(Host(root).c_str());
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(Host(path).c_str(), 0777) != 0) {
        // For mkdir, ENOENT means a missing parent folder, so the general mapping to
        // ERROR_FILE_NOT_FOUND is bypassed.
        if (errno == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        return FailFromErrno();
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    // With a null path no system call has run and errno says nothing, so the error is set
    // directly.
    if (!path || ::rmdir(Host(path).c_str()) != 0) return path ? FailFromErrno() : (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string host = Host(path);
    struct stat st;
    // lstat does not follow links, so a link to a folder is removed as a link while a real folder
    // is refused.
    if (::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::unlink(host.c_str()) == 0 ? TRUE : FailFromErrno();
}

namespace {

// Copies into a temporary file beside the target and renames it over, so the
// target is never seen half written.
bool CopyHostFile(const std::string& from, const std::string& to, bool failIfExists) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FailFromErrno();
    struct stat st;
    // A folder can be opened read-only without an error, so its type has to be checked here.
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // An early test that saves copying data in vain; the link step below makes the final decision.
    if (failIfExists && ::access(to.c_str(), F_OK) == 0) {
        ::close(in);
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    // Being in the target's folder keeps the later rename or link within one file system. mkstemp
    // replaces the six X characters in place, hence the writable string.
    std::string temp = to + ".copy-XXXXXX";
    int out = ::mkstemp(temp.data());
    if (out < 0) {
        ::close(in);
        return FailFromErrno();
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        // write may accept less than asked: if 40,000 of 65,536 bytes go out, the next pass sends
        // the remaining 25,536 from that offset.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) { ok = false; break; }
            done += w;
        }
        if (!ok) break;
    }
    // Saved before fchmod and close can overwrite it. The fchmod is needed because mkstemp creates
    // the file for its owner alone, while the copy should carry the source's mode.
    int savedErrno = errno;
    ::fchmod(out, st.st_mode & 07777);
    // close stands first so that it runs even after a failed copy; it can also report a write
    // error that surfaced late.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (ok && failIfExists) {
        // link() refuses an existing target, so a file that appeared meanwhile is kept.
        ok = ::link(temp.c_str(), to.c_str()) == 0;
        // Taken before unlink can change errno. After a successful link the file has two names,
        // and removing the temporary one leaves the target.
        savedErrno = errno;
        ::unlink(temp.c_str());
        if (!ok && savedErrno == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
            return false;
        }
    } else if (ok) {
        // rename replaces an existing target in one step.
        ok = ::rename(temp.c_str(), to.c_str()) == 0;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        // EIO stands in when no errno was recorded, so a failure is not reported as ERROR_SUCCESS.
        SetLastError(win32::ErrorFromErrno(savedErrno ? savedErrno : EIO));
        return false;
    }
    return true;
}

// Tries a plain rename first, and falls back to copy and delete when the two paths lie on
// different file systems and copyAllowed is set.
bool MoveHost(const std::string& from, const std::string& to, bool replace, bool copyAllowed) {
    int rc = replace ? ::rename(from.c_str(), to.c_str())
                     : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && !replace && errno == EINVAL) {
        // A file system without RENAME_NOREPLACE.
        if (::access(to.c_str(), F_OK) == 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return false;
        }
        rc = ::rename(from.c_str(), to.c_str());
    }
    if (rc == 0) return true;
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (errno == EXDEV && copyAllowed) {
        // Passing !replace keeps the no-overwrite rule during the copy, and a failed copy leaves
        // the source in place. Folders are refused by CopyHostFile, so moving one across file
        // systems ends in ERROR_ACCESS_DENIED.
        if (!CopyHostFile(from, to, !replace)) return false;
        ::unlink(from.c_str());
        return true;
    }
    return FailFromErrno();
}

}  // namespace

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Does not replace an existing target, but may copy across file systems; MoveFileExA leaves
    // both choices to its flags.
    return MoveHost(Host(from), Host(to), false, true) ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return MoveHost(Host(from), Host(to), (flags & MOVEFILE_REPLACE_EXISTING) != 0,
                    (flags & MOVEFILE_COPY_ALLOWED) != 0)
               ? TRUE
               : FALSE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CopyHostFile(Host(from), Host(to), failIfExists != FALSE) ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string host = Host(path);
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        FailFromErrno();
        return INVALID_FILE_ATTRIBUTES;
    }
    // Passes the last path component: "/a/.b" gives ".b". Without a slash, npos + 1 wraps to 0 and
    // the whole string is used.
    return win32::HostFileAttributes(host, host.c_str() + host.rfind('/') + 1, st);
}

DWORD win32::HostFileAttributes(const std::string& host, const char* name, const struct stat& st) {
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Dot files are what the host hides.
    if (name && name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) attributes |= FILE_ATTRIBUTE_SYSTEM;
    // Read-only reflects whether this process's user may write, not the mode bits alone, so
    // another user's file can show it too.
    if (::access(host.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (S_ISREG(st.st_mode)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

int64_t GetFileSizeOfPath(LPCSTR path) {
    struct stat st;
    if (!path || ::stat(Host(path).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string stored = StoredCurrentDirectory();
    // The result has two meanings: the needed size with terminator when the buffer is null or too
    // small, and the length without it on success. A 7-character path gives 8 or 7.
    if (!buffer || size < stored.size() + 1) return static_cast<DWORD>(stored.size() + 1);
    std::memcpy(buffer, stored.c_str(), stored.size() + 1);
    return static_cast<DWORD>(stored.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ::chdir(Host(path).c_str()) == 0 ? TRUE : FailFromErrno();
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR counts only when it is an absolute path; otherwise /tmp is used.
    std::string stored = HostToStoredPath(tmp && tmp[0] == '/' ? tmp : "/tmp");
    // The result ends in a backslash, so callers can append a file name directly. Sizes are
    // returned as in GetCurrentDirectoryA.
    if (stored.back() != '\\') stored += '\\';
    if (!buffer || size < stored.size() + 1) return static_cast<DWORD>(stored.size() + 1);
    std::memcpy(buffer, stored.c_str(), stored.size() + 1);
    return static_cast<DWORD>(stored.size());
}
