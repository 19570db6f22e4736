#pragma once
// The source of a transition clip: no media of its own, only a clock. When
// the video mixer meets it on a layer it mixes the layer above (B) into the
// composite of the layers below (A) by the clip's first effect: dissolve,
// wipe through a grey map, perspective, page curl or geometry.
//
// Commands are served at once, in the order they come, under one lock: Run,
// Pause, Seek and Cue never overtake each other. The transition's time is
// taken from the span the mixer is composing when the mixer gives one, so a
// transition whose layer above is empty does not fall behind.

#include <mutex>
#include <vector>

#include "sources/MixSource.h"

class EffectSubgraph : public MixSource {
public:
    EffectSubgraph();
    ~EffectSubgraph() override;

    // 0; -1 when no image converter can be had.
    int Open(const char* path, int fieldOrder, int fieldMode) override;
    int Close() override;
    SourceState GetState() override;
    int Run(float rate) override;
    int Pause() override;
    int RequestStop() override;
    int Cue(CComponent* clip, CompPlayerBind* binding, double timeMs) override;
    int Seek(int64_t target, int waitMs, int ignored, int tag) override;
    int GetPositions(int64_t* current, int64_t* stop) override;
    // Delivers nothing; advances the clock by one frame while running.
    int GetVideoFrame(MediaBuffer** out, int a, int b, int c, int d, uint8_t flag) override;
    int ReleaseVideoFrame() override { return -1; }
    int GetAudioBuffer(MediaBuffer** out) override { return 0; }
    int OnVideoSample(IMediaSample*, int) override { return -1; }
    int OnAudioSample(IMediaSample*, int) override { return -1; }
    int MixTransition(MediaBuffer* b, tagPicProps* bProps, MediaBuffer* layer, tagPicProps* layerProps, MediaBuffer* a,
                      tagPicProps* aProps, MediaBuffer* out, tagPicProps* outProps) override;

    // The wipe picture of the first wipe or geometry effect at the project size.
    int LoadTransitionResources();
    void FreeTransitionResources();
    // The transition's time in 100-ns units for the span the output covers.
    double TransitionTime(const MediaBuffer* out) const;

    double m_Position = 0.0;   // 100-ns units, under m_Lock

private:
    double FrameMs() const;
    uint8_t* WorkPicture(size_t bytes);

    mutable std::mutex m_Lock;
    bool m_Opened = false;
    std::vector<uint8_t> m_Work;
};
