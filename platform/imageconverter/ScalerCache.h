#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/imageconverter/PixelLayout.h"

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
    // Runs a conversion of srcH rows into dstH rows of a target whose first
    // plane's rows hold rowBytes. The scaler writes whole 64-byte blocks of a
    // row, past its end where the row is not a multiple of them, so such rows
    // go through an aligned scratch and are copied; false when refused.
    bool Scale(SwsContext* context, const PlaneSet& in, int srcH, const PlaneSet& out, int dstH, size_t rowBytes);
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
    uint8_t* m_scratch = nullptr;
    size_t m_scratchSize = 0;
};
