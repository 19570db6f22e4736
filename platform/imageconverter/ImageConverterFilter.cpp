// Neighbourhood filters: convolution, blurs, glow and defocus.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/imageconverter/BoxBlur.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PicView.h"
#include "platform/imageconverter/WorkerPool.h"

namespace {

// Computes each pixel from others around it: kernels, averages along lines and arcs, box blurs,
// and the glow and defocus effects built on the box blur. The entry points crop their pictures to
// a common size, and all but the defocus can treat an interlaced picture as two fields, so that
// lines of different moments do not mix. Source and target must be different buffers, since
// neighbours are read after a pixel is written; glow and defocus take a scratch picture as well.
// Box blurs share scratch slots 0 and 1, while the kernel filter keeps its tables in slot 2.
constexpr double kPi = 3.14159265358979323846;

// Per-field views: the filters treat an interlaced picture as two pictures.
int FieldCount(int fieldMode, int height) { return fieldMode != 0 && height >= 4 ? 2 : 1; }
// The fields argument comes from FieldCount, which demands at least 4 rows so that each field has
// 2 or more.
PicView FieldOf(const PicView& v, int field, int fields) { return fields == 1 ? v : BoxBlur::Field(v, field); }

// Samples taken along a path per pixel: the mean of `count` source pixels at
// integer offsets from the pixel, clamped to the picture.
void PathAverage(const PicView& s, const PicView& d, int first, int last, int count, const int* dx, const int* dy) {
    // The size of the target also bounds the source reads, so both views must have the same size;
    // Img_BlurARGB crops them before the call.
    const int w = d.width, h = d.height;
    for (int y = first; y < last; ++y) {
        uint32_t* out = d.Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < count; ++i) {
                int sx = std::clamp(x + dx[i], 0, w - 1), sy = std::clamp(y + dy[i], 0, h - 1);
                uint32_t p = s.Row(sy)[sx];
                sum[0] += p & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += (p >> 16) & 0xFF;
                sum[3] += p >> 24;
            }
            // Half the divisor rounds to nearest: a sum of 7 over 2 samples gives 4. A mean of
            // bytes stays within 255, so the packed channels cannot spill into each other.
            uint32_t half = count / 2;
            out[x] = ((sum[0] + half) / count) | (((sum[1] + half) / count) << 8) | (((sum[2] + half) / count) << 16) |
                     (((sum[3] + half) / count) << 24);
        }
    }
}

// Samples along a line from a centre (zoom) or a circle about it (spin).
void RadialAverage(const PicView& s, const PicView& d, int first, int last, double cx, double cy, int count,
                   double zoom, double spin) {
    const int w = d.width, h = d.height;
    // Angle and scale depend on the sample alone, so they are worked out once per call and not per
    // pixel. The arrays limit count to 32.
    double cosA[32], sinA[32], scale[32];
    for (int i = 0; i < count; ++i) {
        // Runs from 0 to 1 over the samples; a single sample would divide by zero, so it stays at
        // 0.
        double t = count > 1 ? double(i) / (count - 1) : 0.0;
        // The arc is centred on the pixel, from -spin/2 to +spin/2, whereas the zoom starts at the
        // pixel and moves towards the centre: a zoom of 0.5 ends halfway there.
        double angle = spin * (t - 0.5);
        cosA[i] = std::cos(angle);
        sinA[i] = std::sin(angle);
        scale[i] = 1.0 - zoom * t;
    }
    for (int y = first; y < last; ++y) {
        uint32_t* out = d.Row(y);
        double ry = y - cy;
        for (int x = 0; x < w; ++x) {
            double rx = x - cx;
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < count; ++i) {
                // Turns the vector from the centre to the pixel, then shortens it. With zoom 0 or
                // spin 0 one of the two steps has no effect, so one loop serves both blurs.
                double px = cx + (rx * cosA[i] - ry * sinA[i]) * scale[i];
                double py = cy + (rx * sinA[i] + ry * cosA[i]) * scale[i];
                int sx = std::clamp(static_cast<int>(std::lround(px)), 0, w - 1);
                int sy = std::clamp(static_cast<int>(std::lround(py)), 0, h - 1);
                uint32_t p = s.Row(sy)[sx];
                sum[0] += p & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += (p >> 16) & 0xFF;
                sum[3] += p >> 24;
            }
            uint32_t half = count / 2;
            out[x] = ((sum[0] + half) / count) | (((sum[1] + half) / count) << 8) | (((sum[2] + half) / count) << 16) |
                     (((sum[3] + half) / count) << 24);
        }
    }
}

