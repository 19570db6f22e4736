/*
 * Checks threads made by CreateThread: exit codes, suspended starts, termination and handles
 * closed early. A thread's handle becomes signalled when the thread ends, so the tests wait on it
 * before they read the final exit code. Workers report through atomics, and data they share with a
 * test must stay alive until they have finished.
 */
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The pointer carries the number itself and is not an address, so 42 passed in comes back as exit
// code 42.
DWORD ReturnParameter(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

TEST(Threads, HandleIsWaitableAndGivesExitCode) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReturnParameter, reinterpret_cast<LPVOID>(42), 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
    EXPECT_TRUE(CloseHandle(thread));
}

std::atomic<bool> g_ran{false};
DWORD MarkRan(LPVOID) { g_ran = true; return 0; }

TEST(Threads, SuspendedStartsOnResume) {
    g_ran = false;
    HANDLE thread = CreateThread(nullptr, 0, MarkRan, nullptr, CREATE_SUSPENDED, nullptr);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL)) << "never fails for want of rights";
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_TIME_CRITICAL);
    // Gives a thread that wrongly started at once time to set the flag.
    Sleep(30);
    EXPECT_FALSE(g_ran);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
    // Answers the suspend count before the call: 1 becomes 0, and the thread runs.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(g_ran);
    CloseHandle(thread);
}

// A worker that ignores its stop event and only ends when told by other means.
struct Stubborn {
    HANDLE stop;
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
};
DWORD StubbornWorker(LPVOID p) {
    auto* s = static_cast<Stubborn*>(p);
    while (!s->release) Sleep(5);
    // Set before the return, so it is already visible once the handle is signalled.
    s->ended = true;
    return 7;
}

TEST(Threads, StopperIsNotHungByAThreadIgnoringItsStopEvent) {
    Stubborn s;
    s.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, StubbornWorker, &s, 0, nullptr);
    // The stopper's sequence: stop event, bounded wait, then TerminateThread.
    SetEvent(s.stop);
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    // The call reports success, yet the worker runs on: the code stays STILL_ACTIVE, the 0 given
    // here is not recorded, and the final code is the worker's own 7.
    EXPECT_TRUE(TerminateThread(thread, 0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code)) << "the handle stays valid";
    EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
    // Must come before the wait, as nothing else ends the worker's loop.
    s.release = true;
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(s.ended);
    CloseHandle(thread);
    CloseHandle(s.stop);
}

std::atomic<int> g_afterClose{0};
DWORD RunsPastItsHandle(LPVOID event) {
    WaitForSingleObject(static_cast<HANDLE>(event), 5000);
    g_afterClose = 1;
    return 0;
}

TEST(Threads, ClosingTheHandleKeepsTheThreadRunning) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_afterClose = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunsPastItsHandle, go, 0, nullptr);
    // Closed before the event is set, so the thread cannot yet have got past its wait.
    CloseHandle(thread);
    SetEvent(go);
    // With no handle left to wait on, the test polls the flag for up to 500 * 10 ms, or five
    // seconds.
    for (int i = 0; i < 500 && !g_afterClose; ++i) Sleep(10);
    EXPECT_EQ(g_afterClose.load(), 1);
    // The worker waits on this event, so it is closed only after the polling.
    CloseHandle(go);
}

DWORD ExitsEarly(LPVOID) {
    // Does not return, so the exit code is 5 and not the 1 below.
    ExitThread(5);
    return 1;
}

TEST(Threads, ExitThreadSetsTheCode) {
    HANDLE thread = CreateThread(nullptr, 0, ExitsEarly, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 5u);
    CloseHandle(thread);
}

}  // namespace
