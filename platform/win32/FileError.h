#pragma once
// Inside the layer: the Win32 error code for an errno value.

#include "platform/win32/Types.h"

namespace win32 {
DWORD ErrorFromErrno(int error);
// Sets the last error from errno and answers FALSE, for the BOOL calls.
BOOL FailFromErrno();
}  // namespace win32
