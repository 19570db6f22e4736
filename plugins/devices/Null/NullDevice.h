#pragma once
// The null output: one main output with video and audio (its own audio
// partner) that presents nothing. Its video and audio threads call the output
// callbacks at absolute deadlines one frame apart, so it is the play clock of
// the tests and of machines without sound.
//
// Stepping mode, for deterministic tests: when the environment variable
// TESSARO_NULL_DEVICE_STEPPING is "1" at Start, the threads wait for permits
// instead of deadlines, and the exported NullDevice_Step (frames, timeout ms)
// lets every started null device run that many video and audio frames and
// waits until they have run.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/MixDevice.h"
#include "plugins/devices/Null/NullDeck.h"
#include "plugins/devices/OutputStream.h"

// Media types of the null devices: ARGB32 pictures, rows bottom-up; 48 kHz
// 16-bit stereo sound. 0, or -1 for a null type.
int FillNullVideoType(AM_MEDIA_TYPE* type, int width, int height, double frameDuration);
int FillNullAudioType(AM_MEDIA_TYPE* type);

// Test switch: the mode name (of the next Open) that every null output
// refuses, so a failing start can be tried; empty refuses none.
void SetNullRefusedMode(const char* modeName);

class NullDevice : public MixDevice {
public:
    NullDevice(const char* deviceName = "Null Output", int32_t deviceId = 1, int32_t deviceMedia = MIXDEV_MEDIA_BOTH);
    ~NullDevice() override;

    // The object the device dialogs ask for before they offer "Settings".
    void* GetControl() override { return &control_; }
    // Its own settings: a message over the parent where the host's window
    // layer is there to show one. The calls are counted for tests, with the
    // stream threads found running at them.
    int ShowSettings(HWND parent, int flags) override;
    static int SettingsShown(int* runningAtCall);
    // How often a running null output was suspended.
    static int Suspends();
    // Suspended, the stream threads end; Resume starts them again.
    int Suspend(int flags) override;
    int Resume() override;

    int GetAudioOutCount() override { return 1; }
    int GetVideoOutCount() override { return 1; }
    int SetVideoOutputCallback(MixOutputCallback callback, void* context) override;
    int SetAudioOutputCallback(MixOutputCallback callback, void* context) override;
    // ARGB32 pictures, rows bottom-up, at the mode's size; 48 kHz 16-bit stereo sound.
    int GetVideoMediaType(AM_MEDIA_TYPE* type) override;
    int GetAudioMediaType(AM_MEDIA_TYPE* type) override;
    int Open(DeviceManager* owner, HWND window) override;
    int Close() override;
    int Start() override;
    int Stop() override;

    // Stepping mode: lets each stream run frames more callbacks; answers the
    // video frames run before the time-out.
    int Step(int frames, int timeoutMs);
    static int StepAll(int frames, int timeoutMs);
    // Stepping mode: the last video or audio buffer the host filled, copied
    // out (at most bytes); answers the bytes the buffer held.
    int CopyLast(bool video, void* out, int bytes);
    static int CopyLastOfFirst(bool video, void* out, int bytes);
    // Real-time mode: how late each video callback ended past its deadline, µs.
    int TakeLateness(int64_t* out, int max);
    static int TakeLatenessOfFirst(int64_t* out, int max);
    NullDeck& Deck() { return deck_; }

private:
    struct Stream : OutputStream {
        int64_t permits = 0;     // stepping mode
        int64_t framesRun = 0;
        std::vector<uint8_t> last;   // stepping mode: what the host put into the last sample
    };

    void StreamThread(Stream& stream, bool video);
    void PrepareSample(Stream& stream, bool video, int64_t frameIndex);
    double FrameDuration100ns() const;
    // Joins stream threads that have ended or been asked to end; never the calling one.
    bool JoinStreamThreads();

    NullDeck deck_;
    DeckControl* deckList_[1] = {&deck_};
    Stream video_;
    Stream audio_;
    std::mutex latenessMutex_;
    std::vector<int64_t> lateness_;
    std::mutex runMutex_;        // Start and Stop
    std::thread videoThread_;
    std::thread audioThread_;
    bool running_ = false;
    bool suspended_ = false;
    int control_ = 0;
    std::atomic<bool> stopping_{false};
    bool stepping_ = false;
};
