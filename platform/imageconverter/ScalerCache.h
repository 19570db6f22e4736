#pragma once
#include <cstdint>

struct SwsContext;

// The scaling contexts of one converter instance, kept between frames: the
// same few conversions repeat every frame, and making a context costs far more
// than using it.
class ScalerCache {
public:
    ScalerCache() = default;
    ~ScalerCache();
    ScalerCache(const ScalerCache&) = delete;
    ScalerCache& operator=(const ScalerCache&) = delete;

    // A context for the given sizes, pixel formats (AVPixelFormat values) and
    // flags; null when the library refuses them.
    SwsContext* Get(int srcW, int srcH, int srcFormat, int dstW, int dstH, int dstFormat, int flags);
    void Clear();

private:
    struct Entry {
        SwsContext* context = nullptr;
        int srcW = 0, srcH = 0, srcFormat = -1, dstW = 0, dstH = 0, dstFormat = -1, flags = 0;
        uint64_t lastUse = 0;
    };
    static constexpr int kEntries = 8;
    Entry m_entries[kEntries];
    uint64_t m_clock = 0;
};
