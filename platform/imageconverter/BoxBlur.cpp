/*
 * Each pass blurs rows from the input into a scratch picture, then columns from there into the
 * target, using window sums that slide one pixel at a time. Neither step writes the block it
 * reads, which is what lets source and target be the same picture. Rows, then columns, are split
 * into bands for the worker pool, and both kernels exist in an AVX2 and a plain build picked at
 * run time. Passes after the first take the target as their input.
 */
#include "platform/imageconverter/BoxBlur.h"

#include <algorithm>
#include <cstring>

#include "platform/imageconverter/WorkerPool.h"

namespace {

// One row of running sums over the window [x - r, x + r], edges repeating the
// border pixel. The interior runs without clamps, four channels side by side,
// which the compiler keeps in one vector register.
__attribute__((always_inline)) inline void HorizontalRowBody(const uint32_t* inPixels, uint32_t* outPixels, int w,
                                                             int r) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(inPixels);
    uint8_t* out = reinterpret_cast<uint8_t*>(outPixels);
    // Division by the window size n = 2r + 1 becomes a multiplication by 65536 / n, rounded. For r
    // = 1 mul is 21845, and a channel sum of 765 gives (765 x 21845 + 32768) >> 16 = 255.
    const uint32_t mul = (65536u + (2u * r + 1) / 2) / (2u * r + 1);
    uint32_t s[4] = {0, 0, 0, 0};
    for (int i = -r; i <= r; ++i) {
        const uint8_t* p = in + 4 * std::clamp(i, 0, w - 1);
        for (int c = 0; c < 4; ++c) s[c] += p[c];
    }
    auto emit = [&](int x) {
        for (int c = 0; c < 4; ++c) out[4 * x + c] = static_cast<uint8_t>((s[c] * mul + 32768u) >> 16);
    };
    int x = 0;
    // Left edge: the leaving pixel is clamped.
    for (; x < w && x - r < 0; ++x) {
        emit(x);
        const uint8_t* add = in + 4 * std::min(x + r + 1, w - 1);
        const uint8_t* sub = in;
        for (int c = 0; c < 4; ++c) s[c] += add[c] - sub[c];
    }
    // Here x - r is at least 0 and x + r + 1 at most w - 1, so no clamp is needed. With w = 10 and
    // r = 2 this covers x = 2 to 6; a window wider than the row skips it.
    for (; x < w - r - 1; ++x) {
        emit(x);
        const uint8_t* add = in + 4 * (x + r + 1);
        const uint8_t* sub = in + 4 * (x - r);
        for (int c = 0; c < 4; ++c) s[c] += add[c] - sub[c];
    }
    for (; x < w; ++x) {
        emit(x);
        const uint8_t* add = in + 4 * (w - 1);
        const uint8_t* sub = in + 4 * std::max(x - r, 0);
        for (int c = 0; c < 4; ++c) s[c] += add[c] - sub[c];
    }
}

// The body is force-inlined so that it is compiled with this wrapper's instruction set. Call it
// only once the CPU is known to have AVX2.
__attribute__((target("avx2"))) void HorizontalRowWide(const uint32_t* in, uint32_t* out, int w, int r) {
    HorizontalRowBody(in, out, w, r);
}

void HorizontalRowPlain(const uint32_t* in, uint32_t* out, int w, int r) { HorizontalRowBody(in, out, w, r); }

void HorizontalRow(const uint32_t* in, uint32_t* out, int w, int r) {
    if (r <= 0) {
        std::memcpy(out, in, size_t(w) * 4);
        return;
    }
    using Fn = void (*)(const uint32_t*, uint32_t*, int, int);
    static const Fn chosen = __builtin_cpu_supports("avx2") ? HorizontalRowWide : HorizontalRowPlain;
    chosen(in, out, w, r);
}

