#include "platform/imageconverter/ScalerCache.h"

#include <cstring>

extern "C" {
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {
const size_t kScalerBlock = 64;
}

ScalerCache::~ScalerCache() {
    Clear();
    av_free(m_scratch);
}

bool ScalerCache::Scale(SwsContext* context, const PlaneSet& in, int srcH, const PlaneSet& out, int dstH,
                        size_t rowBytes) {
    if (!context || dstH <= 0) return false;
    // Planar targets keep the scaler's own writes: their planes share no rows.
    bool planar = out.data[1] != nullptr;
    if (planar || (rowBytes % kScalerBlock == 0 && reinterpret_cast<uintptr_t>(out.data[0]) % kScalerBlock == 0)) {
        sws_scale(context, in.data, in.linesize, 0, srcH, out.data, out.linesize);
        return true;
    }
    size_t stride = (rowBytes + kScalerBlock - 1) / kScalerBlock * kScalerBlock;
    size_t bytes = stride * size_t(dstH) + kScalerBlock;
    if (bytes > m_scratchSize) {
        av_free(m_scratch);
        m_scratch = static_cast<uint8_t*>(av_malloc(bytes));
        m_scratchSize = m_scratch ? bytes : 0;
        if (!m_scratch) return false;
    }
    uint8_t* data[4] = {m_scratch, nullptr, nullptr, nullptr};
    int linesize[4] = {int(stride), 0, 0, 0};
    sws_scale(context, in.data, in.linesize, 0, srcH, data, linesize);
    for (int y = 0; y < dstH; ++y)
        std::memcpy(out.data[0] + ptrdiff_t(y) * out.linesize[0], m_scratch + size_t(y) * stride, rowBytes);
    return true;
}

void ScalerCache::Clear() {
    for (auto& e : m_entries) {
        if (e.context) sws_freeContext(e.context);
        e = Entry{};
    }
}

SwsContext* ScalerCache::Get(int srcW, int srcH, int srcFormat, int dstW, int dstH, int dstFormat, int flags) {
    ++m_clock;
    Entry* victim = &m_entries[0];
    for (auto& e : m_entries) {
        if (e.context && e.srcW == srcW && e.srcH == srcH && e.srcFormat == srcFormat && e.dstW == dstW &&
            e.dstH == dstH && e.dstFormat == dstFormat && e.flags == flags) {
            e.lastUse = m_clock;
            return e.context;
        }
        if (!e.context || (victim->context && e.lastUse < victim->lastUse)) victim = &e;
    }
    SwsContext* context = sws_getContext(srcW, srcH, static_cast<AVPixelFormat>(srcFormat), dstW, dstH,
                                         static_cast<AVPixelFormat>(dstFormat), flags, nullptr, nullptr, nullptr);
    if (!context) return nullptr;
    if (victim->context) sws_freeContext(victim->context);
    *victim = Entry{context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, m_clock};
    return context;
}
