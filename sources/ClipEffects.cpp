/*
 * Applies one clip effect to one picture by turning key curve levels into the arguments of an
 * image converter call. ApplyClipEffect checks the input, builds a Frame with the picture's
 * geometry and time, and Dispatch picks the handler by effect type. A handler reads its keys
 * through the Frame, which remembers a missing one, and gives up before changing the visible
 * pixels if so. Many operations write into the picture's second block, after which the two block
 * pointers are swapped; others work on the first block directly. Perspective and page curl fill a
 * parameter record for two moments, one per field.
 */
#include "sources/ClipEffects.h"

#include "model/Effect.h"
#include "model/KeyGroup.h"
#include "platform/imageconverter/ChromaKeyParams.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/OldMovieParams.h"
#include "platform/imageconverter/PageCurlParams.h"
#include "platform/imageconverter/PerspectiveParams.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Bytes of the effect record past its floats: B76 is params4C[0].
uint8_t B(const CEffect* e, int offset) { return reinterpret_cast<const uint8_t*>(static_cast<const CEffectData*>(e))[offset]; }
// Offsets count from the start of the record and must be multiples of 4 from 56 on: 56 is
// params[0], 60 is params[1], 72 is params[4]. NaN and infinity read as 0.
float F(const CEffect* e, int offset) {
    float v = e->params[(offset - 56) / 4];
    return std::isfinite(v) ? v : 0.0f;
}

// Byte offsets into the effect record, to be read through B.
constexpr int kSplitMode = 93, kSplitPercent = 94, kDisabled = 95, kB101 = 101, kB103 = 103;

// Truncation that never leaves the int range.
int Trunc(double v, double lo, double hi) {
    // Converting a double outside the int range is undefined, hence the clamp first. Any value
    // that is not finite, even plus infinity, becomes lo.
    if (!std::isfinite(v)) v = lo;
    return int(std::clamp(v, lo, hi));
}

// The working state of one call. It owns no pixels, and its references are valid only while
// ApplyClipEffect runs.
struct Frame {
    const ClipEffectContext& context;
    CImageConverter& img;
    CEffect* effect;
    MediaBuffer* picture;
    int64_t ms;
    tagPicProps P;
    int W, H;
    // Once set it stays set, so a handler can read several keys in a row and test once before it
    // draws.
    bool missing = false;

    // A missing key yields 0, which keeps the arithmetic defined until the handler tests the flag.
    float K(int k, int64_t at) {
        float v = 0.0f;
        if (!ReadKey(effect, k, at, v)) missing = true;
        return v;
    }
    float K(int k) { return K(k, ms); }
    // The percent keys: 0..100 whatever the group says.
    float Pct(int k, int64_t at) { return std::clamp(K(k, at), 0.0f, 100.0f); }
    float Pct(int k) { return Pct(k, ms); }
    // Only pointers change places: the result in data2 becomes the picture, and the former pixels
    // stay behind as the second block.
    void Exchange() { std::swap(picture->data, picture->data2); }
    void Applied(int value) { picture->hasAlpha = uint8_t(value); }
    // Changes the format label only, not the pixels; formats other than ARGB32 are kept.
    void Opaque() {
        if (picture->format == PICFMT_ARGB32) picture->format = PICFMT_RGB32;
    }
    // Counts whole rows with their padding. A pitch of 1024 pixels and 576 rows give 2,359,296
    // bytes.
    size_t Bytes() const { return size_t(P.pitch) * size_t(H) * 4; }
};

// Runs a 3 x 3 kernel from the first block into the second and swaps them. A divisor below 1 is
// raised to 1.
void Convolve(Frame& f, const int (&kernel)[9], int divisor, int bias) {
    f.img.Img_ApplyEffectRGB32(f.picture->data, f.picture->data2, &f.P, &f.P, {3, 3}, {1, 1}, kernel,
                               std::max(divisor, 1), bias, f.context.fieldMode);
    f.Exchange();
    f.Applied(1);
}

