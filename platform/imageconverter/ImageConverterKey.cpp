// Keys and mattes: border and crop, chroma key, masks and the drop shadow.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PicView.h"
#include "platform/imageconverter/PixelOps.h"
#include "platform/imageconverter/WorkerPool.h"

namespace {

// Colour of a packed 0x00BBGGRR value as a picture word (B, G, R, A).
inline uint32_t FromColorRef(uint32_t c) {
    // Red and blue trade places while green stays put and alpha is forced opaque: 0x00112233
    // becomes 0xFF332211.
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// cb and cr are centred on zero with no 128 offset, so a grey has both near 0 and they run to
// about ±127.5; y runs 0..255.
struct Chroma {
    float cb, cr, y;
};

inline Chroma ToChroma(int r, int g, int b) {
    return {-0.168736f * r - 0.331264f * g + 0.5f * b, 0.5f * r - 0.418688f * g - 0.081312f * b,
            0.299f * r + 0.587f * g + 0.114f * b};
}

// Returns degrees, 0 up to 360. Saturation is the plain spread between the largest and smallest
// channel (0..255), not a ratio. A grey returns hue 0, the same as pure red, so a caller has to
// look at the saturation to tell them apart.
inline float Hue(int r, int g, int b, float& saturation) {
    int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    saturation = float(mx - mn);
    if (mx == mn) return 0.0f;
    float d = float(mx - mn), h;
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    h *= 60.0f;
    // Only reds that lean to blue come out negative: (255, 0, 128) gives about -30 and is returned
    // as about 330.
    return h < 0 ? h + 360.0f : h;
}

// Erodes a matte by n pixels: the minimum over a (2n + 1) square.
void ErodeMatte(uint8_t* matte, uint8_t* tmp, int w, int h, int n) {
    // The square minimum is split into a row pass into tmp and a column pass back into matte,
    // which costs two short scans per pixel instead of a whole square. tmp needs w * h bytes and
    // must not overlap matte. At the borders the window is cut off, so positions beyond the
    // picture do not count as transparent.
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = matte + size_t(y) * w;
        uint8_t* out = tmp + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            uint8_t m = 255;
            for (int i = std::max(0, x - n); i <= std::min(w - 1, x + n); ++i) m = std::min(m, in[i]);
            out[x] = m;
        }
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* out = matte + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            uint8_t m = 255;
            for (int i = std::max(0, y - n); i <= std::min(h - 1, y + n); ++i) m = std::min(m, tmp[size_t(i) * w + x]);
            out[x] = m;
        }
    }
}

// The matte of one row for a single key colour: the distance of each pixel's
// chroma from the key's, turned into alpha. Written without branches so it
// runs as vector code.
struct ChromaMatte {
    // tolerance is the chroma distance up to which alpha stays 0, and gain is the alpha added per
    // unit of distance beyond it.
    float keyCb, keyCr, tolerance, gain;
};

// Forced inline so that the loop is compiled again inside each wrapper, with that wrapper's
// instruction set.
__attribute__((always_inline)) inline void ChromaMatteRowBody(const uint32_t* __restrict in, uint8_t* __restrict m,
                                                              int w, ChromaMatte k) {
    for (int x = 0; x < w; ++x) {
        uint32_t p = in[x];
        float r = float((p >> 16) & 0xFF), g = float((p >> 8) & 0xFF), b = float(p & 0xFF);
        // These weights repeat ToChroma; the key was converted there, so a change in one place
        // must be made in the other or the distances go wrong.
        float dcb = -0.168736f * r - 0.331264f * g + 0.5f * b - k.keyCb;
        float dcr = 0.5f * r - 0.418688f * g - 0.081312f * b - k.keyCr;
        float a = (std::sqrt(dcb * dcb + dcr * dcr) - k.tolerance) * k.gain;
        // The limit has to come before the cast, because converting a float outside the byte range
        // is undefined.
        a = a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
        m[x] = static_cast<uint8_t>(a);
    }
}

// May only run on a processor with AVX2 and FMA, so calls go through ChromaMatteRow, which tests
// for both.
__attribute__((target("avx2,fma"))) void ChromaMatteRowWide(const uint32_t* in, uint8_t* m, int w, ChromaMatte k) {
    ChromaMatteRowBody(in, m, w, k);
}

void ChromaMatteRowPlain(const uint32_t* in, uint8_t* m, int w, ChromaMatte k) { ChromaMatteRowBody(in, m, w, k); }

