// Looks: cross-hatch, moving background, old film, mosaic and halftone.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/imageconverter/BoxBlur.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PicView.h"
#include "platform/imageconverter/PixelOps.h"
#include "platform/imageconverter/WorkerPool.h"

namespace {

// Draws stylised looks on 32-bit pictures. Each look opens its pictures as PicView, answers -1
// when one is unusable, clamps its settings once and hands bands of rows to ParallelRows.
// Cross-hatch and moving background change the picture in place; the others read a source and
// write a target over the size both share. Old film alone keeps state from call to call, a random
// generator and a flicker level, so the same input can give a different frame each time. Its
// random draws stay outside the parallel part, and grain comes from a hash instead.
constexpr double kPi = 3.14159265358979323846;

// Byte 0 counts as blue, byte 1 as green and byte 2 as red. The weights add up to 256, so the
// shift by 8 keeps the result within 0..255.
inline int Luma(uint32_t p) { return int((p & 0xFF) * 29 + ((p >> 8) & 0xFF) * 150 + ((p >> 16) & 0xFF) * 77) >> 8; }

inline uint32_t Grey(int v) { return 0xFF000000u | uint32_t(ClampByte(v)) * 0x010101u; }

// Mixes two pixels, k (0..256) of b.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t k) {
    // Two channels are mixed in one word with an empty byte above each. As the weights sum to 256,
    // a channel reaches at most 255 * 256 = 65280, which fits its 16 bits and cannot spill into
    // the neighbour. k = 0 returns a and k = 256 returns b exactly; a larger k would wrap ik.
    uint32_t ik = 256 - k;
    uint32_t rb = (((a & 0x00FF00FFu) * ik + (b & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu;
    uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * ik + ((b >> 8) & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
}

// A small, fast generator; each instance keeps its own state.
inline uint32_t NextRandom(uint32_t& state) {
    // The state must not be zero: shifts and exclusive ors of zero give zero, so the sequence
    // would never leave it.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Noise from a position and a frame, for grain without a stored pattern.
inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    // The result depends on the arguments alone, so bands can ask for pixels in any order, on any
    // thread, and get the same grain.
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    return h;
}

}  // namespace

// A pixel's new value depends on its own colour and position only, so the bands need no order.
// Lines lie 4 pixels apart at spacing 0 and 20 at 100; spacing 50 gives 4 + 8 = 12. A strength
// below about 0.39 truncates to k = 0 and leaves the picture untouched.
long CImageConverter::Img_CrosshRGB32(void* picture, void* scratch, const tagPicProps* props,
                                      const tagPicProps* scratchProps, float spacing, int reserved1, float strength,
                                      int reserved2) {
    PicView p = PicView::Of(picture, props);
    if (!p.Valid()) return -1;
    int step = 4 + static_cast<int>(std::clamp(spacing, 0.0f, 100.0f) / 100.0f * 16.0f);
    uint32_t k = static_cast<uint32_t>(std::clamp(strength, 0.0f, 100.0f) * 2.56f);
    if (k == 0) return 0;
    int half = step / 2;
    ParallelRows(p.height, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint32_t* row = p.Row(y);
            for (int x = 0; x < p.width; ++x) {
                uint32_t px = row[x];
                int l = Luma(px);
                // d1 is constant along one diagonal, d2 along the other. x - y can be negative and
                // % would keep the sign, so a multiple of step is added first; it covers y - x up
                // to 1024 * step, which is 4096 rows at the tightest spacing.
                int d1 = (x + y) % step, d2 = (x - y + 1024 * step) % step;
                // Darker tones collect more layers of lines.
                bool ink = (l < 204 && d1 == 0) || (l < 153 && d2 == 0) || (l < 102 && d1 == half) ||
                           (l < 51 && d2 == half);
                // A pixel of luma 120 is under 204 and 153 only, so it takes ink where d1 or d2 is
                // 0 but not on the half-step lines. Lerp mixes alpha as well, hence the original
                // alpha is put back afterwards.
                uint32_t drawn = ink ? 0xFF202020u : 0xFFF8F8F0u;
                row[x] = (Lerp(px, drawn, k) & 0x00FFFFFFu) | (px & 0xFF000000u);
            }
        }
    });
    return 0;
}

// Lays the picture over a background computed from position and timeMs alone, so the same time
// redraws the same background. The result is written back opaque.
long CImageConverter::Img_ActBackRGB32(void* picture, void* scratch, const tagPicProps* props,
                                       const tagPicProps* scratchProps, int mode, int timeMs, int reserved1,
                                       int reserved2) {
    PicView p = PicView::Of(picture, props);
    if (!p.Valid()) return -1;
    int w = p.width, h = p.height;
    double t = static_cast<double>(timeMs);
    // Background colour per column and per row, combined per pixel.
    uint8_t* table = Scratch(2, size_t(w + h) * 3 + size_t(w + h));
    if (!table) return -1;
    // The block holds w column bytes, h row bytes, then w + h diagonal bytes, of which x + y
    // reaches at most w + h - 2. The sines are worked out before the bands start, which then only
    // read them.
    uint8_t* colR = table;
    uint8_t* rowG = colR + w;
    uint8_t* diagB = rowG + h;
    for (int x = 0; x < w; ++x) colR[x] = ClampByte(int(128 + 127 * std::sin(x * 0.013 + t * 0.0021)));
    for (int y = 0; y < h; ++y) rowG[y] = ClampByte(int(128 + 127 * std::sin(y * 0.019 + t * 0.0013)));
    for (int i = 0; i < w + h; ++i) diagB[i] = ClampByte(int(128 + 127 * std::sin(i * 0.008 - t * 0.0017)));
    // The patterns move one pixel every 20 ms. Mode 1 shifts x + y, so diagonal stripes 32 steps
    // wide travel; mode 2 shifts x alone, so its 40-pixel checks slide sideways only.
    int shift = static_cast<int>(t / 20.0);
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint32_t* row = p.Row(y);
            for (int x = 0; x < w; ++x) {
                uint32_t back;
                if (mode == 1) {
                    back = ((x + y + shift) / 32) & 1 ? 0xFF2A3F8Fu : 0xFF6A8FD8u;
                } else if (mode == 2) {
                    back = (((x + shift) / 40 + y / 40) & 1) ? 0xFF404040u : 0xFFB0B0B0u;
                } else {
                    back = 0xFF000000u | (uint32_t(colR[x]) << 16) | (uint32_t(rowG[y]) << 8) | diagB[x + y];
                }
                row[x] = Over(row[x], back) | 0xFF000000u;
            }
        }
    });
    return 0;
}

