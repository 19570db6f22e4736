/*
 * Gives a source its own copy of a clip's effects and the single picture that wipe, geometry and
 * mask effects draw from. SetEffects fills the list, LoadEffectResources searches it for a picture
 * to load, so it belongs after SetEffects, and ApplyClipEffect lends that picture and the
 * converter to a free function. The effect-resource lock guards the picture while it is loaded,
 * freed or used; where the list lock is needed too, that one is taken first.
 */
#include "sources/MixSource.h"

#include "model/Component.h"
#include "platform/com/WideText.h"
#include "platform/imageconverter/ImageConverter.h"
#include "sources/ClipEffects.h"
#include "sources/DShowHelpers.h"

#include <cmath>
#include <cstring>
#include <string>

MixSource::MixSource(SourceKind kind) : m_Kind(kind) {}

MixSource::~MixSource() {
    ReleaseConvInstance(m_Converter);
    m_Converter = nullptr;
}

int MixSource::SetOffline(int mediaCategory) {
    m_Offline = 1;
    if (mediaCategory == 1 || mediaCategory == 2 || mediaCategory == 6) {
        m_VideoStreamCount = 1;
        m_StillPicture = 1;
        m_OfflineWithVideo = 1;
    }
    return 0;
}

int MixSource::SetEffects(CComponent* clip) {
    if (!clip) return -1;
    CLightLockHolder outer(m_Effects.m_OuterLock);
    m_Effects.RemoveAll();
    CLightLockHolder clipOuter(clip->m_Effects.m_OuterLock);
    for (int32_t i = 0; i < clip->m_Effects.GetCount(); ++i) {
        CEffect* effect = clip->m_Effects.GetAt(i);
        if (!effect) continue;
        CEffect* copy = new CEffect();
        *copy = *effect;
        m_Effects.Add(copy);
    }
    ++m_PictureSerial;  // a held picture shows the new effects only once it is made again
    return 0;
}

int MixSource::ApplyClipEffect(int64_t time, CEffect* effect, MediaBuffer* picture) {
    ClipEffectContext context;
    context.converter = m_Converter;
    context.fieldMode = m_OpenFieldMode;
    context.fieldOrder = m_FieldOrder;
    context.frameDurationMs = m_MediaFrameDuration;
    if (m_OutputAspect > 0.0f) context.aspect = m_OutputAspect;
    context.effectPicture = &m_EffectPicture;
    CLightLockHolder hold(m_EffectResourceLock);
    return ::ApplyClipEffect(context, time, effect, picture);
}

int MixSource::LoadEffectResources() {
    // Called before the locks below are taken, because it takes the effect-resource lock itself.
    FreeEffectResources();
    int width = m_ProjectWidth, height = m_ProjectHeight;
    CLightLockHolder list(m_Effects.m_OuterLock);
    CLightLockHolder hold(m_EffectResourceLock);
    for (int32_t i = 0; i < m_Effects.GetCount(); ++i) {
        CEffect* e = m_Effects.GetAt(i);
        if (!e) continue;
        int loaded = -1;
        if (e->type == EFFECT_WIPE || e->type == EFFECT_GEOMETRY) {
            // One zeroed byte more than the field, so a name that fills it completely still ends
            // in a null.
            char name[sizeof(e->name) + 1] = {};
            std::memcpy(name, e->name, sizeof(e->name));
            loaded = LoadWipePicture(name, &m_EffectPicture, width, height);
        } else if (e->type == EFFECT_MASK || e->type == EFFECT_HYP_MASK) {
            char path[sizeof(e->m_Block.text) + 1] = {};
            std::memcpy(path, e->m_Block.text, sizeof(e->m_Block.text));
            loaded = LoadMaskPicture(path, &m_EffectPicture, width, height);
        }
        // A failed load moves the search on to the next effect; the first success ends it, as
        // there is one picture to fill.
        if (loaded == 0) break;
    }
    return 0;
}

int MixSource::FreeEffectResources() {
    CLightLockHolder hold(m_EffectResourceLock);
    FreeEffectPicture(&m_EffectPicture);
    return 0;
}

double MixSource::QuantizeToFrame(double time) const {
    double f = m_OutputFrameDuration;
    if (f == 0.0) return time;
    // With a frame of 40, a time of 60 gives trunc(1.9999) = 1 and so 40, while 61 gives
    // trunc(2.0249) = 2 and so 80.
    return f * std::trunc(time / f + 0.4999);
}

int MixSource::SaveGraphDump(IFilterGraph* graph, const char* mediaPath, const char* folder) {
    if (!graph || !mediaPath || !*mediaPath) return -1;
    const char* slash = std::strrchr(mediaPath + 1, '\\');
    std::string name = slash ? slash + 1 : "";
    // The folder is joined as given, so it must end in a backslash; d:\v\a.avi without a folder
    // becomes c:\exp\a.avi.grf.
    std::string target = std::string(folder && *folder ? folder : "c:\\exp\\") + name + ".grf";
    return SaveGraphFile(graph, WideText(target).c_str());
}
