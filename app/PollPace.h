#pragma once
// The pace of a window's timer that only watches for a change: its own period
// while the kernel plays or changes keep coming, a slow one once nothing has
// changed for a second, so a still program is not woken by its tool windows.

#include "platform/win32/Win32.h"

#include <algorithm>

class CPollPace {
public:
    static constexpr UINT kStillMs = 250;
    static constexpr UINT kSettleMs = 1000;

    explicit CPollPace(UINT busyMs) : m_BusyMs(busyMs), m_PeriodMs(busyMs) {}
    UINT Period() const { return m_PeriodMs; }
    // After a look, whether it was busy (a change seen, or the kernel plays):
    // the period the timer runs at from now on, or 0 when it stays.
    UINT Next(bool busy)
    {
        m_QuietMs = busy ? 0 : std::min(m_QuietMs + m_PeriodMs, kSettleMs);
        const UINT wanted = m_QuietMs >= kSettleMs ? kStillMs : m_BusyMs;
        if (wanted == m_PeriodMs)
            return 0;
        m_PeriodMs = wanted;
        return wanted;
    }

private:
    UINT m_BusyMs;
    UINT m_PeriodMs;
    UINT m_QuietMs = 0;
};
