// Format conversion, scaling, copies and flips.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/imageconverter/ArgbResampler.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PicView.h"
#include "platform/imageconverter/PixelLayout.h"
#include "platform/imageconverter/ScalerCache.h"
#include "platform/imageconverter/WorkerPool.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// The per-frame qualities scale with our own resampler; the rest go to the scaler.
int OwnFilter(int quality) {
    switch (quality) {
    case RESIZE_NEAREST: return ArgbResampler::Nearest;
    case RESIZE_BILINEAR: return ArgbResampler::Bilinear;
    case RESIZE_BICUBIC: return ArgbResampler::Bicubic;
    // Area, Lanczos and unlisted qualities end here; the negative value fails the ownFilter >= 0
    // test in ScalePicture, which sends them to the scaler.
    default: return -1;
    }
}

// Covers the qualities that OwnFilter also handles, because pictures that are not both 32-bit go
// to the scaler whatever the quality. Bilinear serves as the fallback for unlisted values.
int ScalerFlags(int quality) {
    switch (quality) {
    case RESIZE_NEAREST: return SWS_POINT;
    case RESIZE_BICUBIC: return SWS_BICUBIC;
    case RESIZE_AREA: return SWS_AREA;
    case RESIZE_LANCZOS: return SWS_LANCZOS;
    default: return SWS_BILINEAR;
    }
}

// Rounds a rectangle inward to the chroma grid of a format.
PicRect Align(PicRect r, const PixelLayout& l) {
    int ax = l.AlignX(), ay = l.AlignY();
    // Left and top round up, right and bottom round down. On a grid of 2, columns 3..7 become
    // 4..6, while 3..4 collapse to nothing, so callers have to test for an empty rectangle
    // afterwards.
    r.left = (r.left + ax - 1) / ax * ax;
    r.top = (r.top + ay - 1) / ay * ay;
    r.right = r.right / ax * ax;
    r.bottom = r.bottom / ay * ay;
    return r;
}

// 32-bit rows copied 1:1; an alpha-less source becomes opaque.
void CopyRows32(const PicView& s, const PicView& d, const PicRect& sr, const PicRect& dr, int w, int h, bool flip,
                bool opaque, int first, int last) {
    // The y range counts rows inside the copied area, not picture rows. Each y writes a different
    // target row, which lets bands run side by side.
    const uint32_t orMask = opaque ? 0xFF000000u : 0u;
    for (int y = first; y < last; ++y) {
        const uint32_t* in = s.Row(sr.top + y) + sr.left;
        // When flipping, the target row is mirrored within the h copied rows: with h = 4, source
        // row 0 lands on dr.top + 3.
        uint32_t* out = d.Row(flip ? dr.top + h - 1 - y : dr.top + y) + dr.left;
        if (!opaque) {
            std::memcpy(out, in, size_t(w) * 4);
        } else {
            for (int x = 0; x < w; ++x) out[x] = in[x] | orMask;
        }
    }
}

}  // namespace