void ChromaMatteRow(const uint32_t* in, uint8_t* m, int w, ChromaMatte k) {
    using Fn = void (*)(const uint32_t*, uint8_t*, int, ChromaMatte);
    // The processor is tested once, on the first call. Initialising a static local is thread-safe,
    // which matters because the bands call this concurrently.
    static const Fn chosen = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? ChromaMatteRowWide
                                                                                              : ChromaMatteRowPlain;
    chosen(in, m, w, k);
}

// A grey map read at picture positions, stretched to the picture.
struct MapReader {
    PicView map;
    int pictureWidth, pictureHeight;
    uint8_t At(int x, int y) const {
        // The product is taken in 64 bits so it cannot overflow. With a map 100 wide and a picture
        // 400 wide, column 399 reads map column 99; no smoothing is done between samples.
        int mx = static_cast<int>(static_cast<long long>(x) * map.width / pictureWidth);
        int my = static_cast<int>(static_cast<long long>(y) * map.height / pictureHeight);
        // Reads only the first of a pixel's four bytes, which is enough for a grey map as its
        // colour channels are equal.
        return map.Bytes(std::min(my, map.height - 1))[4 * std::min(mx, map.width - 1)];
    }
};

}  // namespace

// left, top, right and bottom are margins to cut away, not corners of a rectangle. The frame is
// drawn inside what remains, covering picture rather than adding to its size.
long CImageConverter::Img_BorderCropARGB(const void* src, const tagPicProps* srcProps, int lineWidth,
                                         int lineHeight, DWORD colour, int reserved, int opacity, int left, int top,
                                         int right, int bottom, int fieldMode, void* dst,
                                         const tagPicProps* dstProps) {
    PicView s = PicView::Of(src, srcProps), d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid()) return -1;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    bool inPlace = src == dst;
    // The far edge cannot fall below the near one, so oversized margins leave an empty area. At
    // width 720, margins 100 and 50 show columns 100..669; margins 500 and 400 give x0 = x1 = 500
    // and show nothing.
    int x0 = std::clamp(left, 0, w), x1 = std::clamp(w - right, x0, w);
    int y0 = std::clamp(top, 0, h), y1 = std::clamp(h - bottom, y0, h);  // shown rows, from the top
    int lw = std::max(0, lineWidth), lh = std::max(0, lineHeight);
    if (fieldMode && lh > 0) lh = (lh + 1) & ~1;  // both fields get the frame
    // The colour is already in picture word order here, so it does not pass through FromColorRef.
    uint32_t frame = 0xFF000000u | (colour & 0x00FFFFFFu);
    uint32_t k = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
    k += k >> 7;  // 255 -> 256
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int row = first; row < last; ++row) {
            // row counts in memory and y counts from the top as shown; the crop and frame tests
            // need y, the pixel access needs row.
            int y = s.topDown ? row : h - 1 - row;
            const uint32_t* in = s.Row(row);
            uint32_t* out = d.Row(d.topDown == s.topDown ? row : h - 1 - row);
            bool inside = y >= y0 && y < y1;
            bool frameRow = inside && (y < y0 + lh || y >= y1 - lh);
            for (int x = 0; x < w; ++x) {
                bool in_ = inside && x >= x0 && x < x1;
                uint32_t p;
                if (!in_) {
                    // When working in place, pixels outside the crop keep their old value; with a
                    // separate target they become fully transparent.
                    if (inPlace) continue;
                    p = 0;
                } else if (frameRow || x < x0 + lw || x >= x1 - lw) {
                    p = frame;
                } else {
                    p = in[x];
                }
                out[x] = k == 256 ? p : FadeAlpha(p, k);
            }
        }
    });
    return 0;
}

// Two bytes per pixel: the first half holds the matte, the second is the work area for ErodeMatte.
// A negative height is accepted and counted by its size.
long CImageConverter::Img_CK_GetRequiredBufferSize(const tagPicProps* props) {
    if (!props || props->width <= 0 || props->height == 0) return 0;
    return static_cast<long>(props->width) * std::abs(props->height) * 2;
}