// acc[j] := offset + sum of k x byte over the window, for bytes [begin, end)
// of a row; the byte steps of the columns are 4 apart.
__attribute__((always_inline)) inline void ConvolveRowBody(const uint32_t* const* rows, const int* kernel, int kw,
                                                           int kh, int ax, int begin, int end, int32_t* __restrict acc,
                                                           int32_t offset) {
    for (int j = begin; j < end; ++j) acc[j] = offset;
    for (int ky = 0; ky < kh; ++ky) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(rows[ky]);
        for (int kx = 0; kx < kw; ++kx) {
            // The narrowing needs kernel values that fit 16 bits; Img_ApplyEffectRGB32 checks this
            // before it takes the table path. Products of 16-bit values suit vector multiply-adds.
            const int16_t k = static_cast<int16_t>(kernel[ky * kw + kx]);
            if (k == 0) continue;
            // Moves the whole row by the column's distance from the anchor. There is no clamping
            // here, so begin and end must leave out pixels whose window crosses the left or right
            // edge.
            const uint8_t* __restrict in = row + 4 * (kx - ax);
            for (int j = begin; j < end; ++j) acc[j] += int32_t(k) * int16_t(in[j]);
        }
    }
}

// The shared body is forced inline so that it is compiled here with AVX2 instructions. Call it
// only after the processor check in ConvolveRow; elsewhere it could hit an illegal instruction.
__attribute__((target("avx2"))) void ConvolveRowWide(const uint32_t* const* rows, const int* kernel, int kw, int kh,
                                                     int ax, int begin, int end, int32_t* acc, int32_t offset) {
    ConvolveRowBody(rows, kernel, kw, kh, ax, begin, end, acc, offset);
}

void ConvolveRowPlain(const uint32_t* const* rows, const int* kernel, int kw, int kh, int ax, int begin, int end,
                      int32_t* acc, int32_t offset) {
    ConvolveRowBody(rows, kernel, kw, kh, ax, begin, end, acc, offset);
}

void ConvolveRow(const uint32_t* const* rows, const int* kernel, int kw, int kh, int ax, int begin, int end,
                 int32_t* acc, int32_t offset) {
    using Fn = void (*)(const uint32_t* const*, const int*, int, int, int, int, int, int32_t*, int32_t);
    // The processor is asked once, on the first call; initialisation of a function-local static is
    // thread-safe, so bands may arrive here together.
    static const Fn chosen = __builtin_cpu_supports("avx2") ? ConvolveRowWide : ConvolveRowPlain;
    chosen(rows, kernel, kw, kh, ax, begin, end, acc, offset);
}

}  // namespace

