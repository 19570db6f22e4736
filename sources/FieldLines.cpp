/*
 * Fills the missing field of a 32-bit picture from the lines of the other one, by averaging into a
 * second buffer or by copying in place.
 */
#include "sources/FieldLines.h"

#include <cstddef>
#include <cstring>

namespace {

void Average(const uint8_t* a, const uint8_t* b, uint8_t* out, int bytes) {
    // The sum is formed in int, so 255 + 255 does not wrap; halves round down, and 10 with 13
    // gives 11.
    for (int i = 0; i < bytes; ++i) out[i] = uint8_t((a[i] + b[i]) >> 1);
}

} // namespace

void InterpolateField(const uint8_t* source, uint8_t* target, int strideBytes, int width, int lines, int field) {
    if (!source || !target || strideBytes == 0 || width == 0 || lines == 0) return;
    int pairs = lines / 2;
    int bytes = width * 4;
    auto src = [&](int line) { return source + ptrdiff_t(line) * strideBytes; };
    auto dst = [&](int line) { return target + ptrdiff_t(line) * strideBytes; };
    if (field == 1) {
        for (int i = 0; i < pairs; ++i) {
            std::memcpy(dst(2 * i), src(2 * i), size_t(bytes));
            // The last odd line has no kept line below it, so it repeats the one above.
            if (i + 1 < pairs) Average(src(2 * i), src(2 * i + 2), dst(2 * i + 1), bytes);
            else std::memcpy(dst(2 * i + 1), src(2 * i), size_t(bytes));
        }
    } else {
        for (int i = 0; i < pairs; ++i) {
            std::memcpy(dst(2 * i + 1), src(2 * i + 1), size_t(bytes));
            if (i + 1 < pairs) Average(src(2 * i + 1), src(2 * i + 3), dst(2 * i + 2), bytes);
        }
        if (pairs > 0) std::memcpy(dst(0), src(1), size_t(bytes));
    }
}

void DuplicateField(uint8_t* picture, int strideBytes, int dwordsPerLine, int lines, int odd) {
    if (!picture || dwordsPerLine == 0 || lines < 2) return;
    int pairs = lines / 2;
    size_t bytes = size_t(dwordsPerLine) * 4;
    for (int i = 0; i < pairs; ++i) {
        uint8_t* even = picture + ptrdiff_t(2 * i) * strideBytes;
        uint8_t* oddLine = picture + ptrdiff_t(2 * i + 1) * strideBytes;
        if (odd == 0) std::memcpy(oddLine, even, bytes);
        else std::memcpy(even, oddLine, bytes);
    }
}
