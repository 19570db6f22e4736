#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/imageconverter/PicView.h"

// Scaling of 32-bit pictures for the per-frame path: separable filters with
// weights worked out once per call, all four channels alike (no trip through
// YUV), split over the shared pool. Nearest copies pixels; bilinear and
// bicubic widen their support when shrinking so nothing aliases.
class ArgbResampler {
public:
    enum Filter { Nearest, Bilinear, Bicubic };

    // Bytes of work memory Run needs for these sizes.
    static size_t WorkBytes(int srcW, int srcH, int dstW, int dstH, Filter filter);

    // dst rectangle := src rectangle scaled. flip reverses the target rows;
    // fields scales the two fields of an interlaced picture apart.
    static void Run(const PicView& src, const PicRect& sr, const PicView& dst, const PicRect& dr, Filter filter,
                    bool flip, bool fields, uint8_t* work, int bands);
};
