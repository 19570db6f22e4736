// Transforms that draw a picture onto another: perspective, page curl and
// picture in picture. Each works backwards from every target pixel to the
// source point it shows, in shown coordinates (row 0 at the top).
#include <algorithm>
#include <cmath>

#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PicView.h"
#include "platform/imageconverter/PixelOps.h"
#include "platform/imageconverter/WorkerPool.h"

namespace {

// Draws a source picture, moved or bent, into a rectangle of a target. Each transform first calls
// TransformFrame::Setup, which checks the pictures and fixes the areas, field handling and write
// mode; nothing else in the frame may be used if it fails. Parameters are then turned into two
// sets of ready values, and FieldIndex picks one for each target row. Bands of rows run in
// parallel, reading these shared values and writing only their own rows: a pixel is mapped back,
// sampled into a layer, and stored or blended by Put.
constexpr double kPi = 3.14159265358979323846;

// What every transform shares: the source sampler, the target area, and the
// choice of the per-field value set for a target row.
struct TransformFrame {
    PicSampler source;
    // Indexed by the parity of the shown row, whereas the parameter sets are indexed by field
    // order through FieldIndex. The two agree only when the first field holds the even rows.
    PicSampler fieldSource[2];  // the source's shown rows of one parity, for interlaced drawing
    PicView target;
    PicRect area;       // target area, shown coordinates
    bool replace;       // write the layer instead of drawing over the target
    bool perField;
    int firstFieldParity;
    bool nearest;

    // Source and target must differ, because a target pixel may read any part of the source while
    // other bands write. The order inside matters too: the field samplers are copies of source, so
    // its view, binding and area have to be complete before the loop.
    bool Setup(const void* src, const tagPicProps* srcProps, const RECT* srcRect, void* dst,
               const tagPicProps* dstProps, const RECT* dstRect, int fieldOrder, int scaleFlag, int interpolation,
               bool gpu) {
        source.view = PicView::Of(src, srcProps);
        target = PicView::Of(dst, dstProps);
        if (!source.view.Valid() || !target.Valid() || src == dst) return false;
        source.Bind();
        source.area = ShownRect(srcRect, source.view);
        area = ShownRect(dstRect, target);
        if (source.area.Empty() || area.Empty()) return false;
        replace = gpu;
        // Both arguments must be non-zero, otherwise the picture is handled as one whole frame
        // with parameter set 0.
        perField = fieldOrder != 0 && scaleFlag != 0;
        firstFieldParity = fieldOrder == 2 ? 1 : 0;
        nearest = interpolation == 1;
        for (int p = 0; p < 2; ++p) {
            // Rows p, p + 2, ... as a picture of their own.
            PicSampler& fs = fieldSource[p];
            fs = source;
            fs.top = source.top + source.step * p;
            fs.step = source.step * 2;
            // Rounds up to the first row of parity p at or after the limit. For shown rows 3..7
            // (top 3, bottom 8), parity 0 gets field rows 2..3, which are rows 4 and 6, and parity
            // 1 gets field rows 1..3, which are rows 3, 5 and 7.
            fs.area.top = (source.area.top - p + 1) / 2;
            fs.area.bottom = (source.area.bottom - p + 1) / 2;
        }
        return true;
    }

    // Rectangles index memory rows; the transforms think in shown rows.
    static PicRect ShownRect(const RECT* r, const PicView& v) {
        PicRect m = PicRect::Clip(r, v.width, v.height);
        if (v.topDown) return m;
        PicRect s = m;
        // The last memory row is shown first, so the range is mirrored: in a picture of 100 rows,
        // memory rows 10..30 become shown rows 70..90. TargetRow undoes the same mirroring when a
        // row is written.
        s.top = v.height - m.bottom;
        s.bottom = v.height - m.top;
        return s;
    }

    int FieldIndex(int shownRow) const { return perField && (shownRow & 1) != firstFieldParity ? 1 : 0; }

