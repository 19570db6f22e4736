/*
 * Keeps a clock for a transition clip and draws the mix of two pictures by the first effect in the
 * clip's list. Cue turns the clip's binding into a range and loads the wipe picture; Run, Pause,
 * Seek and GetVideoFrame then change state and position under m_Lock. MixTransition asks
 * TransitionTime for the moment to draw, reads the effect's keys there and half a frame later, and
 * hands the pictures to the converter. It needs the converter that Open asks for and, for a wipe,
 * the picture loaded by Cue. The effect list and the wipe picture have locks of their own.
 */
#include "sources/EffectSubgraph.h"

#include "kernel/CompPlayerBind.h"
#include "model/Component.h"
#include "model/Effect.h"
#include "model/Timecode.h"
#include "platform/imageconverter/GeomParams.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PageCurlParams.h"
#include "platform/imageconverter/PerspectiveParams.h"
#include "sources/ClipEffects.h"
#include "sources/SourceConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace {

// A NaN or infinite parameter reads as 0, so the arithmetic and integer conversions built on it
// stay defined. The index is not checked here: the caller keeps it inside params.
float Param(const CEffect* e, int index) {
    float v = e->params[index];
    return std::isfinite(v) ? v : 0.0f;
}
// The clamp comes before the cast because converting a float outside the int range is undefined.
// 2.7 gives 2, and 5e9 gives 1000000.
int ParamInt(const CEffect* e, int index) { return int(std::clamp(Param(e, index), -1e6f, 1e6f)); }
// The static_cast picks the CEffectData part of the object before the byte offset is applied, so
// the result depends on that type's layout: a member added in front of the byte would shift it.
// Callers test it for zero or nonzero.
uint8_t Direction(const CEffect* e) { return reinterpret_cast<const uint8_t*>(static_cast<const CEffectData*>(e))[0x65]; }

// Key groups read at two times (the two fields); missing marks the effect short of groups.
struct Keys {
    CEffect* effect;
    int64_t t, t2;
    // Once set it stays set, so a caller can read several keys in a row and test once at the end.
    bool missing = false;
    float At(int k, int64_t time) {
        float v = 0.0f;
        if (!ReadKey(effect, k, time, v)) missing = true;
        return v;
    }
    float G(int k) { return At(k, t); }
    float G2(int k) { return At(k, t2); }
};

} // namespace

EffectSubgraph::EffectSubgraph() : MixSource(SOURCE_KIND_TRANSITION) {}

EffectSubgraph::~EffectSubgraph() {
    Close();
    FreeTransitionResources();
}

int EffectSubgraph::Open(const char* path, int fieldOrder, int fieldMode) {
    std::lock_guard<std::mutex> hold(m_Lock);
    // Without a converter nothing can be drawn: say so instead of answering 0.
    if (!EnsureSourceConverter(*this, fieldMode)) return -1;
    std::snprintf(m_MediaPath, sizeof(m_MediaPath), "%s", path ? path : "");
    m_FieldOrder = fieldOrder;
    m_OpenFieldMode = fieldMode;
    m_Position = 0.0;
    m_StopPosition = 0;
    m_VideoOutputTime = 0;
    m_LastFrameTime = -1;
    m_State = SOURCE_STOPPED;
    m_Opened = true;
    return 0;
}

// The wipe picture outlives Close; the destructor or the next load frees it.
int EffectSubgraph::Close() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Opened = false;
    m_State = SOURCE_STOPPED;
    m_Position = 0.0;
    return 0;
}

SourceState EffectSubgraph::GetState() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Opened ? SourceState(m_State.load()) : SOURCE_STOPPED;
}

int EffectSubgraph::Run(float rate) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return -1;
    m_Rate = rate;
    m_State = SOURCE_RUNNING;
    return 0;
}

int EffectSubgraph::Pause() {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return -1;
    m_State = SOURCE_PAUSED;
    return 0;
}

// Unlike Run and Pause this succeeds on a source that is not open. It rewinds to 0, not to the
// start of the cued range, which the next Cue sets again.
int EffectSubgraph::RequestStop() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Position = 0.0;
    m_VideoOutputTime = 0;
    m_State = SOURCE_STOPPED;
    return 0;
}

