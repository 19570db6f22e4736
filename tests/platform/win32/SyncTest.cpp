/*
 * Checks events, semaphores, mutexes, waits and interlocked calls against the Win32 rules, all
 * within one process. Tests probe an object's state with zero-timeout waits, which return at once
 * but still take what they find: a successful probe resets an auto-reset event, uses up a
 * semaphore count or enters a mutex. The order of the probes is therefore part of each check.
 * Tests that start a second thread join it before the handles it uses are closed.
 */
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Closes its handle at the end of the scope, also when an ASSERT leaves the test early. Pass the
// raw HANDLE on through the conversion, since a copy of this object would close the same handle
// again.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    // A failed creation gives null, which is not passed to CloseHandle.
    ~Handle() { if (h) CloseHandle(h); }
    operator HANDLE() const { return h; }
};

TEST(Events, ManualStaysSetAutoReleasesOneWait) {
    Handle manual(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    Handle autoReset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    ASSERT_TRUE(manual.h && autoReset.h);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    SetEvent(manual);
    SetEvent(autoReset);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "manual reset stays signalled";
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT) << "auto reset is consumed by one wait";
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
}

TEST(Events, InitialStateAndCrossThreadWake) {
    // Created signalled, so the first wait succeeds without any SetEvent.
    Handle set(CreateEventA(nullptr, FALSE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(set, 0), WAIT_OBJECT_0);
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    std::thread setter([&] { Sleep(30); SetEvent(event); });
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    // The event is set after about 30 ms, so 2000 separates a real wake-up from a wait that ran
    // towards its 5000 ms limit. The unsigned subtraction stays right even if the tick count
    // wraps.
    EXPECT_LT(GetTickCount() - start, 2000u);
    setter.join();
}

TEST(Events, PulseReleasesPresentWaitersAndLeavesReset) {
    Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> released{0};
    std::thread a([&] { if (WaitForSingleObject(event, 5000) == WAIT_OBJECT_0) ++released; });
    std::thread b([&] { if (WaitForSingleObject(event, 5000) == WAIT_OBJECT_0) ++released; });
    // A pulse releases just the threads waiting at that moment. The pause lets both reach their
    // wait, as a late one would time out and leave the count below 2.
    Sleep(100);
    PulseEvent(event);
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(Events, NamedEventIsSharedAndReportsExisting) {
    Handle first(CreateEventA(nullptr, TRUE, FALSE, "test-shared-event"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    Handle second(CreateEventA(nullptr, TRUE, FALSE, "test-shared-event"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // Set through one handle and seen through the other: both names lead to the same event.
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
}

TEST(Waits, WaitAnyAnswersLowestSignalledIndex) {
    struct Case { bool signalled[3]; DWORD expected; };
    const Case cases[] = {
        {{false, false, false}, WAIT_TIMEOUT},
        {{false, false, true}, WAIT_OBJECT_0 + 2},
        {{false, true, true}, WAIT_OBJECT_0 + 1},
        {{true, true, true}, WAIT_OBJECT_0},
    };
    for (const Case& c : cases) {
        // Manual-reset events keep their state, so the result depends on the order in the array
        // alone: with the second and third set, the answer is index 1.
        Handle e0(CreateEventA(nullptr, TRUE, c.signalled[0], nullptr));
        Handle e1(CreateEventA(nullptr, TRUE, c.signalled[1], nullptr));
        Handle e2(CreateEventA(nullptr, TRUE, c.signalled[2], nullptr));
        // Holds plain copies of the handles, while e0 to e2 remain the owners.
        HANDLE all[] = {e0, e1, e2};
        EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), c.expected) << "case " << (&c - cases);
    }
}

TEST(Waits, WaitAnyAcrossKindsAndTimeout) {
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    Handle semaphore(CreateSemaphoreA(nullptr, 0, 5, nullptr));
    HANDLE both[] = {event, semaphore};
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 50), WAIT_TIMEOUT);
    // Allows 5 ms less than the 50 asked for, because the tick count is coarse.
    EXPECT_GE(GetTickCount() - start, 45u);
    std::thread releaser([&] { Sleep(20); ReleaseSemaphore(semaphore, 1, nullptr); });
    // The event is still unset, so the answer must be index 1, the semaphore.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);
    releaser.join();
}

TEST(Waits, WaitAllTakesEverythingOrNothing) {
    Handle event(CreateEventA(nullptr, FALSE, TRUE, nullptr));
    Handle semaphore(CreateSemaphoreA(nullptr, 0, 5, nullptr));
    HANDLE both[] = {event, semaphore};
    // The event is set but the semaphore is empty, so the wait-all times out and must leave the
    // event untouched. The next probe proves that by taking the event, which is why it has to be
    // set again afterwards.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "a failed wait-all consumed the auto event";
    SetEvent(event);
    ReleaseSemaphore(semaphore, 1, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // Both probes time out because the successful wait-all took the event and the single count
    // together.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
}

TEST(Waits, BadHandlesAndCountsFail) {
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x12345679));
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    Handle event(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    // One more than the limit. The handle itself is valid and signalled, so only the count can
    // make the call fail.
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
    for (HANDLE& h : many) h = event;
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, 0), WAIT_FAILED);
    Handle semaphore(CreateSemaphoreA(nullptr, 1, 1, nullptr));
    HANDLE twice[] = {semaphore, semaphore};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED) << "one object twice in a wait-all";
    // Wait-any accepts the repeated handle. The semaphore holds a single count, so this success
    // also shows that the refused wait-all took nothing.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    // Kept as a plain HANDLE because the test closes it itself, and Handle would close it once
    // more.
    HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_TRUE(CloseHandle(closed));
    EXPECT_FALSE(CloseHandle(closed));
    EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
}

