#include "platform/imageconverter/ScalerCache.h"

extern "C" {
#include <libswscale/swscale.h>
}

ScalerCache::~ScalerCache() { Clear(); }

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