// The unprocessed copy back over the left (mode 1) or right (mode 2) columns.
void RestoreSplit(Frame& f, const std::vector<uint8_t>& copy) {
    int mode = B(f.effect, kSplitMode);
    if ((mode != 1 && mode != 2) || copy.empty()) return;
    // At 25 percent of 720 columns l is 180: mode 1 restores columns 0 to 179, mode 2 columns 180
    // to 719. A percentage above 100 counts as 100, and an empty side is left out.
    int l = f.W * std::min<int>(B(f.effect, kSplitPercent), 100) / 100;
    RECT r = mode == 1 ? RECT{0, 0, l, f.H} : RECT{l, 0, f.W, f.H};
    if (r.right <= r.left) return;
    f.img.Img_CopyARGB(copy.data(), f.picture->data, &f.P, &f.P, &r, &r);
}

// Must run before the effect changes the first block, as RestoreSplit takes the unprocessed pixels
// from here. Mode 0 avoids the copy.
std::vector<uint8_t> SplitCopy(Frame& f) {
    if (B(f.effect, kSplitMode) == 0) return {};
    return std::vector<uint8_t>(f.picture->data, f.picture->data + f.Bytes());
}

void BorderCrop(Frame& f) {
    // Without a border keys 0 to 4 are not read, so their absence does not stop the crop.
    bool border = Trunc(F(f.effect, 56), -1e9, 1e9) != 0;
    double bx = 0, by = 0;
    DWORD colour = 0;
    if (border) {
        // The percentage covers both sides together, hence the half: 10 percent of 720 columns is
        // 36 on each side.
        bx = f.Pct(0) / 100.0 * f.W * 0.5;
        by = f.Pct(1) / 100.0 * f.H * 0.5;
        // Key 2 lands in bits 16 to 23, key 3 in bits 8 to 15 and key 4 in the low byte; 50
        // percent becomes 127.
        colour = DWORD(Trunc(f.Pct(2) / 100.0 * 255, 0, 255)) << 16 | DWORD(Trunc(f.Pct(3) / 100.0 * 255, 0, 255)) << 8 |
                 DWORD(Trunc(f.Pct(4) / 100.0 * 255, 0, 255));
    }
    double L = f.Pct(5) / 100.0 * f.W, R = f.Pct(7) / 100.0 * f.W;
    double T = f.Pct(6) / 100.0 * f.H, Bm = f.Pct(8) / 100.0 * f.H;
    if (f.missing) return;
    // Crops that overlap give up the excess in proportion; two zero crops have nothing to give.
    auto share = [](double& a, double& b, double room) {
        // Negative room is the excess. With crops of 500 and 400 in 720 columns it is -180, so
        // they give up 100 and 80 and end at 400 and 320.
        if (room >= 0 || a + b <= 0) return;
        double sum = a + b;
        a -= a / sum * -room;
        b -= b / sum * -room;
    };
    // The border takes its width on both sides, so that space is deducted before the crops are
    // compared.
    share(L, R, f.W - L - R - (border ? 2 * bx : 0));
    share(T, Bm, f.H - T - Bm - (border ? 2 * by : 0));
    // The parameter runs against opacity: 0 gives 255 and 100 gives 0.
    int opacity = Trunc(255 - F(f.effect, 60) / 100.0 * 255, 0, 255);
    f.img.Img_BorderCropARGB(f.picture->data, &f.P, int(bx), int(by), colour, 0, opacity, Trunc(L, 0, f.W),
                             Trunc(T, 0, f.H), Trunc(R, 0, f.W), Trunc(Bm, 0, f.H), f.context.fieldMode,
                             f.picture->data2, &f.P);
    f.Exchange();
    f.Applied(1);
}

