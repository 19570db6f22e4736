/*
 * Shares the processor cores among decoders that run side by side, from a set limit or else from
 * atomic counts of open and planned decoders.
 */
#include "platform/dshow/DecoderSettings.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace dshow {

namespace {
int InitialLimit() {
    const char* text = std::getenv("TESSARO_DECODER_THREADS");
    if (!text) return 0;
    // Text without a leading number gives 0, as does a value over 64 below.
    int n = std::atoi(text);
    return n >= 0 && n <= 64 ? n : 0;
}
std::atomic<int>& Limit() {
    static std::atomic<int> limit{InitialLimit()};
    return limit;
}

std::atomic<int> g_openDecoders{0};
std::atomic<int> g_plannedDecoders{0};
} // namespace

void SetDecoderThreadLimit(int threads) { Limit() = threads < 0 ? 0 : threads > 64 ? 64 : threads; }
int DecoderThreadLimit() { return Limit(); }

// On 16 cores, 3 decoders get min(5, 4) = 4 threads each; on 8 cores, 5 get 2 and 16 get 1.
int DecoderThreadsFor(int decoders, int cores) {
    if (cores <= 0) cores = 1;
    if (decoders <= 0) return 0;
    if (decoders * 2 <= cores) return std::min(cores / decoders, 4);
    return decoders < cores * 2 ? 2 : 1;
}

int NextDecoderThreads() {
    if (int limit = Limit(); limit > 0) return limit;
    const int decoders = std::max(g_openDecoders + 1, g_plannedDecoders.load());
    return DecoderThreadsFor(decoders, int(std::thread::hardware_concurrency()));
}

void SetPlannedDecoders(int decoders) { g_plannedDecoders = std::max(decoders, 0); }

void DecoderOpened() { ++g_openDecoders; }
void DecoderClosed() { --g_openDecoders; }

} // namespace dshow
