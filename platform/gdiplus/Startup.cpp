/*
 * Hands out start-up tokens and keeps the set of those still live; the layer counts as started
 * while at least one remains. The set and the next token change only under one mutex, and the
 * atomic count mirrors the set's size so that Started() can answer without taking it.
 */
#include "platform/gdiplus/PixelStore.h"

#include <atomic>
#include <set>

namespace Gdiplus {

namespace {

std::mutex& TokenLock()
{
    static std::mutex lock;
    return lock;
}

// Tokens handed out and not yet shut down.
std::set<ULONG_PTR>& LiveTokens()
{
    // Allocated and not destroyed, so a shutdown that comes during static destruction still finds
    // the set.
    static auto& tokens = *new std::set<ULONG_PTR>;
    return tokens;
}

ULONG_PTR g_nextToken = 1;
std::atomic<int> g_liveCount{0};

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion < 1 || input->GdiplusVersion > 2)
        return UnsupportedGdiplusVersion;
    if (output)
        *output = GdiplusStartupOutput{};
    std::lock_guard<std::mutex> guard(TokenLock());
    *token = g_nextToken++;
    LiveTokens().insert(*token);
    g_liveCount = int(LiveTokens().size());
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    std::lock_guard<std::mutex> guard(TokenLock());
    // An unknown or already closed token erases nothing, and the count is taken from the set, so
    // repeated shutdowns cannot push it below zero.
    LiveTokens().erase(token);
    g_liveCount = int(LiveTokens().size());
}

namespace detail {

bool Started()
{
    return g_liveCount.load() > 0;
}

}  // namespace detail

}  // namespace Gdiplus
