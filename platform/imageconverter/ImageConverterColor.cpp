// Colour operations: processing amplifiers and colour correction.
#include <algorithm>
#include <cmath>

#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PicView.h"
#include "platform/imageconverter/WorkerPool.h"

namespace {

// Changes the colours of 32-bit pictures pixel by pixel, without looking at neighbours. Two tools
// do the work: byte tables for curves that treat each channel on its own, and a fixed-point matrix
// for hue and saturation, which mix the channels. Both are built once per call from the settings
// and then only read by the row bands that ParallelRows hands out. Pictures, and float settings
// where there are some, are checked before the first pixel is written, so a return of -1 leaves
// the pictures as they were.
constexpr double kPi = 3.14159265358979323846;

// An affine colour transform in fixed point: out = (M x in + offset) / 1024,
// with in and out as (R, G, B).
struct ColourMatrix {
    int m[3][3];
    // In 1/1024 units like m, and already holding the 512 that turns the final shift into rounding
    // to nearest.
    int offset[3];
    // True when m is exactly 1024 on the diagonal and 0 elsewhere and each offset is 512; callers
    // then skip the matrix pass.
    bool identity;
};

// RGB -> Y'CbCr (BT.601, full range), scale luma about mid grey, turn and
// scale chroma, and back; everything is linear, so it folds into one matrix.
ColourMatrix YuvMatrix(double brightness, double contrast, double hueRadians, double saturation) {
    const double toY[3] = {0.299, 0.587, 0.114};
    const double toCb[3] = {-0.168736, -0.331264, 0.5};
    const double toCr[3] = {0.5, -0.418688, -0.081312};
    // A turn of the (Cb, Cr) plane by the hue angle, scaled by saturation. The Cb and Cr weights
    // each sum to zero, so greys have no chroma and neither setting tints them.
    double c = std::cos(hueRadians) * saturation, s = std::sin(hueRadians) * saturation;
    double rows[3][3], offs[3];
    // Back to RGB: R = Y + 1.402 Cr, G = Y - 0.344136 Cb - 0.714136 Cr, B = Y + 1.772 Cb.
    const double back[3][2] = {{0.0, 1.402}, {-0.344136, -0.714136}, {1.772, 0.0}};
    for (int o = 0; o < 3; ++o) {
        for (int i = 0; i < 3; ++i) {
            double cb = c * toCb[i] - s * toCr[i];
            double cr = s * toCb[i] + c * toCr[i];
            rows[o][i] = contrast * toY[i] + back[o][0] * cb + back[o][1] * cr;
        }
        // Keeps mid grey in place when contrast changes: with contrast 1.2 the offset is -25.6,
        // and 128 x 1.2 - 25.6 is 128 again. Brightness is a fraction of full scale, so 0.1 adds
        // 25.5.
        offs[o] = 128.0 * (1.0 - contrast) + brightness * 255.0;
    }
    ColourMatrix cm;
    cm.identity = true;
    for (int o = 0; o < 3; ++o) {
        for (int i = 0; i < 3; ++i) {
            // The round trip through Y'CbCr is the identity only up to the
            // precision of its constants; snap it so neutral settings change nothing.
            double ideal = o == i ? 1.0 : 0.0;
            if (std::fabs(rows[o][i] - ideal) < 2e-3) rows[o][i] = ideal;
            cm.m[o][i] = static_cast<int>(std::lround(rows[o][i] * 1024.0));
            if (cm.m[o][i] != (o == i ? 1024 : 0)) cm.identity = false;
        }
        cm.offset[o] = static_cast<int>(std::lround(offs[o] * 1024.0)) + 512;
        if (cm.offset[o] != 512) cm.identity = false;
    }
    return cm;
}

// Each pixel is read whole before it is written, so in and out may be the same row. The top byte
// passes through, and results outside 0..255 are clamped, not wrapped.
void ApplyMatrixRow(const uint32_t* in, uint32_t* out, int n, const ColourMatrix& cm) {
    for (int x = 0; x < n; ++x) {
        uint32_t p = in[x];
        int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        int ro = (cm.m[0][0] * r + cm.m[0][1] * g + cm.m[0][2] * b + cm.offset[0]) >> 10;
        int go = (cm.m[1][0] * r + cm.m[1][1] * g + cm.m[1][2] * b + cm.offset[1]) >> 10;
        int bo = (cm.m[2][0] * r + cm.m[2][1] * g + cm.m[2][2] * b + cm.offset[2]) >> 10;
        out[x] = (p & 0xFF000000u) | (uint32_t(ClampByte(ro)) << 16) | (uint32_t(ClampByte(go)) << 8) | ClampByte(bo);
    }
}

// NaN and infinity have to be stopped here, because the rounding to integers that follows has no
// meaningful result for them.
bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

long CImageConverter::Img_ProcAmpYUV(void* picture, void* scratch, const tagPicProps* props,
                                     const tagPicProps* dstProps, float brightness, float hue, float saturation,
                                     float contrast) {
    PicView p = PicView::Of(picture, props);
    if (!p.Valid() || !Finite({brightness, hue, saturation, contrast})) return -1;
    // Zero is the neutral saturation here: 0 gives a factor of 1, -0.5 or less gives grey, 1 gives
    // three times the chroma. Contrast is neutral at 1, and hue counts full turns, so 0.5 is 180
    // degrees.
    double sat = std::max(0.0, 1.0 + 2.0 * saturation);
    ColourMatrix cm = YuvMatrix(brightness, std::max(0.0f, contrast), hue * 2.0 * kPi, sat);
    if (cm.identity) return 0;
    ParallelRows(p.height, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) ApplyMatrixRow(p.Row(y), p.Row(y), p.width, cm);
    });
    return 0;
}