// Works in two passes over the rows: the first fills the matte, which is then eroded if asked, and
// the second joins it with the colours. extra, when given, must hold the size reported by
// Img_CK_GetRequiredBufferSize.
long CImageConverter::Img_CK_MakeARGBImage(const tagPicProps* props, const void* src, void* dst,
                                           const VM_CHROMA_KEY3* key, void* extra) {
    PicView s = PicView::Of(src, props), d = PicView::Of(dst, props);
    if (!s.Valid() || !d.Valid() || !key || src == dst) return -1;
    VM_CHROMA_KEY3 k = *key;
    int w = s.width, h = s.height;
    uint8_t* matte = static_cast<uint8_t*>(extra);
    if (!matte) matte = Scratch(2, size_t(w) * h * 2);
    if (!matte) return -1;

    uint32_t ka = FromColorRef(k.keyColorA), kb = FromColorRef(k.keyColorB);
    int ar = (ka >> 16) & 0xFF, ag = (ka >> 8) & 0xFF, ab = ka & 0xFF;
    int br = (kb >> 16) & 0xFF, bg = (kb >> 8) & 0xFF, bb = kb & 0xFF;
    Chroma keyChroma = ToChroma(ar, ag, ab);
    float hueSat;
    float hueA = Hue(ar, ag, ab, hueSat), hueB = Hue(br, bg, bb, hueSat);
    float lumaLo = std::min(ToChroma(ar, ag, ab).y, ToChroma(br, bg, bb).y);
    float lumaHi = std::max(ToChroma(ar, ag, ab).y, ToChroma(br, bg, bb).y);
    // Positive matteGain lowers the tolerance, by up to 64, and can take it below zero; then even
    // an exact key match keeps some alpha. Tolerance 30 with gain 50 gives -2, and at softness 50
    // the key colour gets alpha 7.
    float tolerance = float(std::clamp(k.tolerance, 0, 255)) - std::clamp(k.matteGain, -100, 100) * 0.64f;
    // At least 1, so the divisions by it are always defined; softness 100 gives a ramp 129 wide.
    float soft = 1.0f + std::clamp(k.softness, 0, 100) * 1.28f;
    int mode = k.mode;

    // The matte: 0 where the key matches, 255 where it does not.
    ChromaMatte chroma{keyChroma.cb, keyChroma.cr, tolerance, 255.0f / soft};
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = s.Row(y);
            uint8_t* m = matte + size_t(y) * w;
            // Any mode other than 2, 3 and 4 is keyed by chroma distance from keyColorA alone;
            // those three use the range between both key colours.
            if (mode != 2 && mode != 3 && mode != 4) {
                ChromaMatteRow(in, m, w, chroma);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                uint32_t p = in[x];
                int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                float dist;
                if (mode == 2) {
                    // Each channel's distance is 0 inside the range spanned by the two key
                    // colours, else the overshoot: with a range of 100..200, a value of 210 gives
                    // 10. The worst channel decides.
                    int dr = std::max({std::min(ar, br) - r, r - std::max(ar, br), 0});
                    int dg = std::max({std::min(ag, bg) - g, g - std::max(ag, bg), 0});
                    int db = std::max({std::min(ab, bb) - b, b - std::max(ab, bb), 0});
                    dist = float(std::max({dr, dg, db}));
                } else if (mode == 3) {
                    float l = ToChroma(r, g, b).y;
                    dist = std::max({lumaLo - l, l - lumaHi, 0.0f});
                } else if (mode == 4) {
                    float sat, hue = Hue(r, g, b, sat);
                    float lo = std::min(hueA, hueB), hi = std::max(hueA, hueB);
                    // Degrees are scaled so that 180 becomes 255, which puts hue on the same
                    // footing as the other distances: 36 degrees off counts as 51.
                    dist = std::max({lo - hue, hue - hi, 0.0f}) * (255.0f / 180.0f);
                    if (sat < 64.0f) dist += 64.0f - sat;  // greys never match a hue
                } else {
                    Chroma c = ToChroma(r, g, b);
                    float dcb = c.cb - keyChroma.cb, dcr = c.cr - keyChroma.cr;
                    dist = std::sqrt(dcb * dcb + dcr * dcr);
                }
                // With tolerance 20 and softness 50 (soft = 65), a distance of 46 gives 26 / 65 of
                // full alpha, about 102.
                float a = (dist - tolerance) / soft * 255.0f;
                m[x] = static_cast<uint8_t>(std::clamp(a, 0.0f, 255.0f));
            }
        }
    });
    // Has to wait until the whole matte is filled, since each pixel looks at rows from other
    // bands. It widens the keyed-out area into the kept edges, by 16 pixels at most.
    if (k.edgeShrink > 0) ErodeMatte(matte, matte + size_t(w) * h, w, h, std::min(k.edgeShrink, 16));

    // The dominant channel of the key colour is limited in kept pixels, so a
    // green screen does not tint the edges.
    int dominant = ag >= ar && ag >= ab ? 1 : (ab >= ar ? 0 : 2);
    // Scaled to 0..256 so that 100 brings the dominant channel right down to the larger of the
    // other two. At 50, a green key and a pixel of red 80, green 200, blue 60 have an excess of
    // 120, and green drops to 140.
    int spill = std::clamp(k.spillSuppress, 0, 100) * 256 / 100;
    // Listed blue, green, red to match the byte order of a picture word, because the loop below
    // uses the index as the byte position.
    int balance[3] = {std::clamp(k.blueBalance, -100, 100) * 127 / 100,
                      std::clamp(k.greenBalance, -100, 100) * 127 / 100,
                      std::clamp(k.redBalance, -100, 100) * 127 / 100};
    bool invert = k.invertKey != 0, showMatte = k.showMatte != 0;
    bool balanced = balance[0] || balance[1] || balance[2];
    bool spillOn = spill != 0 && mode == 1;
    // dominant is a byte position (0 blue, 1 green, 2 red); the other two follow by wrapping
    // round, so green gives shifts 8, 16 and 0.
    const int shiftD = 8 * dominant, shiftA = 8 * ((dominant + 1) % 3), shiftB = 8 * ((dominant + 2) % 3);
    // XOR with 0xFF equals 255 minus the value, so the inner loops need no branch for inversion.
    const uint32_t invertMask = invert ? 0xFFu : 0u;
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = s.Row(y);
            uint32_t* out = d.Row(y);
            const uint8_t* m = matte + size_t(y) * w;
            if (showMatte) {
                for (int x = 0; x < w; ++x) out[x] = 0xFF000000u | (m[x] ^ invertMask) * 0x010101u;
                continue;
            }
            for (int x = 0; x < w; ++x) {
                uint32_t p = in[x];
                uint32_t alpha = m[x] ^ invertMask;
                // Keying can only take alpha away: what was transparent in the source stays so,
                // even with an inverted key.
                alpha = std::min(alpha, p >> 24);
                if (spillOn) {
                    int dom = int((p >> shiftD) & 0xFF);
                    int other = std::max(int((p >> shiftA) & 0xFF), int((p >> shiftB) & 0xFF));
                    int excess = std::max(0, dom - other);
                    dom -= (excess * spill) >> 8;
                    p = (p & ~(0xFFu << shiftD)) | (uint32_t(dom) << shiftD);
                }
                if (balanced) {
                    uint32_t q = 0;
                    for (int i = 0; i < 3; ++i) q |= uint32_t(ClampByte(int((p >> (8 * i)) & 0xFF) + balance[i])) << (8 * i);
                    // q carries no alpha, which is harmless because the output alpha comes from
                    // the matte.
                    p = q;
                }
                out[x] = (alpha << 24) | (p & 0x00FFFFFFu);
            }
        }
    });
    return 0;
}

