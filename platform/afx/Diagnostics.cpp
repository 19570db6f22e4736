/*
 * Prints trace and assertion messages to stderr and then returns, so a caller carries on with
 * whatever state it had.
 */
#include "platform/afx/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void AfxTrace(const char* format, ...) {
    // The environment is read once, at the first call; later changes to the variable have no
    // effect.
    static const bool enabled = std::getenv("TESSARO_TRACE") != nullptr;
    if (!enabled || !format) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void AfxAssertFailed(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression ? expression : "?", file ? file : "?", line);
}
