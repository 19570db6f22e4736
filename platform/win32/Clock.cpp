/*
 * Answers Windows clock and calendar calls from the host's POSIX clocks, taking elapsed time from
 * the monotonic clock and dates from the realtime clock. The millisecond counters ask a shared
 * atomic hook first; the performance counter and the date functions do not. Dates pass through
 * Unix seconds on their way between SYSTEMTIME and FILETIME, with kFileTimeEpochOffset moving the
 * epoch and 10,000,000 ticks making a second.
 */
#include "platform/win32/Clock.h"

#include <atomic>
#include <ctime>

namespace {

// Readers load the pointer once into a local, so clearing the hook on another thread cannot leave
// them calling null.
std::atomic<DWORD (*)()> g_timeHook{nullptr};

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;

// Widened before multiplying, so the product does not wrap at 32 bits. Part milliseconds are
// dropped: 5 s and 1,999,999 ns give 5001.
ULONGLONG MonotonicMilliseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec / 1000000);
}

// tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. Weekdays start at
// Sunday = 0 on both sides.
void FromTm(const tm& t, int milliseconds, LPSYSTEMTIME out) {
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(milliseconds);
}

// The _r calls fill a local tm rather than the C library's shared one, so threads do not disturb
// each other. Milliseconds travel separately because time_t holds whole seconds.
void SystemTimeFromUnix(time_t seconds, int milliseconds, bool local, LPSYSTEMTIME out) {
    tm t{};
    if (local) localtime_r(&seconds, &t);
    else gmtime_r(&seconds, &t);
    FromTm(t, milliseconds, out);
}

ULONGLONG FileTimeValue(const FILETIME* f) {
    // The high half is widened first; shifting a 32-bit value by 32 would be undefined.
    return (static_cast<ULONGLONG>(f->dwHighDateTime) << 32) | f->dwLowDateTime;
}

void SetFileTimeValue(ULONGLONG value, LPFILETIME f) {
    f->dwLowDateTime = static_cast<DWORD>(value);
    f->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

}  // namespace

DWORD timeGetTime() {
    if (auto hook = g_timeHook.load()) return hook();
    // The cast drops the high bits. Unsigned subtraction of two readings still gives the right
    // interval across one wrap.
    return static_cast<DWORD>(MonotonicMilliseconds());
}

DWORD GetTickCount() { return timeGetTime(); }

ULONGLONG GetTickCount64() {
    // The hook returns a DWORD, so a hooked reading stays below 2^32.
    if (auto hook = g_timeHook.load()) return hook();
    return MonotonicMilliseconds();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // One count is one nanosecond; QueryPerformanceFrequency must report the matching
    // 1,000,000,000 per second.
    count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

// The host's timers are fine-grained already.
MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

void GetLocalTime(LPSYSTEMTIME time) {
    if (!time) return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    SystemTimeFromUnix(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000), true, time);
}

void GetSystemTime(LPSYSTEMTIME time) {
    if (!time) return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    SystemTimeFromUnix(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000), false, time);
}

void GetSystemTimeAsFileTime(LPFILETIME time) {
    if (!time) return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // The epoch is shifted in seconds before scaling to ticks: Unix time 0 becomes
    // 116444736000000000.
    SetFileTimeValue((static_cast<ULONGLONG>(ts.tv_sec + kFileTimeEpochOffset)) * 10000000ULL +
                         static_cast<ULONGLONG>(ts.tv_nsec / 100),
                     time);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    if (!fileTime || !systemTime) return FALSE;
    ULONGLONG value = FileTimeValue(fileTime);
    // Values with the top bit set, negative when read as signed, are refused.
    if (value >= 0x8000000000000000ULL) return FALSE;
    // Dates before 1970 give negative seconds; a value of 0 becomes -11644473600, the start of
    // 1601.
    int64_t seconds = static_cast<int64_t>(value / 10000000ULL) - kFileTimeEpochOffset;
    int milliseconds = static_cast<int>((value / 10000ULL) % 1000ULL);
    SystemTimeFromUnix(static_cast<time_t>(seconds), milliseconds, false, systemTime);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
    if (!systemTime || !fileTime) return FALSE;
    const SYSTEMTIME& s = *systemTime;
    // Checked by hand because timegm would normalise instead of failing, turning month 13 into
    // January of the next year. The weekday is not looked at.
    if (s.wMonth < 1 || s.wMonth > 12 || s.wDay < 1 || s.wDay > 31 || s.wHour > 23 || s.wMinute > 59 ||
        s.wSecond > 59 || s.wMilliseconds > 999 || s.wYear < 1601)
        return FALSE;
    tm t{};
    t.tm_year = s.wYear - 1900;
    t.tm_mon = s.wMonth - 1;
    t.tm_mday = s.wDay;
    t.tm_hour = s.wHour;
    t.tm_min = s.wMinute;
    t.tm_sec = s.wSecond;
    // timegm reads the fields as UTC, so the host's time zone plays no part.
    time_t seconds = timegm(&t);
    SetFileTimeValue(static_cast<ULONGLONG>(seconds + kFileTimeEpochOffset) * 10000000ULL +
                         static_cast<ULONGLONG>(s.wMilliseconds) * 10000ULL,
                     fileTime);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
    if (!fileTime || !localFileTime) return FALSE;
    ULONGLONG value = FileTimeValue(fileTime);
    time_t seconds = static_cast<time_t>(static_cast<int64_t>(value / 10000000ULL) - kFileTimeEpochOffset);
    tm local{};
    if (!localtime_r(&seconds, &local)) return FALSE;
    // The offset is the one in force at the file's own time, not today's, so summer time follows
    // the date. One hour east, 3600 s, adds 36,000,000,000 ticks.
    int64_t shifted = static_cast<int64_t>(value) + static_cast<int64_t>(local.tm_gmtoff) * 10000000LL;
    // A zone west of UTC can push the first hours of 1601 below zero.
    if (shifted < 0) return FALSE;
    SetFileTimeValue(static_cast<ULONGLONG>(shifted), localFileTime);
    return TRUE;
}

void SetTimeHookForTests(DWORD (*now)()) { g_timeHook.store(now); }