void ChromaKey(Frame& f) {
    float q0 = f.Pct(0), q1 = f.Pct(1) / 100 * 255, q2 = f.Pct(2) / 100 * 16, q3 = f.Pct(3);
    float q[4];
    // Maps 0..100 to -100..100, with 50 as 0.
    for (int i = 0; i < 4; ++i) q[i] = f.Pct(4 + i) / 100 * 200 - 100;
    if (f.missing) return;
    VM_CHROMA_KEY3 key;
    std::memset(&key, 0, sizeof(key));
    auto* raw = reinterpret_cast<uint8_t*>(&key);
    // Fields are written by byte offset, so this depends on the exact layout of VM_CHROMA_KEY3.
    // Bytes not written stay 0 from the memset.
    auto put = [&](int offset, int32_t v) { std::memcpy(raw + offset, &v, 4); };
    int b83 = B(f.effect, 83);
    // Values 1 to 3 become 2 to 4, and any other value becomes 1.
    put(0, b83 >= 1 && b83 <= 3 ? b83 + 1 : 1);
    put(4, 1);
    put(8, int32_t(B(f.effect, 80) << 16 | B(f.effect, 78) << 8 | B(f.effect, 76)));
    put(12, int32_t(B(f.effect, 81) << 16 | B(f.effect, 79) << 8 | B(f.effect, 77)));
    put(16, int(q1));
    put(20, int(q0));
    put(24, int(q3));
    // The four values do not follow key order: keys 5, 6 and 7 come first and key 4 last.
    put(28, int(q[1]));
    put(32, int(q[2]));
    put(36, int(q[3]));
    put(40, int(q[0]));
    put(584, int(q2));
    // The byte is read as signed, so 200 arrives as -56.
    put(588, int8_t(B(f.effect, 82)));
    put(592, -1);
    put(596, int8_t(B(f.effect, 86)));
    // A negative size counts as 0, and the 16 spare bytes keep the buffer from being empty.
    std::vector<uint8_t> extra(size_t(std::max<long>(f.img.Img_CK_GetRequiredBufferSize(&f.P), 0)) + 16);
    f.img.Img_CK_MakeARGBImage(&f.P, f.picture->data, f.picture->data2, &key, extra.data());
    f.Exchange();
    f.Applied(1);
}

void Blur(Frame& f) {
    int type = Trunc(F(f.effect, 60), -1e6, 1e6);
    int passes = Trunc(F(f.effect, 56), -1e6, 1e6);
    // The type decides which keys are read: 1 and 2 use keys 3 and 4, 3 and 4 use keys 1 and 2,
    // and the rest use keys 5 and 2. Only the keys chosen need to exist, besides key 0.
    int first = type == 1 || type == 2 ? 3 : type == 3 || type == 4 ? 1 : 5;
    int second = type == 1 || type == 2 ? 4 : 2;
    // Blur reads its curves 80 ms after the picture's time.
    int64_t at = f.ms + 80;
    // Type 4 works on a scale a hundred times finer, so its amount runs to 10000.
    double amount = type == 4 ? f.Pct(0, at) * 100.0 : f.Pct(0, at);
    float m = f.Pct(first, at), o = f.Pct(second, at);
    if (f.missing) return;
    f.img.Img_BlurARGB(f.picture->data, f.picture->data2, &f.P, &f.P, f.context.fieldMode, type, int(amount), passes,
                       int(m), int(o));
    f.Exchange();
    f.Applied(1);
}

void OldMovie(Frame& f) {
    OldMovieParams p;
    std::memset(&p, 0, sizeof(p));
    auto* raw = reinterpret_cast<uint8_t*>(&p);
    auto putInt = [&](int offset, int k, double scale) {
        int32_t v = Trunc(f.Pct(k) / 100.0 * scale, 0, scale);
        std::memcpy(raw + offset, &v, 4);
    };
    // Each row is the byte offset in the parameters, the key number and the value that 100 percent
    // stands for. Keys 5 and 10 run to 255, so 50 percent gives 127 there and 50 elsewhere.
    const int ints[][3] = {{4, 0, 100}, {8, 1, 100}, {16, 2, 100}, {24, 3, 100}, {32, 4, 100}, {36, 5, 255},
                           {40, 6, 100}, {44, 7, 100}, {52, 8, 100}, {56, 9, 100}, {60, 10, 255}, {64, 11, 100},
                           {72, 12, 100}};
    for (const auto& row : ints) putInt(row[0], row[1], row[2]);
    // Pairs of target offset in the parameters and source offset in the effect record, copied
    // unscaled.
    const int bytes[][2] = {{0, 76}, {12, 77}, {13, 78}, {20, 79}, {28, 80}, {48, 81}, {68, 82}};
    for (const auto& row : bytes) raw[row[0]] = B(f.effect, row[1]);
    if (f.missing) return;
    f.img.Img_OldMovie(f.picture->data, f.picture->data2, &f.P, &f.P, &p, f.context.fieldMode);
    f.Exchange();
}

