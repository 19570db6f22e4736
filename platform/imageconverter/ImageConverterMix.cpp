// Layer mixing: alpha blend, cross-fade and the wipe through a grey map.
#include <algorithm>
#include <cmath>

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

bool Prepare(const PicView& a, const PicView& b, const PicView& d, const RECT* srcRect, const RECT* dstRect,
             PicRect& sr, PicRect& dr, int& w, int& h) {
    if (!a.Valid() || !b.Valid() || !d.Valid()) return false;
    sr = PicRect::Clip(srcRect, std::min(a.width, b.width), std::min(a.height, b.height));
    dr = PicRect::Clip(dstRect, d.width, d.height);
    w = std::min(sr.Width(), dr.Width());
    h = std::min(sr.Height(), dr.Height());
    return w > 0 && h > 0;
}

}  // namespace

long CImageConverter::Img_MixARGB(const void* top, const void* bottom, void* dst, const tagPicProps* topProps,
                                  const tagPicProps* bottomProps, const tagPicProps* dstProps, const RECT* srcRect,
                                  const RECT* dstRect) {
    PicView t = PicView::Of(top, topProps), b = PicView::Of(bottom, bottomProps), d = PicView::Of(dst, dstProps);
    PicRect sr, dr;
    int w, h;
    if (!Prepare(t, b, d, srcRect, dstRect, sr, dr, w, h)) return -1;
    bool flip = t.topDown != d.topDown;
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            int dy = flip ? dr.top + h - 1 - y : dr.top + y;
            BlendRow(t.Row(sr.top + y) + sr.left, b.Row(sr.top + y) + sr.left, d.Row(dy) + dr.left, w, 256);
        }
    });
    return 0;
}

long CImageConverter::Img_ConstMixARGB(const void* top, const void* bottom, void* dst, const tagPicProps* topProps,
                                       const tagPicProps* bottomProps, const tagPicProps* dstProps,
                                       const RECT* srcRect, const RECT* dstRect, float bottomLevel, int mode,
                                       void* work1, void* work2) {
    PicView t = PicView::Of(top, topProps), b = PicView::Of(bottom, bottomProps), d = PicView::Of(dst, dstProps);
    PicRect sr, dr;
    int w, h;
    if (!Prepare(t, b, d, srcRect, dstRect, sr, dr, w, h)) return -1;
    float level = std::isfinite(bottomLevel) ? std::clamp(bottomLevel, 0.0f, 1.0f) : 1.0f;
    uint32_t scale = static_cast<uint32_t>(std::lround((1.0f - level) * 256.0f));
    bool flip = t.topDown != d.topDown;
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            int dy = flip ? dr.top + h - 1 - y : dr.top + y;
            BlendRow(t.Row(sr.top + y) + sr.left, b.Row(sr.top + y) + sr.left, d.Row(dy) + dr.left, w, scale);
        }
    });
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
    PicRect sr, dr;
    int w, h;
    if (!m.Valid() || !Prepare(p, q, d, srcRect, dstRect, sr, dr, w, h)) return -1;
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
    bool flip = p.topDown != d.topDown;
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            int sy = sr.top + y;
            int dy = flip ? dr.top + h - 1 - y : dr.top + y;
            int my = static_cast<int>(static_cast<long long>(sy) * m.height / std::max(1, p.height));
            const uint8_t* mrow = m.Bytes(std::min(my, m.height - 1));
            const uint32_t* prow = p.Row(sy) + sr.left;
            const uint32_t* qrow = q.Row(sy) + sr.left;
            uint32_t* drow = d.Row(dy) + dr.left;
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
    return 0;
}