long CImageConverter::Img_ApplyEffectRGB32(const void* src, void* dst, const tagPicProps* srcProps,
                                           const tagPicProps* dstProps, ConvKernelSize size, ConvAnchor anchor,
                                           const int* kernel, int divisor, int bias, int fieldMode) {
    PicView s = PicView::Of(src, srcProps), d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid() || !kernel || src == dst) return -1;
    int kw = size.width, kh = size.height;
    // The upper limit matches rowPtr below, which holds 15 rows.
    if (kw < 1 || kh < 1 || kw > 15 || kh > 15) return -1;
    int ax = std::clamp(anchor.x, 0, kw - 1), ay = std::clamp(anchor.y, 0, kh - 1);
    if (divisor == 0) divisor = 1;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    int fields = FieldCount(fieldMode, h);
    s.width = d.width = w;
    s.height = d.height = h;

    // Every sum a channel can reach maps through a table to its clamped result,
    // so the per-pixel work is multiply-adds the compiler runs as vector code.
    long positive = 0, negative = 0;
    bool small = true;
    for (int i = 0; i < kw * kh; ++i) {
        if (kernel[i] > 0) positive += kernel[i];
        if (kernel[i] < 0) negative -= kernel[i];
        small = small && kernel[i] >= -32768 && kernel[i] <= 32767;
    }
    // The range of sums follows from the kernel. A centre of 5 with four neighbours of -1 gives
    // sums from -1020 to 1275, so lowest is -1020 and span is 2296.
    long lowest = -255 * negative, span = 255 * (positive + negative) + 1;
    uint8_t* table = nullptr;
    int32_t* sums = nullptr;
    int bands = std::min(Bands(), 16);
    // Caps the table at 4 MiB. Larger kernels, or values beyond 16 bits, leave table null and go
    // through edgePixel for the whole picture.
    if (small && span <= (1L << 22)) {
        // Rounds up to a multiple of 64 so that the 32-bit sums behind the table start on a
        // suitable boundary.
        size_t tableBytes = (size_t(span) + 63) & ~size_t(63);
        table = Scratch(2, tableBytes + size_t(bands) * w * 16);
        if (table) {
            for (long v = 0; v < span; ++v) {
                long sum = v + lowest;
                // Limiting to -1..256 before the cast keeps the value within int, and ClampByte
                // still gives 0 or 255 for whatever lay outside.
                table[v] = ClampByte(static_cast<int>(std::clamp(sum / divisor + bias, -1L, 256L)));
            }
            sums = reinterpret_cast<int32_t*>(table + tableBytes);
        }
    }

    // Pixels whose window leaves the picture, the plain way.
    auto edgePixel = [&](const uint32_t* const* rows, uint32_t* out, int x) {
        int sb = 0, sg = 0, sr = 0;
        for (int ky = 0; ky < kh; ++ky) {
            const int* k = kernel + ky * kw;
            for (int kx = 0; kx < kw; ++kx) {
                // Columns are clamped here, rows already when rowPtr was filled, so the border
                // pixels repeat outward.
                uint32_t p = rows[ky][std::clamp(x + kx - ax, 0, w - 1)];
                sb += k[kx] * int(p & 0xFF);
                sg += k[kx] * int((p >> 8) & 0xFF);
                sr += k[kx] * int((p >> 16) & 0xFF);
            }
        }
        // Alpha comes from the pixel itself and takes no part in the convolution.
        uint32_t alpha = rows[ay][x] & 0xFF000000u;
        out[x] = ClampByte(sb / divisor + bias) | (uint32_t(ClampByte(sg / divisor + bias)) << 8) |
                 (uint32_t(ClampByte(sr / divisor + bias)) << 16) | alpha;
    };
    int xl = ax, xr = w - (kw - 1 - ax);  // the window stays inside for xl <= x < xr

    for (int f = 0; f < fields; ++f) {
        PicView fs = FieldOf(s, f, fields), fd = FieldOf(d, f, fields);
        int rows = fd.height;
        ParallelBands(table ? bands : 1, [&](int band) {
            int first = rows * band / (table ? bands : 1), last = rows * (band + 1) / (table ? bands : 1);
            // Each band has its own w x 4 sums, so bands do not overwrite each other's.
            int32_t* acc = table ? sums + size_t(band) * w * 4 : nullptr;
            const uint32_t* rowPtr[15];
            for (int y = first; y < last; ++y) {
                for (int ky = 0; ky < kh; ++ky) rowPtr[ky] = fs.Row(std::clamp(y + ky - ay, 0, fs.height - 1));
                uint32_t* out = fd.Row(y);
                // If the kernel is wider than the picture, no pixel has its whole window inside,
                // and the row is done pixel by pixel.
                if (!table || xr <= xl) {
                    for (int x = 0; x < w; ++x) edgePixel(rowPtr, out, x);
                    continue;
                }
                for (int x = 0; x < xl; ++x) edgePixel(rowPtr, out, x);
                for (int x = xr; x < w; ++x) edgePixel(rowPtr, out, x);
                const int begin = 4 * xl, end = 4 * xr;
                // Starting at -lowest shifts the sums to 0..span - 1, so they index the table
                // directly. With the 5 and -1 kernel, a flat area of 100 sums to 100, reads entry
                // 1120 and gives 100 again for divisor 1 and bias 0.
                ConvolveRow(rowPtr, kernel, kw, kh, ax, begin, end, acc, -lowest);
                const uint8_t* centre = reinterpret_cast<const uint8_t*>(rowPtr[ay]);
                uint8_t* o = reinterpret_cast<uint8_t*>(out);
                for (int j = begin; j < end; ++j) o[j] = (j & 3) == 3 ? centre[j] : table[acc[j]];
            }
        });
    }
    return 0;
}