// The effect picture's planes as a descriptor, when they hold a picture.
bool EffectPlanes(Frame& f, tagPicProps& Q) {
    // The caller must hold the effect picture's lock, since the planes may otherwise be replaced
    // after this test.
    MediaBuffer* e = f.context.effectPicture;
    if (!e || !e->data || !e->data2 || e->width < 1 || e->height < 1) return false;
    // The last member is the pitch in pixels. It equals the width because Fill stores the rows
    // without padding.
    Q = {PICFMT_RGB32, e->width, e->height, e->width};
    return true;
}

void Mask(Frame& f, bool hyp) {
    MediaBuffer* e = f.context.effectPicture;
    if (!e) return;
    // Held until the converter is done, so that a reload or FreeEffectPicture cannot delete the
    // planes during the drawing.
    CLightLockHolder hold(e->lock);
    tagPicProps Q;
    if (!EffectPlanes(f, Q)) return;
    float k0 = f.Pct(0), k1 = f.Pct(1);
    if (f.missing) return;
    int mode = Trunc(F(f.effect, 60), -1e6, 1e6);
    // Only this variant passes key 0, the third plane and byte 101. The plain mask still needs key
    // 0 to exist, because it was read above.
    if (hyp)
        f.img.Img_HypMaskRGB32(f.picture->data, e->data, e->data2, e->data3, &f.P, &Q, k0, k1 / 100 * 255, mode,
                               B(f.effect, kB101), nullptr, nullptr, f.context.fieldMode);
    else
        f.img.Img_MaskRGB32(f.picture->data, e->data, e->data2, &f.P, &Q, k1 / 100 * 255, mode, nullptr, nullptr,
                            f.context.fieldMode);
    f.Applied(1);
    f.Opaque();
}

void Shadow(Frame& f) {
    // 50 means no offset, and the ends reach an eighth of the picture: at 720 columns, 100 gives
    // 90 and 0 gives -90.
    double x = (f.Pct(0) - 50) * f.W / 400.0, y = (f.Pct(1) - 50) * f.H / 400.0;
    float opacity = f.Pct(3) / 100 * 50;
    // The level is first cut to a whole percent, so 50.9 counts as 50 and gives 127.
    auto channel = [&](int k) { return DWORD(Trunc(std::trunc(f.Pct(k)) / 100.0 * 255, 0, 255)); };
    DWORD colour = channel(2) << 24 | channel(4) << 16 | channel(5) << 8 | channel(6);
    if (f.missing) return;
    std::vector<uint8_t> extra(f.Bytes());
    f.img.Img_ShadowARGB32(f.picture->data, f.picture->data2, extra.data(), &f.P, opacity, int(x), int(y), colour,
                           f.context.fieldMode);
    f.Exchange();
    f.Applied(1);
    f.Opaque();
}

