/*
 * Scales 32-bit pictures with a nearest, bilinear or cubic filter. Nearest copies pixels directly;
 * the others run a horizontal pass over the source rows into an 8-bit buffer and then a vertical
 * pass from there into the target. BuildTaps works out the source positions and fixed-point
 * weights for each output position beforehand, and Plan places these tables and all buffers in one
 * block from the caller, sized by WorkBytes. Rows are shared out in bands, and the horizontal pass
 * must be complete before the vertical one, which reads rows written by other bands.
 */
#include "platform/imageconverter/ArgbResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/imageconverter/BoxBlur.h"
#include "platform/imageconverter/WorkerPool.h"

namespace {

// So 4096 stands for 1.0. A full-scale sum is 255 * 4096 = 1044480, which leaves ample room in 32
// bits for the overshoot of cubic weights.
constexpr int kShift = 12;  // weights sum to 1 << kShift
// Plan reserves accumulators for this many bands and RunPlane clamps to it; the two have to agree.
constexpr int kMaxBands = 16;

double Support(ArgbResampler::Filter f) { return f == ArgbResampler::Bicubic ? 2.0 : 1.0; }

// The cubic gives 1 at 0 and 0 at 1 and 2, so an unscaled picture passes unchanged. Halfway
// between two samples, the four weights are -0.0625, 0.5625, 0.5625 and -0.0625.
double Kernel(ArgbResampler::Filter f, double x) {
    x = std::fabs(x);
    if (f == ArgbResampler::Bilinear) return x < 1.0 ? 1.0 - x : 0.0;
    // Keys' cubic with a = -0.5 (Catmull-Rom): sharp, and exact on its samples.
    const double a = -0.5;
    if (x < 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0) return ((a * x - 5.0 * a) * x + 8.0 * a) * x - 4.0 * a;
    return 0.0;
}

// Enlarging needs 2 taps for bilinear and 4 for cubic. Shrinking widens the filter with the scale,
// plus one tap for windows that do not start on a sample: 300 to 100 bilinear gives 6 + 1 = 7.
int Taps(int srcLen, int dstLen, ArgbResampler::Filter f) {
    if (f == ArgbResampler::Nearest) return 1;
    double scale = double(srcLen) / dstLen;
    if (scale <= 1.0) return static_cast<int>(2.0 * Support(f));
    return static_cast<int>(std::ceil(2.0 * Support(f) * scale)) + 1;
}

// Source indices and weights of every output position along one axis.
void BuildTaps(int srcLen, int dstLen, ArgbResampler::Filter f, int taps, int32_t* index, int32_t* weight) {
    double scale = double(srcLen) / dstLen;
    double width = std::max(1.0, scale);  // stretch the filter when shrinking
    for (int i = 0; i < dstLen; ++i) {
        int32_t* idx = index + size_t(i) * taps;
        int32_t* w = weight + size_t(i) * taps;
        if (f == ArgbResampler::Nearest) {
            idx[0] = std::min(srcLen - 1, static_cast<int>((i + 0.5) * scale));
            w[0] = 1 << kShift;
            continue;
        }
        // Pixel centres lie at half positions. Going from 2 to 4 pixels, i = 1 gives centre 0.25
        // and first = 0, so pixels 0 and 1 weigh 0.75 and 0.25, or 3072 and 1024.
        double centre = (i + 0.5) * scale - 0.5;
        int first = static_cast<int>(std::floor(centre - Support(f) * width)) + 1;
        // The 64 entries match the limit Plan sets on the taps; raising that limit means enlarging
        // this array too.
        double sum = 0.0, raw[64];
        for (int t = 0; t < taps; ++t) {
            raw[t] = Kernel(f, (first + t - centre) / width);
            sum += raw[t];
        }
        int total = 0, biggest = 0;
        for (int t = 0; t < taps; ++t) {
            // Taps beyond the border read the edge pixel again and keep their weight, so nothing
            // outside the rectangle is touched.
            idx[t] = std::clamp(first + t, 0, srcLen - 1);
            w[t] = static_cast<int32_t>(std::lround(raw[t] / sum * (1 << kShift)));
            total += w[t];
            if (std::abs(w[t]) > std::abs(w[biggest])) biggest = t;
        }
        // Rounding can leave the sum a little off: three equal weights become 1365 each, 4095 in
        // all, and the first gets the missing 1. The largest weight is chosen because the change
        // matters least there.
        w[biggest] += (1 << kShift) - total;  // exact unit sum: flat pictures stay flat
    }
}

// Apart from the tap counts and the total, the members are byte offsets into the work block.
struct Layout {
    int hTaps, vTaps;
    size_t hIndex, hWeight, vIndex, vWeight, pair, tmp, acc, total;
};

Layout Plan(int srcW, int srcH, int dstW, int dstH, ArgbResampler::Filter f) {
    Layout l{};
    l.hTaps = std::min(64, Taps(srcW, dstW, f));
    l.vTaps = std::min(64, Taps(srcH, dstH, f));
    size_t at = 0;
    // Each part is rounded up to a multiple of 64, so 100 bytes advance the offset by 128. Parts
    // are therefore 64-byte aligned when the block itself is.
    auto take = [&](size_t bytes) {
        size_t here = at;
        at += (bytes + 63) & ~size_t(63);
        return here;
    };
    l.hIndex = take(size_t(dstW) * l.hTaps * 4);
    l.hWeight = take(size_t(dstW) * l.hTaps * 4);
    l.vIndex = take(size_t(dstH) * l.vTaps * 4);
    l.vWeight = take(size_t(dstH) * l.vTaps * 4);
    l.pair = take(size_t(dstW));
    l.tmp = take(size_t(srcH) * dstW * 4);
    // One 32-bit sum for each of the four channels of a target row, per band. The number of bands
    // is not known here, so the maximum is reserved.
    l.acc = take(size_t(kMaxBands) * dstW * 4 * 4);
    l.total = at;
    return l;
}

// Two non-negative taps (bilinear enlarging): red with blue and green with
// alpha share a word in 16-bit lanes, with 8-bit weights.
void HorizontalRowPair(const uint32_t* in, uint32_t* out, int dstW, const int32_t* index, const uint8_t* weight1) {
    for (int x = 0; x < dstW; ++x) {
        uint32_t a = in[index[2 * x]], b = in[index[2 * x + 1]];
        // The weights add up to 256, so a lane reaches at most 255 * 256 + 128 = 65408 and cannot
        // carry into its neighbour. The 0x80 in each lane rounds to nearest.
        uint32_t w1 = weight1[x], w0 = 256 - w1;
        uint32_t rb = (((a & 0x00FF00FFu) * w0 + (b & 0x00FF00FFu) * w1 + 0x00800080u) >> 8) & 0x00FF00FFu;
        // Green and alpha were shifted down before the multiplication, so their results already
        // sit in the right bytes and need only the mask.
        uint32_t ga = (((a >> 8) & 0x00FF00FFu) * w0 + ((b >> 8) & 0x00FF00FFu) * w1 + 0x00800080u) & 0xFF00FF00u;
        out[x] = rb | ga;
    }
}

// Handles any tap count, one sum per channel. The clamps are needed because negative cubic weights
// can take a sum below 0 or above 255 near sharp edges.
void HorizontalRow(const uint32_t* in, uint8_t* out, int dstW, int taps, const int32_t* index, const int32_t* weight) {
    for (int x = 0; x < dstW; ++x) {
        const int32_t* idx = index + size_t(x) * taps;
        const int32_t* w = weight + size_t(x) * taps;
        int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int t = 0; t < taps; ++t) {
            uint32_t p = in[idx[t]];
            s0 += w[t] * int32_t(p & 0xFF);
            s1 += w[t] * int32_t((p >> 8) & 0xFF);
            s2 += w[t] * int32_t((p >> 16) & 0xFF);
            s3 += w[t] * int32_t(p >> 24);
        }
        const int32_t half = 1 << (kShift - 1);
        out[4 * x] = static_cast<uint8_t>(std::clamp((s0 + half) >> kShift, 0, 255));
        out[4 * x + 1] = static_cast<uint8_t>(std::clamp((s1 + half) >> kShift, 0, 255));
        out[4 * x + 2] = static_cast<uint8_t>(std::clamp((s2 + half) >> kShift, 0, 255));
        out[4 * x + 3] = static_cast<uint8_t>(std::clamp((s3 + half) >> kShift, 0, 255));
    }
}

