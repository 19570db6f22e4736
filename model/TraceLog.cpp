/*
 * Queues trace lines in memory to be taken out oldest first. AddLine filters and builds its line
 * before taking m_Lock, so the lock covers only the queue itself.
 */
#include "model/TraceLog.h"

#include <cstdio>
#include <ctime>

CTraceLog* g_pTraceLog = nullptr;

void CTraceLog::AddLine(const char* text, int32_t withTime, int32_t level)
{
    // Higher levels mean more detail: with m_MaxLevel at 20, errors (10) and warnings (20) pass
    // and info (30) is dropped.
    if (m_Enabled == 0 || m_Stopped != 0 || level > m_MaxLevel)
        return;
    CString line;
    if (withTime == 1) {
        time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        char stamp[64];
        if (strftime(stamp, sizeof stamp, "%d %b-%H.%M.%S ", &local) > 0)
            line = stamp;
    }
    if (m_ShowLevel != 0)
        line.AppendFormat("[%02d] # ", level);
    // A null text still queues a line, holding just the prefixes.
    line += text != nullptr ? text : "";
    CLightLockHolder hold(m_Lock);
    if (m_Lines.size() >= kTraceLogMaxLines)
        m_Lines.pop_front();
    m_Lines.push_back(line);
}

// Leaves line untouched when the queue is empty.
bool CTraceLog::TakeLine(CString& line)
{
    CLightLockHolder hold(m_Lock);
    if (m_Lines.empty())
        return false;
    line = m_Lines.front();
    m_Lines.pop_front();
    return true;
}

int32_t CTraceLog::GetLineCount() const
{
    CLightLockHolder hold(m_Lock);
    return static_cast<int32_t>(m_Lines.size());
}