    uint32_t* TargetRow(int shownRow) const {
        return target.Row(target.topDown ? shownRow : target.height - 1 - shownRow);
    }

    uint32_t Sample(float u, float v) const { return nearest ? source.Nearest(u, v) : source.Bilinear(u, v); }

    // The sample for a target row: interlaced, the row's own field of the
    // source is read, so the two moments of a frame never blend.
    const PicSampler& SamplerFor(int shownRow) const { return perField ? fieldSource[shownRow & 1] : source; }
    float FieldV(float v, int shownRow) const {
        // Row centres lie at .5 in both systems. Row 5 of the frame has its centre at 5.5 and odd
        // parity, so it gives (5.5 - 0.5 - 1) * 0.5 + 0.5 = 2.5, the centre of field row 2, which
        // is row 5 again.
        return perField ? (v - 0.5f - float(shownRow & 1)) * 0.5f + 0.5f : v;
    }
    // The same shownRow must choose the sampler and convert v; mixing parities would shift the
    // sample by a row.
    uint32_t SampleFor(int shownRow, float u, float v) const {
        const PicSampler& s = SamplerFor(shownRow);
        float fv = FieldV(v, shownRow);
        return nearest ? s.Nearest(u, fv) : s.Bilinear(u, fv);
    }
    // For callers that soften the picture's edge themselves, as the perspective does with its
    // coverage.
    uint32_t SampleInsideFor(int shownRow, float u, float v) const {
        const PicSampler& s = SamplerFor(shownRow);
        float fv = FieldV(v, shownRow);
        return nearest ? s.Nearest(u, fv) : s.BilinearInside(u, fv);
    }

