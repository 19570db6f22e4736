/*
 * Plays the part of an output device by calling the mixer back for pictures and sound that go
 * nowhere. Start runs one thread for video and one for audio; each prepares a sample, calls its
 * callback and counts the frame, and the video thread also passes the frame on to the virtual
 * deck. Frames follow the clock, or, in stepping mode, permits handed out by Step. runMutex_
 * orders starting and stopping, each stream's mutex guards its permits, counters and last frame,
 * and a global set of running devices serves the static helpers.
 */
#include "plugins/devices/Null/NullDevice.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <string>
#include <dlfcn.h>

#include "platform/com/TaskMemory.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"
#include "plugins/devices/DeviceModes.h"

namespace {

constexpr int kSampleRate = 48000;
constexpr int kBytesPerSampleFrame = 4;  // 16-bit stereo

// Guards the set and the refused mode name. Start and Stop take it while holding runMutex_, so
// code holding this one must not go on to take runMutex_.
std::mutex g_startedMutex;
// Ordered by pointer, so the "first" device of the static helpers is the one at the lowest
// address, not the one started earliest.
std::set<NullDevice*> g_started;
std::string g_refusedMode;
std::atomic<int> g_settingsShown{0};
std::atomic<int> g_runningAtSettings{0};
std::atomic<int> g_suspends{0};

// The host's message box, when the program hosting the plug-in exports its
// window layer; a host that does not (a test) shows nothing.
using HostMessageBox = int (*)(HWND, const char*, const char*, UINT);
HostMessageBox FindHostMessageBox()
{
    // The lookup is by mangled C++ name, which includes the parameter types, so it finds nothing
    // if the host's function changes its signature. The result is then null and the caller skips
    // the box.
    return reinterpret_cast<HostMessageBox>(dlsym(RTLD_DEFAULT, "_Z11MessageBoxAP6HWND__PKcS2_j"));
}

bool SteppingRequested()
{
    const char* value = std::getenv("TESSARO_NULL_DEVICE_STEPPING");
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace

// The name is checked in Open, so a device that is already open is not affected. Null lifts the
// refusal.
void SetNullRefusedMode(const char* modeName)
{
    std::lock_guard<std::mutex> lock(g_startedMutex);
    g_refusedMode = modeName ? modeName : "";
}

NullDevice::NullDevice(const char* deviceName, int32_t deviceId, int32_t deviceMedia)
{
    std::strncpy(name, deviceName, sizeof(name) - 1);
    id = deviceId;
    unit = 0;
    direction = MIXDEV_DIR_OUT;
    media = deviceMedia;
    role = MIXDEV_ROLE_MAIN;
    FillDeviceModes(&modeLists[0], deviceName, deviceId);
    deckCount = 1;
    deckControls = deckList_;
}

int NullDevice::ShowSettings(HWND parent, int flags)
{
    ++g_settingsShown;
    {
        std::lock_guard<std::mutex> lock(g_startedMutex);
        // Summed over the calls, not replaced: the total stays 0 only if no device was running at
        // any of them.
        g_runningAtSettings += int(g_started.size());
    }
    if (HostMessageBox box = FindHostMessageBox()) {
        const std::string text = std::string(name) + "\r\nPictures and sound go nowhere: there is nothing to set.";
        box(parent, text.c_str(), name, MB_OK | MB_ICONINFORMATION);
    }
    return 0;
}

int NullDevice::Suspends() { return g_suspends.load(); }

int NullDevice::SettingsShown(int* runningAtCall)
{
    if (runningAtCall) *runningAtCall = g_runningAtSettings.load();
    return g_settingsShown.load();
}

int NullDevice::Suspend(int flags)
{
    bool wasRunning;
    {
        std::lock_guard<std::mutex> guard(runMutex_);
        wasRunning = running_;
    }
    // A device that was not running is not marked suspended, so a later Resume will not start it.
    if (!wasRunning) return 0;
    // The lock had to be released before this, because Stop takes runMutex_ itself.
    Stop();
    ++g_suspends;
    std::lock_guard<std::mutex> guard(runMutex_);
    suspended_ = true;
    return 0;
}

int NullDevice::Resume()
{
    {
        std::lock_guard<std::mutex> guard(runMutex_);
        if (!suspended_) return 0;
        // Cleared before starting, so a second Resume does nothing.
        suspended_ = false;
    }
    return Start();
}

NullDevice::~NullDevice()
{
    // Stops the streams first, since their threads use this object's members.
    Close();
}

double NullDevice::FrameDuration100ns() const
{
    double duration = deviceMode.frameDuration;
    return duration > 0 ? duration : 400000.0;
}

int NullDevice::SetVideoOutputCallback(MixOutputCallback callback, void* context)
{
    return video_.SetCallback(callback, context);
}

int NullDevice::SetAudioOutputCallback(MixOutputCallback callback, void* context)
{
    return audio_.SetCallback(callback, context);
}

// On success the caller owns the format block and releases it with CoTaskMemFree. Whatever the
// type held before is overwritten, not freed; if the allocation fails, the type is left untouched.
int FillNullVideoType(AM_MEDIA_TYPE* type, int width, int height, double frameDuration)
{
    if (!type) return -1;
    auto* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    if (!info) return -1;
    std::memset(info, 0, sizeof(*info));
    info->rcSource = {0, 0, width, height};
    info->rcTarget = info->rcSource;
    info->AvgTimePerFrame = REFERENCE_TIME(frameDuration);
    info->bmiHeader.biSize = sizeof(info->bmiHeader);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;  // positive: rows bottom-up
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 32;
    info->bmiHeader.biCompression = BI_RGB;
    // Four bytes per pixel: 720 x 576 gives 1658880 bytes.
    info->bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;

    std::memset(type, 0, sizeof(*type));
    type->majortype = MEDIATYPE_Video;
    type->subtype = MEDIASUBTYPE_ARGB32;
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = info->bmiHeader.biSizeImage;
    type->formattype = FORMAT_VideoInfo;
    type->cbFormat = sizeof(VIDEOINFOHEADER);
    type->pbFormat = reinterpret_cast<BYTE*>(info);
    return 0;
}

// Follows the same ownership rule as FillNullVideoType. Each field of the wave header is assigned,
// so the block needs no clearing first.
int FillNullAudioType(AM_MEDIA_TYPE* type)
{
    if (!type) return -1;
    auto* wave = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    if (!wave) return -1;
    wave->wFormatTag = WAVE_FORMAT_PCM;
    wave->nChannels = 2;
    wave->nSamplesPerSec = kSampleRate;
    wave->wBitsPerSample = 16;
    wave->nBlockAlign = kBytesPerSampleFrame;
    wave->nAvgBytesPerSec = kSampleRate * kBytesPerSampleFrame;
    wave->cbSize = 0;

    std::memset(type, 0, sizeof(*type));
    type->majortype = MEDIATYPE_Audio;
    type->subtype = MEDIASUBTYPE_PCM;
    type->bFixedSizeSamples = TRUE;
    // One stereo sample frame, not the size of a buffer: the number of sample frames per callback
    // can vary.
    type->lSampleSize = kBytesPerSampleFrame;
    type->formattype = FORMAT_WaveFormatEx;
    type->cbFormat = sizeof(WAVEFORMATEX);
    type->pbFormat = reinterpret_cast<BYTE*>(wave);
    return 0;
}

int NullDevice::GetVideoMediaType(AM_MEDIA_TYPE* type)
{
    // The fallback size must match the one in PrepareSample, or the type would describe a
    // different picture from the one delivered.
    const int width = deviceMode.width > 0 ? deviceMode.width : 720;
    const int height = deviceMode.height > 0 ? deviceMode.height : 576;
    return FillNullVideoType(type, width, height, FrameDuration100ns());
}

int NullDevice::GetAudioMediaType(AM_MEDIA_TYPE* type)
{
    return FillNullAudioType(type);
}

// Only checks the mode and sets the state; the threads do not run until Start.
int NullDevice::Open(DeviceManager* owner, HWND window)
{
    {
        std::lock_guard<std::mutex> lock(g_startedMutex);
        // The length is bounded by the field, so a name that fills it without a terminating zero
        // is still read correctly.
        const std::string mode(deviceMode.modeName, strnlen(deviceMode.modeName, sizeof deviceMode.modeName));
        if (!g_refusedMode.empty() && mode == g_refusedMode) return -1;
    }
    openState = MIXDEV_OPEN;
    return 0;
}

int NullDevice::Close()
{
    Stop();
    {
        std::lock_guard<std::mutex> guard(runMutex_);
        // Forgets an earlier suspend, so that Resume cannot restart a closed device.
        suspended_ = false;
    }
    openState = MIXDEV_CLOSED;
    return 0;
}

// Expects runMutex_ to be held. A thread cannot join itself, so a call from either stream thread
// joins neither and returns false. Threads already joined are skipped, which makes repeated calls
// harmless.
bool NullDevice::JoinStreamThreads()
{
    const auto self = std::this_thread::get_id();
    if (self == videoThread_.get_id() || self == audioThread_.get_id()) return false;
    if (videoThread_.joinable()) videoThread_.join();
    if (audioThread_.joinable()) audioThread_.join();
    return true;
}

int NullDevice::Start()
{
    std::lock_guard<std::mutex> guard(runMutex_);
    if (running_) return 0;
    // Threads of a stop asked from inside a callback end on their own; they
    // are joined here before new ones run. From such a thread itself there is
    // nothing to restart on.
    if (!JoinStreamThreads()) return -1;
    // Read once per start: a change to the environment variable takes effect at the next Start.
    // This and the resets below must come before the threads exist, as they act on these values at
    // once.
    stepping_ = SteppingRequested();
    stopping_ = false;
    for (Stream* stream : {&video_, &audio_}) {
        std::lock_guard<std::mutex> lock(stream->mutex);
        stream->permits = 0;
        stream->framesRun = 0;
    }
    videoThread_ = std::thread([this] { StreamThread(video_, true); });
    audioThread_ = std::thread([this] { StreamThread(audio_, false); });
    running_ = true;
    std::lock_guard<std::mutex> started(g_startedMutex);
    g_started.insert(this);
    return 0;
}

int NullDevice::Stop()
{
    std::lock_guard<std::mutex> guard(runMutex_);
    if (running_) {
        {
            std::lock_guard<std::mutex> started(g_startedMutex);
            g_started.erase(this);
        }
        // Set before each stream's mutex is taken below. A thread that has just tested the flag is
        // then either already waiting and gets the notification, or sees the flag at its next
        // test.
        stopping_ = true;
        for (Stream* stream : {&video_, &audio_}) {
            std::lock_guard<std::mutex> lock(stream->mutex);
            stream->changed.notify_all();
        }
        running_ = false;
    }
    // Asked from inside a callback, the threads end on their own and the next
    // Start, Stop or the destructor joins them.
    JoinStreamThreads();
    return 0;
}

// Rebuilds the stream's sample for one frame. Both streams derive their times from the same frame
// index and duration, which keeps picture and sound aligned.
void NullDevice::PrepareSample(Stream& stream, bool video, int64_t frameIndex)
{
    MediaBuffer& sample = stream.sample;
    const double duration = FrameDuration100ns();
    size_t bytes;
    if (video) {
        int width = deviceMode.width > 0 ? deviceMode.width : 720;
        int height = deviceMode.height > 0 ? deviceMode.height : 576;
        bytes = size_t(width) * size_t(height) * 4;
        // Cleared only when the size changes; otherwise the previous picture stays in the buffer
        // until the callback draws over it.
        if (stream.memory.size() != bytes) stream.memory.assign(bytes, 0);
        sample.Reset();
        sample.format = sample.deviceFormat = MEDIA_FORMAT_ARGB32;
        sample.width = width;
        sample.height = height;
        sample.stride = width * 4;
    } else {
        // Whole sample frames per video frame, spread so that rates such as
        // 29.97 add up exactly over time.
        const double perFrame = kSampleRate * duration / 1e7;
        // At 29.97 frames per second perFrame is 1601.6, so successive frames get 1601, 1602,
        // 1601, 1602 and 1602 sample frames, exactly 8008 over five.
        int64_t first = int64_t(frameIndex * perFrame);
        int64_t next = int64_t((frameIndex + 1) * perFrame);
        bytes = size_t(next - first) * kBytesPerSampleFrame;
        // Room for the longest frame: 1601.6 + 2 gives 1603, so the varying lengths never force
        // the buffer to grow.
        size_t capacity = size_t(perFrame + 2) * kBytesPerSampleFrame;
        if (stream.memory.size() < capacity) stream.memory.resize(capacity);
        // The mixer may fill less than the whole sample.
        std::memset(stream.memory.data(), 0, stream.memory.size());
        sample.Reset();
        // The part that belongs to this frame; byteSize below is the whole buffer, which is
        // slightly larger.
        sample.audioBytes = int32_t(bytes);
        sample.wave = {1, 2, kSampleRate, kSampleRate * kBytesPerSampleFrame, kBytesPerSampleFrame, 16};
        sample.sampleRate = kSampleRate;
    }
    sample.data = stream.memory.data();
    sample.byteSize = int32_t(stream.memory.size());
    sample.frameDuration = int64_t(duration);
    // Multiplied out from the index instead of added up, so rounding does not accumulate and each
    // frame stops where the next one starts.
    sample.startTime = int64_t(frameIndex * duration);
    sample.stopTime = int64_t((frameIndex + 1) * duration);
}

void NullDevice::StreamThread(Stream& stream, bool video)
{
    using Clock = std::chrono::steady_clock;
    {
        std::lock_guard<std::mutex> lock(stream.mutex);
        stream.threadId = std::this_thread::get_id();
    }
    const auto frame = std::chrono::nanoseconds(int64_t(FrameDuration100ns() * 100));
    auto origin = Clock::now();
    auto deadline = origin;
    int64_t index = 0;   // frames since origin
    // Never reset, unlike index, so sample times carry on without a jump after a stall.
    int64_t frameNumber = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(stream.mutex);
        if (stepping_) {
            stream.changed.wait(lock, [&] { return stopping_ || stream.permits > 0; });
            if (stopping_) break;
            --stream.permits;
        } else {
            // Counted from the origin, not from the previous frame, so one late callback does not
            // push back those that follow.
            deadline = origin + frame * index;
            if (stream.changed.wait_until(lock, deadline, [&] { return stopping_.load(); })) break;
            // After a long stall (a suspended process) start a new series
            // instead of calling back a burst of stale frames.
            if (Clock::now() - deadline > frame * 25) {
                // The limit of 25 frames is one second at 25 fps. This frame still runs at once,
                // and the next is due one frame after the new origin.
                origin = Clock::now();
                index = 0;
            }
        }
        // Copied under the lock and called without it, so the callback may itself call Stop, which
        // takes this mutex. inFlight marks that the copied callback may still be running.
        MixOutputCallback callback = stream.callback;
        void* context = stream.context;
        stream.inFlight = callback != nullptr;
        lock.unlock();

        PrepareSample(stream, video, frameNumber);
        if (callback) callback(&stream.sample, 0, context);
        // Only video drives the deck, so its countdown and latency move once per picture. The
        // request times are read after the callback has had the sample.
        if (video) deck_.OnFramePresented(stream.sample.requestStart, stream.sample.requestStop);

        if (video && !stepping_) {
            // Measured after the callback, so it includes the time the mixer took. Stepped frames
            // have no deadline and are not measured.
            const auto late = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - deadline).count();
            std::lock_guard<std::mutex> hold(latenessMutex_);
            if (lateness_.size() < 1000000) lateness_.push_back(int64_t(late));
        }
        lock.lock();
        if (stepping_) {
            // For audio only the valid bytes are kept, not the spare room at the end of the
            // buffer.
            const size_t held = video ? stream.memory.size() : size_t(std::max(0, stream.sample.audioBytes));
            stream.last.assign(stream.memory.begin(), stream.memory.begin() + ptrdiff_t(std::min(held, stream.memory.size())));
        }
        stream.inFlight = false;
        // Counted after the copy and under the same lock, so when Step sees the frame as done,
        // CopyLast already returns it.
        ++stream.framesRun;
        stream.changed.notify_all();
        ++index;
        ++frameNumber;
    }
    // The loop's lock was released when the break left its scope, so the mutex can be taken again
    // here.
    std::lock_guard<std::mutex> lock(stream.mutex);
    stream.threadId = std::thread::id();
}