// Scales or converts the source rectangle into the target rectangle through
// the scaler (or a plain copy for 32-bit pictures of the same size).
long CImageConverter::ScalePicture(const void* src, void* dst, const tagPicProps* srcProps,
                                   const tagPicProps* dstProps, const RECT* srcRect, const RECT* dstRect, int flags,
                                   bool interlaced, int ownFilter) {
    if (!src || !dst || !srcProps || !dstProps) return -1;
    PixelLayout ls = PixelLayout::For(srcProps->format);
    PixelLayout ld = PixelLayout::For(dstProps->format);
    if (!ls.Known() || !ld.Known()) return -1;
    // The sign of the height carries the row order, so sizes use its absolute value and the sign
    // is consulted again for the flip below.
    int sw = srcProps->width, sh = std::abs(srcProps->height);
    int dw = dstProps->width, dh = std::abs(dstProps->height);
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return -1;
    // Each rectangle is aligned to the chroma grid of its own format. The two can therefore end up
    // with different sizes even when the caller passed equal ones, and the call then scales.
    PicRect sr = Align(PicRect::Clip(srcRect, sw, sh), ls);
    PicRect dr = Align(PicRect::Clip(dstRect, dw, dh), ld);
    if (sr.Empty() || dr.Empty()) return -1;
    // Rows are mirrored only when the two pictures store them in opposite order; two bottom-up
    // pictures copy straight through.
    bool flip = ls.TopDown(srcProps->height) != ld.TopDown(dstProps->height);

    // Equal sizes need no filter, so this path comes first and ignores both the quality and the
    // interlaced flag.
    if (ls.Is32Bit() && ld.Is32Bit() && sr.Width() == dr.Width() && sr.Height() == dr.Height()) {
        PicView s = PicView::Of(src, srcProps);
        PicView d = PicView::Of(dst, dstProps);
        int w = sr.Width(), h = sr.Height();
        bool opaque = !ls.HasAlpha();
        ParallelRows(h, StreamBands(long(w) * h),
                     [&](int first, int last) { CopyRows32(s, d, sr, dr, w, h, flip, opaque, first, last); });
        return 0;
    }

    if (ls.Is32Bit() && ld.Is32Bit() && ownFilter >= 0) {
        PicView s = PicView::Of(src, srcProps);
        PicView d = PicView::Of(dst, dstProps);
        auto filter = static_cast<ArgbResampler::Filter>(ownFilter);
        // The work area depends on both sizes and on the filter, so it is requested per call;
        // without it nothing has been written yet and the call fails.
        uint8_t* work = Scratch(4, ArgbResampler::WorkBytes(sr.Width(), sr.Height(), dr.Width(), dr.Height(), filter));
        if (!work) return -1;
        ArgbResampler::Run(s, sr, d, dr, filter, flip, interlaced, work, Bands());
        if (!ls.HasAlpha()) {
            // The unused byte of an RGB32 source carries no alpha: the result is opaque.
            ParallelRows(dr.Height(), Bands(), [&](int first, int last) {
                for (int y = first; y < last; ++y) {
                    uint32_t* row = d.Row(dr.top + y) + dr.left;
                    for (int x = 0; x < dr.Width(); ++x) row[x] |= 0xFF000000u;
                }
            });
        }
        return 0;
    }

    // An interlaced picture is scaled as two separate pictures so that lines of different fields
    // do not blend. Both sides need at least two rows, otherwise a field would be empty.
    int fields = interlaced && sr.Height() >= 2 && dr.Height() >= 2 ? 2 : 1;
    size_t rowBytes = size_t(dr.Width()) * size_t(ld.WriteBytesPerPixel());
    bool sameSize = sr.Width() == dr.Width() && sr.Height() == dr.Height();
    if (fields == 1 && sameSize && Bands() > 1) {
        // Without scaling each band converts on its own: one context per band.
        int bands = std::min(Bands(), kMaxBands);
        // Bands may only meet on multiples of the coarser vertical chroma grid, so that no chroma
        // row is split between two of them. With 10 rows, 4 bands and a step of 2 the cuts fall at
        // 2, 4 and 6, and the last band takes rows 6 to 10.
        int step = std::max(ls.AlignY(), ld.AlignY());
        int rows = sr.Height();
        // Bands store from several threads. The value only goes from 0 to -1, so one failing band
        // is enough and the order of the stores does not matter.
        std::atomic<long> result{0};
        ParallelBands(bands, [&](int band) {
            int first = rows * band / bands / step * step;
            int last = band == bands - 1 ? rows : rows * (band + 1) / bands / step * step;
            // Rounding can leave a band without rows: 2 rows over 4 bands with a step of 2 give
            // everything to the last band.
            if (last <= first) return;
            int n = last - first;
            PlaneSet in = ls.Planes(src, *srcProps, sr.left, sr.top + first, n, 0, 1, false);
            // In a flipped target the band sits at the mirrored position. With 10 rows, source
            // rows 6 to 10 go to the first 4 target rows.
            int dy = flip ? dr.top + rows - last : dr.top + first;
            PlaneSet out = ld.Planes(dst, *dstProps, dr.left, dy, n, 0, 1, flip);
            // An SwsContext must not be used by two threads at once, so each band takes its own
            // cache. That is why the band count is capped at kMaxBands.
            ScalerCache& cache = m_scalers[band];
            SwsContext* c = cache.Get(sr.Width(), n, ls.ReadFormat(), dr.Width(), n, ld.WriteFormat(), flags);
            if (!cache.Scale(c, ls.ReadFormat(), sr.Width(), in, n, out, n, rowBytes)) result.store(-1);
        });
        return result.load();
    }

    for (int f = 0; f < fields; ++f) {
        // With an odd height, field 0 gets the extra row: 5 rows split into 3 and 2.
        int srows = fields == 1 ? sr.Height() : (sr.Height() + 1 - f) / 2;
        // A flip can swap the fields in memory. With 4 target rows, source row 0 belongs on target
        // row 3, so field 0 goes to the odd rows; with 5 rows it belongs on row 4, and the parity
        // stays.
        int df = flip && fields == 2 ? ((dr.Height() - 1 - f) & 1) : f;
        int drows = fields == 1 ? dr.Height() : (dr.Height() + 1 - df) / 2;
        PlaneSet in = ls.Planes(src, *srcProps, sr.left, sr.top, srows, f, fields, false);
        PlaneSet out = ld.Planes(dst, *dstProps, dr.left, dr.top, drows, df, fields, flip);
        // The context is requested again for each field because odd heights give the two fields
        // different row counts.
        SwsContext* c = m_scalers[0].Get(sr.Width(), srows, ls.ReadFormat(), dr.Width(), drows, ld.WriteFormat(), flags);
        // Field 0 may already be in the target when field 1 fails, so -1 does not promise an
        // untouched target here.
        if (!m_scalers[0].Scale(c, ls.ReadFormat(), sr.Width(), in, srows, out, drows, rowBytes)) return -1;
    }
    return 0;
}