// Perspective and page curl: drawn from the picture (softened first when asked) into the cleared second block.
void Transform(Frame& f) {
    CEffect* e = f.effect;
    // The second field lies half a frame later, 20 ms at a frame of 40 ms.
    int64_t t2 = f.ms + int64_t(f.context.frameDurationMs * 0.5);
    int s = Trunc(F(e, 64), -1e6, 1e6);
    int invert = Trunc(F(e, 72), -1e6, 1e6);
    double width = f.W, height = -double(f.H);
    RECT rect{0, 0, f.W, f.H};
    const uint8_t* source = f.picture->data;
    std::vector<uint8_t> softened;
    // Cleared before the parameters are read. If a key is missing the handler returns without the
    // swap, so the visible picture keeps its pixels and only the second block is blank.
    std::memset(f.picture->data2, 0, f.Bytes());
    if (e->type == EFFECT_PERSPECTIVE) {
        PerspectiveParams p;
        if (!FillPerspectiveParams(p, e, f.ms, t2, s, f.context.fieldMode, invert, f.context.aspect, width, height))
            return;
        if (s > 0) {
            softened.resize(f.Bytes());
            // The centre falls from 54 towards 4 at s = 100, and stops at 0 above that. The eight
            // neighbours add up to 20, so dividing by c + 20 keeps flat areas at their level.
            int c = std::clamp(54 - s * 50 / 100, 0, 54);
            const int k[9] = {2, 3, 2, 3, c, 3, 2, 3, 2};
            f.img.Img_ApplyEffectRGB32(source, softened.data(), &f.P, &f.P, {3, 3}, {1, 1}, k, c + 20, 0,
                                       f.context.fieldMode);
            // The vector is declared outside this block because the drawing below still reads from
            // it.
            source = softened.data();
        }
        f.img.Img_PerspectiveCoeffARGB(source, &f.P, &rect, f.context.fieldOrder, f.context.fieldMode, 3,
                                       f.picture->data2, &f.P, &rect, &p);
    } else {
        PageCurlParams p;
        if (!FillPageCurlParams(p, e, f.ms, t2, s, f.context.fieldMode, invert, f.context.aspect, width, height))
            return;
        f.img.Img_PageCurlARGB(source, &f.P, &rect, f.context.fieldOrder, f.context.fieldMode, 3, f.picture->data2,
                               &f.P, &rect, &p);
    }
    f.Exchange();
    f.Applied(1);
}

