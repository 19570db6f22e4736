#pragma once
// The main system output: video and audio (its own audio partner). Its sound
// plays through ALSA and the video frames follow the card's position, so the
// play clock keeps the card's time; without a card the timer clocks the
// frames at absolute deadlines, as on the null output.
//
// Per frame the video thread runs first and the audio thread follows it with
// the same frame, so both callbacks of one frame mix the same play time. The
// video thread lets frame k go once the card has played up to the start of
// frame k - lead, which keeps lead + 1 frames of sound queued at the card.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/MixDevice.h"
#include "plugins/devices/OutputStream.h"
#include "plugins/devices/System/FrameRate.h"

// What a running output has done, for tests and measurements.
struct SystemOutputCounters {
    int64_t videoFrames;
    int64_t audioFrames;
    int64_t samplesWritten;   // sample frames handed to the card
    int32_t underruns;
    int32_t cardClock;        // 1 while the card clocks the frames
    int32_t latencyFrames;    // frames of sound queued at the card
};

class SystemOutput : public MixDevice {
public:
    // The main output plays its sound on the card of its settings. Others
    // name a card of their own (alsaDevice), or none: a picture-only output
    // (media 2) has no sound, and the timer clocks it.
    SystemOutput();
    SystemOutput(const char* deviceName, int32_t deviceId, const std::string& alsaDevice, int32_t deviceMedia);
    ~SystemOutput() override;

    int GetAudioOutCount() override { return 1; }
    int GetVideoOutCount() override { return 1; }
    int ShowSettings(HWND parent, int flags) override;
    int SetVideoOutputCallback(MixOutputCallback callback, void* context) override;
    int SetAudioOutputCallback(MixOutputCallback callback, void* context) override;
    int GetVideoMediaType(AM_MEDIA_TYPE* type) override;
    int GetAudioMediaType(AM_MEDIA_TYPE* type) override;
    int Open(DeviceManager* owner, HWND window) override;
    int Close() override;
    int Suspend(int flags) override;
    int Resume() override;
    int Start() override;
    int Stop() override;

    SystemOutputCounters Counters();

private:
    using Clock = std::chrono::steady_clock;

    using Stream = OutputStream;

    // Runs the stream's callback on the prepared sample; answers false when stopping.
    void RunCallback(Stream& stream);
    void PrepareVideo(int64_t frame);
    void PrepareAudio(int64_t frame);
    void VideoThread();
    void AudioThread();
    bool WaitForVideoFrame(int64_t frame, Clock::time_point& timerOrigin, Clock::time_point& lastDue);
    void Trace(const std::string& line);
    void JoinThreads();

    Stream video_;
    Stream audio_;
    FrameRate rate_;

    // Shared by the two threads under clockMutex_.
    std::mutex clockMutex_;
    std::condition_variable clockChanged_;
    int64_t videoDone_ = 0;
    int64_t audioDone_ = 0;
    int64_t cardPlayed_ = 0;
    int64_t samplesWritten_ = 0;
    int32_t underruns_ = 0;
    bool cardActive_ = false;
    Clock::time_point lastCardProgress_;
    int lead_ = 2;

    std::mutex runMutex_;       // Start, Stop, Suspend, Resume
    std::thread videoThread_;
    std::thread audioThread_;
    bool running_ = false;
    bool suspended_ = false;
    std::atomic<bool> stopping_{false};
    bool fallbackTraced_ = false;
    std::string alsaDevice_;    // empty: the settings' card
};
