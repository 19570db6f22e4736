#pragma once
// One ALSA playback stream of 48 kHz 16-bit stereo: opened without blocking,
// with a period of at most one video frame and a buffer of a few frames; an
// underrun is recovered and counted, never fatal.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

class AlsaOutput {
public:
    AlsaOutput() = default;
    ~AlsaOutput();
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    // samplesPerFrame: sample frames in one video frame; bufferFrames: video
    // frames the buffer holds. On failure answers false with the reason.
    bool Open(const std::string& device, int samplesPerFrame, int bufferFrames, std::string* error);
    void Close();
    bool IsOpen() const { return pcm_ != nullptr; }

    // Writes every sample frame, waiting for room; gives up on a stream that
    // takes no data for a second. Answers false when the stream failed for
    // good (it is closed then).
    bool Write(const int16_t* samples, int frames);

    // Sample frames written, and those the card has played of them.
    int64_t Written() const { return written_; }
    int64_t Played();
    // Sample frames the stream buffer holds, as granted by the device.
    int64_t BufferSize() const { return bufferSize_; }
    int Underruns() const { return underruns_.load(); }

private:
    snd_pcm_t* pcm_ = nullptr;
    int64_t written_ = 0;
    int64_t bufferSize_ = 0;
    std::atomic<int> underruns_{0};
};

// Names of the playback devices the sound system lists ("default" first).
std::vector<std::string> ListAlsaPlaybackDevices();
