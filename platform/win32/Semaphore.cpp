/*
 * Counting semaphores built on the shared wait mechanism: a wait takes one from the count through
 * Ready and Take, and ReleaseSemaphore adds to it and notifies the waiters. The count stays
 * between zero and the maximum, and releases change it under WaitLock.
 */
#include "platform/win32/KernelObject.h"
#include "platform/win32/Sync.h"

namespace {

class SemaphoreObject : public win32::WaitableObject {
public:
    SemaphoreObject(LONG count, LONG maximum) : m_count(count), m_maximum(maximum) {}

    bool Ready(DWORD, const win32::Waiter&) override { return m_count > 0; }
    bool Take(DWORD, win32::Waiter&) override {
        --m_count;
        return false;
    }
    // False when the count would pass the maximum; nothing changes then.
    bool Release(LONG release, LONG* previous) {
        // Compares with the room left instead of adding first, which could overflow LONG. With a
        // maximum of 5 and a count of 3, releasing 3 is refused because only 2 fit.
        if (release <= 0 || release > m_maximum - m_count) return false;
        if (previous) *previous = m_count;
        m_count += release;
        NotifyWaiters();
        return true;
    }

private:
    LONG m_count;
    const LONG m_maximum;
};

}  // namespace

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (name && *name) {
        // The prefix keeps semaphore names apart from names stored under other prefixes.
        std::string key = std::string("semaphore:") + name;
        // The existing object keeps its own count and maximum; the arguments are checked above but
        // otherwise ignored.
        if (auto existing = win32::FindNamedObject(key)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return win32::AddHandle(existing);
        }
        auto semaphore = std::make_shared<SemaphoreObject>(initialCount, maximumCount);
        win32::RememberNamedObject(key, semaphore);
        SetLastError(ERROR_SUCCESS);
        return win32::AddHandle(semaphore);
    }
    SetLastError(ERROR_SUCCESS);
    return win32::AddHandle(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount) {
    auto semaphore = win32::LookUp<SemaphoreObject>(handle);
    if (!semaphore) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    if (!semaphore->Release(releaseCount, previousCount)) {
        // Release answers false for both reasons, so the count passed in tells them apart.
        SetLastError(releaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    return TRUE;
}