// Handlers that return early leave the result of ApplyClipEffect at 0, as does a type without a
// case.
void Dispatch(Frame& f) {
    CEffect* e = f.effect;
    switch (e->type) {
    case EFFECT_DISSOLVE: {
        float a = f.Pct(0) / 100;
        if (f.missing) return;
        // Byte 101 turns the direction round: at 30 percent the opacity is 76 when it is set and
        // 178 when it is 0.
        int opacity = Trunc(B(e, kB101) ? 255.0 * a : 255.0 * (1 - a), 0, 255);
        f.img.Img_SetAlphaARGB(f.picture->data, &f.P, BYTE(opacity));
        f.Applied(1);
        break;
    }
    case EFFECT_WIPE:
        // The levels are not used here, only their presence: with all three keys the picture is
        // marked opaque and its pixels stay untouched.
        f.K(0), f.K(1), f.K(2);
        if (f.missing) return;
        f.Applied(0);
        f.Opaque();
        break;
    case EFFECT_SOFTEN: {
        // At 100 percent the centre weight is 0 and only the neighbours count. The weights add up
        // to c + 20, the divisor used below.
        int c = Trunc(50 - f.Pct(0) / 100 * 50, 0, 50);
        if (f.missing) return;
        const int k[9] = {2, 3, 2, 3, c, 3, 2, 3, 2};
        Convolve(f, k, c + 20, 0);
        break;
    }
    case EFFECT_SHARPEN: {
        // Within 0..100 the centre stays 9..29, so the divisor c - 8 never reaches 0.
        int c = Trunc(29 - f.Pct(0) / 100 * 20, 9, 29);
        if (f.missing) return;
        const int k[9] = {-1, -1, -1, -1, c, -1, -1, -1, -1};
        // The weights add up to c - 8, so flat areas keep their level. At 50 percent c is 19 and
        // the divisor 11.
        Convolve(f, k, c - 8, 0);
        break;
    }
    case EFFECT_EMBOSS: {
        int c = Trunc(f.Pct(0) / 100 * 40, 0, 40);
        if (f.missing) return;
        // The neighbours add up to -32, so the whole kernel weighs c - 32, between -32 and 8.
        const int k[9] = {-16, -16, 16, -16, c, 16, -16, -16, 16};
        Convolve(f, k, 2, 1);
        break;
    }
    case EFFECT_BORDER_CROP:
    case EFFECT_GEOMETRY: BorderCrop(f); break;
    case EFFECT_PROC_AMP_YUV: {
        float k0 = f.Pct(0), k1 = f.Pct(1), k2 = f.Pct(2), k3 = f.Pct(3);
        if (f.missing) return;
        std::vector<uint8_t> copy = SplitCopy(f);
        // At 50 the four keys give 0, 0, 0 and, for key 0 in last place, 1.
        f.img.Img_ProcAmpYUV(f.picture->data, f.picture->data2, &f.P, &f.P, k1 / 100 * 2 - 1, k2 / 100 - 0.5f,
                             k3 / 100 - 0.5f, k0 / 100 * 2);
        RestoreSplit(f, copy);
        f.Applied(1);
        break;
    }
    case EFFECT_PROC_AMP_RGB: {
        float k[9];
        for (int i = 0; i < 9; ++i) k[i] = f.Pct(i) / 100;
        if (f.missing) return;
        std::vector<uint8_t> copy = SplitCopy(f);
        // Source and target are the same block, so no swap follows. Keys 3 and 4 pass as 0..1, and
        // the others are shifted or doubled.
        f.img.Img_ProcAmpRGB32(f.picture->data, f.picture->data, &f.P, &f.P, k[0] + 0.5f, k[3], k[2] * 2 - 1,
                               k[1] * 2 - 1, k[4], k[5] * 2 - 1, k[6] * 2, k[7] * 2, k[8] * 2);
        RestoreSplit(f, copy);
        f.Applied(1);
        break;
    }
    case EFFECT_GLOW: {
        float k0 = f.Pct(0), k1 = f.Pct(1), k2 = f.Pct(2);
        if (f.missing) return;
        // This call takes its pitch in bytes. The change is made on a copy because f.P counts in
        // pixels everywhere else.
        tagPicProps bytes = f.P;
        bytes.pitch = f.P.pitch * 4;
        // The added 127 and 1 keep these arguments above 0: they run over 127..427 and 1..51.
        f.img.Img_GlowRGB32(f.picture->data, f.picture->data2, &bytes, &bytes, k1 / 100 * 300 + 127, k2 / 100 * 255,
                            k0 / 100 * 50 + 1, f.context.fieldMode);
        f.Applied(0);
        f.Opaque();
        break;
    }
    case EFFECT_CHROMA_KEY: ChromaKey(f); break;
    case EFFECT_BLUR: Blur(f); break;
    case EFFECT_INVERT:
        // The key acts as a switch that is on from 50. Nothing is swapped when it is off, so the
        // picture stays as it was.
        if (f.K(0) >= 50 && !f.missing) {
            f.img.Img_Invert(f.picture->data, f.picture->data2, &f.P, &f.P);
            f.Exchange();
        }
        break;
    case EFFECT_SWAP_XY: {
        bool a = f.K(0) >= 50, b = f.K(1) >= 50;
        if (f.missing || (!a && !b)) return;
        // Key 1 goes before key 0 in this call.
        f.img.Img_SwapXY(f.picture->data, f.picture->data2, &f.P, &f.P, b, a, f.context.fieldMode);
        f.Exchange();
        break;
    }
    case EFFECT_OLD_MOVIE: OldMovie(f); break;
    case EFFECT_MOSAIC: {
        int size = Trunc(f.Pct(0) / 100 * 50, 0, 50);
        if (f.missing) return;
        f.img.Img_Mosaic(f.picture->data, f.picture->data2, &f.P, &f.P, size, 0, f.context.fieldMode);
        f.Exchange();
        break;
    }
    case EFFECT_HALF_TONE: {
        bool colour = f.K(0) >= 50;
        int cell = Trunc(f.Pct(1) / 100 * 11, 0, 11), angle = Trunc(f.Pct(2) / 100 * 11, 0, 11);
        int mix = Trunc(f.Pct(3), 0, 100);
        if (f.missing) return;
        f.img.Img_HalfTone(f.picture->data, f.picture->data2, &f.P, &f.P, colour, cell, angle, mix,
                           f.context.fieldMode);
        f.Exchange();
        break;
    }
    case EFFECT_MASK: Mask(f, false); break;
    case EFFECT_HYP_MASK: Mask(f, true); break;
    case EFFECT_SHADOW: Shadow(f); break;
    case EFFECT_COLOR_CORRECTION: {
        // 50 gives 0. The ends would be -256 and 256, and are held to -255 and 255.
        int r = Trunc(f.Pct(0) / 100 * 512 - 256, -255, 255);
        int g = Trunc(f.Pct(1) / 100 * 512 - 256, -255, 255);
        int b = Trunc(f.Pct(2) / 100 * 512 - 256, -255, 255);
        if (f.missing) return;
        // In place; the split copy is our own, so the caller's second block stays as it was.
        std::vector<uint8_t> copy = SplitCopy(f);
        f.img.Img_ColorCorrectionRGB(f.picture->data, nullptr, &f.P, &f.P, r, g, b);
        RestoreSplit(f, copy);
        break;
    }
    case EFFECT_BOKEH:
    case EFFECT_CROSSH: {
        float k0 = f.Pct(0), k1 = f.Pct(1);
        if (f.missing) return;
        // The two operations take their keys in opposite order: bokeh gets key 1 first, the other
        // key 0.
        if (e->type == EFFECT_BOKEH)
            f.img.Img_BokehRGB32(f.picture->data, f.picture->data2, &f.P, &f.P, k1, 0, k0, 0);
        else
            f.img.Img_CrosshRGB32(f.picture->data, f.picture->data2, &f.P, &f.P, k0, 0, k1, 0);
        f.Applied(0);
        f.Opaque();
        break;
    }
    case EFFECT_ACT_BACK:
        // No key is read here. The time is held within int, since the argument is narrower than
        // the 64-bit milliseconds.
        f.img.Img_ActBackRGB32(f.picture->data, f.picture->data2, &f.P, &f.P, B(e, kB103),
                               int(std::clamp<int64_t>(f.ms, 0, INT32_MAX)), 0, 0);
        f.Applied(0);
        f.Opaque();
        break;
    case EFFECT_PERSPECTIVE:
    case EFFECT_PAGE_CURL: Transform(f); break;
    default: break;
    }
}

} // namespace

