#pragma once
// A fake live input of the null plug-in: while started it sends, at the live
// mode's frame rate, a moving test pattern (a bar that crosses the picture
// once a second, in the input's own colour) and a tone of the input's own
// pitch to the live source registered with it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/LiveCallbackParams.h"
#include "kernel/MixDevice.h"

class NullLiveInput : public MixDevice {
public:
    // input: 1 to 4.
    explicit NullLiveInput(int input);
    ~NullLiveInput() override;

    int SetVideoCallback(LiveCallbackParams* params) override;
    int ClearVideoCallback(LiveCallbackParams* params) override;
    int SetAudioCallback(LiveCallbackParams* params) override;
    int ClearAudioCallback(LiveCallbackParams* params) override;
    int GetVideoInCount() override { return 1; }
    int GetAudioInCount() override { return 1; }
    int StopCapture() override { return Stop(); }
    int Open(DeviceManager* owner, HWND window) override;
    int Close() override;
    int Start() override;
    int Stop() override;

    // The pattern of frame n, ARGB32 bottom-up, and the tone's samples of it.
    static void DrawPattern(uint32_t* pixels, int width, int height, int64_t frame, int framesPerSecond, uint32_t colour);
    static void ToneSamples(int16_t* stereo, int count, int64_t firstSample, double pitch);

private:
    struct Registration {
        LiveSampleCallback callback = nullptr;
        void* source = nullptr;
    };
    void CaptureThread();
    int Register(Registration& slot, LiveCallbackParams* params, bool video);
    int Unregister(Registration& slot, LiveCallbackParams* params);

    int input_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Registration video_;
    Registration audio_;
    bool inFlight_ = false;
    std::thread thread_;
    bool running_ = false;
    bool stopping_ = false;
};
