#pragma once
// Inside the layer: the objects behind HANDLEs and the one wait mechanism
// that all waitable kinds share. Not for system code.

#include "platform/win32/Types.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace win32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

struct Waiter;

// Waitable state is read and changed only under WaitLock(), so one wait can
// test several objects at once and take them together (wait-all).
class WaitableObject : public KernelObject {
public:
    // Whether a wait by this thread would be satisfied now.
    virtual bool Ready(DWORD threadId, const Waiter& waiter) = 0;
    // Consumes the signal (auto reset, a semaphore count, mutex ownership);
    // true when the wait ends as WAIT_ABANDONED.
    virtual bool Take(DWORD /*threadId*/, Waiter& /*waiter*/) { return false; }
    // A Ready that was not followed by Take (a wait-all that did not complete).
    virtual void Unready(DWORD /*threadId*/) {}
    // Objects shared with other processes cannot notify: their waits poll.
    virtual bool NeedsPolling() const { return false; }

    void AddWaiter(Waiter* waiter) { m_waiters.push_back(waiter); }
    void RemoveWaiter(Waiter* waiter);
    // Wakes every thread waiting on this object; the lock is held.
    void NotifyWaiters();
    const std::vector<Waiter*>& Waiters() const { return m_waiters; }

private:
    std::vector<Waiter*> m_waiters;
};

struct Waiter {
    std::condition_variable wake;
    std::set<const WaitableObject*> pulsedBy;   // PulseEvent released this waiter
};

std::mutex& WaitLock();

// The handle table. Handles are small numbers; a handle that is not in the
// table (never made, closed, or garbage) is refused.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookUp(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookUpHandle(handle));
}

// Objects with a name are found again by it within the process.
std::shared_ptr<KernelObject> FindNamedObject(const std::string& name);
void RememberNamedObject(const std::string& name, const std::shared_ptr<KernelObject>& object);

// The id of the calling thread in this layer's numbering.
DWORD CurrentThreadId();
// The calling thread's waitable object (made on first use for threads this
// layer did not start).
std::shared_ptr<WaitableObject> CurrentThreadObject();

}  // namespace win32