// Lets both streams run the given number of frames and waits for them. Returns the video frames
// finished since the call, fewer than asked if time runs out, and 0 when not stepping.
int NullDevice::Step(int frames, int timeoutMs)
{
    if (frames <= 0 || !stepping_) return 0;
    int64_t videoStart = 0, videoTarget = 0, audioTarget = 0;
    for (Stream* stream : {&video_, &audio_}) {
        std::lock_guard<std::mutex> lock(stream->mutex);
        stream->permits += frames;
        if (stream == &video_) {
            videoStart = stream->framesRun;
            // Permits left over from a step that timed out are included: with 10 frames run, 1
            // permit left and 2 added, the target is 13.
            videoTarget = stream->framesRun + stream->permits;
        } else {
            audioTarget = stream->framesRun + stream->permits;
        }
        stream->changed.notify_all();
    }
    // One deadline covers both waits, so the audio wait gets only the time the video left over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int64_t done;
    {
        std::unique_lock<std::mutex> lock(video_.mutex);
        video_.changed.wait_until(lock, deadline, [&] { return video_.framesRun >= videoTarget || stopping_; });
        done = video_.framesRun - videoStart;
    }
    {
        // The audio side runs beside the video side; let it catch up so that a
        // step leaves both streams at the same frame.
        std::unique_lock<std::mutex> lock(audio_.mutex);
        audio_.changed.wait_until(lock, deadline, [&] { return audio_.framesRun >= audioTarget || stopping_; });
    }
    return int(done);
}