    void Put(uint32_t* row, int x, uint32_t layer) const { row[x] = replace ? layer : Over(layer, row[x]); }
};

// Shown aspect of one pixel (its width over its height); 1 when unknown.
double PixelAspect(double pictureAspect, int width, int height) {
    // Written as a negated comparison so that NaN also ends up at 1. An aspect of 16:9 on 720 x
    // 576 gives 1.778 * 576 / 720, about 1.42.
    if (!(pictureAspect > 0.01) || width <= 0 || height <= 0) return 1.0;
    return pictureAspect * height / width;
}

// Used before clamping, because std::clamp lets NaN through and a later conversion to an integer
// would be undefined.
inline double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// Undoes shift, tilt, rotation and scale, in that order, for each target pixel. Horizontal
// distances are worked in square units, multiplied by the pixel aspect, so a rotation does not
// distort the picture on non-square pixels.
long CImageConverter::Img_PerspectiveCoeffARGB(const void* src, const tagPicProps* srcProps, const RECT* srcRect,
                                               int fieldOrder, int scaleFlag, int interpolation, void* dst,
                                               const tagPicProps* dstProps, const RECT* dstRect,
                                               const PerspectiveParams* params) {
    if (!params) return -1;
    TransformFrame f;
    if (!f.Setup(src, srcProps, srcRect, dst, dstProps, dstRect, fieldOrder, scaleFlag, interpolation, m_gpu))
        return -1;
    PerspectiveParams p = *params;
    int tw = f.area.Width(), th = f.area.Height();
    double pa = PixelAspect(p.aspect, tw, th);
    // Per field: the inverse of  target = shift + tilt(rotate(scale(source))).
    struct Inverse {
        double cosA, sinA, sx, sy, tiltX, tiltY, shiftX, shiftY;
        uint32_t fade;
        bool visible;
        float pixelsX, pixelsY;  // target pixels per source pixel, for the edge
    } inv[2];
    for (int i = 0; i < 2; ++i) {
        double zoom = Finite(p.zoom[i], 1.0);
        double sx = zoom * Finite(p.scaleX[i], 1.0), sy = zoom * Finite(p.scaleY[i], 1.0);
        double angle = Finite(p.rotation[i], 0.0);
        double transparency = std::clamp(Finite(p.transparency[i], 0.0), 0.0, 1.0);
        // Shifts are thousandths of the target area: shiftY 100 on 1080 rows moves the picture by
        // 108. A transparency of 0.25 gives a fade of 192 out of 256. A scale of zero could not be
        // inverted, so such a field is marked invisible and the pixel loop draws none of it.
        inv[i] = {std::cos(angle),
                  std::sin(angle),
                  sx,
                  sy,
                  Finite(p.tiltX[i], 0.0),
                  Finite(p.tiltY[i], 0.0),
                  Finite(p.shiftX[i], 0.0) / 1000.0 * tw * pa,
                  Finite(p.shiftY[i], 0.0) / 1000.0 * th,
                  static_cast<uint32_t>(std::lround((1.0 - transparency) * 256.0)),
                  std::fabs(sx) > 1e-9 && std::fabs(sy) > 1e-9,
                  0.0f,
                  0.0f};
    }
    double tcx = f.area.left + tw * 0.5, tcy = f.area.top + th * 0.5;
    // At zoom 1 a source pixel covers a target pixel: a picture handed over at
    // its own size (unscaled clips) keeps that size, centred.
    const double toSrcX = 1.0, toSrcY = 1.0;
    for (auto& m : inv) {
        m.pixelsX = static_cast<float>(std::max(1e-6, std::fabs(m.sx) / toSrcX));
        m.pixelsY = static_cast<float>(std::max(1e-6, std::fabs(m.sy) / toSrcY));
    }
    const float areaL = float(f.source.area.left), areaR = float(f.source.area.right);
    const float areaT = float(f.source.area.top), areaB = float(f.source.area.bottom);
    double scx = f.source.area.left + f.source.area.Width() * 0.5;
    double scy = f.source.area.top + f.source.area.Height() * 0.5;
    // Tiles of 32 x 64 target pixels: a turned picture is read across many
    // rows, and a tile keeps the rows it reads in the cache.
    constexpr int kTileRows = 32, kTileColumns = 64;
    // Rounded up, so a last, shorter tile takes the rest: 1080 rows make 34 tiles, the last with
    // 24 rows. Bands are cut between tiles, so no two workers share a row.
    int tileRows = (th + kTileRows - 1) / kTileRows;
    ParallelRows(tileRows, Bands(), [&](int firstTile, int lastTile) {
        for (int tile = firstTile; tile < lastTile; ++tile) {
            int r0 = tile * kTileRows, r1 = std::min(th, r0 + kTileRows);
            for (int x0 = f.area.left; x0 < f.area.right; x0 += kTileColumns) {
                int x1 = std::min(f.area.right, x0 + kTileColumns);
                for (int r = r0; r < r1; ++r) {
                    int y = f.area.top + r;
                    const Inverse& m = inv[f.FieldIndex(y)];
                    uint32_t* row = f.TargetRow(y);
                    // Everything but the division is linear along the row.
                    const float Y = float(y + 0.5 - tcy - m.shiftY);
                    // X0 belongs to the tile's first column and i counts from there. Each pixel is
                    // computed from X0 afresh rather than by adding up steps, so float error does
                    // not build up along a row.
                    const float X0 = float((x0 + 0.5 - tcx) * pa - m.shiftX), dX = float(pa);
                    // Tilting divides a point by 1 + tiltX * x + tiltY * y. Solved for the source
                    // point, this becomes a division of the target point by 1 - tiltX * X - tiltY
                    // * Y, the denominator kept here.
                    const float d0 = float(1.0 - m.tiltX * X0 - m.tiltY * Y), dd = float(-m.tiltX * pa);
                    // The rotation is turned back first, then the scale divided out; the
                    // horizontal terms also divide by pa to return from square units to source
                    // pixels.
                    const float ux = float(m.cosA / m.sx / pa * toSrcX), uy = float(m.sinA / m.sx / pa * toSrcX);
                    const float vx = float(-m.sinA / m.sy * toSrcY), vy = float(m.cosA / m.sy * toSrcY);
                    const float cu = float(scx), cv = float(scy);
                    for (int x = x0, i = 0; x < x1; ++x, ++i) {
                        uint32_t layer = 0;
                        float denom = d0 + dd * i;
                        // A denominator at or below zero lies on or past the horizon of the tilted
                        // plane, where the mapping would fold back and show the picture a second
                        // time.
                        if (m.visible && denom > 1e-6f) {
                            float w = 1.0f / denom;
                            float xr = (X0 + dX * i) * w, yr = Y * w;
                            float u = xr * ux + yr * uy + cu, v = xr * vx + yr * vy + cv;
                            // Coverage: the distance to the picture's edge in
                            // target pixels, so the edge is soft over one pixel
                            // whatever the scale.
                            float edge = std::min(std::min(u - areaL, areaR - u) * m.pixelsX,
                                                  std::min(v - areaT, areaB - v) * m.pixelsY) + 0.5f;
                            if (edge > 0.0f) {
                                layer = f.SampleInsideFor(y, u, v);
                                // A pixel centre exactly on the picture's edge has edge 0.5 and
                                // gets half the fade, 128 when opaque; from half a target pixel
                                // inside it gets all of it.
                                uint32_t k = edge >= 1.0f ? m.fade : static_cast<uint32_t>(edge * m.fade);
                                if (k != 256) layer = FadeAlpha(layer, k);
                            }
                        }
                        // When replacing, empty layers must be written too, or old target pixels
                        // would stay visible around the picture. When blending they are skipped.
                        if (f.replace || layer) f.Put(row, x, layer);
                    }
                }
            }
        }
    });
    return 0;
}

// Rolls the page around a cylinder that moves across it. s is a pixel's distance along the turn
// direction and c the line where the paper leaves the flat; delta = s - c decides whether the
// pixel sees the flat side, the roll or the uncovered area behind it.
long CImageConverter::Img_PageCurlARGB(const void* src, const tagPicProps* srcProps, const RECT* srcRect,
                                       int fieldOrder, int scaleFlag, int interpolation, void* dst,
                                       const tagPicProps* dstProps, const RECT* dstRect,
                                       const PageCurlParams* params) {
    if (!params) return -1;
    TransformFrame f;
    if (!f.Setup(src, srcProps, srcRect, dst, dstProps, dstRect, fieldOrder, scaleFlag, interpolation, m_gpu))
        return -1;
    PageCurlParams p = *params;
    int tw = f.area.Width(), th = f.area.Height();
    double pa = PixelAspect(p.aspect, tw, th);
    double widthSq = tw * pa;  // the page in square units
    double toSrcX = f.source.area.Width() / double(tw), toSrcY = f.source.area.Height() / double(th);
    uint32_t back = 0xFF000000u | (uint32_t(ClampByte(int(std::clamp(p.backRed, 0.0f, 1.0f) * 255))) << 16) |
                    (uint32_t(ClampByte(int(std::clamp(p.backGreen, 0.0f, 1.0f) * 255))) << 8) |
                    ClampByte(int(std::clamp(p.backBlue, 0.0f, 1.0f) * 255));
    double light = std::clamp(p.light, 0, 100) / 100.0;
    struct Curl {
        double dx, dy, c, r, shadowWidth;
        uint32_t shadowAlpha;
        double smin, smax;
    } curl[2];
    for (int i = 0; i < 2; ++i) {
        double angle = Finite(p.angle[i], 0.0) / 100.0;
        double dx = std::cos(angle), dy = std::sin(angle);
        double xs[4] = {0, widthSq, 0, widthSq}, ys[4] = {0, 0, double(th), double(th)};
        double smin = 1e30, smax = -1e30;
        for (int k = 0; k < 4; ++k) {
            // Projecting the four corners on the turn direction gives the span the curl has to
            // cross, whatever the angle.
            double s = xs[k] * dx + ys[k] * dy;
            smin = std::min(smin, s);
            smax = std::max(smax, s);
        }
        // A radius of 1 on 1080 rows is 108 units. The minimum of 1 keeps the divisions by r
        // defined.
        double r = std::max(1.0, std::clamp(Finite(p.radius[i], 1.0), 0.05, 5.0) * th / 10.0);
        double progress = std::clamp(Finite(p.progress[i], 0.0), 0.0, 1.0);
        // Progress 0 puts the line at the far corner, so the page is flat. Progress 1 puts it half
        // a circumference before the near corner, so the whole page has turned over and left the
        // area. For a span of 0..1920 with r = 108, progress 0.5 gives c = 1920 - 0.5 * 2259.3,
        // about 790.
        double c = smax - progress * (smax - smin + kPi * r);
        double shadow = std::clamp(Finite(p.shadow[i], 0.0), 0.0, 2.0) / 2.0;
        curl[i] = {dx, dy, c, r, r * 0.6, static_cast<uint32_t>(shadow * 160.0), smin, smax};
    }
    // Where a point of the page along the turn direction lands as a sample of the source.
    auto sampleAt = [&](int row, double x, double y, double along, const Curl& k, bool& inside) {
        // Moves from the pixel to the point of the flat page it shows, still in square units, and
        // only then converts to source pixels. Outside the page the answer is 0 and inside is
        // false, which callers use to look at the next layer of paper down.
        double qx = x + along * k.dx, qy = y + along * k.dy;
        double u = qx / pa * toSrcX + f.source.area.left, v = qy * toSrcY + f.source.area.top;
        inside = qx >= 0 && qx < widthSq && qy >= 0 && qy < th;
        return inside ? f.SampleFor(row, static_cast<float>(u), static_cast<float>(v)) : 0u;
    };
    ParallelRows(th, Bands(), [&](int first, int last) {
        for (int rr = first; rr < last; ++rr) {
            int y = f.area.top + rr;
            const Curl& k = curl[f.FieldIndex(y)];
            uint32_t* row = f.TargetRow(y);
            double py = rr + 0.5;
            for (int x = f.area.left; x < f.area.right; ++x) {
                double px = (x - f.area.left + 0.5) * pa;
                double s = px * k.dx + py * k.dy;
                double delta = s - k.c;
                uint32_t layer = 0;
                bool inside = false;
                if (delta < 0) {
                    // Flat: the turned-back part lies over the page here, else the page itself.
                    double along = k.c + kPi * k.r - delta - s;
                    // Paper past the roll has used up half a circumference and runs backwards.
                    // With c = 800, r = 100 and s = 700, the sheet on top here is page position
                    // 800 + 314 + 100 = 1214, so along is 514.
                    uint32_t over = sampleAt(y, px, py, along, k, inside);
                    if (inside && (over >> 24))
                        layer = (Shade(back, static_cast<uint32_t>(256 * (1.0 - 0.15 * light))) & 0x00FFFFFFu) |
                                (over & 0xFF000000u);
                    else
                        layer = sampleAt(y, px, py, 0.0, k, inside);
                } else if (delta <= k.r) {
                    // Two points of the roll lie over one pixel, at arc lengths r * theta and r *
                    // (pi - theta). With delta 50 and r 100, theta is 0.524 and they are 52 and
                    // 262 past c. The farther one is on top, so it is tried first; the lower one
                    // shows where the page has already ended or is transparent.
                    double theta = std::asin(std::min(1.0, delta / k.r));
                    double top = k.c + k.r * (kPi - theta) - s;
                    uint32_t over = sampleAt(y, px, py, top, k, inside);
                    if (inside && (over >> 24)) {
                        double shade = 1.0 - light * 0.5 * (1.0 - std::cos(theta));
                        // The back takes its colour from the parameters but its alpha from the
                        // page, so holes in the picture are holes in the back as well.
                        layer = (Shade(back, static_cast<uint32_t>(256 * shade)) & 0x00FFFFFFu) | (over & 0xFF000000u);
                    } else {
                        double under = k.c + k.r * theta - s;
                        layer = sampleAt(y, px, py, under, k, inside);
                        // Seen from inside the roll, the page darkens towards the outer edge, down
                        // to 40 percent at full light.
                        layer = Shade(layer, static_cast<uint32_t>(256 * (1.0 - light * 0.6 * delta / k.r)));
                    }
                } else if (delta < k.r + k.shadowWidth && k.shadowAlpha) {
                    // t falls from 1 at the roll to 0 at the end of the shadow, and squaring it
                    // softens the end: full shadow starts at alpha 160 and has 40 left halfway.
                    // Nothing is cast past smax, the far corner of the page.
                    double t = 1.0 - (delta - k.r) / k.shadowWidth;
                    if (s <= k.smax) layer = static_cast<uint32_t>(k.shadowAlpha * t * t) << 24;
                }
                if (f.replace || layer) f.Put(row, x, layer);
            }
        }
    });
    return 0;
}

// Shows a scaled and cropped picture with a frame and a shadow. Each pixel is mapped back to
// full-size coordinates, where the picture would fill the whole target area, and is classified
// there; only picture pixels are converted further to the source.
long CImageConverter::Img_GeomRGB32(const void* src, const tagPicProps* srcProps, const RECT* srcRect,
                                    int fieldOrder, int scaleFlag, int interpolation, void* dst,
                                    const tagPicProps* dstProps, const RECT* dstRect, const GeomParams* params) {
    if (!params) return -1;
    TransformFrame f;
    if (!f.Setup(src, srcProps, srcRect, dst, dstProps, dstRect, fieldOrder, scaleFlag, interpolation, m_gpu))
        return -1;
    GeomParams p = *params;
    int tw = f.area.Width(), th = f.area.Height();
    double toSrcX = f.source.area.Width() / double(tw), toSrcY = f.source.area.Height() / double(th);
    uint32_t fade = static_cast<uint32_t>(std::lround((1.0 - std::clamp(Finite(p.transparency, 0.0), 0.0, 100.0) / 100.0) * 256));
    int border = std::clamp(p.borderWidth, 0, 200);
    int shadow = std::clamp(p.shadowOffset, 0, 200);
    struct Place {
        double scale, cx, cy, x0, x1, y0, y1;  // picture area in full-size coordinates
        uint32_t frame;
    } place[2];
    const float* colours[2] = {p.colour1, p.colour2};
    const float posX[2] = {p.posX1, p.posX2}, posY[2] = {p.posY1, p.posY2};
    const float cropX[2] = {p.cropX1, p.cropX2}, cropY[2] = {p.cropY1, p.cropY2};
    for (int i = 0; i < 2; ++i) {
        double scale = std::clamp(Finite(p.size[i], 100.0), 0.0, 1000.0) / 100.0;
        // The crop is taken from both opposite sides: 10 percent of 1920 leaves columns 192..1728.
        // At the limit of 50 the two sides meet and no picture is left.
        double cx = std::clamp(Finite(cropX[i], 0.0f), 0.0, 50.0) / 100.0 * tw;
        double cy = std::clamp(Finite(cropY[i], 0.0f), 0.0, 50.0) / 100.0 * th;
        // Colour components run from 0 to 100 and are scaled to 0..255; component 0 goes to the
        // red byte, 1 to green, 2 to blue.
        uint32_t rgb = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            rgb |= uint32_t(ClampByte(int(std::lround(Finite(colours[i][c], 0.0f) * 2.55)))) << (16 - 8 * c);
        place[i] = {scale, Finite(posX[i], 50.0f) / 100.0 * tw, Finite(posY[i], 50.0f) / 100.0 * th,
                    cx, tw - cx, cy, th - cy, rgb};
    }
    ParallelRows(th, Bands(), [&](int first, int last) {
        for (int rr = first; rr < last; ++rr) {
            int y = f.area.top + rr;
            const Place& k = place[f.FieldIndex(y)];
            uint32_t* row = f.TargetRow(y);
            // Tested before the reciprocal below, which a size of 0 would break. The row still has
            // to be cleared when replacing.
            if (k.scale <= 1e-6) {
                if (f.replace)
                    for (int x = f.area.left; x < f.area.right; ++x) row[x] = 0;
                continue;
            }
            double inv = 1.0 / k.scale;
            // Shown position -> full-size picture position, and whether it is
            // on the picture, on its frame, or under its shadow.
            auto classify = [&](double px, double py, double& u, double& v) {
                // At scale 0.5 with the centre at 480 in a 1920-wide area, pixel 0 maps to 0 and
                // pixel 480 to 960, the middle of the picture.
                u = (px - k.cx) * inv + tw * 0.5;
                v = (py - k.cy) * inv + th * 0.5;
                // Dividing by the scale keeps the frame as wide on the target as asked, however
                // small the picture: 10 pixels at scale 0.5 are 20 in full-size units.
                double bu = border * inv;
                if (u >= k.x0 && u < k.x1 && v >= k.y0 && v < k.y1) return 2;
                if (u >= k.x0 - bu && u < k.x1 + bu && v >= k.y0 - bu && v < k.y1 + bu) return 1;
                return 0;
            };
            // Only the box around picture, frame and shadow can show anything.
            double boxLeft = (k.x0 - tw * 0.5) * k.scale + k.cx - border;
            double boxRight = (k.x1 - tw * 0.5) * k.scale + k.cx + border + shadow;
            double boxTop = (k.y0 - th * 0.5) * k.scale + k.cy - border;
            double boxBottom = (k.y1 - th * 0.5) * k.scale + k.cy + border + shadow;
            double py = rr + 0.5;
            // Rows that miss the box keep from and to at the right end, so the pixel loop does not
            // run and the first clearing loop covers the entire row.
            int from = f.area.right, to = f.area.right;
            if (py >= boxTop - 1 && py <= boxBottom + 1) {
                // One pixel of margin is added on each side and the result is held within 0..tw,
                // so the columns stay inside the target area even when the picture lies partly
                // outside.
                from = f.area.left + std::clamp(static_cast<int>(std::floor(boxLeft)) - 1, 0, tw);
                to = f.area.left + std::clamp(static_cast<int>(std::ceil(boxRight)) + 1, 0, tw);
            }
            if (f.replace) {
                for (int x = f.area.left; x < from; ++x) row[x] = 0;
                for (int x = to; x < f.area.right; ++x) row[x] = 0;
            }
            for (int x = from; x < to; ++x) {
                double px = x - f.area.left + 0.5, u, v;
                int where = classify(px, py, u, v);
                uint32_t layer = 0;
                if (where == 2)
                    layer = f.SampleFor(y, static_cast<float>(u * toSrcX + f.source.area.left),
                                        static_cast<float>(v * toSrcY + f.source.area.top));
                else if (where == 1)
                    layer = k.frame;
                else if (shadow) {
                    double su, sv;
                    // A pixel is in shadow when the point shadow pixels up and to the left is on
                    // the picture or its frame. The shadow is half-transparent black, and it is
                    // reached only when the pixel itself is neither.
                    if (classify(px - shadow, py - shadow, su, sv)) layer = 0x80000000u;
                }
                // Applied after classification, so picture, frame and shadow fade together.
                if (fade != 256) layer = FadeAlpha(layer, fade);
                if (f.replace || layer) f.Put(row, x, layer);
            }
        }
    });
    return 0;
}
