/*
 * Clocks a playback output with two threads: one asks the caller's callback for a picture per
 * frame, the other asks for the sound that belongs to it and writes it to an ALSA stream. While
 * the card is active its played position decides when the next picture is due; otherwise a timer
 * does. clockMutex_ guards the progress both threads share, and clockChanged_ wakes whichever is
 * waiting. A run begins with Start, which joins leftover threads and resets the counters, and ends
 * with Stop, which raises stopping_ and joins; runMutex_ keeps the two apart.
 */
#include "plugins/devices/System/SystemOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/TraceLog.h"
#include "plugins/devices/System/AlsaOutput.h"
#include "plugins/devices/System/SettingsDialog.h"
#include "plugins/devices/System/SoundLatency.h"
#include "plugins/devices/DeviceModes.h"
#include "plugins/devices/System/SystemModes.h"
#include "plugins/devices/System/SystemSettings.h"

namespace {

constexpr int32_t kSystemOutputId = 2;
constexpr char kSystemOutputName[] = "System Output";

std::atomic<int> g_soundLatencyFrames{0};

}  // namespace

int SoundLatencyFrames()
{
    return g_soundLatencyFrames.load();
}

void SetSoundLatencyFrames(int frames)
{
    g_soundLatencyFrames = frames;
}

SystemOutput::SystemOutput()
{
    std::strncpy(name, kSystemOutputName, sizeof(name) - 1);
    id = kSystemOutputId;
    unit = 0;
    direction = MIXDEV_DIR_OUT;
    media = MIXDEV_MEDIA_BOTH;
    role = MIXDEV_ROLE_MAIN;
    FillDeviceModes(&modeLists[0], kSystemOutputName, kSystemOutputId);
}

SystemOutput::SystemOutput(const char* deviceName, int32_t deviceId, const std::string& alsaDevice, int32_t deviceMedia)
    : alsaDevice_(alsaDevice)
{
    std::strncpy(name, deviceName, sizeof(name) - 1);
    id = deviceId;
    unit = 0;
    direction = MIXDEV_DIR_OUT;
    media = deviceMedia;
    role = MIXDEV_ROLE_MAIN;
    FillDeviceModes(&modeLists[0], name, deviceId);
}

SystemOutput::~SystemOutput()
{
    Close();
    JoinThreads();
}

int SystemOutput::ShowSettings(HWND parent, int flags)
{
    return ShowSystemSettingsDialog(parent);
}

int SystemOutput::SetVideoOutputCallback(MixOutputCallback callback, void* context)
{
    return video_.SetCallback(callback, context);
}

int SystemOutput::SetAudioOutputCallback(MixOutputCallback callback, void* context)
{
    return audio_.SetCallback(callback, context);
}

int SystemOutput::GetVideoMediaType(AM_MEDIA_TYPE* type)
{
    return FillVideoMediaType(type, deviceMode);
}

int SystemOutput::GetAudioMediaType(AM_MEDIA_TYPE* type)
{
    return FillAudioMediaType(type);
}

int SystemOutput::Open(DeviceManager* owner, HWND window)
{
    // The card is opened by the audio thread at Start, so that a slow or busy
    // sound system never holds up the caller.
    openState = MIXDEV_OPEN;
    return 0;
}

int SystemOutput::Close()
{
    Stop();
    {
        std::lock_guard<std::mutex> guard(runMutex_);
        // Without this a later Resume would start an output that has been closed.
        suspended_ = false;
    }
    openState = MIXDEV_CLOSED;
    return 0;
}

int SystemOutput::Suspend(int flags)
{
    // Another program may want the card meanwhile: the stream is closed.
    bool wasRunning;
    {
        std::lock_guard<std::mutex> guard(runMutex_);
        wasRunning = running_ && !stopping_;
    }
    if (!wasRunning) return 0;
    // Stop takes runMutex_ itself, so the lock is released before calling it; the mark is set
    // afterwards, and only for an output that was running.
    const int result = Stop();
    std::lock_guard<std::mutex> guard(runMutex_);
    suspended_ = true;
    return result;
}

int SystemOutput::Resume()
{
    {
        std::lock_guard<std::mutex> guard(runMutex_);
        if (!suspended_) return 0;
        suspended_ = false;
    }
    return Start();
}

void SystemOutput::JoinThreads()
{
    if (videoThread_.joinable()) videoThread_.join();
    if (audioThread_.joinable()) audioThread_.join();
}

