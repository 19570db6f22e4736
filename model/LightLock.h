#pragma once
#include "platform/win32/Win32.h"

#include <atomic>
#include <cstdint>

// The lock embedded in every model object and list: one compare-exchange when
// nobody else holds it, a semaphore made only when two threads first meet.
// Not recursive; any thread may unlock.
class CLightLock {
public:
    CLightLock() = default;
    ~CLightLock();
    CLightLock(const CLightLock&) = delete;
    CLightLock& operator=(const CLightLock&) = delete;

    // 1 when the caller now holds the lock; 0 when a timed lock gave up.
    int Lock(int32_t ownerTag = 0)
    {
        int32_t expected = 0;
        if (m_Busy.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
            m_OwnerTag = ownerTag;
            return 1;
        }
        return LockSlow(ownerTag, m_Timed ? kTimedLimitMs : INFINITE);
    }
    // Lock, giving up after ms while another thread holds it: 1 when the
    // caller now holds the lock, 0 when not.
    int TryLockFor(DWORD ms, int32_t ownerTag = 0)
    {
        int32_t expected = 0;
        if (m_Busy.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
            m_OwnerTag = ownerTag;
            return 1;
        }
        return ms == 0 ? 0 : LockSlow(ownerTag, ms);
    }
    // Always 1.
    int Unlock();

    bool HasSemaphore() const { return m_Semaphore.load() != nullptr; }
    bool IsBusy() const { return m_Busy.load() != 0; }

    static constexpr DWORD kTimedLimitMs = 5000;
    uint8_t m_Timed = 0;              // a contended Lock gives up after kTimedLimitMs
    int32_t m_OwnerTag = 0;           // written on acquisition, read by nothing
private:
    // Waits for the lock up to limitMs (INFINITE: for good).
    int LockSlow(int32_t ownerTag, DWORD limitMs);

    std::atomic<int32_t> m_Busy{0};
    std::atomic<HANDLE> m_Semaphore{nullptr};
    std::atomic<int32_t> m_Waiters{0};
};

// Holds a lock for a scope, so every path out releases it.
class CLightLockHolder {
public:
    explicit CLightLockHolder(CLightLock& lock, int32_t ownerTag = 0)
        : m_Lock(lock), m_Held(lock.Lock(ownerTag) != 0) {}
    ~CLightLockHolder() { if (m_Held) m_Lock.Unlock(); }
    CLightLockHolder(const CLightLockHolder&) = delete;
    CLightLockHolder& operator=(const CLightLockHolder&) = delete;
    bool IsHeld() const { return m_Held; }
private:
    CLightLock& m_Lock;
    bool m_Held;
};