// Weights fit 16 bits, so the products are 16 x 16 -> 32-bit multiplies the
// vectoriser has on every x86-64.
__attribute__((always_inline)) inline void VerticalRowBody(const uint8_t* tmp, size_t tmpStride, uint8_t* out,
                                                           int bytes, int taps, const int32_t* index,
                                                           const int32_t* weight, int32_t* __restrict acc) {
    // Starting from half a unit makes the later shift round to nearest.
    for (int i = 0; i < bytes; ++i) acc[i] = 1 << (kShift - 1);
    // Taps are the outer loop so that whole rows are walked in order, which suits vector code;
    // that is why the sums of a full row have to be kept in acc.
    for (int t = 0; t < taps; ++t) {
        const uint8_t* __restrict row = tmp + tmpStride * index[t];
        const int16_t w = static_cast<int16_t>(weight[t]);
        for (int i = 0; i < bytes; ++i) acc[i] += int32_t(w) * int16_t(row[i]);
    }
    for (int i = 0; i < bytes; ++i) {
        int32_t v = acc[i] >> kShift;
        out[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

// The shared body is forced inline, so it is compiled here with AVX2 and again without it in
// VerticalRowPlain. Calling this on a processor without AVX2 would fault; VerticalRow makes that
// choice.
__attribute__((target("avx2"))) void VerticalRowWide(const uint8_t* tmp, size_t tmpStride, uint8_t* out, int bytes,
                                                     int taps, const int32_t* index, const int32_t* weight,
                                                     int32_t* acc) {
    VerticalRowBody(tmp, tmpStride, out, bytes, taps, index, weight, acc);
}

void VerticalRowPlain(const uint8_t* tmp, size_t tmpStride, uint8_t* out, int bytes, int taps, const int32_t* index,
                      const int32_t* weight, int32_t* acc) {
    VerticalRowBody(tmp, tmpStride, out, bytes, taps, index, weight, acc);
}

// Fixed tap counts let the compiler keep the four channels in one vector.
template <int Taps>
__attribute__((always_inline)) inline void HorizontalFixedBody(const uint32_t* in, uint8_t* out, int dstW,
                                                               const int32_t* index, const int32_t* weight) {
    // On a little-endian machine the bytes in memory have the same order as the shifts in
    // HorizontalRow, so both fill the buffer alike.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(in);
    for (int x = 0; x < dstW; ++x) {
        int32_t s[4] = {1 << (kShift - 1), 1 << (kShift - 1), 1 << (kShift - 1), 1 << (kShift - 1)};
        for (int t = 0; t < Taps; ++t) {
            const uint8_t* p = bytes + 4 * index[Taps * x + t];
            int32_t w = weight[Taps * x + t];
            for (int c = 0; c < 4; ++c) s[c] += w * p[c];
        }
        for (int c = 0; c < 4; ++c) {
            int32_t v = s[c] >> kShift;
            out[4 * x + c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
}

__attribute__((target("avx2"))) void HorizontalCubicWide(const uint32_t* in, uint8_t* out, int dstW,
                                                         const int32_t* index, const int32_t* weight) {
    HorizontalFixedBody<4>(in, out, dstW, index, weight);
}

void HorizontalCubicPlain(const uint32_t* in, uint8_t* out, int dstW, const int32_t* index, const int32_t* weight) {
    HorizontalFixedBody<4>(in, out, dstW, index, weight);
}

void HorizontalCubic(const uint32_t* in, uint8_t* out, int dstW, const int32_t* index, const int32_t* weight) {
    using Fn = void (*)(const uint32_t*, uint8_t*, int, const int32_t*, const int32_t*);
    // The processor is asked once, on the first call; later calls reuse the pointer.
    static const Fn chosen = __builtin_cpu_supports("avx2") ? HorizontalCubicWide : HorizontalCubicPlain;
    chosen(in, out, dstW, index, weight);
}

void VerticalRow(const uint8_t* tmp, size_t tmpStride, uint8_t* out, int bytes, int taps, const int32_t* index,
                 const int32_t* weight, int32_t* acc) {
    using Fn = void (*)(const uint8_t*, size_t, uint8_t*, int, int, const int32_t*, const int32_t*, int32_t*);
    static const Fn chosen = __builtin_cpu_supports("avx2") ? VerticalRowWide : VerticalRowPlain;
    chosen(tmp, tmpStride, out, bytes, taps, index, weight, acc);
}

void RunPlane(const PicView& src, const PicRect& sr, const PicView& dst, const PicRect& dr,
              ArgbResampler::Filter f, bool flip, uint8_t* work, int bands) {
    int sw = sr.Width(), sh = sr.Height(), dw = dr.Width(), dh = dr.Height();
    Layout l = Plan(sw, sh, dw, dh, f);
    auto* hIndex = reinterpret_cast<int32_t*>(work + l.hIndex);
    auto* hWeight = reinterpret_cast<int32_t*>(work + l.hWeight);
    auto* vIndex = reinterpret_cast<int32_t*>(work + l.vIndex);
    auto* vWeight = reinterpret_cast<int32_t*>(work + l.vWeight);
    BuildTaps(sw, dw, f, l.hTaps, hIndex, hWeight);
    BuildTaps(sh, dh, f, l.vTaps, vIndex, vWeight);
    // Flipping only changes where a finished row is written: with four rows, y = 0 goes to the
    // last one. The tap tables stay the same.
    auto targetRow = [&](int y) { return dst.Row(flip ? dr.top + dh - 1 - y : dr.top + y) + dr.left; };
    // Keeps each band inside the accumulators Plan reserved, and keeps the division by bands below
    // away from zero.
    bands = std::clamp(bands, 1, kMaxBands);

    if (f == ArgbResampler::Nearest) {
        ParallelRows(dh, bands, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const uint32_t* in = src.Row(sr.top + vIndex[y]) + sr.left;
                uint32_t* out = targetRow(y);
                for (int x = 0; x < dw; ++x) out[x] = in[hIndex[x]];
            }
        });
        return;
    }
    uint8_t* tmp = work + l.tmp;
    size_t tmpStride = size_t(dw) * 4;
    // The packed two-tap path works with unsigned lanes, so a single negative weight rules it out.
    // Four taps go to the fixed-count version and any other count to the general one.
    bool pair = l.hTaps == 2;
    for (int i = 0; pair && i < 2 * dw; ++i) pair = hWeight[i] >= 0;
    uint8_t* pairWeight = work + l.pair;
    // Reduces 12-bit weights to 8 bits with rounding: 1024 becomes 64. A full 4096 would give 256,
    // which doesn't fit a byte, hence the cap at 255.
    if (pair)
        for (int x = 0; x < dw; ++x) pairWeight[x] = static_cast<uint8_t>(std::min(255, (hWeight[2 * x + 1] + 8) >> 4));
    // Scales each row of the source rectangle, so the buffer holds sh rows of dw pixels and vIndex
    // counts from the rectangle's top.
    ParallelRows(sh, bands, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = src.Row(sr.top + y) + sr.left;
            if (pair)
                HorizontalRowPair(in, reinterpret_cast<uint32_t*>(tmp + tmpStride * y), dw, hIndex, pairWeight);
            else if (l.hTaps == 4)
                HorizontalCubic(in, tmp + tmpStride * y, dw, hIndex, hWeight);
            else
                HorizontalRow(in, tmp + tmpStride * y, dw, l.hTaps, hIndex, hWeight);
        }
    });
    auto* accAll = reinterpret_cast<int32_t*>(work + l.acc);
    // Work is split by band here because each band needs its own accumulator row. Ten rows in
    // three bands become 0 to 3, 3 to 6 and 6 to 10, with no gap or overlap.
    ParallelBands(bands, [&](int band) {
        int first = dh * band / bands, last = dh * (band + 1) / bands;
        int32_t* acc = accAll + size_t(band) * dw * 4;
        for (int y = first; y < last; ++y)
            VerticalRow(tmp, tmpStride, reinterpret_cast<uint8_t*>(targetRow(y)), dw * 4, l.vTaps,
                        vIndex + size_t(y) * l.vTaps, vWeight + size_t(y) * l.vTaps, acc);
    });
}

}  // namespace

// Runs the same plan as RunPlane without touching memory, so sizes and filter have to match those
// of the later run.
size_t ArgbResampler::WorkBytes(int srcW, int srcH, int dstW, int dstH, Filter filter) {
    return Plan(srcW, srcH, dstW, dstH, filter).total;
}

void ArgbResampler::Run(const PicView& src, const PicRect& sr, const PicView& dst, const PicRect& dr, Filter filter,
                        bool flip, bool fields, uint8_t* work, int bands) {
    // With fewer than two rows on either side one field would be empty, so the picture is scaled
    // whole.
    if (!fields || sr.Height() < 2 || dr.Height() < 2) {
        RunPlane(src, sr, dst, dr, filter, flip, work, bands);
        return;
    }
    // Each field on its own: every second row from the rectangle's first or second row.
    for (int f = 0; f < 2; ++f) {
        // A flip can swap the fields. With four target rows, source row 0 belongs at row 3, so the
        // first field goes to the odd rows; with five it belongs at row 4 and stays on the even
        // ones.
        int df = flip ? ((dr.Height() - 1 - f) & 1) : f;
        PicView fs = BoxBlur::Field(src, sr.top + f), fd = BoxBlur::Field(dst, dr.top + df);
        // The first field gets the extra row of an odd height: five rows split into 3 and 2. The
        // top is 0 because the view already starts at the field's first row.
        PicRect fsr{sr.left, 0, sr.right, (sr.Height() + 1 - f) / 2};
        PicRect fdr{dr.left, 0, dr.right, (dr.Height() + 1 - df) / 2};
        fs.height = fsr.bottom;
        fd.height = fdr.bottom;
        // Both fields use the same work block, which is fine only because they run one after the
        // other and each builds its tables anew.
        RunPlane(fs, fsr, fd, fdr, filter, flip, work, bands);
    }
}
