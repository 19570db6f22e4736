#pragma once
// A source for the kernel tests: its pictures carry the clip's id and the
// media frame under the requested time in every pixel (0xFF000000 | id << 16 |
// frame), and its sound is a constant per clip, mono for paths containing
// "MONO", and only while it runs or scrubs for paths containing "QUIET" (as the
// file source). Paths containing "FAIL" do not open; for paths containing "SLOW"
// a picture is held back while the gate is closed. It counts its pictures, as
// the file source does, so the mixer may keep what it made of one.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "sources/MixSource.h"

class NumberedSource : public MixSource {
public:
    NumberedSource();
    ~NumberedSource() override;

    int Open(const char* path, int fieldOrder, int fieldMode) override;
    int Close() override { return 0; }
    SourceState GetState() override { return SourceState(int(state)); }
    int Run(float rate) override;
    int Pause() override;
    int PauseAsync() override { return Pause(); }
    int Cue(CComponent* clip, CompPlayerBind* binding, double timeMs) override;
    int Seek(int64_t target, int waitMs, int ignored, int tag) override;
    int GetPositions(int64_t* current, int64_t* stop) override;
    int GetVideoFrame(MediaBuffer** out, int a, int b, int c, int d, uint8_t flag) override;
    int GetAudioBuffer(MediaBuffer** out) override;
    // Counts the waits; while it withholds its picture the wait lasts the whole ms.
    int WaitForPicture(DWORD ms) override;
    int OnVideoSample(IMediaSample*, int) override { return 0; }
    int OnAudioSample(IMediaSample*, int) override { return 0; }

    // The picture value of a clip's media frame.
    static uint32_t PixelOf(int64_t clipId, int64_t frame) { return 0xFF000000u | uint32_t(clipId & 0xFF) << 16 | uint32_t(frame & 0xFFFF); }
    // The sound of a clip: every sample of both channels.
    static int16_t SampleOf(int64_t clipId) { return int16_t(100 * (clipId & 0xFF)); }

    static std::atomic<int> live;    // sources not yet deleted
    static std::atomic<int> opened;
    static std::atomic<int> audioAsked;   // sound buffers handed out, by all sources

    // The gate of the slow sources, and how many wait at it.
    static void CloseGate();
    static void OpenGate();
    static int WaitingAtGate();

    std::atomic<int> state{SOURCE_STOPPED};
    std::atomic<int> runs{0};
    std::atomic<int64_t> clipId{0};
    std::atomic<double> clipStart{0}, trimIn{0}, speed{1};
    std::atomic<int64_t> position{0};
    // While set the source has no picture to hand out (a decoder not yet done after a seek).
    std::atomic<bool> withhold{false};
    std::atomic<int> pictureWaits{0};

private:
    MediaBuffer frame_;
    std::vector<uint8_t> pixels_;
    uint32_t shownValue_ = 0;
    MediaBuffer sound_;
    std::vector<int16_t> samples_;
};