// Index 0 of the arrays holds the values at t and index 1 those at t2. On false the record is only
// partly filled and must not be used.
bool FillPerspectiveParams(PerspectiveParams& p, CEffect* effect, int64_t t, int64_t t2, int softness,
                           int scaleFlag, int mode, float aspect, double width, double height) {
    const double pi = 3.14159265358979323846;
    std::memset(&p, 0, sizeof(p));
    p.softness = softness;
    p.scaleFlag = scaleFlag;
    p.mode = mode;
    p.aspect = aspect;
    float g[9];
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 9; ++k)
            if (!ReadKey(effect, k, i ? t2 : t, g[k])) return false;
        // Tilt and shift are neutral at 50, scale at 50 as factor 1 and zoom at 10 as factor 1. A
        // shift key of 60 gives 200 across and -200 down the other axis; a rotation of 25 is a
        // quarter turn.
        p.tiltX[i] = (g[5] - 50) / 30000.0;
        p.tiltY[i] = (g[6] - 50) / 30000.0;
        p.rotation[i] = g[7] / 100.0 * 2 * pi;
        p.shiftX[i] = (g[2] - 50) * 20.0;
        p.shiftY[i] = (g[3] - 50) * -20.0;
        p.zoom[i] = (g[4] - 10) / 10.0 + 1;
        p.scaleX[i] = g[0] / 50.0;
        p.scaleY[i] = g[1] / 50.0;
        // ReadKey holds a level only to its group's range, which may exceed 0..100, so this is
        // limited again.
        p.transparency[i] = std::clamp(g[8] / 100.0, 0.0, 1.0);
    }
    p.width = width;
    p.height = height;
    return true;
}

