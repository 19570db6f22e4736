#include "platform/win32/KernelObject.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

BOOL CloseHandle(HANDLE handle) {
    // The pseudo handles of the current thread and process are not in the table.
    if (handle == GetCurrentThread() || handle == GetCurrentProcess()) return TRUE;
    if (!win32::RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
