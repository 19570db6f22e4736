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

// A picture read in shown coordinates (row 0 at the top) with bilinear
// filtering; positions outside the area read as transparent, which gives the
// drawn picture soft edges.
struct PicSampler {
    PicView view;
    PicRect area;

    uint32_t At(int x, int y) const {
        if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return 0;
        int row = view.topDown ? y : view.height - 1 - y;
        return view.Row(row)[x];
    }

    // (u, v) in pixels of the shown picture; pixel centres lie at +0.5.
    uint32_t Bilinear(float u, float v) const {
        u -= 0.5f;
        v -= 0.5f;
        float fx = std::floor(u), fy = std::floor(v);
        int x = static_cast<int>(fx), y = static_cast<int>(fy);
        uint32_t wx = static_cast<uint32_t>((u - fx) * 256.0f), wy = static_cast<uint32_t>((v - fy) * 256.0f);
        uint32_t p00 = At(x, y), p10 = At(x + 1, y), p01 = At(x, y + 1), p11 = At(x + 1, y + 1);
        uint32_t out = 0;
        for (int c = 0; c < 32; c += 8) {
            uint32_t top = ((p00 >> c) & 0xFF) * (256 - wx) + ((p10 >> c) & 0xFF) * wx;
            uint32_t bot = ((p01 >> c) & 0xFF) * (256 - wx) + ((p11 >> c) & 0xFF) * wx;
            out |= (((top * (256 - wy) + bot * wy) + 32768) >> 16) << c;
        }
        return out;
    }

    uint32_t Nearest(float u, float v) const {
        return At(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
    }
};