int SystemOutput::Start()
{
    std::lock_guard<std::mutex> guard(runMutex_);
    if (running_ && !stopping_) return 0;
    const auto self = std::this_thread::get_id();
    // On its own thread the join below would wait for itself, so a restart from a callback is
    // refused.
    if (self == videoThread_.get_id() || self == audioThread_.get_id()) return -1;
    // A Stop asked from inside a callback left the threads to end on their own.
    JoinThreads();
    // Both threads read the rate without a lock, so it is fixed before they start.
    rate_ = FrameRate::FromDuration(deviceMode.frameDuration);
    {
        std::lock_guard<std::mutex> lock(clockMutex_);
        videoDone_ = audioDone_ = 0;
        cardPlayed_ = samplesWritten_ = 0;
        underruns_ = 0;
        cardActive_ = false;
        lastCardProgress_ = Clock::now();
    }
    stopping_ = false;
    suspended_ = false;
    videoThread_ = std::thread([this] { VideoThread(); });
    audioThread_ = std::thread([this] { AudioThread(); });
    running_ = true;
    return 0;
}

int SystemOutput::Stop()
{
    std::lock_guard<std::mutex> guard(runMutex_);
    if (!running_) return 0;
    {
        // Set under the waiters' mutex: otherwise a thread could test stopping_, miss the
        // notification and then sleep on.
        std::lock_guard<std::mutex> lock(clockMutex_);
        stopping_ = true;
    }
    clockChanged_.notify_all();
    const auto self = std::this_thread::get_id();
    // Asked from inside a callback: the threads end on their own and a later
    // Start, Stop or the destructor joins them.
    if (self == videoThread_.get_id() || self == audioThread_.get_id()) return -1;
    JoinThreads();
    running_ = false;
    return 0;
}

SystemOutputCounters SystemOutput::Counters()
{
    std::lock_guard<std::mutex> lock(clockMutex_);
    return SystemOutputCounters{videoDone_, audioDone_, samplesWritten_, underruns_, cardActive_ ? 1 : 0,
                                cardActive_ ? lead_ : 0};
}

void SystemOutput::Trace(const std::string& line)
{
    CTraceLog* log = traceLog ? traceLog : g_pTraceLog;
    if (log) log->AddLine(line.c_str(), 1, TRACE_WARNING);
}

// The callback and its context are copied together under the lock, then called without it, so the
// callback can use code that takes this mutex. inFlight is raised in the same locked step, so a
// thread holding the mutex that sees it clear knows no copied call is still pending.
void SystemOutput::RunCallback(Stream& stream)
{
    std::unique_lock<std::mutex> lock(stream.mutex);
    MixOutputCallback callback = stream.callback;
    void* context = stream.context;
    stream.inFlight = callback != nullptr;
    lock.unlock();

    if (callback) callback(&stream.sample, 0, context);

    lock.lock();
    stream.inFlight = false;
    stream.changed.notify_all();
}

void SystemOutput::PrepareVideo(int64_t frame)
{
    MediaBuffer& sample = video_.sample;
    const int width = ModeWidth(deviceMode);
    const int height = ModeHeight(deviceMode);
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // A buffer of the right size is kept with its old content; only a new one starts zeroed.
    if (video_.memory.size() != bytes) video_.memory.assign(bytes, 0);
    sample.Reset();
    sample.format = sample.deviceFormat = MEDIA_FORMAT_ARGB32;
    sample.width = width;
    sample.height = height;
    sample.stride = width * 4;
    sample.deviceSampleSize = int32_t(bytes);
    sample.data = video_.memory.data();
    sample.byteSize = int32_t(bytes);
    sample.frameDuration = int64_t(rate_.Duration100ns() + 0.5);
    // Times come from the frame number, so each stop equals the next start and rounding does not
    // pile up. At 30000/1001 fps frame 1 starts at 333666, while the rounded duration is 333667.
    sample.startTime = rate_.NanosecondsAt(frame) / 100;
    sample.stopTime = rate_.NanosecondsAt(frame + 1) / 100;
}

