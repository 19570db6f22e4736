#pragma once
// Inside the layer: what the file sources share: the Win32 error code for an
// errno value, and the attributes of a host file.

#include "platform/win32/Types.h"

#include <string>

struct stat;

namespace win32 {
DWORD ErrorFromErrno(int error);
// Sets the last error from errno and answers FALSE, for the BOOL calls.
BOOL FailFromErrno();
// The Win32 attributes of a host file: dot files are hidden, devices and
// sockets are system items.
DWORD HostFileAttributes(const std::string& host, const char* name, const struct stat& st);
}  // namespace win32
