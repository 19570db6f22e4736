#include "plugins/devices/System/AlsaOutput.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <mutex>

namespace {

// The library prints its errors on stderr by default; ours go to the trace
// log through the callers, so the library is kept quiet.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

void InstallQuietHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&QuietAlsaErrors); });
}

bool Fail(snd_pcm_t*& pcm, int code, const char* what, std::string* error)
{
    if (error) *error = std::string(what) + ": " + snd_strerror(code);
    if (pcm) snd_pcm_close(pcm);
    pcm = nullptr;
    return false;
}

}  // namespace

AlsaOutput::~AlsaOutput()
{
    Close();
}

bool AlsaOutput::Open(const std::string& device, int samplesPerFrame, int bufferFrames, std::string* error)
{
    Close();
    InstallQuietHandler();
    written_ = 0;
    underruns_ = 0;
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so that a device another program holds answers at once.
    int code = snd_pcm_open(&pcm, device.empty() ? "default" : device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (code < 0) return Fail(pcm, code, "open", error);

    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    if ((code = snd_pcm_hw_params_any(pcm, hw)) < 0) return Fail(pcm, code, "hw params", error);
    if ((code = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return Fail(pcm, code, "access", error);
    if ((code = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0)
        return Fail(pcm, code, "format", error);
    if ((code = snd_pcm_hw_params_set_channels(pcm, hw, 2)) < 0) return Fail(pcm, code, "channels", error);
    unsigned rate = 48000;
    if ((code = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0)) < 0) return Fail(pcm, code, "rate", error);

    // Half a frame a period keeps the card's position fine-grained; the
    // buffer stays small so that a cut is heard within a few frames.
    snd_pcm_uframes_t period = snd_pcm_uframes_t(samplesPerFrame / 2);
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
    snd_pcm_uframes_t buffer = snd_pcm_uframes_t(samplesPerFrame) * snd_pcm_uframes_t(bufferFrames);
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if ((code = snd_pcm_hw_params(pcm, hw)) < 0) return Fail(pcm, code, "hw params", error);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);

    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_sw_params_current(pcm, sw);
    // Start as soon as one frame is queued; the rest follow at once.
    snd_pcm_sw_params_set_start_threshold(pcm, sw, snd_pcm_uframes_t(samplesPerFrame) < buffer ? samplesPerFrame : period);
    snd_pcm_sw_params_set_avail_min(pcm, sw, period);
    if ((code = snd_pcm_sw_params(pcm, sw)) < 0) return Fail(pcm, code, "sw params", error);
    if ((code = snd_pcm_prepare(pcm)) < 0) return Fail(pcm, code, "prepare", error);

    pcm_ = pcm;
    bufferSize_ = int64_t(buffer);
    return true;
}

void AlsaOutput::Close()
{
    if (!pcm_) return;
    // What is still queued is a fraction of a second of a stream that stops.
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

bool AlsaOutput::Write(const int16_t* samples, int frames)
{
    if (!pcm_) return false;
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    while (frames > 0) {
        snd_pcm_sframes_t done = snd_pcm_writei(pcm_, samples, snd_pcm_uframes_t(frames));
        if (done >= 0) {
            samples += done * 2;
            frames -= int(done);
            written_ += done;
            if (done > 0) lastProgress = Clock::now();
            continue;
        }
        if (done == -EAGAIN) {
            if (Clock::now() - lastProgress > std::chrono::seconds(1)) return true;  // a stuck device drops the frame
            snd_pcm_wait(pcm_, 20);
            continue;
        }
        if (done == -EPIPE) ++underruns_;
        if (snd_pcm_recover(pcm_, int(done), 1) < 0) {
            Close();
            return false;
        }
    }
    return true;
}

int64_t AlsaOutput::Played()
{
    if (!pcm_) return written_;
    snd_pcm_sframes_t delay = 0;
    // After an underrun nothing is queued: all that was written counts as played.
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) return written_;
    return delay > written_ ? 0 : written_ - delay;
}

std::vector<std::string> ListAlsaPlaybackDevices()
{
    InstallQuietHandler();
    std::vector<std::string> names{"default"};
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return names;
    for (void** hint = hints; *hint; ++hint) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* io = snd_device_name_get_hint(*hint, "IOID");
        if (name && (!io || std::string(io) == "Output") && std::string(name) != "default" &&
            std::string(name) != "null")
            names.emplace_back(name);
        free(name);
        free(io);
    }
    snd_device_name_free_hint(hints);
    return names;
}
