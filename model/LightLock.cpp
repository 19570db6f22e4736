/*
 * Handles the contended side of the lock and its release. A thread that finds the lock taken makes
 * the shared semaphore if there is none, adds itself to the waiter count and sleeps; Unlock clears
 * the busy flag, takes one waiter off and posts the semaphore. A post only wakes a thread, which
 * must then win the compare-exchange, so a newcomer can get in first.
 */
#include "model/LightLock.h"

namespace {
constexpr LONG kSemaphoreMax = 2147483647;
}

CLightLock::~CLightLock()
{
    HANDLE semaphore = m_Semaphore.exchange(nullptr);
    if (semaphore != nullptr)
        CloseHandle(semaphore);
}

int CLightLock::LockSlow(int32_t ownerTag, DWORD limitMs)
{
    HANDLE semaphore = m_Semaphore.load();
    if (semaphore == nullptr) {
        HANDLE created = CreateSemaphore(nullptr, 0, kSemaphoreMax, nullptr);
        if (created != nullptr) {
            HANDLE expected = nullptr;
            if (m_Semaphore.compare_exchange_strong(expected, created)) {
                semaphore = created;
            } else {
                // Another thread installed its semaphore first.
                CloseHandle(created);
                // The failed exchange left the installed handle in expected.
                semaphore = expected;
            }
        }
    }

    const bool timed = limitMs != INFINITE;
    const DWORD startTick = GetTickCount();
    bool counted = false;
    bool acquired = false;
    for (;;) {
        if (!counted) {
            // Counted before the attempt below: the other way round, an Unlock between the two
            // would see no waiter, post nothing and leave this thread asleep.
            m_Waiters.fetch_add(1);
            counted = true;
        }
        int32_t expected = 0;
        if (m_Busy.compare_exchange_strong(expected, 1)) {
            acquired = true;
            break;
        }
        DWORD result;
        if (timed) {
            // Unsigned subtraction survives the tick counter's wrap: from 4294967290 to 10 gives
            // 16 ms.
            const DWORD elapsed = GetTickCount() - startTick;
            if (elapsed >= limitMs)
                break;
            result = semaphore != nullptr ? WaitForSingleObject(semaphore, limitMs - elapsed) : WAIT_FAILED;
        } else {
            result = semaphore != nullptr ? WaitForSingleObject(semaphore, INFINITE) : WAIT_FAILED;
        }
        if (result == WAIT_OBJECT_0)
            counted = false;   // the releasing thread took this thread's count off
        // A time-out leaves the count standing; a failed wait just retries.
        if (result == WAIT_FAILED && semaphore == nullptr)
            Sleep(0);
    }
    // Both breaks come after the count was added, so it is taken off for success and time-out
    // alike.
    m_Waiters.fetch_sub(1);
    if (!acquired)
        return 0;
    m_OwnerTag = ownerTag;
    return 1;
}

int CLightLock::Unlock()
{
    int32_t expected = 1;
    // Sequentially consistent, so a waiter that counted itself before its
    // failed compare-exchange is always seen here.
    m_Busy.compare_exchange_strong(expected, 0);
    if (m_Waiters.load() > 0) {
        m_Waiters.fetch_sub(1);
        HANDLE semaphore = m_Semaphore.load();
        if (semaphore != nullptr)
            ReleaseSemaphore(semaphore, 1, nullptr);
    }
    return 1;
}
