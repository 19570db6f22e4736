#include "platform/imageconverter/BoxBlur.h"

#include <algorithm>
#include <cstring>

#include "platform/imageconverter/WorkerPool.h"

namespace {

void HorizontalRow(const uint32_t* in, uint32_t* out, int w, int r) {
    if (r <= 0) {
        std::memcpy(out, in, size_t(w) * 4);
        return;
    }
    const uint32_t mul = (65536u + (2u * r + 1) / 2) / (2u * r + 1);
    uint32_t s[4] = {0, 0, 0, 0};
    auto add = [&](uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c) s[c] += sign * ((p >> (8 * c)) & 0xFFu);
    };
    for (int i = -r; i <= r; ++i) add(in[std::clamp(i, 0, w - 1)], 1);
    for (int x = 0; x < w; ++x) {
        out[x] = ((s[0] * mul + 32768u) >> 16) | (((s[1] * mul + 32768u) >> 16) << 8) |
                 (((s[2] * mul + 32768u) >> 16) << 16) | (((s[3] * mul + 32768u) >> 16) << 24);
        add(in[std::min(x + r + 1, w - 1)], 1);
        add(in[std::max(x - r, 0)], -1);
    }
}

void VerticalColumns(const PicView& in, const PicView& out, int x0, int x1, int r, uint32_t* sums) {
    int h = in.height;
    if (r <= 0) {
        for (int y = 0; y < h; ++y) std::memcpy(out.Row(y) + x0, in.Row(y) + x0, size_t(x1 - x0) * 4);
        return;
    }
    const uint32_t mul = (65536u + (2u * r + 1) / 2) / (2u * r + 1);
    int w = x1 - x0;
    uint32_t* s = sums + 4 * x0;
    std::fill(s, s + 4 * w, 0u);
    auto addRow = [&](int y, int sign) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(in.Row(std::clamp(y, 0, h - 1)) + x0);
        for (int i = 0; i < 4 * w; ++i) s[i] += sign * row[i];
    };
    for (int i = -r; i <= r; ++i) addRow(i, 1);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = reinterpret_cast<uint8_t*>(out.Row(y) + x0);
        for (int i = 0; i < 4 * w; ++i) row[i] = static_cast<uint8_t>((s[i] * mul + 32768u) >> 16);
        addRow(y + r + 1, 1);
        addRow(y - r, -1);
    }
}

}  // namespace

PicView BoxBlur::Field(const PicView& v, int field) {
    PicView f = v;
    f.base = v.base + v.stride * field;
    f.stride = v.stride * 2;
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
        const PicView& in = pass == 0 ? src : out;
        ParallelRows(h, bands, [&](int first, int last) {
            for (int y = first; y < last; ++y) HorizontalRow(in.Row(y), t.Row(y), w, rx);
        });
        ParallelRows(w, bands, [&](int first, int last) { VerticalColumns(t, out, first, last, ry, columnSums); });
    }
}
