/*
 * Plays a camera with sound from a thread of its own. CaptureThread wakes once a frame, draws a
 * picture and computes a tone, wraps each in a NullSample on its stack and hands it to the
 * registered callback. Start and Stop run and end that thread. mutex_ guards the registrations and
 * flags, but callbacks run without it, marked by inFlight_, so setting or clearing a callback from
 * another thread waits until the frame under way is finished.
 */
#include "plugins/devices/Null/NullLiveInput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/com/TaskMemory.h"
#include "platform/dshow/DShowInterfaces.h"
#include "platform/dshow/DShowTypes.h"
#include "plugins/devices/DeviceModes.h"
#include "plugins/devices/Null/NullDevice.h"

namespace {

constexpr int kSampleRate = 48000;
const uint32_t kColours[] = {0xFFE04040u, 0xFF40C040u, 0xFF4060E0u, 0xFFE0C040u};
const double kPitches[] = {440.0, 550.0, 660.0, 880.0};

// One sample of the capture thread: a block of bytes with its times, held
// only for the callback.
class NullSample final : public IMediaSample {
public:
    NullSample(uint8_t* data, LONG size, REFERENCE_TIME start, REFERENCE_TIME stop)
        : data_(data), size_(size), start_(start), stop_(stop) {}
    HRESULT QueryInterface(REFIID, void** out) override
    {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // No count is kept: the sample is a local of CaptureThread and goes when the callback returns,
    // whatever references were taken.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetPointer(BYTE** out) override
    {
        if (!out) return E_POINTER;
        *out = data_;
        return S_OK;
    }
    LONG GetSize() override { return size_; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override
    {
        if (start) *start = start_;
        if (stop) *stop = stop_;
        return S_OK;
    }
    HRESULT SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT IsSyncPoint() override { return S_OK; }
    HRESULT SetSyncPoint(BOOL) override { return E_NOTIMPL; }
    HRESULT IsPreroll() override { return S_FALSE; }
    HRESULT SetPreroll(BOOL) override { return E_NOTIMPL; }
    LONG GetActualDataLength() override { return size_; }
    HRESULT SetActualDataLength(LONG) override { return E_NOTIMPL; }
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override
    {
        if (type) *type = nullptr;
        return S_FALSE;
    }
    HRESULT SetMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT IsDiscontinuity() override { return S_FALSE; }
    HRESULT SetDiscontinuity(BOOL) override { return E_NOTIMPL; }
    HRESULT GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }

private:
    uint8_t* data_;
    LONG size_;
    REFERENCE_TIME start_, stop_;
};

void ReplaceType(AM_MEDIA_TYPE* type, bool video, int width, int height, double duration)
{
    // The old format block goes first, and pointer and size are cleared together, so that the type
    // never points at freed memory while it is refilled.
    if (type->pbFormat) CoTaskMemFree(type->pbFormat);
    type->pbFormat = nullptr;
    type->cbFormat = 0;
    if (video)
        FillNullVideoType(type, width, height, duration);
    else
        FillNullAudioType(type);
}

}  // namespace

// The clamp keeps input_ - 1 a valid index into the four colours and pitches; an input of 0
// becomes 1, and 9 becomes 4.
NullLiveInput::NullLiveInput(int input) : input_(std::clamp(input, 1, 4))
{
    const std::string deviceName = "Null Live " + std::to_string(input_);
    std::strncpy(name, deviceName.c_str(), sizeof(name) - 1);
    id = 10 + input_;
    unit = 0;
    direction = MIXDEV_DIR_IN;
    media = MIXDEV_MEDIA_BOTH;
    role = MIXDEV_ROLE_MAIN;
    FillDeviceModes(&modeLists[0], name, id);
}

// Ends the capture thread before the mutex and registrations it uses are destroyed.
NullLiveInput::~NullLiveInput() { Close(); }

void NullLiveInput::DrawPattern(uint32_t* pixels, int width, int height, int64_t frame, int framesPerSecond,
                                uint32_t colour)
{
    if (!pixels || width <= 0 || height <= 0) return;
    const int fps = std::max(framesPerSecond, 1);
    const int barWidth = std::max(width / 10, 1);
    // The bar's left edge runs from 0 to width - barWidth within one second's frames, so it stays
    // inside the picture. At 720 pixels and 25 frames the bar is 72 wide: frame 0 puts it at 0,
    // frame 12 at 324, frame 24 at 648, and frame 25 starts over.
    const int barLeft = int((frame % fps) * (width - barWidth) / std::max(fps - 1, 1));
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(width);
        const uint32_t ground = 0xFF000000u | uint32_t((y * 255 / height) & 0xFF) * 0x010101u / 4;
        for (int x = 0; x < width; ++x) row[x] = (x >= barLeft && x < barLeft + barWidth) ? colour : ground;
    }
}

void NullLiveInput::ToneSamples(int16_t* stereo, int count, int64_t firstSample, double pitch)
{
    for (int i = 0; i < count; ++i) {
        // Time comes from the absolute sample number, so the wave runs on without a jump from one
        // block to the next.
        const double t = double(firstSample + i) / kSampleRate;
        const auto value = int16_t(std::lround(std::sin(2.0 * M_PI * pitch * t) * 8000.0));
        stereo[2 * i] = stereo[2 * i + 1] = value;
    }
}