long CImageConverter::Img_ProcAmpRGB32(const void* src, void* dst, const tagPicProps* srcProps,
                                       const tagPicProps* dstProps, float contrast, float pivot, float brightness,
                                       float hue, float saturation, float gamma, float redGain, float greenGain,
                                       float blueGain) {
    PicView s = PicView::Of(src, srcProps), d = PicView::Of(dst, dstProps);
    if (!s.Valid() || !d.Valid()) return -1;
    if (!Finite({contrast, pivot, brightness, hue, saturation, gamma, redGain, greenGain, blueGain})) return -1;
    int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    // Per-channel curves first (gain, contrast about the pivot, brightness, gamma).
    uint8_t lut[3][256];
    // Blue first, so that table 0 belongs to the lowest byte of a pixel.
    const float gains[3] = {blueGain, greenGain, redGain};
    // Gamma 0 gives exponent 1 and no change; gamma 1 gives 0.5, which lifts 0.25 to 0.5.
    const double exponent = std::pow(2.0, -static_cast<double>(gamma));
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            double x = v / 255.0 * gains[c];
            x = (x - pivot) * contrast + pivot + brightness;
            // The clamp must come before the power: a negative base with a fractional exponent
            // yields NaN.
            x = std::clamp(x, 0.0, 1.0);
            x = std::pow(x, exponent);
            lut[c][v] = ClampByte(static_cast<int>(std::lround(x * 255.0)));
        }
    }
    // Then hue and saturation, which mix the channels.
    ColourMatrix cm = YuvMatrix(0.0, 1.0, hue * kPi, std::max(0.0f, saturation * 2.0f));
    ParallelRows(h, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = s.Row(y);
            uint32_t* out = d.Row(y);
            for (int x = 0; x < w; ++x) {
                uint32_t p = in[x];
                out[x] = (p & 0xFF000000u) | (uint32_t(lut[2][(p >> 16) & 0xFF]) << 16) |
                         (uint32_t(lut[1][(p >> 8) & 0xFF]) << 8) | lut[0][p & 0xFF];
            }
            // Works in place on the row just written, so the matrix sees the values after the
            // curves.
            if (!cm.identity) ApplyMatrixRow(out, out, w, cm);
        }
    });
    return 0;
}

long CImageConverter::Img_ColorCorrectionRGB(void* picture, const void* untouched, const tagPicProps* props,
                                             const tagPicProps* untouchedProps, int red, int green, int blue) {
    PicView p = PicView::Of(picture, props);
    if (!p.Valid()) return -1;
    uint8_t lut[3][256];
    // A shift of 255 already saturates every byte, so the clamp loses nothing and keeps v + add
    // from overflowing. With red at 20, a red of 250 becomes 255. The order is blue, green, red,
    // as the bytes lie in memory.
    const int add[3] = {std::clamp(blue, -255, 255), std::clamp(green, -255, 255), std::clamp(red, -255, 255)};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) lut[c][v] = ClampByte(v + add[c]);
    ParallelRows(p.height, Bands(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint8_t* row = p.Bytes(y);
            for (int x = 0; x < p.width; ++x) {
                row[4 * x] = lut[0][row[4 * x]];
                row[4 * x + 1] = lut[1][row[4 * x + 1]];
                row[4 * x + 2] = lut[2][row[4 * x + 2]];
            }
        }
    });
    return 0;
}