// The film look is built in layers: tone, fade, brightness and grain per pixel in parallel, then
// scratches, dust and hair drawn one after another on the finished target. The source must be
// another picture, because jitter reads rows other than the one being written.
long CImageConverter::Img_OldMovie(const void* src, void* dst, const tagPicProps* srcProps,
                                   const tagPicProps* dstProps, const OldMovieParams* params, int fieldMode) {
    PicView s = PicView::Of(src, srcProps), d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid() || !params || src == dst) return -1;
    OldMovieParams o = *params;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    uint32_t frameSeed = NextRandom(m_noiseSeed);

    int jitter = 0;
    if (o.jitterOn) {
        // Amount 100 on 1080 rows gives a range of 109, so jitter falls within -109..109. Even
        // amount 0 leaves a range of 1. Rows pushed past the top or bottom are clamped below and
        // repeat the edge row.
        int range = std::clamp(o.jitterAmount, 0, 100) * h / 1000 + 1;
        jitter = int(NextRandom(m_noiseSeed) % uint32_t(2 * range + 1)) - range;
        if (fieldMode) jitter &= ~1;  // whole line pairs, so the fields stay apart
    }
    float flicker = 1.0f;
    if (o.flickerOn) {
        float target = 1.0f + ((NextRandom(m_noiseSeed) % 1000) / 1000.0f - 0.5f) * std::clamp(o.flickerAmount, 0, 100) / 250.0f;
        float rate = std::max(0.05f, std::clamp(o.flickerRate, 0, 100) / 100.0f);
        // The level covers only part of the way to its random target, which lies within 0.8..1.2
        // at full amount, so brightness drifts instead of jumping. At rate 100 it takes the target
        // at once.
        m_flicker += (target - m_flicker) * rate;
        flicker = m_flicker;
    }
    int toneK = o.toneOn ? std::clamp(o.toneAmount, 0, 100) * 256 / 100 : 0;
    int warmth = std::clamp(o.toneWarmth, 0, 100);
    int fade = std::clamp(o.fadeLevel, 0, 255);
    int grain = std::clamp(o.grain, 0, 100) * 48 / 100;
    float vStart = std::clamp(o.vignetteSize, 0, 100) / 100.0f;
    float vSoft = std::max(0.05f, std::clamp(o.vignetteSoftness, 0, 100) / 100.0f);
    float vDark = o.vignetteOn ? std::clamp(o.vignetteDarkness, 0, 255) / 255.0f : 0.0f;
    int brightness = static_cast<int>(flicker * 256.0f);
    // norm scales distances so that a corner lies at 1. With size 50 and softness 50 the vignette
    // starts halfway out and is full in the corners. The lower limit of 0.05 on vSoft keeps the
    // division by it defined.
    float cx = w * 0.5f, cy = h * 0.5f, norm = 1.0f / std::sqrt(cx * cx + cy * cy);

    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = s.Row(std::clamp(y + jitter, 0, h - 1));
            uint32_t* out = d.Row(y);
            float dy = (y - cy) * norm;
            for (int x = 0; x < w; ++x) {
                uint32_t px = in[x];
                int b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
                if (toneK) {
                    int l = Luma(px);
                    // Red and green are raised and blue lowered around the luma: luma 100 at
                    // warmth 100 aims for 140, 115 and 75. Values may leave 0..255 from here on;
                    // they are clamped only when written.
                    int tr = l + warmth * 40 / 100, tg = l + warmth * 15 / 100, tb = l - warmth * 25 / 100;
                    r += ((tr - r) * toneK) >> 8;
                    g += ((tg - g) * toneK) >> 8;
                    b += ((tb - b) * toneK) >> 8;
                }
                if (fade) {
                    // The shift is 9, not 8, so even fade 255 moves a channel just under half of
                    // the way to the pale tint.
                    r += ((200 - r) * fade) >> 9;
                    g += ((195 - g) * fade) >> 9;
                    b += ((185 - b) * fade) >> 9;
                }
                int k = brightness;
                if (vDark > 0.0f) {
                    float dx = (x - cx) * norm;
                    float dist = std::sqrt(dx * dx + dy * dy);
                    float v = std::clamp((dist - vStart) / vSoft, 0.0f, 1.0f) * vDark;
                    k = static_cast<int>(k * (1.0f - v));
                }
                // The modulus gives -grain..grain, evenly around zero. The same n goes to all
                // three channels, so grain changes brightness rather than hue, and it is added
                // after the scaling by k, so dark corners keep it.
                int n = grain ? int(Hash(x, y, frameSeed) % uint32_t(2 * grain + 1)) - grain : 0;
                r = ((r * k) >> 8) + n;
                g = ((g * k) >> 8) + n;
                b = ((b * k) >> 8) + n;
                out[x] = (px & 0xFF000000u) | (uint32_t(ClampByte(r)) << 16) | (uint32_t(ClampByte(g)) << 8) |
                         ClampByte(b);
            }
        }
    });

    // Scratches: vertical lines that wander slowly across the whole height.
    if (o.scratchesOn) {
        // At most 6 scratches; a density of 16 or less truncates to none.
        int count = std::clamp(o.scratchDensity, 0, 100) * 6 / 100;
        uint32_t colour = o.scratchesLight ? 0xFFE8E8E0u : 0xFF202018u;
        for (int i = 0; i < count; ++i) {
            int x0 = int(NextRandom(m_noiseSeed) % uint32_t(w));
            int width = 1 + int(NextRandom(m_noiseSeed) % 2u);
            float wave = (NextRandom(m_noiseSeed) % 100) / 100.0f * 6.0f;
            for (int y = 0; y < h; ++y) {
                int x = x0 + int(wave * std::sin(y * 0.01f + i));
                for (int j = 0; j < width; ++j)
                    if (x + j >= 0 && x + j < w) d.Row(y)[x + j] = Lerp(d.Row(y)[x + j], colour, 180);
            }
        }
    }
    // Dust: small specks at new places every frame.
    if (o.dustOn) {
        int count = std::clamp(o.dustAmount, 0, 100) * 40 / 100;
        for (int i = 0; i < count; ++i) {
            int x0 = int(NextRandom(m_noiseSeed) % uint32_t(w)), y0 = int(NextRandom(m_noiseSeed) % uint32_t(h));
            int radius = 1 + int(NextRandom(m_noiseSeed) % 3u);
            uint32_t colour = NextRandom(m_noiseSeed) & 1 ? 0xFF101010u : 0xFFF0F0F0u;
            // The square around the speck is cut to the picture, so no pixel outside is touched;
            // the distance test then rounds it.
            for (int y = std::max(0, y0 - radius); y <= std::min(h - 1, y0 + radius); ++y)
                for (int x = std::max(0, x0 - radius); x <= std::min(w - 1, x0 + radius); ++x)
                    if ((x - x0) * (x - x0) + (y - y0) * (y - y0) <= radius * radius)
                        d.Row(y)[x] = (colour & 0x00FFFFFFu) | (d.Row(y)[x] & 0xFF000000u);
        }
    }
    // A hair caught in the gate now and then.
    if (std::clamp(o.hairChance, 0, 100) > int(NextRandom(m_noiseSeed) % 100u)) {
        // The chance is compared with a draw of 0..99, so 0 never passes and 100 always does. The
        // hair is plotted point by point, a quarter of the height long with a sideways sway of up
        // to 8 pixels, and points outside are dropped.
        float x0 = float(NextRandom(m_noiseSeed) % uint32_t(w)), y0 = float(NextRandom(m_noiseSeed) % uint32_t(h));
        float angle = (NextRandom(m_noiseSeed) % 628) / 100.0f;
        int length = h / 4;
        for (int i = 0; i < length; ++i) {
            float t = float(i);
            int x = int(x0 + std::cos(angle) * t + 8.0f * std::sin(t * 0.05f));
            int y = int(y0 + std::sin(angle) * t);
            if (x >= 0 && x < w && y >= 0 && y < h) d.Row(y)[x] = (d.Row(y)[x] & 0xFF000000u) | 0x00141414u;
        }
    }
    return 0;
}

