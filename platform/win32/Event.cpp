/*
 * Implements Windows events on top of the shared wait machinery. Set, reset and pulse look the
 * handle up and then change the event under the common wait lock, while Ready and Take give a
 * waiter's view of it. A pulse is recorded in the waiter itself, so it outlives the event's return
 * to the reset state.
 */
#include "platform/win32/KernelObject.h"
#include "platform/win32/Sync.h"

namespace {

class EventObject : public win32::WaitableObject {
public:
    EventObject(bool manualReset, bool signalled) : m_manual(manualReset), m_signalled(signalled) {}

    bool Ready(DWORD, const win32::Waiter& waiter) override {
        return m_signalled || waiter.pulsedBy.count(this) != 0;
    }
    // Consumes the release: the pulse mark goes in either case, and an auto-reset event also drops
    // its signal, while a manual-reset one stays set for other waiters.
    bool Take(DWORD, win32::Waiter& waiter) override {
        waiter.pulsedBy.erase(this);
        if (!m_manual) m_signalled = false;
        return false;
    }
    void Set() {
        m_signalled = true;
        NotifyWaiters();
    }
    void Reset() { m_signalled = false; }
    void Pulse() {
        // Only the threads waiting now are released; the event ends reset.
        for (win32::Waiter* w : Waiters()) {
            // The mark is needed because m_signalled is false by the time the woken thread checks.
            // With three threads waiting, a manual-reset event marks all three and an auto-reset
            // event just the first.
            w->pulsedBy.insert(this);
            w->wake.notify_one();
            if (!m_manual) break;
        }
        m_signalled = false;
    }

private:
    const bool m_manual;
    bool m_signalled;
};

// Runs f with the wait lock held, so flags and waiter marks change together. An unsuccessful
// lookup sets ERROR_INVALID_HANDLE and f is not run.
template <class F>
BOOL WithEvent(HANDLE handle, F&& f) {
    auto event = win32::LookUp<EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    f(*event);
    return TRUE;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    if (name && *name) {
        std::string key = std::string("event:") + name;
        if (auto existing = win32::FindNamedObject(key)) {
            // The caller still gets a handle, to the existing event; its own manualReset and
            // initialState are ignored. The last error tells the two outcomes apart, which is why
            // creation resets it to ERROR_SUCCESS.
            SetLastError(ERROR_ALREADY_EXISTS);
            return win32::AddHandle(existing);
        }
        auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
        win32::RememberNamedObject(key, event);
        SetLastError(ERROR_SUCCESS);
        return win32::AddHandle(event);
    }
    SetLastError(ERROR_SUCCESS);
    return win32::AddHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
    auto existing = name ? win32::FindNamedObject(std::string("event:") + name) : nullptr;
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return win32::AddHandle(existing);
}

BOOL SetEvent(HANDLE event) { return WithEvent(event, [](EventObject& e) { e.Set(); }); }
BOOL ResetEvent(HANDLE event) { return WithEvent(event, [](EventObject& e) { e.Reset(); }); }
BOOL PulseEvent(HANDLE event) { return WithEvent(event, [](EventObject& e) { e.Pulse(); }); }
