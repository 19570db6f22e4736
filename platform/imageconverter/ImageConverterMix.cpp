// Layer mixing: alpha blend, cross-fade and the wipe through a grey map.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PicView.h"
#include "platform/imageconverter/WorkerPool.h"

namespace {

// Source-over of one row. Red and blue travel in one word and green and alpha
// in another (two 16-bit lanes each), so the compiler turns the loop into
// wide integer multiplies; x / 255 is rounded exactly by (x + 128 + ((x + 128) >> 8)) >> 8.
// scale256 (0..256) multiplies the top's alpha (256: unchanged).
__attribute__((always_inline)) inline void BlendRowBody(const uint32_t* __restrict top,
                                                        const uint32_t* __restrict bottom, uint32_t* __restrict out,
                                                        int n, uint32_t scale256) {
    for (int x = 0; x < n; ++x) {
        uint32_t t = top[x], b = bottom[x];
        uint32_t a = ((t >> 24) * scale256) >> 8;
        uint32_t ia = 255 - a;
        uint32_t rb = (t & 0x00FF00FFu) * a + (b & 0x00FF00FFu) * ia + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t g = ((t >> 8) & 0xFFu) * a + ((b >> 8) & 0xFFu) * ia + 0x80u;
        g = (g + (g >> 8)) >> 8;
        uint32_t ab = b >> 24;
        uint32_t ao = ab * ia + 0x80u;
        ao = a + ((ao + (ao >> 8)) >> 8);
        out[x] = rb | (g << 8) | (ao << 24);
    }
}

using BlendRowFn = void (*)(const uint32_t*, const uint32_t*, uint32_t*, int, uint32_t);

__attribute__((target("avx2"))) void BlendRowWide(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int n,
                                                  uint32_t scale256) {
    BlendRowBody(top, bottom, out, n, scale256);
}

void BlendRowPlain(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int n, uint32_t scale256) {
    BlendRowBody(top, bottom, out, n, scale256);
}

// Chosen once at run time: the wide version where the processor has it.
// (Not an ifunc: resolvers run before sanitizer run-times are ready.)
void BlendRow(const uint32_t* top, const uint32_t* bottom, uint32_t* out, int n, uint32_t scale256) {
    static const BlendRowFn chosen = __builtin_cpu_supports("avx2") ? BlendRowWide : BlendRowPlain;
    chosen(top, bottom, out, n, scale256);
}

// Where the pictures of a blend meet. The top (or incoming) picture is read
// at the source rectangle and lands at the target rectangle; the bottom is a
// picture of the target's size (a composite) read under the target
// rectangle, or else a picture like the top, read at the source rectangle.
struct BlendGeometry {
    PicRect sr, dr;
    int w = 0, h = 0;
    bool flip = false;
    bool bottomAtTarget = false;

    bool Set(const PicView& top, const PicView& bottom, const PicView& dst, const RECT* srcRect, const RECT* dstRect) {
        if (!top.Valid() || !bottom.Valid() || !dst.Valid()) return false;
        bottomAtTarget = bottom.width == dst.width && bottom.height == dst.height;
        int sw = top.width, sh = top.height;
        if (!bottomAtTarget) {
            sw = std::min(sw, bottom.width);
            sh = std::min(sh, bottom.height);
        }
        sr = PicRect::Clip(srcRect, sw, sh);
        dr = PicRect::Clip(dstRect, dst.width, dst.height);
        w = std::min(sr.Width(), dr.Width());
        h = std::min(sr.Height(), dr.Height());
        flip = top.topDown != dst.topDown;
        return w > 0 && h > 0;
    }
    int TargetRow(int y) const { return flip ? dr.top + h - 1 - y : dr.top + y; }
    const uint32_t* TopRow(const PicView& top, int y) const { return top.Row(sr.top + y) + sr.left; }
    const uint32_t* BottomRow(const PicView& bottom, int y) const {
        return bottomAtTarget ? bottom.Row(TargetRow(y)) + dr.left : bottom.Row(sr.top + y) + sr.left;
    }
};

// Outside the drawn rectangle the target shows the bottom picture unchanged,
// so a small layer leaves the layers below it in place.
void CopyOutside(const PicView& bottom, const PicView& dst, const BlendGeometry& g, int bands) {
    if (!g.bottomAtTarget || bottom.base == dst.base) return;
    int top = g.dr.top, bottomRow = g.dr.top + g.h, left = g.dr.left, right = g.dr.left + g.w;
    if (top == 0 && left == 0 && bottomRow == dst.height && right == dst.width) return;
    ParallelRows(dst.height, bands, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = bottom.Row(y);
            uint32_t* out = dst.Row(y);
            if (y < top || y >= bottomRow) {
                std::memcpy(out, in, size_t(dst.width) * 4);
            } else {
                std::memcpy(out, in, size_t(left) * 4);
                std::memcpy(out + right, in + right, size_t(dst.width - right) * 4);
            }
        }
    });
}

}  // namespace

