#pragma once
#include <cmath>
#include <cstdint>

#include "platform/imageconverter/PicView.h"

// x / 255 rounded, exact for 0 <= x <= 65535.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// top over bottom by the top's alpha; the alpha of the result covers both.
inline uint32_t Over(uint32_t top, uint32_t bottom) {
    uint32_t a = top >> 24;
    if (a == 255) return top;
    if (a == 0) return bottom;
    uint32_t ia = 255 - a;
    uint32_t b = Div255((top & 0xFF) * a + (bottom & 0xFF) * ia);
    uint32_t g = Div255(((top >> 8) & 0xFF) * a + ((bottom >> 8) & 0xFF) * ia);
    uint32_t r = Div255(((top >> 16) & 0xFF) * a + ((bottom >> 16) & 0xFF) * ia);
    uint32_t ao = a + Div255((bottom >> 24) * ia);
    return b | (g << 8) | (r << 16) | (ao << 24);
}

// The pixel with its alpha multiplied by k (0..256).
inline uint32_t FadeAlpha(uint32_t p, uint32_t k) { return (p & 0x00FFFFFFu) | ((((p >> 24) * k) >> 8) << 24); }

// Colour channels multiplied by k (0..256), alpha kept.
inline uint32_t Shade(uint32_t p, uint32_t k) {
    uint32_t rb = (((p & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu;
    uint32_t g = (((p & 0x0000FF00u) * k) >> 8) & 0x0000FF00u;
    return (p & 0xFF000000u) | rb | g;
}

// Mixes two pixels by w (0..256) of the second, all four channels, in two
// words of 16-bit lanes.
inline uint32_t LerpPixel(uint32_t p, uint32_t q, uint32_t w) {
    uint32_t iw = 256 - w;
    uint32_t rb = (((p & 0x00FF00FFu) * iw + (q & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t ga = (((p >> 8) & 0x00FF00FFu) * iw + ((q >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ga;
}

// A picture read in shown coordinates (row 0 at the top) with bilinear
// filtering; positions outside the area read as transparent, which gives the
// drawn picture soft edges. Bind after setting the view.
struct PicSampler {
    PicView view;
    PicRect area;
    const uint8_t* top = nullptr;  // shown row 0
    ptrdiff_t step = 0;            // bytes to the next shown row

    void Bind() {
        top = view.topDown ? view.base : view.base + view.stride * (view.height - 1);
        step = view.topDown ? view.stride : -view.stride;
    }
    const uint32_t* ShownRow(int y) const { return reinterpret_cast<const uint32_t*>(top + step * y); }

    uint32_t At(int x, int y) const {
        if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return 0;
        return ShownRow(y)[x];
    }

    // (u, v) in pixels of the shown picture; pixel centres lie at +0.5.
    uint32_t Bilinear(float u, float v) const {
        u -= 0.5f;
        v -= 0.5f;
        if (!(u > -2.0f && v > -2.0f && u < 1e8f && v < 1e8f)) return 0;  // far outside, or not a number
        // Both are above -2 here, so truncating after a shift of 2 floors them.
        int x = static_cast<int>(u + 2.0f) - 2, y = static_cast<int>(v + 2.0f) - 2;
        uint32_t wx = static_cast<uint32_t>((u - float(x)) * 256.0f), wy = static_cast<uint32_t>((v - float(y)) * 256.0f);
        wx = wx > 256 ? 256 : wx;
        wy = wy > 256 ? 256 : wy;
        uint32_t p00, p10, p01, p11;
        if (x >= area.left && x + 1 < area.right && y >= area.top && y + 1 < area.bottom) {
            const uint32_t* r0 = ShownRow(y) + x;
            const uint32_t* r1 = ShownRow(y + 1) + x;
            p00 = r0[0];
            p10 = r0[1];
            p01 = r1[0];
            p11 = r1[1];
        } else {
            if (x + 1 < area.left || x >= area.right || y + 1 < area.top || y >= area.bottom) return 0;
            p00 = At(x, y);
            p10 = At(x + 1, y);
            p01 = At(x, y + 1);
            p11 = At(x + 1, y + 1);
        }
        return LerpPixel(LerpPixel(p00, p10, wx), LerpPixel(p01, p11, wx), wy);
    }

    // Bilinear with the position held inside the area: the edge pixels repeat,
    // so an enlarged picture keeps its colour to the border. Callers fade the
    // border themselves.
    uint32_t BilinearInside(float u, float v) const {
        float lo = float(area.left) + 0.5f, hi = float(area.right) - 0.5f;
        float top = float(area.top) + 0.5f, bottom = float(area.bottom) - 0.5f;
        u = u < lo ? lo : (u > hi ? hi : u);
        v = v < top ? top : (v > bottom ? bottom : v);
        return Bilinear(u, v);
    }

    uint32_t Nearest(float u, float v) const {
        if (!(u > -1.0f && v > -1.0f && u < 1e8f && v < 1e8f)) return 0;
        return At(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
    }
};
