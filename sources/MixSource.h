#pragma once
// What a picture-producing source adds to the common state: an image
// converter instance, a private copy of the clip's effect list, and the
// pictures the wipe and mask effects use.

#include "model/EffectList.h"
#include "model/LightLock.h"
#include "sources/MixSubGraph.h"

class CImageConverter;

class MixSource : public MixSubGraph {
public:
    explicit MixSource(SourceKind kind);
    ~MixSource() override;

    // Missing media: offline; stills, video files and title pages then play a placeholder picture.
    int SetOffline(int mediaCategory) override;
    // One clip effect on a picture at the picture's time (100-ns units); the
    // mask effects read the effect picture under the effect-resource lock.
    int ApplyClipEffect(int64_t time, CEffect* effect, MediaBuffer* picture) override;
    int MixTransition(MediaBuffer*, tagPicProps*, MediaBuffer*, tagPicProps*, MediaBuffer*, tagPicProps*,
                      MediaBuffer*, tagPicProps*) override { return -1; }

    // Whether the source stands paused where target (100-ns units) is, sought
    // there and not run since: a re-cue need not seek it again.
    virtual bool IsCuedAt(int64_t target) const { return false; }
    // 0 once the source has a picture of its position to hand out; -1 after ms.
    virtual int WaitForPicture(DWORD ms) { return 0; }

    // Replaces the source's effects with copies of the clip's; -1 for a null clip.
    int SetEffects(CComponent* clip);
    // The picture of the first wipe, geometry or mask effect, at the project size.
    int LoadEffectResources();
    int FreeEffectResources();
    // The nearest multiple of the output frame (a half frame rounds down); the time itself when the frame is 0.
    double QuantizeToFrame(double time) const;
    // Writes folder + the media file's name + ".grf"; -1 without graph or path.
    int SaveGraphDump(IFilterGraph* graph, const char* mediaPath, const char* folder);

    CLightLock m_EffectResourceLock;
    MediaBuffer m_EffectPicture;
    CImageConverter* m_Converter = nullptr;
    int32_t m_ConverterOption = 0;
    SourceKind m_Kind;
    std::atomic<int32_t> m_ActivityCount{0};
    std::atomic<int32_t> m_ScrubPositioned{0};
    CEffectList m_Effects;
};
