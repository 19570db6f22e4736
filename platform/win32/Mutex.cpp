/*
 * Win32 mutexes with recursion and abandonment; named ones are backed by a lock shared between
 * processes. A wait holds WaitLock, asks Ready, and then calls Take to become owner or Unready to
 * step back. ReleaseMutex reaches Free through Release, and a thread that ends reaches it through
 * Abandon, by way of its thread-local list.
 */
#include "platform/win32/CrossProcessLock.h"
#include "platform/win32/KernelObject.h"
#include "platform/win32/Sync.h"

namespace {

class MutexObject;

// The mutexes a thread owns: when it ends still owning one, the next waiter
// gets WAIT_ABANDONED, as on Windows.
struct OwnedMutexes {
    DWORD threadId = 0;
    // Weak, so the list does not keep a closed mutex alive. It may hold mutexes released since;
    // Take clears them out.
    std::vector<std::weak_ptr<MutexObject>> mutexes;
    ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

class MutexObject : public win32::WaitableObject, public std::enable_shared_from_this<MutexObject> {
public:
    explicit MutexObject(std::unique_ptr<win32::CrossProcessLock> cross) : m_cross(std::move(cross)) {}

    // Not a mere question: for a free named mutex it takes the lock between processes and keeps
    // it. A true answer must be followed by Take or Unready.
    bool Ready(DWORD threadId, const win32::Waiter&) override {
        if (m_owner != 0 && m_owner != threadId) return false;
        if (m_owner == 0 && m_cross) return m_cross->TryLockOwner();
        return true;
    }
    bool Take(DWORD threadId, win32::Waiter&) override {
        if (m_owner == threadId) {
            ++m_recursion;
            return false;
        }
        t_owned.threadId = threadId;
        auto& owned = t_owned.mutexes;
        // Drops dead and released mutexes so the list does not grow. This runs before the owner is
        // set, so an old entry for this mutex goes too and it is listed once.
        std::erase_if(owned, [&](const std::weak_ptr<MutexObject>& weak) {
            auto mutex = weak.lock();
            return !mutex || mutex->m_owner != threadId;
        });
        owned.push_back(weak_from_this());
        m_owner = threadId;
        m_recursion = 1;
        // Reported to one new owner, then cleared.
        bool abandoned = m_abandoned;
        m_abandoned = false;
        return abandoned;
    }
    void Unready(DWORD) override {
        // If this thread already owned the mutex, Ready took nothing, and the lock must stay held.
        if (m_owner == 0 && m_cross) m_cross->UnlockOwner();
    }
    bool NeedsPolling() const override { return m_cross != nullptr; }

    bool Release(DWORD threadId) {
        if (m_owner != threadId || m_recursion == 0) return false;
        // A mutex taken twice needs two releases; the first only lowers the count to 1.
        if (--m_recursion == 0) Free();
        return true;
    }
    void Abandon(DWORD threadId) {
        if (m_owner != threadId) return;
        Free();
        // Ownership ends whatever the recursion count was, and the next Take returns true.
        m_abandoned = true;
    }

private:
    void Free() {
        m_owner = 0;
        m_recursion = 0;
        if (m_cross) m_cross->UnlockOwner();
        NotifyWaiters();
    }

    std::unique_ptr<win32::CrossProcessLock> m_cross;
    DWORD m_owner = 0;
    int m_recursion = 0;
    bool m_abandoned = false;
};

OwnedMutexes::~OwnedMutexes() {
    // Abandon checks the owner again, so mutexes already released are passed over.
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    for (auto& weak : mutexes)
        if (auto mutex = weak.lock()) mutex->Abandon(threadId);
}

void TakeInitialOwnership(const std::shared_ptr<MutexObject>& mutex) {
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    win32::Waiter unused;
    DWORD self = win32::CurrentThreadId();
    // When another process holds the lock Ready is false, and the mutex is left unowned here.
    if (mutex->Ready(self, unused)) mutex->Take(self, unused);
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    if (!name || !*name) {
        auto mutex = std::make_shared<MutexObject>(nullptr);
        if (initialOwner) TakeInitialOwnership(mutex);
        SetLastError(ERROR_SUCCESS);
        return win32::AddHandle(mutex);
    }
    // The prefix keeps mutex names apart from other kinds of objects in the shared name map.
    const std::string key = std::string("mutex:") + name;
    if (auto existing = win32::FindNamedObject(key)) {
        if (!std::dynamic_pointer_cast<MutexObject>(existing)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        SetLastError(ERROR_ALREADY_EXISTS);
        // A new handle to the same object; initialOwner has no effect on a mutex that already
        // exists.
        return win32::AddHandle(existing);
    }
    bool existed = false;
    auto cross = win32::CrossProcessLock::Open(name, true, &existed);
    if (!cross) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto mutex = std::make_shared<MutexObject>(std::move(cross));
    win32::RememberNamedObject(key, mutex);
    if (initialOwner && !existed) TakeInitialOwnership(mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return win32::AddHandle(mutex);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string key = std::string("mutex:") + name;
    if (auto existing = win32::FindNamedObject(key)) return win32::AddHandle(existing);
    auto cross = win32::CrossProcessLock::Open(name, false, nullptr);
    if (!cross) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto mutex = std::make_shared<MutexObject>(std::move(cross));
    // Later calls with this name must find this object, since owner and recursion count live in
    // it.
    win32::RememberNamedObject(key, mutex);
    return win32::AddHandle(mutex);
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = win32::LookUp<MutexObject>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    if (!mutex->Release(win32::CurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