int EffectSubgraph::Cue(CComponent* clip, CompPlayerBind* binding, double) {
    if (!clip || !binding) return -1;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_LastFrameTime = -1;
        m_VideoEosCount = 0;
        m_AudioEosCount = 0;
        m_Rate = clip->speed;
        // The binding is in milliseconds and the range in 100-ns units. With sourceIn 500, start
        // 2000 and end 3000, the values before QuantizeToFrame are 5,000,000 for the start,
        // 15,000,000 for the stop and 20,000,000 for the offset.
        m_RangeStart = int64_t(QuantizeToFrame(binding->sourceIn * 10000.0));
        m_RangeStop = int64_t(QuantizeToFrame((binding->sourceIn + binding->end - binding->start) * 10000.0));
        m_RangeOffset = int64_t(QuantizeToFrame(binding->start * 10000.0));
        m_Position = double(m_RangeStart.load());
        // A speed of zero or less counts as 1 in this product, while m_Rate keeps the clip's own
        // value.
        float rate = m_Rate > 0.0f ? float(m_Rate) : 1.0f;
        m_VideoOutputTime = int64_t(double(m_RangeStart.load()) * rate);
        // On a source that is not open the range, rate and position above are stored all the same,
        // but the state and the wipe picture stay as they were.
        if (!m_Opened) return -1;
        m_CurrentPosition = 0;
        m_SeekTarget = 0;
        m_State = SOURCE_PAUSED;
    }
    // Called after m_Lock is released. Loading takes the effects lock, and MixTransition takes
    // that lock first and m_Lock inside it, through TransitionTime; holding m_Lock here would
    // reverse the order and could deadlock.
    LoadTransitionResources();
    return 0;
}

int EffectSubgraph::Seek(int64_t target, int, int, int tag) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return -1;
    m_SeekCount = m_SeekCount + 1;
    m_SeekTarget = target;
    m_Position = double(target);
    m_VideoOutputTime = target;
    m_CurrentPosition = target;
    m_SeekTag = tag;
    return 0;
}

int EffectSubgraph::GetPositions(int64_t* current, int64_t* stop) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (current) *current = int64_t(m_Position);
    if (stop) *stop = m_StopPosition;
    return 0;
}

double EffectSubgraph::FrameMs() const {
    if (g_DefaultFrameRate != 0) return 1000.0 / g_DefaultFrameRate;
    CTimecode tc;
    tc.SetFrames(1);
    return tc.GetMilliseconds();
}

// The frame duration is stored even when the clock stands still, because MixTransition takes half
// of it as the distance between the two fields. At 25 frames a second it is 40 ms, and the clock
// moves by 400,000 units.
int EffectSubgraph::GetVideoFrame(MediaBuffer**, int, int, int, int, uint8_t) {
    double frame = FrameMs();
    m_MediaFrameDuration = frame;
    std::lock_guard<std::mutex> hold(m_Lock);
    if (m_State == SOURCE_RUNNING) m_Position += frame * 10000.0;
    return 0;
}

// With a range start of 5,000,000 and an offset of 20,000,000, an output starting at 22,000,000
// gives 7,000,000. A null buffer or an empty span falls back to the clock.
double EffectSubgraph::TransitionTime(const MediaBuffer* out) const {
    std::lock_guard<std::mutex> hold(m_Lock);
    // The composite's span says where on the timeline this frame is: the
    // transition's own time follows from it, whether or not the layer above delivered.
    if (out && out->stopTime > out->startTime)
        return double(m_RangeStart.load()) + double(out->startTime - m_RangeOffset.load());
    return m_Position;
}

// The old picture goes first, so a list without a wipe or geometry effect leaves none behind and
// answers 0.
int EffectSubgraph::LoadTransitionResources() {
    FreeTransitionResources();
    int width = m_ProjectWidth, height = m_ProjectHeight;
    CLightLockHolder hold(m_Effects.m_OuterLock);
    for (int i = 0; i < m_Effects.GetCount(); ++i) {
        CEffect* e = m_Effects.GetAt(i);
        if (e && (e->type == EFFECT_WIPE || e->type == EFFECT_GEOMETRY))
            return LoadWipePicture(e->name, &m_EffectPicture, width, height);
    }
    return 0;
}

void EffectSubgraph::FreeTransitionResources() { FreeEffectPicture(&m_EffectPicture); }

// The buffer grows and does not shrink. It is cleared when it grows, otherwise it still holds the
// last picture, and a larger request makes earlier pointers invalid.
uint8_t* EffectSubgraph::WorkPicture(size_t bytes) {
    if (m_Work.size() < bytes) m_Work.assign(bytes, 0);
    return m_Work.data();
}