void SystemOutput::PrepareAudio(int64_t frame)
{
    MediaBuffer& sample = audio_.sample;
    const int samples = rate_.SamplesOf(frame, SYSTEM_SAMPLE_RATE);
    // Frame lengths differ by one sample at most and frame 0 has the shorter one, so two spare
    // samples cover each frame: at 30000/1001 fps, 1601 + 2 against a longest of 1602.
    const size_t capacity = size_t(rate_.SamplesOf(0, SYSTEM_SAMPLE_RATE) + 2) * SYSTEM_BYTES_PER_SAMPLE_FRAME;
    if (audio_.memory.size() < capacity) audio_.memory.resize(capacity);
    // The mixer may fill less than the whole sample.
    std::memset(audio_.memory.data(), 0, audio_.memory.size());
    sample.Reset();
    sample.data = audio_.memory.data();
    sample.byteSize = int32_t(audio_.memory.size());
    sample.audioBytes = samples * SYSTEM_BYTES_PER_SAMPLE_FRAME;
    sample.deviceSampleSize = sample.audioBytes;
    sample.wave = {1, 2, SYSTEM_SAMPLE_RATE, SYSTEM_SAMPLE_RATE * SYSTEM_BYTES_PER_SAMPLE_FRAME,
                   SYSTEM_BYTES_PER_SAMPLE_FRAME, 16};
    sample.sampleRate = SYSTEM_SAMPLE_RATE;
    sample.frameDuration = int64_t(rate_.Duration100ns() + 0.5);
    sample.startTime = rate_.NanosecondsAt(frame) / 100;
    sample.stopTime = rate_.NanosecondsAt(frame + 1) / 100;
}

// Blocks until the picture is due and answers false once stopping. Three clocks take turns: a
// moving card releases frames by its played position, a stalled card is replaced by steady periods
// from lastDue, and without a card frames fall due from timerOrigin. The branches keep both time
// points usable by one another, so a change of clock carries on from the last frame.
bool SystemOutput::WaitForVideoFrame(int64_t frame, Clock::time_point& timerOrigin, Clock::time_point& lastDue)
{
    const auto period = std::chrono::nanoseconds(rate_.FrameNanoseconds());
    const auto frameTime = std::chrono::nanoseconds(rate_.NanosecondsAt(frame));
    std::unique_lock<std::mutex> lock(clockMutex_);
    for (;;) {
        if (stopping_) return false;
        const auto now = Clock::now();
        // No progress for more than four periods, 160 ms at 25 fps, counts as a stall.
        if (cardActive_ && now - lastCardProgress_ <= period * 4) {
            // With lead_ 3 at 25 fps, frame 5 is due when the card has played 2 x 1920 = 3840
            // samples. Frames 0 to 3 need position 0, so they go out at once and fill the queue.
            if (cardPlayed_ >= rate_.SampleAt(std::max<int64_t>(0, frame - lead_), SYSTEM_SAMPLE_RATE)) {
                // Keep the timer in step, so a card that stops leaves the frames where they were.
                timerOrigin = now - frameTime;
                lastDue = now;
                return true;
            }
            // The audio thread tells each new position of the card.
            clockChanged_.wait_for(lock, period / 2);
            continue;
        }
        if (cardActive_) {
            // The card has stopped moving: the timer goes on until it moves again.
            const auto due = lastDue + period;
            if (now >= due) {
                lastDue = now - due > period * 25 ? now : due;
                timerOrigin = lastDue - frameTime;
                return true;
            }
            clockChanged_.wait_until(lock, due);
            continue;
        }
        const auto due = timerOrigin + frameTime;
        if (now >= due) {
            // After a long stall (a suspended process) start a new series
            // instead of calling back a burst of stale frames.
            if (now - due > period * 25) timerOrigin = now - frameTime;
            lastDue = now;
            return true;
        }
        clockChanged_.wait_until(lock, due);
    }
}

void SystemOutput::VideoThread()
{
    {
        std::lock_guard<std::mutex> lock(video_.mutex);
        video_.threadId = std::this_thread::get_id();
    }
    Clock::time_point timerOrigin = Clock::now();
    Clock::time_point lastDue = timerOrigin;
    for (int64_t frame = 0;; ++frame) {
        if (!WaitForVideoFrame(frame, timerOrigin, lastDue)) break;
        PrepareVideo(frame);
        RunCallback(video_);
        {
            std::lock_guard<std::mutex> lock(clockMutex_);
            // Published only after the callback returned, since this count lets the audio thread
            // ask for the same frame's sound.
            videoDone_ = frame + 1;
        }
        clockChanged_.notify_all();
    }
    std::lock_guard<std::mutex> lock(video_.mutex);
    video_.threadId = std::thread::id();
}