int NullLiveInput::Register(Registration& slot, LiveCallbackParams* params, bool video)
{
    if (!params) return -1;
    const int width = liveMode.width > 0 ? liveMode.width : 720;
    const int height = liveMode.height > 0 ? liveMode.height : 576;
    const double duration = liveMode.frameDuration > 0 ? double(liveMode.frameDuration) : 400000.0;
    // The source reads its media type in the callbacks: it changes only
    // between two of them.
    std::unique_lock<std::mutex> lock(mutex_);
    // On the capture thread this is a call from inside a callback: inFlight_ is then its own mark,
    // and waiting for it would never end.
    if (thread_.get_id() != std::this_thread::get_id()) changed_.wait(lock, [&] { return !inFlight_; });
    if (params->mediaType) ReplaceType(params->mediaType, video, width, height, duration);
    slot.callback = params->callback;
    slot.source = params->source;
    return 0;
}

int NullLiveInput::Unregister(Registration& slot, LiveCallbackParams* params)
{
    if (!params) return -1;
    std::unique_lock<std::mutex> lock(mutex_);
    // The source may go right after: a call under way is waited out.
    if (thread_.get_id() != std::this_thread::get_id()) changed_.wait(lock, [&] { return !inFlight_; });
    // A source that was already replaced clears nothing, so its late call can't remove its
    // successor's registration.
    if (slot.source == params->source) slot = Registration{};
    return 0;
}

int NullLiveInput::SetVideoCallback(LiveCallbackParams* params) { return Register(video_, params, true); }
int NullLiveInput::ClearVideoCallback(LiveCallbackParams* params) { return Unregister(video_, params); }
int NullLiveInput::SetAudioCallback(LiveCallbackParams* params) { return Register(audio_, params, false); }
int NullLiveInput::ClearAudioCallback(LiveCallbackParams* params) { return Unregister(audio_, params); }

int NullLiveInput::Open(DeviceManager*, HWND)
{
    openState = MIXDEV_OPEN;
    return 0;
}

int NullLiveInput::Close()
{
    Stop();
    openState = MIXDEV_CLOSED;
    return 0;
}

int NullLiveInput::Start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return 0;
    if (thread_.joinable()) thread_.join();
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { CaptureThread(); });
    return 0;
}

int NullLiveInput::Stop()
{
    {
        // The lock is released before the join below, because the capture thread needs it to see
        // stopping_ and leave its loop.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return 0;
        stopping_ = true;
        running_ = false;
    }
    changed_.notify_all();
    // A Stop from inside a callback can't join its own thread; the loop then ends at its next
    // wait.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    return 0;
}

void NullLiveInput::CaptureThread()
{
    using Clock = std::chrono::steady_clock;
    // The mode is read once here, so a running thread keeps its size and rate until the next
    // Start.
    const int width = liveMode.width > 0 ? liveMode.width : 720;
    const int height = liveMode.height > 0 ? liveMode.height : 576;
    const double duration = liveMode.frameDuration > 0 ? double(liveMode.frameDuration) : 400000.0;
    const int fps = int(std::lround(1e7 / duration));
    std::vector<uint32_t> picture(size_t(width) * size_t(height));
    std::vector<int16_t> sound;
    const auto origin = Clock::now();
    int64_t samplesSent = 0;
    for (int64_t frame = 0;; ++frame) {
        // Each deadline is counted from the origin, so a slow callback delays its own frame but
        // adds no lasting drift; overdue frames follow at once. The duration is in 100 ns units:
        // 400000 * 100 gives 40 ms a frame.
        const auto due = origin + std::chrono::nanoseconds(int64_t(duration * 100) * frame);
        std::unique_lock<std::mutex> lock(mutex_);
        if (changed_.wait_until(lock, due, [&] { return stopping_; })) break;
        // Copying the registrations and raising inFlight_ under one lock means that a clearing
        // call either comes before the copy or waits for these callbacks.
        const Registration video = video_, audio = audio_;
        inFlight_ = true;
        lock.unlock();

        const REFERENCE_TIME start = REFERENCE_TIME(duration * double(frame));
        const REFERENCE_TIME stop = REFERENCE_TIME(duration * double(frame + 1));
        if (video.callback) {
            DrawPattern(picture.data(), width, height, frame, fps, kColours[input_ - 1]);
            NullSample sample(reinterpret_cast<uint8_t*>(picture.data()), LONG(picture.size() * 4), start, stop);
            video.callback(&sample, 0, video.source);
        }
        const int64_t samplesDue = int64_t(double(frame + 1) * duration * kSampleRate / 1e7);
        // The difference of running totals spreads fractional samples over the frames. With a
        // duration of 333667 the totals are 1601, 3203 and 4804, so the blocks hold 1601, 1602 and
        // 1601 samples; at 400000 each holds 1920.
        const int count = int(samplesDue - samplesSent);
        if (audio.callback && count > 0) {
            sound.resize(size_t(count) * 2);
            ToneSamples(sound.data(), count, samplesSent, kPitches[input_ - 1]);
            NullSample sample(reinterpret_cast<uint8_t*>(sound.data()), LONG(count * 4), start, stop);
            audio.callback(&sample, 0, audio.source);
        }
        // This advances without an audio callback too, so that a source registered later gets a
        // tone in step with the frame times.
        samplesSent = samplesDue;

        lock.lock();
        inFlight_ = false;
        changed_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    inFlight_ = false;
    changed_.notify_all();
}
