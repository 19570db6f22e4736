#pragma once
#include "model/LightLock.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <deque>

enum : int32_t {
    TRACE_ERROR = 10,
    TRACE_WARNING = 20,
    TRACE_INFO = 30,
    TRACE_DEBUG = 40,
};

// Trace lines of the kernel, the devices and the sources, queued in memory:
// at most kTraceLogMaxLines, the oldest dropped first when nobody takes them.
// Callers test g_pTraceLog before every call; start-up installs no logger.
constexpr size_t kTraceLogMaxLines = 10000;
class CTraceLog {
public:
    CTraceLog() = default;
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;

    // Safe from any thread. withTime 1 puts "%d %b-%H.%M.%S " first.
    void AddLine(const char* text, int32_t withTime, int32_t level);

    // Takes the oldest queued line; false when the queue is empty.
    bool TakeLine(CString& line);
    int32_t GetLineCount() const;
    // From now on every line is dropped.
    void Stop() { m_Stopped = 1; }

    int32_t m_Enabled = 1;
    int32_t m_MaxLevel = TRACE_DEBUG;
    int32_t m_ShowLevel = 0;
    volatile int32_t m_Stopped = 0;

private:
    mutable CLightLock m_Lock;
    std::deque<CString> m_Lines;
};

extern CTraceLog* g_pTraceLog;