// Works like FillPerspectiveParams, with seven keys, and the same rule applies to a record after
// false.
bool FillPageCurlParams(PageCurlParams& p, CEffect* effect, int64_t t, int64_t t2, int softness, int scaleFlag,
                        int invert, float aspect, double width, double height) {
    const double pi = 3.14159265358979323846;
    std::memset(&p, 0, sizeof(p));
    p.softness = softness;
    p.scaleFlag = scaleFlag;
    p.invert = invert;
    p.light = reinterpret_cast<const uint8_t*>(static_cast<const CEffectData*>(effect))[76];
    p.aspect = aspect;
    float g[7];
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 7; ++k)
            if (!ReadKey(effect, k, i ? t2 : t, g[k])) return false;
        double progress = std::clamp(g[0] / 100.0, 0.0, 1.0);
        // Inverting mirrors the course, so a level of 30 gives 0.7.
        p.progress[i] = invert ? 1 - progress : progress;
        p.radius[i] = g[1] / 80.0 + 0.4;
        p.angle[i] = (g[2] - 50) * pi * -2;
        p.shadow[i] = p.shadowRepeat[i] = g[3] / 80.0 + 0.375;
        // There is one back colour for both fields, taken at t.
        if (i == 0) {
            p.backRed = g[4] / 100;
            p.backGreen = g[5] / 100;
            p.backBlue = g[6] / 100;
        }
    }
    p.width = width;
    p.height = height;
    return true;
}

// On false the value is left untouched. A null effect counts as a missing group.
bool ReadKey(CEffect* effect, int k, int64_t ms, float& value) {
    CKeyGroup* group = effect ? effect->m_KeyGroups.GetAt(k) : nullptr;
    if (!group) return false;
    float v = group->m_Points.GetLevelAt(ms);
    // A bound that is not a number leaves that side open; the percent keys close it later.
    float lo = std::isnan(group->minimum) ? -FLT_MAX : std::max(group->minimum, -FLT_MAX);
    float hi = std::isnan(group->maximum) ? FLT_MAX : std::min(group->maximum, FLT_MAX);
    // std::clamp is undefined when the bounds are crossed, so the minimum wins then.
    if (hi < lo) hi = lo;
    // A level that is not a number becomes the lower bound, or 0 when that side is open, and is
    // still clamped afterwards.
    if (std::isnan(v)) v = lo > -FLT_MAX ? lo : 0.0f;
    value = std::clamp(v, lo, hi);
    return true;
}

int64_t ClipEffectTime(int64_t start, int64_t stop, double speed, bool reverse, int64_t mediaIn,
                       int64_t mediaLength) {
    double c = speed > 0.0 && std::isfinite(speed) ? speed : 1.0;
    // With mediaIn 100, length 50 and stop 120 a reversed clip gives 100 + 30 = 130; at speed 2
    // the result is 65.
    double media = reverse ? double(mediaIn) + double(mediaIn + mediaLength - stop) : double(start);
    double t = std::trunc(media / c);
    // The cap lies below the largest int64_t, so the conversion stays defined. Negative times
    // become 0.
    return t < 0.0 ? 0 : int64_t(std::min(t, 9.0e18));
}

int ApplyClipEffect(const ClipEffectContext& context, int64_t time, CEffect* effect, MediaBuffer* picture) {
    if (!effect || !picture || !picture->data || !context.converter) return -1;
    // A disabled effect, or a request flag with its top bit set, is a skip and not an error.
    if (B(effect, kDisabled) || int8_t(picture->requestFlag) < 0) return 0;
    if (effect->type == EFFECT_CHROMA_KEY && (picture->requestFlag & 1)) return 0;
    // The height may be negative. H is its size for loops and byte counts, while the descriptor
    // below keeps the sign.
    int W = picture->width, H = std::abs(picture->height);
    // The stride is in bytes and the pitch in pixels: 2944 becomes 736. A stride of 0 or less
    // means rows without gaps.
    int pitch = picture->stride > 0 ? picture->stride / 4 : W;
    if (W < 1 || H < 1 || pitch < W || !picture->data2) return -1;
    // Handlers allocate vectors, and a failed allocation must not leave this function as an
    // exception.
    try {
        // Time comes in 100-ns units and the curves are read in milliseconds, so 400000 becomes
        // 40.
        Frame f{context, *context.converter, effect, picture, time / 10000,
                tagPicProps{picture->format, W, picture->height, pitch}, W, H};
        Dispatch(f);
    } catch (...) {
        return -1;
    }
    return 0;
}
