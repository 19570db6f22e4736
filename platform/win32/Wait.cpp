/*
 * Blocks a thread on one or more kernel objects, or for a time, while letting it keep serving a
 * callback. WaitOn turns handles into shared objects, registers one stack-based Waiter with each,
 * then loops under the process-wide wait lock: try to take, sleep on the waiter, run the pump
 * unlocked, try again. A pump or an object that needs polling cuts the sleep into short slices;
 * otherwise the thread sleeps until it is woken or its deadline passes.
 */
#include "platform/win32/KernelObject.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Per thread; null means that waits and sleeps simply block.
thread_local void (*t_waitPump)() = nullptr;

// How often a pumping thread serves its pump, and how often a wait on an
// object shared with another process looks again.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::shared_ptr<win32::WaitableObject> ResolveWaitable(HANDLE handle) {
    if (handle == GetCurrentThread()) return win32::CurrentThreadObject();
    return win32::LookUp<win32::WaitableObject>(handle);
}

// Tries to end the wait now; WAIT_TIMEOUT when it cannot. The wait lock is held.
DWORD TryWait(std::vector<std::shared_ptr<win32::WaitableObject>>& objects, bool waitAll, DWORD threadId,
              win32::Waiter& waiter) {
    if (!waitAll) {
        // The lowest ready index wins and only that object is taken; if the third handle is ready
        // first, the answer is WAIT_OBJECT_0 + 2.
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->Ready(threadId, waiter)) {
                bool abandoned = objects[i]->Take(threadId, waiter);
                return static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
            }
        }
        return WAIT_TIMEOUT;
    }
    // All or nothing: no object is taken until each has answered ready under the same hold of the
    // lock.
    size_t ready = 0;
    while (ready < objects.size() && objects[ready]->Ready(threadId, waiter)) ++ready;
    if (ready < objects.size()) {
        // Only the objects that answered ready get Unready; the one that refused and those after
        // it do not.
        for (size_t i = 0; i < ready; ++i) objects[i]->Unready(threadId);
        return WAIT_TIMEOUT;
    }
    bool abandoned = false;
    // The |= form calls Take on every object; a short-circuiting || would skip the rest after the
    // first abandoned one.
    for (auto& object : objects) abandoned |= object->Take(threadId, waiter);
    return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
}

DWORD WaitOn(const HANDLE* handles, DWORD count, bool waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Owning pointers keep the objects alive if another thread closes a handle during the wait.
    std::vector<std::shared_ptr<win32::WaitableObject>> objects;
    bool polling = false;
    for (DWORD i = 0; i < count; ++i) {
        auto object = ResolveWaitable(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        polling |= object->NeedsPolling();
        objects.push_back(std::move(object));
    }
    if (waitAll) {
        // Taking one object twice would consume two signals of it: Windows refuses that too.
        for (size_t i = 0; i < objects.size(); ++i)
            for (size_t j = i + 1; j < objects.size(); ++j)
                if (objects[i] == objects[j]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    }
    const DWORD threadId = win32::CurrentThreadId();
    const bool forever = milliseconds == INFINITE;
    // Fixed once, so early wake-ups and time spent in the pump count against the timeout.
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    void (*pump)() = t_waitPump;

    win32::Waiter waiter;
    std::unique_lock<std::mutex> lock(win32::WaitLock());
    // Registered under the lock before the first try, so no signal can slip between trying and
    // sleeping.
    for (auto& object : objects) object->AddWaiter(&waiter);
    DWORD result;
    for (;;) {
        result = TryWait(objects, waitAll, threadId, waiter);
        if (result != WAIT_TIMEOUT) break;
        auto now = Clock::now();
        // Checked after the try: a timeout of 0 still tests the objects once, and a signal that
        // arrives at the deadline still counts.
        if (!forever && now >= deadline) break;
        auto until = forever ? Clock::time_point::max() : deadline;
        // With both a pump and polling, the shorter 5 ms slice decides.
        if (pump && until > now + kPumpInterval) until = now + kPumpInterval;
        if (polling && until > now + kPollInterval) until = now + kPollInterval;
        // A plain wait avoids passing the largest time point to wait_until, where clock conversion
        // can overflow.
        if (until == Clock::time_point::max()) waiter.wake.wait(lock);
        else waiter.wake.wait_until(lock, until);
        if (pump) {
            // The pump may take locks of its own and signal objects: never under ours.
            lock.unlock();
            pump();
            lock.lock();
        }
    }
    // The waiter lives on this stack, so it must be off each object's list before returning; the
    // lock is still held here.
    for (auto& object : objects) object->RemoveWaiter(&waiter);
    return result;
}

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) { return WaitOn(&handle, 1, false, milliseconds); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    return WaitOn(handles, count, waitAll != FALSE, milliseconds);
}

void Sleep(DWORD milliseconds) {
    void (*pump)() = t_waitPump;
    if (milliseconds == 0) {
        // Sleep(0) gives up the rest of the time slice.
        if (pump) pump();
        std::this_thread::yield();
        return;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    if (!pump) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    // The pump runs before the time check, so it is served at least once. If it takes no time
    // itself, a 12 ms sleep is split into 5, 5 and 2 ms.
    for (;;) {
        pump();
        auto now = Clock::now();
        if (now >= deadline) return;
        std::this_thread::sleep_until(std::min(deadline, now + kPumpInterval));
    }
}

// Affects the calling thread only, from its next wait or sleep; one already under way keeps the
// pump it read at the start.
void SetWaitPumpForCurrentThread(void (*pump)()) { t_waitPump = pump; }