// Returns the full size of the kept frame however much was copied, so a null out asks for the
// size. Frames are kept in stepping mode only.
int NullDevice::CopyLast(bool video, void* out, int bytes)
{
    Stream& stream = video ? video_ : audio_;
    std::lock_guard<std::mutex> lock(stream.mutex);
    if (out && bytes > 0) std::memcpy(out, stream.last.data(), std::min(size_t(bytes), stream.last.size()));
    return int(stream.last.size());
}

int NullDevice::CopyLastOfFirst(bool video, void* out, int bytes)
{
    NullDevice* first = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_startedMutex);
        if (!g_started.empty()) first = *g_started.begin();
    }
    return first ? first->CopyLast(video, out, bytes) : -1;
}

// Hands out the oldest values, in microseconds, and empties the list, including whatever did not
// fit: with 500 stored and a max of 100, the other 400 are dropped.
int NullDevice::TakeLateness(int64_t* out, int max)
{
    std::lock_guard<std::mutex> hold(latenessMutex_);
    const int count = std::min(int(lateness_.size()), std::max(max, 0));
    if (out) std::memcpy(out, lateness_.data(), size_t(count) * sizeof(int64_t));
    lateness_.clear();
    return count;
}

int NullDevice::TakeLatenessOfFirst(int64_t* out, int max)
{
    NullDevice* first = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_startedMutex);
        if (!g_started.empty()) first = *g_started.begin();
    }
    return first ? first->TakeLateness(out, max) : -1;
}

int NullDevice::StepAll(int frames, int timeoutMs)
{
    std::vector<NullDevice*> devices;
    {
        std::lock_guard<std::mutex> lock(g_startedMutex);
        // Works on a copy so that the global lock is not held during the steps; otherwise a Stop
        // elsewhere would have to wait for them to finish.
        devices.assign(g_started.begin(), g_started.end());
    }
    int done = 0;
    // The devices run one after another, each with the full timeout, and the result is the count
    // of the last one.
    for (NullDevice* device : devices) done = device->Step(frames, timeoutMs);
    return done;
}