long CImageConverter::Img_BlurARGB(const void* src, void* dst, const tagPicProps* srcProps,
                                   const tagPicProps* dstProps, int fieldMode, int type, int amount, int passes,
                                   int m, int o) {
    PicView s = PicView::Of(src, srcProps), d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid() || src == dst) return -1;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    s.width = d.width = w;
    s.height = d.height = h;
    int fields = FieldCount(fieldMode, h);
    amount = std::max(0, amount);
    // Type 1 smears from the pixel in one direction, type 2 equally to both sides. Types 3 and 4
    // are zoom and spin, and other values fall through to the box blur. The meaning of m and o
    // changes with the type.
    if (type == 1 || type == 2) {
        int length = std::min(amount, 256);
        // One sample per pixel of length, up to 32: an amount of 10 takes 11 samples, while 256
        // spreads 32 samples about 8 pixels apart.
        int count = std::clamp(length + 1, 1, 32);
        // Here m is a percentage of a full turn, so 25 means 90 degrees.
        double angle = m * 3.6 * kPi / 180.0;
        int dx[32], dy[32];
        for (int i = 0; i < count; ++i) {
            double t = count > 1 ? double(i) / (count - 1) : 0.0;
            if (type == 2) t -= 0.5;
            dx[i] = static_cast<int>(std::lround(std::cos(angle) * length * t));
            // One row of a field spans two rows of the picture, so the vertical part is halved to
            // keep the angle.
            dy[i] = static_cast<int>(std::lround(std::sin(angle) * length * t / fields));
        }
        for (int f = 0; f < fields; ++f) {
            PicView fs = FieldOf(s, f, fields), fd = FieldOf(d, f, fields);
            ParallelRows(fd.height, Bands(),
                         [&](int first, int last) { PathAverage(fs, fd, first, last, count, dx, dy); });
        }
        return 0;
    }
    if (type == 3 || type == 4) {
        double zoom = type == 3 ? std::min(amount, 100) / 100.0 : 0.0;
        // The amount counts hundredths of a degree: 900 gives an arc of 9 degrees.
        double spin = type == 4 ? amount / 100.0 * kPi / 180.0 : 0.0;
        int count = 16;
        for (int f = 0; f < fields; ++f) {
            PicView fs = FieldOf(s, f, fields), fd = FieldOf(d, f, fields);
            // For zoom and spin, m and o place the centre in percent of width and height; 50 and
            // 50 is the middle.
            double cx = std::clamp(m, 0, 100) / 100.0 * (w - 1);
            double cy = std::clamp(o, 0, 100) / 100.0 * (fd.height - 1);
            ParallelRows(fd.height, Bands(), [&](int first, int last) {
                RadialAverage(fs, fd, first, last, cx, cy, count, zoom, spin);
            });
        }
        return 0;
    }
    // In the box blur m and o weight the two radii, with 50 as neutral: an amount of 10 with m =
    // 25 gives a horizontal radius of 5. Negative weights count as 0.
    int rx = static_cast<int>(std::lround(amount * std::max(0, m) / 50.0));
    int ry = static_cast<int>(std::lround(amount * std::max(0, o) / 50.0 / fields));
    int n = passes <= 0 ? 3 : std::clamp(passes, 1, 3);
    uint32_t* tmp = reinterpret_cast<uint32_t*>(Scratch(0, size_t(w) * h * 4));
    uint32_t* sums = reinterpret_cast<uint32_t*>(Scratch(1, size_t(w) * 16));
    if (!tmp || !sums) return -1;
    // The fields run one after the other because they share tmp and sums; the parallel work
    // happens inside Run.
    for (int f = 0; f < fields; ++f)
        BoxBlur::Run(FieldOf(s, f, fields), FieldOf(d, f, fields), rx, ry, n, tmp, sums, Bands());
    return 0;
}