// Darkens the picture in place, according to the grey map and the strength; maskB is used only
// when maskA is null.
long CImageConverter::Img_MaskRGB32(void* picture, const void* maskA, const void* maskB, const tagPicProps* props,
                                    const tagPicProps* maskProps, float strength, int mode, const RECT* srcRect,
                                    const RECT* dstRect, int fieldMode) {
    if (!maskA) maskA = maskB;
    PicView p = PicView::Of(picture, props), m = PicView::Of(maskA, maskProps);
    if (!p.Valid() || !m.Valid() || !std::isfinite(strength)) return -1;
    int k = static_cast<int>(std::clamp(strength, 0.0f, 255.0f));
    bool invert = (mode & 1) != 0;
    MapReader map{m, p.width, p.height};
    ParallelRows(p.height, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint32_t* row = p.Row(y);
            for (int x = 0; x < p.width; ++x) {
                int level = map.At(x, y);
                if (invert) level = 255 - level;
                // The factor is 256 where the map is white or the strength is 0, and 0 where it is
                // black at full strength. Black at strength 128 gives 127.
                uint32_t factor = uint32_t((65025 - (255 - level) * k) * 256 / 65025);
                row[x] = Shade(row[x], factor) | 0xFF000000u;
            }
        }
    });
    return 0;
}