long CImageConverter::Img_MixARGB(const void* top, const void* bottom, void* dst, const tagPicProps* topProps,
                                  const tagPicProps* bottomProps, const tagPicProps* dstProps, const RECT* srcRect,
                                  const RECT* dstRect) {
    PicView t = PicView::Of(top, topProps), b = PicView::Of(bottom, bottomProps), d = PicView::Of(dst, dstProps);
    BlendGeometry g;
    if (!g.Set(t, b, d, srcRect, dstRect)) return -1;
    int bands = StreamBands(long(d.width) * d.height);
    ParallelRows(g.h, bands, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            BlendRow(g.TopRow(t, y), g.BottomRow(b, y), d.Row(g.TargetRow(y)) + g.dr.left, g.w, 256);
    });
    CopyOutside(b, d, g, bands);
    return 0;
}

long CImageConverter::Img_ConstMixARGB(const void* top, const void* bottom, void* dst, const tagPicProps* topProps,
                                       const tagPicProps* bottomProps, const tagPicProps* dstProps,
                                       const RECT* srcRect, const RECT* dstRect, float bottomLevel, int mode,
                                       void* work1, void* work2) {
    PicView t = PicView::Of(top, topProps), b = PicView::Of(bottom, bottomProps), d = PicView::Of(dst, dstProps);
    BlendGeometry g;
    if (!g.Set(t, b, d, srcRect, dstRect)) return -1;
    float level = std::isfinite(bottomLevel) ? std::clamp(bottomLevel, 0.0f, 1.0f) : 1.0f;
    uint32_t scale = static_cast<uint32_t>(std::lround((1.0f - level) * 256.0f));
    int bands = StreamBands(long(d.width) * d.height);
    ParallelRows(g.h, bands, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            BlendRow(g.TopRow(t, y), g.BottomRow(b, y), d.Row(g.TargetRow(y)) + g.dr.left, g.w, scale);
    });
    CopyOutside(b, d, g, bands);
    return 0;
}

long CImageConverter::Img_MixAlphaWipeRGB32(const void* incoming, const void* outgoing, const void* map,
                                            const void* map2, void* dst, const tagPicProps* inProps,
                                            const tagPicProps* outProps, const tagPicProps* mapProps,
                                            const tagPicProps* dstProps, int progress, int softness, int border,
                                            int mode, const RECT* srcRect, const RECT* dstRect, int fieldMode) {
    if (!map) map = map2;
    PicView p = PicView::Of(incoming, inProps), q = PicView::Of(outgoing, outProps), d = PicView::Of(dst, dstProps);
    PicView m = PicView::Of(map, mapProps);
    BlendGeometry g;
    if (!m.Valid() || !g.Set(p, q, d, srcRect, dstRect)) return -1;
    const PicRect& sr = g.sr;
    const int w = g.w, h = g.h;
    int soft = 1 + std::clamp(softness, 0, 20) * 6;
    int band = std::clamp(border, 0, 64);
    int pr = std::clamp(progress, 0, 255);
    // The edge runs from below the darkest level to beyond the brightest plus
    // the soft zone and the border, so 0 and 255 show one picture only.
    int edge = pr * (255 + soft + band) / 255 - band;
    bool invert = (mode & 0xFF) != 0;
    // Weights of the incoming picture per map level, worked out once per call.
    uint16_t weight[256];
    uint8_t white[256];
    for (int v = 0; v < 256; ++v) {
        int level = invert ? 255 - v : v;
        int wgt = (edge - level) * 256 / soft;
        weight[v] = static_cast<uint16_t>(std::clamp(wgt, 0, 256));
        white[v] = band > 0 && level >= edge && level < edge + band ? 1 : 0;
    }
    // Map columns for each picture column, once per call.
    int* mapX = reinterpret_cast<int*>(Scratch(3, size_t(w) * sizeof(int)));
    if (!mapX) return -1;
    for (int x = 0; x < w; ++x)
        mapX[x] = std::min(m.width - 1,
                           static_cast<int>(static_cast<long long>(sr.left + x) * m.width / std::max(1, p.width)));
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            int sy = sr.top + y;
            int my = static_cast<int>(static_cast<long long>(sy) * m.height / std::max(1, p.height));
            const uint8_t* mrow = m.Bytes(std::min(my, m.height - 1));
            const uint32_t* prow = g.TopRow(p, y);
            const uint32_t* qrow = g.BottomRow(q, y);
            uint32_t* drow = d.Row(g.TargetRow(y)) + g.dr.left;
            for (int x = 0; x < w; ++x) {
                uint8_t level = mrow[4 * mapX[x]];
                uint32_t a = weight[level], ia = 256 - a;
                uint32_t pp = prow[x], qq = qrow[x];
                uint32_t rb = ((pp & 0x00FF00FFu) * a + (qq & 0x00FF00FFu) * ia) >> 8;
                uint32_t ga = ((pp >> 8) & 0x00FF00FFu) * a + ((qq >> 8) & 0x00FF00FFu) * ia;
                uint32_t v = (rb & 0x00FF00FFu) | (ga & 0xFF00FF00u);
                drow[x] = white[level] ? (v | 0x00FFFFFFu) : v;
            }
        }
    });
    CopyOutside(q, d, g, Bands());
    return 0;
}