long CImageConverter::Img_Convert2(const void* src, void* dst, const tagPicProps* srcProps,
                                   const tagPicProps* dstProps, const RECT* srcRect, const RECT* dstRect,
                                   BOOL interlaced, void* reserved) {
    // Offers no choice of quality: both the scaler and our own resampler run bilinear.
    return ScalePicture(src, dst, srcProps, dstProps, srcRect, dstRect, SWS_BILINEAR, interlaced != 0,
                        ArgbResampler::Bilinear);
}

long CImageConverter::Img_ResizeARGB(const void* src, void* dst, const tagPicProps* srcProps,
                                     const tagPicProps* dstProps, const RECT* srcRect, const RECT* dstRect,
                                     int interlaced, int quality) {
    return ScalePicture(src, dst, srcProps, dstProps, srcRect, dstRect, ScalerFlags(quality), interlaced != 0,
                        OwnFilter(quality));
}

// Takes the same path as Img_ResizeARGB with the same quality mapping; the difference lies in the
// parameter list.
long CImageConverter::Img_Resize(const void* src, void* dst, const tagPicProps* srcProps, const tagPicProps* dstProps,
                                 const RECT* srcRect, const RECT* dstRect, int quality, void* reserved,
                                 int interlaced) {
    return ScalePicture(src, dst, srcProps, dstProps, srcRect, dstRect, ScalerFlags(quality), interlaced != 0,
                        OwnFilter(quality));
}

long CImageConverter::Img_CopyARGB(const void* src, void* dst, const tagPicProps* srcProps,
                                   const tagPicProps* dstProps, const RECT* srcRect, const RECT* dstRect) {
    if (!src || !dst || !srcProps || !dstProps) return -1;
    PicView s = PicView::Of(src, srcProps);
    PicView d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid()) return -1;
    PicRect sr = PicRect::Clip(srcRect, s.width, s.height);
    PicRect dr = PicRect::Clip(dstRect, d.width, d.height);
    // Never scales: it copies the size common to both rectangles from their top left corners. A
    // source of 100 x 50 and a target of 80 x 60 copy 80 x 50.
    int w = std::min(sr.Width(), dr.Width()), h = std::min(sr.Height(), dr.Height());
    if (w <= 0 || h <= 0) return -1;
    bool flip = s.topDown != d.topDown;
    // The opaque argument is false, so alpha is copied as it is.
    ParallelRows(h, StreamBands(long(w) * h),
                 [&](int first, int last) { CopyRows32(s, d, sr, dr, w, h, flip, false, first, last); });
    return 0;
}