int EffectSubgraph::MixTransition(MediaBuffer* b, tagPicProps* bProps, MediaBuffer* layer, tagPicProps* layerProps,
                                  MediaBuffer* a, tagPicProps* aProps, MediaBuffer* out, tagPicProps* outProps) {
    if (!b || !bProps || !a || !aProps || !out || !outProps || !layer || !layerProps || !m_Converter) return -1;
    if (!b->data || !a->data || !out->data || !layer->data) return -1;
    CImageConverter& img = *m_Converter;
    // Held until the drawing is done, since the effect pointer is used all the way through.
    CLightLockHolder hold(m_Effects.m_OuterLock);
    CEffect* e = m_Effects.GetCount() > 0 ? m_Effects.GetAt(0) : nullptr;
    if (!e) return -1;
    double frame = m_MediaFrameDuration;
    // Keys are read in whole milliseconds: a time of 7,000,000 gives 700, and with a 40 ms frame
    // the second field is read at 720.
    int64_t t = int64_t(TransitionTime(out) / 10000.0);
    Keys k{e, t, t + int64_t(frame * 0.5)};
    uint8_t dir = Direction(e) ? 1 : 0;
    RECT bRect{0, 0, bProps->width, std::abs(bProps->height)};
    RECT outRect{0, 0, outProps->width, std::abs(outProps->height)};
    // The pitch counts pixels, hence the factor 4. The cast comes first so that the product is
    // formed in size_t; 1920 by 1080 needs 8,294,400 bytes.
    size_t outBytes = size_t(std::max(outProps->pitch, outProps->width)) * std::abs(outProps->height) * 4;
    switch (e->type) {
    // The level falls as the key rises: key 0 gives about 0.995, key 50 about 0.495, and key 100
    // would give -0.005 and is held at 0.
    case EFFECT_DISSOLVE: {
        // A key of 100 or more would make the level negative: it stays within 0..1.
        float f = std::clamp(1.0f - (std::clamp(k.G(0), 0.0f, 100.0f) + 0.4999f) / 100.0f, 0.0f, 1.0f);
        if (k.missing) return -1;
        uint8_t* work = WorkPicture(outBytes);
        // The direction swaps the two pictures, and the work buffer changes slot with them, so it
        // stays in the same position as B.
        if (!dir)
            return int(img.Img_ConstMixARGB(b->data, a->data, out->data, bProps, aProps, outProps, &bRect, &outRect, f,
                                            ParamInt(e, 1), work, nullptr));
        return int(img.Img_ConstMixARGB(a->data, b->data, out->data, aProps, bProps, outProps, &bRect, &outRect, f,
                                        ParamInt(e, 1), nullptr, work));
    }
    case EFFECT_WIPE: {
        // The percentages are scaled to 0..255, 0..20 and 0..64 and cut to integers in the call:
        // keys of 50, 50 and 25 are passed as 127, 10 and 16.
        float p0 = std::clamp(k.G(0), 0.0f, 100.0f) / 100 * 255, p1 = std::clamp(k.G(1), 0.0f, 100.0f) / 100 * 20,
              p2 = std::clamp(k.G(2), 0.0f, 100.0f) / 100 * 64;
        if (k.missing) return -1;
        int mode = ParamInt(e, 1) & 0xFF;
        bool var = mode ? !dir : dir;
        MediaBuffer* p = var ? a : b;
        MediaBuffer* q = var ? b : a;
        tagPicProps* pp = var ? aProps : bProps;
        tagPicProps* qp = var ? bProps : aProps;
        // Taken inside the effects lock, so code needing both must keep this order. The test for
        // data and the drawing share one hold.
        CLightLockHolder pictureHold(m_EffectPicture.lock);
        if (!m_EffectPicture.data) return -1;
        tagPicProps map{PICFMT_RGB32, m_EffectPicture.width, m_EffectPicture.height, m_EffectPicture.width};
        // The map must cover the output; one of another size is not read past its end.
        if (map.width != outProps->width || map.height != std::abs(outProps->height)) return -1;
        img.Img_MixAlphaWipeRGB32(p->data, q->data, m_EffectPicture.data, m_EffectPicture.data2, out->data, pp, qp,
                                  &map, outProps, int(p0), int(p1), int(p2), mode, &bRect, &outRect, m_FieldMode);
        return -1;
    }
    case EFFECT_PERSPECTIVE:
    case EFFECT_PAGE_CURL:
    case EFFECT_GEOMETRY: {
        int mode = e->type == EFFECT_GEOMETRY ? ParamInt(e, 3) & 0xFF : ParamInt(e, 4);
        // Perspective reverses the direction for mode 1 alone, the other two for any nonzero mode.
        // With mode 2 and direction 0, perspective moves B but a page curl moves A.
        bool var = e->type == EFFECT_PERSPECTIVE ? (mode == 1 ? !dir : dir) : (mode ? !dir : dir);
        MediaBuffer* moved = var ? a : b;
        MediaBuffer* still = var ? b : a;
        tagPicProps* movedProps = var ? aProps : bProps;
        tagPicProps* stillProps = var ? bProps : aProps;
        int needed = e->type == EFFECT_PERSPECTIVE ? 9 : e->type == EFFECT_PAGE_CURL ? 7 : 8;
        // The values are thrown away: this pass finds a missing key before anything is drawn.
        for (int i = 0; i < needed; ++i) k.G(i);
        if (k.missing) return -1;
        // The moved picture is drawn over a copy of the other in the layer buffer, then copied out.
        img.Img_CopyARGB(still->data, layer->data, stillProps, layerProps, &bRect, &outRect);
        const RECT& rect = var ? outRect : bRect;
        double width = rect.right - rect.left, height = -std::abs(double(rect.bottom - rect.top));
        float aspect = movedProps->aspect > 0 ? movedProps->aspect : float(m_OutputAspect);
        int s = ParamInt(e, 2);
        const uint8_t* source = moved->data;
        if (s > 0 && e->type != EFFECT_GEOMETRY) {
            // The weights around the centre add up to 20, so c + 20 is the sum of the kernel and
            // overall brightness is kept. A strength of 50 gives c = 29 and a sum of 49; from 108
            // upwards c is 0 and the picture is softest.
            int c = std::clamp(54 - s * 50 / 100, 0, 54);
            const int kernel[9] = {2, 3, 2, 3, c, 3, 2, 3, 2};
            uint8_t* work = WorkPicture(outBytes);
            img.Img_ApplyEffectRGB32(moved->data, work, movedProps, movedProps, {3, 3}, {1, 1}, kernel, c + 20, 0,
                                     m_OpenFieldMode);
            source = work;
        }
        if (e->type == EFFECT_PERSPECTIVE) {
            PerspectiveParams pr;
            FillPerspectiveParams(pr, e, k.t, k.t2, s, movedProps->fieldMode, mode, aspect, width, height);
            img.Img_PerspectiveCoeffARGB(source, movedProps, &bRect, m_FieldOrder, movedProps->fieldMode, 3,
                                         layer->data, layerProps, &outRect, &pr);
        } else if (e->type == EFFECT_PAGE_CURL) {
            PageCurlParams pc;
            FillPageCurlParams(pc, e, k.t, k.t2, s, movedProps->fieldMode, mode, aspect, width, height);
            img.Img_PageCurlARGB(source, movedProps, &bRect, m_FieldOrder, movedProps->fieldMode, 3, layer->data,
                                 layerProps, &outRect, &pc);
        } else {
            GeomParams g;
            std::memset(&g, 0, sizeof(g));
            g.aspect = movedProps->aspect > 0 ? movedProps->aspect : 16.0f / 9.0f;
            g.transparency = Param(e, 1);
            g.fieldMode = movedProps->fieldMode;
            g.width = width;
            g.height = height;
            g.borderWidth = ParamInt(e, 0);
            g.shadowOffset = ParamInt(e, 2);
            // Index 0 and the names ending in 1 belong to the first field time, index 1 and those
            // ending in 2 to the time half a frame later.
            g.size[0] = k.G(0);
            g.size[1] = k.G2(0);
            g.posX1 = k.G(1), g.posY1 = k.G(2), g.posX2 = k.G2(1), g.posY2 = k.G2(2);
            g.cropX1 = k.G(3), g.cropY1 = k.G(4), g.cropX2 = k.G2(3), g.cropY2 = k.G2(4);
            g.colour1[0] = std::trunc(k.G(5)), g.colour1[1] = std::trunc(k.G(6)), g.colour1[2] = std::trunc(k.G(7));
            g.colour2[0] = std::trunc(k.G2(5)), g.colour2[1] = std::trunc(k.G2(6)), g.colour2[2] = std::trunc(k.G2(7));
            img.Img_GeomRGB32(source, movedProps, &bRect, m_FieldOrder, movedProps->fieldMode, 3, layer->data,
                              layerProps, &outRect, &g);
        }
        img.Img_CopyARGB(layer->data, out->data, layerProps, outProps, &outRect, &outRect);
        return e->type == EFFECT_GEOMETRY ? -1 : 0;
    }
    default: return -1;
    }
}
