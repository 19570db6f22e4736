#include "platform/dshow/DecoderSettings.h"

#include <atomic>
#include <cstdlib>

namespace dshow {

namespace {
int InitialLimit() {
    const char* text = std::getenv("TESSARO_DECODER_THREADS");
    if (!text) return 0;
    int n = std::atoi(text);
    return n >= 0 && n <= 64 ? n : 0;
}
std::atomic<int>& Limit() {
    static std::atomic<int> limit{InitialLimit()};
    return limit;
}
} // namespace

void SetDecoderThreadLimit(int threads) { Limit() = threads < 0 ? 0 : threads > 64 ? 64 : threads; }
int DecoderThreadLimit() { return Limit(); }

} // namespace dshow