TEST(Semaphores, CountsAndMaximum) {
    Handle semaphore(CreateSemaphoreA(nullptr, 1, 2, nullptr));
    LONG previous = -1;
    // The previous count is 1, so the semaphore now stands at its maximum of 2.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous)) << "over the maximum";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
    // The refused release added nothing, so exactly two waits succeed before the third times out.
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 3, nullptr)) << "3 at once passes the maximum of 2";
    // An initial count above the maximum gives no semaphore at all.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
    Handle big(CreateSemaphoreA(nullptr, 0, 2147483647, nullptr));
    EXPECT_TRUE(ReleaseSemaphore(big, 2147483647, nullptr));
    // The count is already the largest LONG, so the check against the maximum has to hold even
    // where count plus one would not fit.
    EXPECT_FALSE(ReleaseSemaphore(big, 1, nullptr));
}

TEST(Mutexes, RecursiveOwnershipAndOtherThreadsWait) {
    // Created owned, and entered again below, which makes two entries. It takes two releases to
    // free the mutex, and a third is refused.
    Handle mutex(CreateMutexA(nullptr, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the owner enters again";
    DWORD fromOther = 0;
    // The result is read after the join, so the plain variable needs no lock.
    std::thread other([&] { fromOther = WaitForSingleObject(mutex, 0); });
    other.join();
    EXPECT_EQ(fromOther, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);
    // Ownership belongs to a thread, so the taker has to release the mutex itself or it would end
    // as an abandoned owner.
    std::thread taker([&] { fromOther = WaitForSingleObject(mutex, 0); ReleaseMutex(mutex); });
    taker.join();
    EXPECT_EQ(fromOther, WAIT_OBJECT_0);
}

TEST(Mutexes, OwnerEndingWithoutReleaseAbandons) {
    Handle mutex(CreateMutexA(nullptr, FALSE, nullptr));
    std::thread owner([&] { WaitForSingleObject(mutex, 0); });
    owner.join();
    // The waiter does get the mutex here, along with the news that its owner ended. The report
    // comes once: after a release the next wait answers normally.
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
}

// A plain int is enough, since the pump is set for the current thread and the test starts no
// other.
int g_pumpCalls = 0;
void CountingPump() { ++g_pumpCalls; }

TEST(Waits, PumpIsServedDuringWaitsAndSleep) {
    SetWaitPumpForCurrentThread(CountingPump);
    Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    g_pumpCalls = 0;
    EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
    // Five calls in 100 ms, like three in 60 ms below, mean the pump runs at least about every 20
    // ms.
    EXPECT_GE(g_pumpCalls, 5);
    g_pumpCalls = 0;
    Sleep(60);
    EXPECT_GE(g_pumpCalls, 3);
    // Without this the pump would stay in place for later tests on the same thread.
    SetWaitPumpForCurrentThread(nullptr);
    g_pumpCalls = 0;
    Sleep(20);
    EXPECT_EQ(g_pumpCalls, 0);
}

TEST(Interlocked, ReturnValuesFollowWin32) {
    // Increment and decrement answer the new value, while exchange and exchange-add answer the old
    // one: the exchange returns 5 and leaves 9, then the add returns 9 and leaves 11.
    volatile LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 2), 9);
    // The new value comes before the comparand, so this asks to store 1 if the value is 0.
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 0), 11) << "no match: unchanged, answers the value";
    EXPECT_EQ(value, 11);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 11), 11);
    EXPECT_EQ(value, 1);
    // Needs more than 32 bits, so a truncated operation would give a different result.
    volatile LONGLONG big = 1LL << 40;
    EXPECT_EQ(InterlockedIncrement64(&big), (1LL << 40) + 1);
    int target = 0;
    PVOID volatile slot = nullptr;
    EXPECT_EQ(InterlockedCompareExchangePointer(&slot, &target, nullptr), nullptr);
    EXPECT_EQ(slot, &target);
}

}  // namespace