long CImageConverter::Img_GlowRGB32(void* picture, void* scratch, const tagPicProps* props,
                                    const tagPicProps* scratchProps, float threshold, float intensity, float radius,
                                    int fieldMode) {
    PicView p = PicView::Of(picture, props, true), g = PicView::Of(scratch, scratchProps, true);
    if (!p.Valid() || !g.Valid() || picture == scratch) return -1;
    int w = std::min(p.width, g.width), h = std::min(p.height, g.height);
    p.width = g.width = w;
    p.height = g.height = h;
    // The threshold is compared with the sum of three channels, at most 765. Stopping at 764 keeps
    // range at 1 or more, so the division below is defined.
    int thr = std::clamp(static_cast<int>(threshold), 0, 764);
    int gain = std::clamp(static_cast<int>(intensity), 0, 255);
    int r = std::clamp(static_cast<int>(radius), 0, 255);
    int range = 765 - thr;
    // Bright pass: the part of each pixel above the threshold.
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = p.Row(y);
            uint32_t* out = g.Row(y);
            for (int x = 0; x < w; ++x) {
                uint32_t v = in[x];
                int sum = int(v & 0xFF) + int((v >> 8) & 0xFF) + int((v >> 16) & 0xFF);
                // A weight from 0 at the threshold to 256 at full white. With a threshold of 600,
                // a sum of 700 gives 100 x 256 / 165 = 155, and a channel of 200 keeps 121.
                int k = std::clamp((sum - thr) * 256 / range, 0, 256);
                out[x] = (((v & 0xFF) * k) >> 8) | (((((v >> 8) & 0xFF) * k) >> 8) << 8) |
                         (((((v >> 16) & 0xFF) * k) >> 8) << 16);
            }
        }
    });
    int fields = FieldCount(fieldMode, h);
    uint32_t* tmp = reinterpret_cast<uint32_t*>(Scratch(0, size_t(w) * h * 4));
    uint32_t* sums = reinterpret_cast<uint32_t*>(Scratch(1, size_t(w) * 16));
    // Up to this point only the scratch picture has been written, so a failure leaves the visible
    // picture unchanged.
    if (!tmp || !sums) return -1;
    for (int f = 0; f < fields; ++f) {
        PicView fg = FieldOf(g, f, fields);
        BoxBlur::Run(fg, fg, r, std::max(0, r / fields), 2, tmp, sums, Bands());
    }
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint8_t* out = p.Bytes(y);
            const uint8_t* glow = g.Bytes(y);
            for (int i = 0; i < 4 * w; ++i) {
                if ((i & 3) == 3) continue;
                // A gain of 128 adds the glow at full strength and 255 almost twice that. The sum
                // is clamped, so bright areas saturate at 255.
                out[i] = ClampByte(out[i] + ((glow[i] * gain) >> 7));
            }
        }
    });
    return 0;
}

long CImageConverter::Img_BokehRGB32(void* picture, void* scratch, const tagPicProps* props,
                                     const tagPicProps* scratchProps, float highlight, int reserved1, float size,
                                     int reserved2) {
    PicView p = PicView::Of(picture, props), t = PicView::Of(scratch, scratchProps);
    if (!p.Valid() || !t.Valid() || picture == scratch) return -1;
    int w = std::min(p.width, t.width), h = std::min(p.height, t.height);
    p.width = t.width = w;
    p.height = t.height = h;
    // Maps a size of 0..100 to a radius of 0..24, cutting off fractions: 50 gives 12, while sizes
    // below about 4.2 give 0 and leave the picture alone.
    int radius = static_cast<int>(std::clamp(size, 0.0f, 100.0f) / 100.0f * 24.0f);
    if (radius <= 0) return 0;
    // Highlights are lifted before the blur so they spread into bright discs.
    float boost = std::clamp(highlight, 0.0f, 100.0f) / 25.0f;
    uint8_t lift[256];
    for (int v = 0; v < 256; ++v) {
        float x = v / 255.0f;
        // The fourth power confines the lift to bright values. At highlight 100, where boost is 4,
        // 51 stays 51, 128 becomes 160 and the top values saturate at 255.
        lift[v] = ClampByte(static_cast<int>(255.0f * x * (1.0f + boost * x * x * x * x)));
    }
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint8_t* in = p.Bytes(y);
            uint8_t* out = t.Bytes(y);
            // Alpha bypasses the lift but has to be copied, because the blur reads its whole input
            // from the scratch picture.
            for (int i = 0; i < 4 * w; ++i) out[i] = (i & 3) == 3 ? in[i] : lift[in[i]];
        }
    });
    uint32_t* tmp = reinterpret_cast<uint32_t*>(Scratch(0, size_t(w) * h * 4));
    uint32_t* sums = reinterpret_cast<uint32_t*>(Scratch(1, size_t(w) * 16));
    if (!tmp || !sums) return -1;
    // Reads the lifted copy and writes the result back to the picture, which is not written before
    // this call.
    BoxBlur::Run(t, p, radius, radius, 2, tmp, sums, Bands());
    return 0;
}
