/*
 * Stands in for a media file with pictures and sound computed from numbers, so tests can tell from
 * a single pixel or sample which clip and frame they got. Cue stores a clip's id, start, trim and
 * speed; GetVideoFrame uses them to turn a requested time into a media frame, and GetAudioBuffer
 * derives its level from the id. Words in the path given to Open select special behaviour. The
 * gate and the static counters are shared by all instances, while buffers handed out point into
 * the instance and hold until its next call.
 */
#include "NumberedSource.h"

#include <cmath>
#include <cstring>

#include "model/Component.h"

std::atomic<int> NumberedSource::live{0};
std::atomic<int> NumberedSource::opened{0};
std::atomic<int> NumberedSource::audioAsked{0};

namespace {

// Guards the two variables below. The condition variable is signalled both when a source arrives
// at the gate and when the gate opens.
std::mutex g_gateMutex;
std::condition_variable g_gateChanged;
bool g_gateOpen = true;
int g_waiting = 0;

}  // namespace

// Needs no signal, as nothing waits for the gate to close. Sources that have already passed it
// carry on.
void NumberedSource::CloseGate()
{
    std::lock_guard<std::mutex> hold(g_gateMutex);
    g_gateOpen = false;
}

void NumberedSource::OpenGate()
{
    {
        std::lock_guard<std::mutex> hold(g_gateMutex);
        g_gateOpen = true;
    }
    // Signalled after the lock is released, so a woken source can take the mutex at once.
    g_gateChanged.notify_all();
}

int NumberedSource::WaitingAtGate()
{
    std::lock_guard<std::mutex> hold(g_gateMutex);
    return g_waiting;
}

NumberedSource::NumberedSource() : MixSource(SOURCE_KIND_FILE)
{
    m_CountsPictures = true;
    ++live;
}

NumberedSource::~NumberedSource()
{
    --live;
}

int NumberedSource::Open(const char* path, int, int)
{
    // Refused before anything is changed, so a failed open leaves the state and the opened count
    // as they were.
    if (!path || std::strstr(path, "FAIL")) return -1;
    std::strncpy(m_MediaPath, path, sizeof(m_MediaPath) - 1);
    m_VideoStreamCount = 1;
    m_AudioStreamCount = 1;
    state = SOURCE_PAUSED;
    ++opened;
    return 0;
}

int NumberedSource::Run(float rate)
{
    m_Rate = rate;
    state = SOURCE_RUNNING;
    ++runs;
    return 0;
}

int NumberedSource::Pause()
{
    state = SOURCE_PAUSED;
    return 0;
}

int NumberedSource::Cue(CComponent* clip, CompPlayerBind*, double)
{
    if (!clip) return -1;
    clipId = clip->id;
    clipStart = double(clip->start);
    trimIn = double(clip->trimIn);
    // A speed of zero or less would freeze or reverse the media time, so it is taken as normal
    // speed.
    speed = clip->speed > 0 ? double(clip->speed) : 1.0;
    state = SOURCE_PAUSED;
    return 0;
}

// Only recorded for GetPositions; the pictures depend on the time passed to GetVideoFrame, not on
// this.
int NumberedSource::Seek(int64_t target, int, int, int)
{
    position = target;
    return 0;
}

int NumberedSource::GetPositions(int64_t* current, int64_t* stop)
{
    if (current) *current = position;
    if (stop) *stop = 0;
    return 0;
}

int NumberedSource::GetVideoFrame(MediaBuffer** out, int a, int b, int, int, uint8_t)
{
    if (!out) return -1;
    if (std::strstr(m_MediaPath, "SLOW")) {
        std::unique_lock<std::mutex> hold(g_gateMutex);
        // Counted under the lock before waiting, so WaitingAtGate can show a test that the source
        // has arrived. With the gate open the wait ends at once.
        ++g_waiting;
        g_gateChanged.notify_all();
        g_gateChanged.wait(hold, [] { return g_gateOpen; });
        --g_waiting;
    }
    if (withhold) return -1;
    // The time comes in two halves, a low and b high. Going through uint32_t stops a negative low
    // half from spreading its sign: a = -1, b = 0 gives 4294967295, not -1.
    const int64_t start = int64_t(uint64_t(uint32_t(a)) | uint64_t(uint32_t(b)) << 32);
    // For a clip at 1000 ms with trim 400 and speed 2, a start of 12000000 is 1200 ms: 400 + 200 *
    // 2 = 800, which is media frame 20.
    const double mediaMs = trimIn + (double(start) / 10000 - clipStart) * speed;
    // Rounds to the nearest 40 ms frame, so a time a hair under a frame boundary does not fall
    // back to the frame before.
    const int64_t frame = int64_t(std::floor(mediaMs / 40 + 0.5));
    const int width = m_ProjectWidth > 0 ? int(m_ProjectWidth) : 720;
    const int height = m_ProjectHeight > 0 ? int(m_ProjectHeight) : 576;
    // The serial rises when the size or the pixel value changes and stays put for a repeated
    // picture, which is what allows a result made from it to be reused.
    if (pixels_.size() != size_t(width) * size_t(height) * 4) ++m_PictureSerial;
    pixels_.resize(size_t(width) * size_t(height) * 4);
    auto* words = reinterpret_cast<uint32_t*>(pixels_.data());
    const uint32_t value = PixelOf(clipId, frame);
    if (value != shownValue_) ++m_PictureSerial;
    shownValue_ = value;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) words[i] = value;
    frame_.Reset();
    frame_.data = pixels_.data();
    frame_.byteSize = int32_t(pixels_.size());
    frame_.format = frame_.sourceFormat = 0xE436EB7Eu;  // RGB32: opaque
    frame_.width = width;
    frame_.height = height;
    frame_.stride = width * 4;
    frame_.startTime = start;
    *out = &frame_;
    return 0;
}

// The flag is read once, before the sleep, so a picture released during the wait is still reported
// as -1.
int NumberedSource::WaitForPicture(DWORD ms)
{
    ++pictureWaits;
    if (!withhold) return 0;
    Sleep(ms);
    return -1;
}

int NumberedSource::GetAudioBuffer(MediaBuffer** out)
{
    if (!out) return -1;
    const int frames = 1920;  // one frame at 25 frames per second
    const uint16_t channels = std::strstr(m_MediaPath, "MONO") ? 1 : 2;
    ++audioAsked;
    // "QUIET" sources are silent as the file source is when it neither runs nor scrubs.
    const bool heard = !std::strstr(m_MediaPath, "QUIET") || state == SOURCE_RUNNING || m_Scrubbing;
    samples_.assign(size_t(frames) * channels, heard ? SampleOf(clipId) : 0);
    sound_.Reset();
    sound_.data = reinterpret_cast<uint8_t*>(samples_.data());
    // Two bytes a sample: 7680 for stereo, 3840 for mono.
    sound_.audioBytes = frames * 2 * channels;
    sound_.byteSize = sound_.audioBytes;
    sound_.wave = {1, channels, 48000, 48000u * 2 * channels, uint16_t(2 * channels), 16};
    *out = &sound_;
    return 0;
}
