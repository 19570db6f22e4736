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
    // Runs a conversion of srcH rows of a srcW-wide source into dstH rows of a
    // target whose first plane's rows hold rowBytes. The scaler reads and
    // writes whole 64-byte blocks of a row, past its end where the row is not
    // a multiple of them, so such sources are copied into padded rows and such
    // targets filled through an aligned scratch; false when refused.
    bool Scale(SwsContext* context, int srcFormat, int srcW, const PlaneSet& in, int srcH, const PlaneSet& out,
               int dstH, size_t rowBytes);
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
    // Grown to the largest picture seen, then kept: no allocation per frame.
    struct Block {
        uint8_t* data = nullptr;
        size_t size = 0;
        ~Block();
        uint8_t* Take(size_t bytes);
    };
    bool PadSource(int srcFormat, int srcW, PlaneSet& in, int srcH);
    Block m_source, m_target;
};
