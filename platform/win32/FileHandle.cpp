/*
 * Implements Win32 file handles on top of POSIX descriptors. CreateFileA opens a descriptor, wraps
 * it in a FileObject and puts that in the handle table; the other calls find the object through
 * LookUpFile and work on its descriptor. The lookup returns a shared reference, so the descriptor
 * stays open until a running call is done, even if the handle is removed meanwhile. The position
 * belongs to the descriptor, so reads, writes and seeks through one handle move the same offset.
 * Failures are told through the last error, with errno values translated by FailFromErrno.
 */
#include "platform/win32/File.h"

#include "platform/win32/FileError.h"
#include "platform/win32/KernelObject.h"
#include "platform/win32/Path.h"
#include "platform/win32/SerialPort.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using win32::FailFromErrno;

namespace {

// Owns the descriptor: it is closed when the last reference goes, which may be later than the
// removal of the handle. Serial ports are held the same way as files.
class FileObject : public win32::KernelObject {
public:
    explicit FileObject(int fd) : fd(fd) {}
    ~FileObject() override { ::close(fd); }
    const int fd;
};

// Null for an unknown handle and also for one of another kind, such as a mutex, because LookUp
// casts dynamically. The last error is already set, so callers just return.
std::shared_ptr<FileObject> LookUpFile(HANDLE handle) {
    auto file = win32::LookUp<FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

}  // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Tested before the path is mapped, so a port name is not looked up among the host's files.
    // Share mode 0, which means no sharing in Win32, is passed on as true.
    if (const int port = SerialPortNumber(path)) {
        const int fd = OpenSerialPort(port, shareMode == 0);
        if (fd < 0) {
            if (errno == EBUSY) SetLastError(ERROR_ACCESS_DENIED);
            else FailFromErrno();
            return INVALID_HANDLE_VALUE;
        }
        SetLastError(ERROR_SUCCESS);
        return win32::AddHandle(std::make_shared<FileObject>(fd));
    }
    int flags = O_CLOEXEC;
    bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
    // With neither access bit set the file is still opened, for reading. Both bits give O_RDWR,
    // which is a mode of its own and not a combination of the other two.
    flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    // O_EXCL makes CREATE_NEW fail on a file that is there. OPEN_EXISTING and TRUNCATE_EXISTING
    // leave out O_CREAT, so a missing file is an error for them.
    switch (disposition) {
        case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    const std::string host = MapToHostPath(path);
    // Asked before the open, which may itself create the file. The answer affects only the last
    // error set on success.
    bool existed = ::access(host.c_str(), F_OK) == 0;
    int fd = ::open(host.c_str(), flags, 0666);
    if (fd < 0) {
        if (errno == EEXIST) SetLastError(ERROR_FILE_EXISTS);
        else FailFromErrno();
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // POSIX lets a folder be opened for reading, so it is refused here. No FileObject owns the
    // descriptor yet, hence the explicit close.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // As on Windows: the open-or-create dispositions tell that the file was there.
    SetLastError((disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) && existed ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
    return win32::AddHandle(std::make_shared<FileObject>(fd));
}

// Reads until the request is filled or the input ends. Asking for 16 bytes of a 10-byte file reads
// 10, then 0, and answers TRUE with a count of 10; at the end of the file the count is 0.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, void*) {
    auto file = LookUpFile(handle);
    if (read) *read = 0;
    if (!file) return FALSE;
    if (!buffer && toRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < toRead) {
        ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, toRead - done);
        // A signal arrived before a byte was moved, so the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailFromErrno();
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, void*) {
    auto file = LookUpFile(handle);
    if (written) *written = 0;
    if (!file) return FALSE;
    if (!buffer && toWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < toWrite) {
        ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Earlier rounds may have written part of the data, so that count is reported along
            // with the failure.
            if (written) *written = done;
            return FailFromErrno();
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
    auto file = LookUpFile(handle);
    if (!file) return FALSE;
    // -1 marks a method that is none of the three.
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    off_t at = ::lseek(file->fd, static_cast<off_t>(distance.QuadPart), whence);
    if (at < 0) return FailFromErrno();
    if (newPosition) newPosition->QuadPart = at;
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
    LARGE_INTEGER move, at;
    // The low half is cast to DWORD so that its sign does not spread over the high half: high 1
    // and low -1 give 0x1FFFFFFFF. Without a high half the distance is a signed 32-bit value, and
    // -1 moves back one byte.
    move.QuadPart = distanceHigh ? (static_cast<LONGLONG>(*distanceHigh) << 32) | static_cast<DWORD>(distance)
                                 : static_cast<LONGLONG>(distance);
    if (!SetFilePointerEx(handle, move, &at, method)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = at.HighPart;
    // A valid position may have 0xFFFFFFFF as its low half, the same value as
    // INVALID_SET_FILE_POINTER. The cleared error lets a caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return at.LowPart;
}

BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
    auto file = LookUpFile(handle);
    if (!file) return FALSE;
    struct stat st;
    // Asks the descriptor for the size, which leaves the file position alone.
    if (::fstat(file->fd, &st) != 0) return FailFromErrno();
    if (size) size->QuadPart = st.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.HighPart);
    // Needed for the same reason as in SetFilePointer: a low half of 0xFFFFFFFF looks like
    // INVALID_FILE_SIZE.
    SetLastError(ERROR_SUCCESS);
    return size.LowPart;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = LookUpFile(handle);
    if (!file) return FALSE;
    return ::fsync(file->fd) == 0 ? TRUE : FailFromErrno();
}
