#pragma once
// The source of a title clip: it checks the title file, keeps the clip's
// clock and answers the player like the other sources, but hands no picture
// and no sound to the mixers. CueStill prepares the title picture at the
// project size from the thumbnail service's offline placeholder. A missing title file leaves the clip offline
// with its placeholder, and Open still succeeds.
//
// Commands are served at once, in order, under one lock.

#include <mutex>

#include "model/LightLock.h"
#include "sources/MixSource.h"

class TitleSubgraph : public MixSource {
public:
    TitleSubgraph();
    ~TitleSubgraph() override;

    // 0 (a missing title file is offline, not a failure); -1 when no image converter can be had.
    int Open(const char* path, int fieldOrder, int fieldMode) override;
    int Close() override;
    void SetSuspended(int suspended) override;
    SourceState GetState() override;
    int Run(float rate) override;
    int Pause() override;
    int RequestStop() override;
    int Cue(CComponent*, CompPlayerBind*, double) override { return 0; }
    int CueStill(CComponent* clip, CompPlayerBind* binding, double timeMs) override;
    int Seek(int64_t target, int waitMs, int ignored, int tag) override;
    int GetPositions(int64_t* current, int64_t* stop) override;
    int GetVideoFrame(MediaBuffer** out, int a, int b, int c, int d, uint8_t flag) override { return 0; }
    int ReleaseVideoFrame() override { return 0; }
    int GetAudioBuffer(MediaBuffer** out) override { return -1; }
    int OnVideoSample(IMediaSample*, int) override { return 0; }
    int OnAudioSample(IMediaSample*, int) override { return 0; }
    int ApplyClipEffect(int64_t time, CEffect* effect, MediaBuffer* picture) override;

    int32_t m_PauseWord = 1;        // a paused picture is held
    int32_t m_RequestedState = 0;
    char m_TitlePath[SOURCE_PATH_SIZE] = {};
    // The still picture at the project size: data the picture, data2 and
    // data3 (a copy of it) in one block. Guarded by m_PictureLock.
    CLightLock m_PictureLock;
    MediaBuffer m_TitlePicture;

private:
    void TestTitleFile();
    void ResetPicture();
    void FreeTitlePicture();
    double FrameMs() const;

    mutable std::mutex m_Lock;
    bool m_Opened = false;
};
