#pragma once
// The source of a live clip: the pictures and sound of one live input of the
// device plug-ins. It builds no graph; the device calls two plain callbacks
// on its own threads with one sample at a time. Pictures are converted to
// ARGB at the project size and run through the clip's effects; sound goes
// into a FIFO from which the audio mixer takes one output frame at a time, so
// a device whose clock drifts from the output's loses or repeats nothing but
// what the FIFO's bound forces.
//
// The callbacks reach the source only through a registry of live sources:
// one arriving after the source stopped or was deleted finds nothing and is
// ignored. Commands are served at once, in order, under one lock.

#include <deque>
#include <mutex>
#include <vector>

#include "platform/dshow/DShow.h"
#include "sources/MixSource.h"

class DeviceManager;

class LiveSubgraph : public MixSource {
public:
    LiveSubgraph();
    ~LiveSubgraph() override;

    // 0; -1 when no image converter can be had.
    int Open(const char* path, int liveInput, int fieldMode) override;
    int Close() override;
    void SetSuspended(int suspended) override;
    void SetReverse(int) override { m_Reverse = 0; }
    SourceState GetState() override;
    int Run(float rate) override;
    int Pause() override;
    int RequestStop() override;
    int Cue(CComponent* clip, CompPlayerBind* binding, double timeMs) override;
    int Seek(int64_t target, int waitMs, int ignored, int tag) override;
    int GetVideoFrame(MediaBuffer** out, int a, int b, int c, int d, uint8_t flag) override;
    int ReleaseVideoFrame() override;
    int GetAudioBuffer(MediaBuffer** out) override;
    int OnVideoSample(IMediaSample* sample, int value) override;
    int OnAudioSample(IMediaSample* sample, int value) override;
    int ApplyClipEffect(int64_t time, CEffect* effect, MediaBuffer* picture) override;

    // What the device describes its samples with; filled at registration (tests may fill them).
    AM_MEDIA_TYPE m_VideoType{};
    AM_MEDIA_TYPE m_AudioType{};
    DeviceManager* m_DeviceManager = nullptr;   // the device manager at Open; null: the input is missing
    int32_t m_LiveInput = -1;
    int32_t m_InputMissing = 1;
    int32_t m_RegisteredLive = -1;
    // One output frame of 48 kHz stereo 16-bit sound.
    int AudioFrameBytes() const;
    size_t FifoBytes() const;

    static constexpr int kFifoFrames = 25;   // at most one second of sound waits

private:
    void Register();
    void Unregister();
    bool LayoutPicture(int sourceWidth, int sourceHeight);

    mutable std::mutex m_Lock;
    bool m_Created = false;
    bool m_Paused = false;
    CLightLock m_FrameLock;
    std::vector<uint8_t> m_Blocks[2];     // out and work
    MediaBuffer m_VideoOut;
    bool m_HasPicture = false;
    int m_SourceWidth = 0, m_SourceHeight = 0;
    mutable std::mutex m_AudioLock;
    std::deque<uint8_t> m_Fifo;
    MediaBuffer m_AudioOut;
    std::vector<uint8_t> m_AudioBlock;
};

// The callbacks registered with the device: the source is looked up, never trusted.
int LiveVideoCallback(IMediaSample* sample, int value, void* source);
int LiveAudioCallback(IMediaSample* sample, int value, void* source);
