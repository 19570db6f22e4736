#pragma once
#include <cstdint>

#include "platform/imageconverter/PicView.h"

// Separable box blur of 32-bit pictures by running sums: the cost per pixel
// does not grow with the radius. Repeated passes approach a gaussian.
class BoxBlur {
public:
    // dst := src blurred by rx across and ry up, all four channels; src may be
    // dst. tmp holds width x height words; columnSums holds width x 4 words.
    static void Run(const PicView& src, const PicView& dst, int rx, int ry, int passes, uint32_t* tmp,
                    uint32_t* columnSums, int bands);

    // The view of one field: every second row from row `field`.
    static PicView Field(const PicView& v, int field);
};
