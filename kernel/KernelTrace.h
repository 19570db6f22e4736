#pragma once
// Formats one trace line and hands it to the trace log, only while a logger is installed.

#include <cstdarg>
#include <cstdio>

#include "model/TraceLog.h"

inline void KernelTrace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

inline void KernelTrace(int level, const char* format, ...)
{
    CTraceLog* log = g_pTraceLog;
    if (!log) return;
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    log->AddLine(line, 1, level);
}