// Opens the card, then follows the video thread frame by frame: waits for the picture, fetches its
// sound, writes it and publishes the card's position, which in turn releases later pictures. The
// stream belongs to this thread alone, so its calls need no lock.
void SystemOutput::AudioThread()
{
    {
        std::lock_guard<std::mutex> lock(audio_.mutex);
        audio_.threadId = std::this_thread::get_id();
    }
    SystemSettings settings = SystemSettings::Load();
    if (!alsaDevice_.empty()) settings.alsaDevice = alsaDevice_;
    // Frame 0 is rounded down, so one more covers the longest frame.
    const int samplesPerFrame = rate_.SamplesOf(0, SYSTEM_SAMPLE_RATE) + 1;
    AlsaOutput alsa;
    std::string error = "no sound on this output";
    const bool withSound = media != MIXDEV_MEDIA_VIDEO;
    const bool opened = withSound && alsa.Open(settings.alsaDevice, samplesPerFrame, settings.bufferFrames, &error);
    {
        std::lock_guard<std::mutex> lock(clockMutex_);
        cardActive_ = opened;
        lastCardProgress_ = Clock::now();
        if (opened) {
            // The frames queued at the card: what was asked for, within what the card gave.
            const double perFrame = double(SYSTEM_SAMPLE_RATE) * double(rate_.den) / double(rate_.num);
            const int64_t capacity = std::llround(double(alsa.BufferSize()) / perFrame);
            // One frame less than the buffer holds leaves room for the frame being written: 4
            // asked for and 7680 samples granted at 25 fps give 4 - 1 = 3.
            lead_ = int(std::clamp<int64_t>(std::min<int64_t>(settings.bufferFrames, capacity) - 1, 1, 5));
        }
        SetSoundLatencyFrames(opened ? lead_ : 0);
    }
    clockChanged_.notify_all();
    if (!opened && !fallbackTraced_) {
        fallbackTraced_ = true;
        Trace(std::string(name) + ": no sound card (\"" + settings.alsaDevice + "\", " + error +
              "); the timer clocks the output\r\n");
    }

    for (int64_t frame = 0;; ++frame) {
        {
            std::unique_lock<std::mutex> lock(clockMutex_);
            while (videoDone_ <= frame) {
                // Stopping is tested only while waiting, so pictures already finished still get
                // their sound. The jump leaves the block and thereby releases clockMutex_, which
                // is locked again after the label.
                if (stopping_) goto done;
                if (!cardActive_) {
                    clockChanged_.wait(lock);
                    continue;
                }
                // The card is asked without the lock, so the video thread is not held up. A
                // notification sent meanwhile is missed, but the timed wait below bounds the
                // delay.
                lock.unlock();
                const int64_t played = alsa.Played();
                lock.lock();
                if (played > cardPlayed_) {
                    cardPlayed_ = played;
                    lastCardProgress_ = Clock::now();
                    clockChanged_.notify_all();
                }
                // Look again when the card should reach the next frame's start, at least every 5 ms.
                const int64_t target = rate_.SampleAt(std::max<int64_t>(0, videoDone_ - lead_), SYSTEM_SAMPLE_RATE);
                // 240 samples short is 5000 us; 24 short would be 500 and is raised to 1000.
                const int64_t waitUs = std::clamp<int64_t>((target - played) * 1000000 / SYSTEM_SAMPLE_RATE, 1000, 5000);
                clockChanged_.wait_for(lock, std::chrono::microseconds(waitUs));
            }
        }
        PrepareAudio(frame);
        RunCallback(audio_);
        bool lost = false;
        int64_t played = 0;
        // After a failed write the stream is closed; the loop goes on fetching sound without
        // writing it, and so stays in step with the pictures.
        if (alsa.IsOpen()) {
            lost = !alsa.Write(reinterpret_cast<const int16_t*>(audio_.memory.data()),
                               audio_.sample.audioBytes / SYSTEM_BYTES_PER_SAMPLE_FRAME);
            played = alsa.Played();
        }
        {
            std::lock_guard<std::mutex> lock(clockMutex_);
            audioDone_ = frame + 1;
            samplesWritten_ = alsa.Written();
            underruns_ = alsa.Underruns();
            // Only a higher position counts as progress; a repeated one lets the stall limit run
            // out.
            if (played > cardPlayed_) {
                cardPlayed_ = played;
                lastCardProgress_ = Clock::now();
            }
            if (lost) {
                // This moves the video thread to its timer, whose origin was kept in step with the
                // card.
                cardActive_ = false;
                SetSoundLatencyFrames(0);
            }
        }
        clockChanged_.notify_all();
        if (lost) Trace(std::string(name) + ": the sound card failed; the timer clocks the output\r\n");
    }
done:
    alsa.Close();
    {
        std::lock_guard<std::mutex> lock(clockMutex_);
        cardActive_ = false;
        SetSoundLatencyFrames(0);
    }
    std::lock_guard<std::mutex> lock(audio_.mutex);
    audio_.threadId = std::thread::id();
}