long CImageConverter::Img_CopyFieldRGB32(const void* src, void* dst, const tagPicProps* fullProps,
                                         const tagPicProps* halfProps, int firstField) {
    if (!src || !dst || !fullProps || !halfProps) return -1;
    PicView s = PicView::Of(src, fullProps);
    PicView d = PicView::Of(dst, halfProps);
    if (!s.Valid() || !d.Valid()) return -1;
    // The first field holds the top line as shown: in a bottom-up picture of
    // even height that is the last memory row, so the odd rows.
    int topRowParity = s.topDown ? 0 : (s.height - 1) & 1;
    // In a bottom-up picture of 5 rows the top line is memory row 4, so the first field is the
    // even rows and the second one the odd rows.
    int start = firstField ? topRowParity : 1 - topRowParity;
    // Counts the rows from start in steps of two: a height of 5 gives 3 rows from row 0 and 2 from
    // row 1. A shorter target cuts the field off.
    int rows = std::min(d.height, (s.height - start + 1) / 2);
    int w = std::min(s.width, d.width);
    // Rows keep their memory order, so the half-height picture is expected to have the same row
    // direction as the full one.
    for (int y = 0; y < rows; ++y) std::memcpy(d.Row(y), s.Row(start + 2 * y), size_t(w) * 4);
    return 0;
}

long CImageConverter::Img_SetAlphaARGB(void* picture, const tagPicProps* props, BYTE alpha) {
    PicView p = PicView::Of(picture, props);
    if (!p.Valid()) return -1;
    const uint32_t a = uint32_t(alpha) << 24;
    ParallelRows(p.height, StreamBands(long(p.width) * p.height), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint32_t* row = p.Row(y);
            // The old alpha has to be masked out first, since OR alone could only add bits to it.
            for (int x = 0; x < p.width; ++x) row[x] = (row[x] & 0x00FFFFFFu) | a;
        }
    });
    return 0;
}

// Derives the values from the colour bytes; the alpha byte of the input is not read. The plane
// takes four bytes per pixel, so it must hold 4 x count bytes.
long CImageConverter::GetAlphaPlaneRGB32(void* plane, const void* pixels, int count) {
    if (!plane || !pixels || count <= 0) return -1;
    const uint8_t* in = static_cast<const uint8_t*>(pixels);
    uint32_t* out = static_cast<uint32_t*>(plane);
    for (int i = 0; i < count; ++i) {
        // BT.601 luma in fixed point (weights sum to 256).
        uint32_t luma = (in[4 * i] * 29u + in[4 * i + 1] * 150u + in[4 * i + 2] * 77u + 128u) >> 8;
        // Repeats the luma in all four bytes. It is at most 255, so the multiplication causes no
        // carry between bytes: pure red gives 77, or 0x4D4D4D4D.
        out[i] = luma * 0x01010101u;
    }
    return 0;
}

long CImageConverter::Img_Invert(const void* src, void* dst, const tagPicProps* srcProps,
                                 const tagPicProps* dstProps) {
    PicView s = PicView::Of(src, srcProps);
    PicView d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid()) return -1;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    ParallelRows(h, StreamBands(long(w) * h), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = s.Row(y);
            uint32_t* out = d.Row(y);
            // XOR with 0xFF equals 255 - v for each colour byte, and the zero top byte of the mask
            // keeps alpha: 0x80102030 becomes 0x80EFDFCF. Applying it twice restores the picture.
            for (int x = 0; x < w; ++x) out[x] = in[x] ^ 0x00FFFFFFu;
        }
    });
    return 0;
}

// Mirrors rows, columns or both; it does not exchange the axes, so width and height keep their
// roles. The same buffer for source and target is refused, because a flip would read rows and
// pixels it had already overwritten.
long CImageConverter::Img_SwapXY(const void* src, void* dst, const tagPicProps* srcProps,
                                 const tagPicProps* dstProps, int flipVertical, int flipHorizontal, int fieldMode) {
    PicView s = PicView::Of(src, srcProps);
    PicView d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid() || src == dst) return -1;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    // Interlaced pictures flip within each field so the field order survives.
    bool keepFields = fieldMode != 0 && (h % 2) == 0;
    ParallelRows(h, StreamBands(long(w) * h), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            int sy = y;
            // Swaps pairs of lines and keeps the order inside a pair: with h = 6, rows 0 to 5 read
            // 4, 5, 2, 3, 0, 1. An odd height takes the plain flip, where h - 1 - y is even, so
            // parity survives anyway.
            if (flipVertical) sy = keepFields ? (h - 2 - (y & ~1)) + (y & 1) : h - 1 - y;
            const uint32_t* in = s.Row(sy);
            uint32_t* out = d.Row(y);
            if (flipHorizontal) {
                for (int x = 0; x < w; ++x) out[x] = in[w - 1 - x];
            } else {
                std::memcpy(out, in, size_t(w) * 4);
            }
        }
    });
    return 0;
}