// Replaces each block by its mean, alpha included. A block is summed in full before it is filled,
// and blocks do not overlap, so the bands are independent.
long CImageConverter::Img_Mosaic(const void* src, void* dst, const tagPicProps* srcProps,
                                 const tagPicProps* dstProps, int blockSize, int reserved, int fieldMode) {
    PicView s = PicView::Of(src, srcProps), d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid()) return -1;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    // With fields, each one is treated as a picture of half the height. Its blocks get half the
    // rows, so block size 16 becomes 8 field rows, which still span 16 rows of the frame.
    int fields = fieldMode != 0 && h >= 4 ? 2 : 1;
    int bx = std::max(1, blockSize);
    int by = std::max(1, blockSize / fields);
    s.width = d.width = w;
    s.height = d.height = h;
    for (int f = 0; f < fields; ++f) {
        PicView fs = fields == 1 ? s : BoxBlur::Field(s, f), fd = fields == 1 ? d : BoxBlur::Field(d, f);
        int blocksDown = (fs.height + by - 1) / by;
        ParallelRows(blocksDown, Bands(), [&](int first, int last) {
            for (int bRow = first; bRow < last; ++bRow) {
                int y0 = bRow * by, y1 = std::min(fs.height, y0 + by);
                for (int x0 = 0; x0 < w; x0 += bx) {
                    int x1 = std::min(w, x0 + bx);
                    uint32_t sum[4] = {0, 0, 0, 0};
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x) {
                            uint32_t p = fs.Row(y)[x];
                            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                        }
                    // Blocks at the right and bottom edges may be cut short, so the real pixel
                    // count is the divisor. Adding n / 2 rounds to nearest: a sum of 10 over 4
                    // pixels gives 12 / 4 = 3. The 32-bit sums hold blocks of up to about 16.8
                    // million pixels.
                    uint32_t n = uint32_t((y1 - y0) * (x1 - x0)), mean = 0;
                    for (int c = 0; c < 4; ++c) mean |= ((sum[c] + n / 2) / n) << (8 * c);
                    for (int y = y0; y < y1; ++y) std::fill(fd.Row(y) + x0, fd.Row(y) + x1, mean);
                }
            }
        });
    }
    return 0;
}