__attribute__((always_inline)) inline void VerticalColumnsBody(const PicView& in, const PicView& out, int x0, int x1,
                                                               int r, uint32_t* sums) {
    int h = in.height;
    if (r <= 0) {
        for (int y = 0; y < h; ++y) std::memcpy(out.Row(y) + x0, in.Row(y) + x0, size_t(x1 - x0) * 4);
        return;
    }
    const uint32_t mul = (65536u + (2u * r + 1) / 2) / (2u * r + 1);
    int w = x1 - x0;
    // Each band works in its own slice of the shared sums, so bands running at once never write
    // the same words.
    uint32_t* s = sums + 4 * x0;
    std::fill(s, s + 4 * w, 0u);
    auto addRow = [&](int y, int sign) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(in.Row(std::clamp(y, 0, h - 1)) + x0);
        // A sign of -1 wraps in unsigned arithmetic, yet the sum stays exact because the row
        // leaving was added earlier.
        for (int i = 0; i < 4 * w; ++i) s[i] += sign * row[i];
    };
    for (int i = -r; i <= r; ++i) addRow(i, 1);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = reinterpret_cast<uint8_t*>(out.Row(y) + x0);
        for (int i = 0; i < 4 * w; ++i) row[i] = static_cast<uint8_t>((s[i] * mul + 32768u) >> 16);
        // The window moves only after row y is written. At y = 0 with r = 1, row 2 enters and row
        // -1, clamped to row 0, leaves.
        addRow(y + r + 1, 1);
        addRow(y - r, -1);
    }
}

__attribute__((target("avx2"))) void VerticalColumnsWide(const PicView& in, const PicView& out, int x0, int x1, int r,
                                                         uint32_t* sums) {
    VerticalColumnsBody(in, out, x0, x1, r, sums);
}

void VerticalColumnsPlain(const PicView& in, const PicView& out, int x0, int x1, int r, uint32_t* sums) {
    VerticalColumnsBody(in, out, x0, x1, r, sums);
}

void VerticalColumns(const PicView& in, const PicView& out, int x0, int x1, int r, uint32_t* sums) {
    using Fn = void (*)(const PicView&, const PicView&, int, int, int, uint32_t*);
    static const Fn chosen = __builtin_cpu_supports("avx2") ? VerticalColumnsWide : VerticalColumnsPlain;
    chosen(in, out, x0, x1, r, sums);
}

}  // namespace

PicView BoxBlur::Field(const PicView& v, int field) {
    PicView f = v;
    f.base = v.base + v.stride * field;
    f.stride = v.stride * 2;
    // Field 0 gets the extra row of an odd height: 5 rows split into 3 and 2.
    f.height = (v.height - field + 1) / 2;
    return f;
}

void BoxBlur::Run(const PicView& src, const PicView& dst, int rx, int ry, int passes, uint32_t* tmp,
                  uint32_t* columnSums, int bands) {
    int w = std::min(src.width, dst.width), h = std::min(src.height, dst.height);
    if (w <= 0 || h <= 0) return;
    rx = std::clamp(rx, 0, w);
    ry = std::clamp(ry, 0, h);
    PicView t;
    t.base = reinterpret_cast<uint8_t*>(tmp);
    t.stride = ptrdiff_t(w) * 4;
    t.width = w;
    t.height = h;
    PicView out = dst;
    out.width = w;
    out.height = h;
    for (int pass = 0; pass < std::max(1, passes); ++pass) {
        // Only the first pass reads src, so src stays unchanged unless it shares memory with dst.
        const PicView& in = pass == 0 ? src : out;
        ParallelRows(h, bands, [&](int first, int last) {
            for (int y = first; y < last; ++y) HorizontalRow(in.Row(y), t.Row(y), w, rx);
        });
        // Columns read rows of t that other bands wrote, so the whole horizontal step must be
        // finished before this starts.
        ParallelRows(w, bands, [&](int first, int last) { VerticalColumns(t, out, first, last, ry, columnSums); });
    }
}
