/*
 * Checks the tick clock, conversion between SYSTEMTIME and FILETIME, and the performance counter.
 * The tick test runs on a hand-set clock first, then on real time.
 */
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

namespace {

DWORD g_fakeNow = 0;
DWORD FakeNow() { return g_fakeNow; }

TEST(Clock, TickDifferencesSurviveTheWrap) {
    SetTimeHookForTests(FakeNow);
    g_fakeNow = 0xFFFFFFF0u;
    DWORD start = GetTickCount();
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, and the unsigned difference 0x10 - 0xFFFFFFF0 is again
    // 0x20.
    g_fakeNow += 0x20;   // past the wrap
    EXPECT_EQ(timeGetTime(), 0x10u);
    EXPECT_EQ(GetTickCount() - start, 0x20u);
    // The real clock must be back before the sleep, or elapsed would stay 0.
    SetTimeHookForTests(nullptr);
    DWORD a = timeGetTime();
    Sleep(20);
    DWORD elapsed = timeGetTime() - a;
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 2000u);
}

TEST(Clock, FileTimeRoundTripsThroughSystemTime) {
    // The third field is the weekday; the 0 given here is ignored and comes back as 4.
    SYSTEMTIME s{2024, 2, 0, 29, 13, 45, 7, 250};
    FILETIME f;
    ASSERT_TRUE(SystemTimeToFileTime(&s, &f));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&f, &back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 4) << "a Thursday";
    EXPECT_EQ(back.wHour, 13);
    EXPECT_EQ(back.wSecond, 7);
    EXPECT_EQ(back.wMilliseconds, 250);
    SYSTEMTIME bad{2024, 13, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &f));
}

TEST(Clock, PerformanceCounterAdvances) {
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    QueryPerformanceCounter(&a);
    Sleep(2);
    QueryPerformanceCounter(&b);
    EXPECT_GT(b.QuadPart, a.QuadPart);
    EXPECT_GT(f.QuadPart, 0);
}

}  // namespace