// Prints each channel, or the luma alone, as dots on a turned grid. Cells measure 4 to 26 pixels
// and the whole set of screens turns in steps of 15 degrees. mixPercent brings the source back: 0
// shows pure print, 100 the source colours.
long CImageConverter::Img_HalfTone(const void* src, void* dst, const tagPicProps* srcProps,
                                   const tagPicProps* dstProps, int colour, int cellStep, int angleStep,
                                   int mixPercent, int fieldMode) {
    PicView s = PicView::Of(src, srcProps), d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid() || src == dst) return -1;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    float cell = 4.0f + 2.0f * std::clamp(cellStep, 0, 11);
    double base = std::clamp(angleStep, 0, 11) * 15.0 * kPi / 180.0;
    uint32_t keep = static_cast<uint32_t>(std::clamp(mixPercent, 0, 100) * 256 / 100);
    // Screens for blue, green, red (yellow, magenta and cyan ink) and for black.
    const double offsets[3] = {0.0, 75.0 * kPi / 180.0, 15.0 * kPi / 180.0};
    float cosA[4], sinA[4];
    for (int i = 0; i < 3; ++i) {
        cosA[i] = static_cast<float>(std::cos(base + offsets[i]));
        sinA[i] = static_cast<float>(std::sin(base + offsets[i]));
    }
    cosA[3] = static_cast<float>(std::cos(base + 45.0 * kPi / 180.0));
    sinA[3] = static_cast<float>(std::sin(base + 45.0 * kPi / 180.0));
    const float inv = 1.0f / cell;
    // Coverage of a dot at a distance from its cell centre (0 centre, 1 corner).
    auto covered = [&](int screen, float x, float y, int value) {
        // The point is turned into the screen's grid and measured in cells; the fractions less 0.5
        // give its offset from the cell centre. A corner gives (0.25 + 0.25) * 2 = 1, so value 0,
        // ink 1, covers everything. Value 255 has no ink and is ruled out separately, or the exact
        // centre would still print.
        float u = (x * cosA[screen] + y * sinA[screen]) * inv, v = (y * cosA[screen] - x * sinA[screen]) * inv;
        float du = u - std::floor(u) - 0.5f, dv = v - std::floor(v) - 0.5f;
        float dist = (du * du + dv * dv) * 2.0f;
        float ink = (255 - value) / 255.0f;
        return ink > 0.0f && dist <= ink;  // solid black covers the whole cell
    };
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = s.Row(y);
            uint32_t* out = d.Row(y);
            // Both rows of a pair use the same grid position, so the two fields carry the same dot
            // shapes.
            float fy = float(fieldMode ? (y & ~1) : y);
            for (int x = 0; x < w; ++x) {
                uint32_t p = in[x], printed;
                if (colour) {
                    printed = 0;
                    for (int c = 0; c < 3; ++c) {
                        int v = (p >> (8 * c)) & 0xFF;
                        printed |= (covered(c, float(x), fy, v) ? 0u : 255u) << (8 * c);
                    }
                } else {
                    printed = covered(3, float(x), fy, Luma(p)) ? 0x000000u : 0xFFFFFFu;
                }
                printed |= p & 0xFF000000u;
                out[x] = (Lerp(printed, p, keep) & 0x00FFFFFFu) | (p & 0xFF000000u);
            }
        }
    });
    return 0;
}