// Wipes in place between the picture and a plain fill: darker map levels show the picture first as
// level rises from 0 to 100, or brighter ones first with invert set.
long CImageConverter::Img_HypMaskRGB32(void* picture, const void* maskA, const void* maskB, void* matte,
                                       const tagPicProps* props, const tagPicProps* maskProps, float level,
                                       float softness, int mode, int invert, const RECT* srcRect,
                                       const RECT* dstRect, int fieldMode) {
    if (!maskA) maskA = maskB;
    PicView p = PicView::Of(picture, props), m = PicView::Of(maskA, maskProps);
    if (!p.Valid() || !m.Valid() || !std::isfinite(level) || !std::isfinite(softness)) return -1;
    int soft = 1 + static_cast<int>(std::clamp(softness, 0.0f, 255.0f));
    // The range is longer than 255 by the soft zone, so that level 0 gives pure fill and level 100
    // the pure picture for every map value.
    int edge = static_cast<int>(std::clamp(level, 0.0f, 100.0f) / 100.0f * (255 + soft));
    uint16_t weight[256];
    for (int v = 0; v < 256; ++v) {
        int l = invert ? 255 - v : v;
        // Share of the picture, 0..256. With softness 64 (soft = 65) and level 50, edge is 160:
        // map value 95 gives 256, 128 gives 126 and 200 gives 0.
        weight[v] = static_cast<uint16_t>(std::clamp((edge - l) * 256 / soft, 0, 256));
    }
    uint32_t fill = mode == 1 ? 0xFFFFFFFFu : 0xFF000000u;
    MapReader map{m, p.width, p.height};
    ParallelRows(p.height, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint32_t* row = p.Row(y);
            for (int x = 0; x < p.width; ++x) {
                uint32_t wgt = weight[map.At(x, y)];
                uint32_t px = row[x] | 0xFF000000u;
                // Red and blue are mixed in one word. The two weights add up to 256, so a lane
                // reaches at most 255 * 256, fits 16 bits and cannot carry into its neighbour.
                uint32_t rb = (((px & 0x00FF00FFu) * wgt + (fill & 0x00FF00FFu) * (256 - wgt)) >> 8) & 0x00FF00FFu;
                uint32_t g = (((px & 0x0000FF00u) * wgt + (fill & 0x0000FF00u) * (256 - wgt)) >> 8) & 0x0000FF00u;
                row[x] = 0xFF000000u | rb | g;
            }
        }
    });
    return 0;
}

long CImageConverter::Img_ShadowARGB32(const void* src, void* dst, void* scratch, const tagPicProps* props,
                                       float opacity, int dx, int dy, DWORD colour, int fieldMode) {
    PicView s = PicView::Of(src, props), d = PicView::Of(dst, props);
    // Source and target must differ because the shadow's shape is read from shifted rows and
    // columns, which an in-place run could already have overwritten.
    if (!s.Valid() || !d.Valid() || src == dst || !std::isfinite(opacity)) return -1;
    int w = s.width, h = s.height;
    // This colour is packed as 0xRRGGBBAA, unlike those of the border and the key.
    uint32_t r = (colour >> 24) & 0xFF, g = (colour >> 16) & 0xFF, b = (colour >> 8) & 0xFF, a = colour & 0xFF;
    // An opacity of 50 is full strength, further scaled by the colour's own alpha: 25 with alpha
    // 255 gives 127.
    uint32_t strength = static_cast<uint32_t>(std::clamp(opacity, 0.0f, 50.0f) / 50.0f * a);  // 0..255
    uint32_t shadowRgb = (r << 16) | (g << 8) | b;
    // dx right and dy down as shown; memory rows of a bottom-up picture run upwards.
    int rowShift = s.topDown ? dy : -dy;
    // An even shift keeps each field's shadow on lines of the same field. Clearing the low bit
    // rounds downwards, so 3 becomes 2 and -3 becomes -4.
    if (fieldMode) rowShift &= ~1;
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = s.Row(y);
            int sy = y - rowShift;
            // A row shifted in from beyond the picture has no shape, so it casts no shadow.
            const uint32_t* shape = sy >= 0 && sy < h ? s.Row(sy) : nullptr;
            uint32_t* out = d.Row(y);
            for (int x = 0; x < w; ++x) {
                int sx = x - dx;
                uint32_t sa = shape && sx >= 0 && sx < w ? Div255((shape[sx] >> 24) * strength) : 0;
                out[x] = Over(in[x], shadowRgb | (sa << 24));
            }
        }
    });
    return 0;
}
