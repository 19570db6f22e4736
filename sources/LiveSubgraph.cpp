/*
 * Turns a live device input into a source the mixer can pull from. Device callbacks push samples
 * in: video is converted into one ARGB picture with the clip effects applied, and sound is queued
 * in a FIFO. The player takes the picture with GetVideoFrame and must give it back with
 * ReleaseVideoFrame, while GetAudioBuffer removes one frame of sound per call. Open only binds the
 * input; Run registers the callbacks and Close clears them. m_Lock guards the state changes,
 * m_FrameLock the picture and m_AudioLock the FIFO.
 */
#include "sources/LiveSubgraph.h"

#include "kernel/CompPlayerBind.h"
#include "kernel/DeviceManager.h"
#include "kernel/LiveCallbackParams.h"
#include "model/Component.h"
#include "model/Effect.h"
#include "platform/imageconverter/ImageConverter.h"
#include "sources/ClipEffects.h"
#include "sources/SourceConverter.h"
#include "sources/DShowHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <shared_mutex>

namespace {

// Live sources that callbacks may reach. A callback holds the registry shared
// for the whole call, so a source is never deleted under it.
std::shared_mutex g_LiveLock;
std::set<const LiveSubgraph*> g_LiveSources;

// The pointer serves only as a key until the registry confirms it, so a late callback for a
// deleted source returns 0 without touching it. Exceptions become -1 and do not unwind into the
// device's thread. A source must not be destroyed from inside its own callback: the destructor
// would wait for the shared lock that thread holds.
template <class Call>
int WithLiveSource(void* source, Call call) {
    std::shared_lock<std::shared_mutex> hold(g_LiveLock);
    auto* live = static_cast<LiveSubgraph*>(source);
    if (!live || !g_LiveSources.count(live)) return 0;
    try {
        return call(live);
    } catch (...) {
        return -1;
    }
}

} // namespace

int LiveVideoCallback(IMediaSample* sample, int value, void* source) {
    return WithLiveSource(source, [&](LiveSubgraph* s) { return s->OnVideoSample(sample, value); });
}

int LiveAudioCallback(IMediaSample* sample, int value, void* source) {
    return WithLiveSource(source, [&](LiveSubgraph* s) { return s->OnAudioSample(sample, value); });
}

LiveSubgraph::LiveSubgraph() : MixSource(SOURCE_KIND_LIVE) {
    std::unique_lock<std::shared_mutex> hold(g_LiveLock);
    g_LiveSources.insert(this);
}

LiveSubgraph::~LiveSubgraph() {
    {
        // Waits for a callback under way; later ones find nothing.
        std::unique_lock<std::shared_mutex> hold(g_LiveLock);
        // Leaving the registry comes first, so no callback can enter during the rest of the
        // teardown. The lock is dropped before Close, which keeps callbacks of other sources from
        // waiting on it. The media types go last because the device was given their addresses.
        g_LiveSources.erase(this);
    }
    Close();
    FreeMediaType(m_VideoType);
    FreeMediaType(m_AudioType);
}

// Bytes of sound in one output frame, with the duration in 100 ns units and 192000 bytes per
// second (48000 samples of 4 bytes). 400000 gives 7680; 333667 gives 6406.4, cut to 6406 and
// rounded up to 6408 so that no stereo sample is split. A duration of zero or less falls back to
// 7680, which is 40 ms.
int LiveSubgraph::AudioFrameBytes() const {
    int bytes = int(std::trunc(std::trunc(double(m_OutputFrameDuration)) * 192000.0 / 10000000.0 + 0.499));
    if (bytes <= 0) bytes = 7680;
    return (bytes + 3) & ~3;
}

size_t LiveSubgraph::FifoBytes() const {
    std::lock_guard<std::mutex> hold(m_AudioLock);
    return m_Fifo.size();
}

int LiveSubgraph::Open(const char*, int liveInput, int fieldMode) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_LiveInput = liveInput;
    if (!EnsureSourceConverter(*this, fieldMode)) return -1;
    m_OpenFieldMode = fieldMode;
    m_DeviceManager = g_pDeviceManager;
    m_RegisteredLive = liveInput;
    // A missing input does not fail Open. The flag keeps Register from asking for callbacks and
    // makes GetAudioBuffer deliver silence.
    m_InputMissing = !m_DeviceManager || !m_DeviceManager->IsLiveInputOpen(liveInput);
    if (m_DeviceManager) {
        m_AudioStreamCount = 1;
        m_VideoStreamCount = 1;
        m_Offline = 0;
    }
    m_Created = true;
    return 0;
}

// Run and SetSuspended call this with m_Lock held. The device gets the addresses of m_VideoType
// and m_AudioType, which the sample handlers read back to learn the format, so both must outlive
// the registration.
void LiveSubgraph::Register() {
    if (!m_DeviceManager || m_InputMissing || m_RegisteredLive < 0) return;
    LiveCallbackParams video;
    video.source = this;
    video.mediaType = &m_VideoType;
    video.liveIndex = m_RegisteredLive;
    video.callback = LiveVideoCallback;
    m_DeviceManager->SetLiveVideoCallback(&video);
    LiveCallbackParams audio;
    audio.source = this;
    audio.mediaType = &m_AudioType;
    audio.liveIndex = m_RegisteredLive;
    audio.callback = LiveAudioCallback;
    m_DeviceManager->SetLiveAudioCallback(&audio);
}

void LiveSubgraph::Unregister() {
    if (!m_DeviceManager || m_RegisteredLive < 0) return;
    LiveCallbackParams video;
    video.source = this;
    video.liveIndex = m_RegisteredLive;
    video.callback = LiveVideoCallback;
    m_DeviceManager->ClearLiveVideoCallback(&video);
    LiveCallbackParams audio = video;
    audio.callback = LiveAudioCallback;
    m_DeviceManager->ClearLiveAudioCallback(&audio);
    // With the index at -1, Register and a second Unregister do nothing until Open sets it again.
    m_RegisteredLive = -1;
}

int LiveSubgraph::Close() {
    std::lock_guard<std::mutex> hold(m_Lock);
    // Makes a repeated call harmless, as when the destructor follows an explicit Close. The sample
    // handlers do not take m_Lock, so one that is under way can finish while this method holds it.
    if (!m_Created) return 0;
    m_Created = false;
    Unregister();
    m_State = SOURCE_STOPPED;
    return 0;
}

// Suspending only records the flag; resuming registers the callbacks again, provided the source is
// open.
void LiveSubgraph::SetSuspended(int suspended) {
    if (m_Suspended == suspended) return;
    m_Suspended = suspended;
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!suspended && m_Created) Register();
}

SourceState LiveSubgraph::GetState() {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Created) return SOURCE_STOPPED;
    if (m_InputMissing && m_State == SOURCE_PAUSED && !m_Paused) return SOURCE_RUNNING;
    return SourceState(m_State.load());
}

int LiveSubgraph::Run(float) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Created) return -1;
    Register();
    m_Rate = 1.0f;   // a live input always runs at normal speed
    m_StrobeHold = 0;
    m_StrobeHold2 = 0;
    m_Paused = false;
    m_State = SOURCE_RUNNING;
    return 0;
}

// The callbacks stay registered, so new pictures and sound still arrive. What stops is the media
// position, which GetVideoFrame advances only in the running state.
int LiveSubgraph::Pause() {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Created) return -1;
    m_VideoEosCount = 0;
    m_AudioEosCount = 0;
    m_Paused = true;
    m_State = SOURCE_PAUSED;
    return 0;
}

int LiveSubgraph::RequestStop() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_VideoOutputTime = 0;
    m_MediaPosition = 0.0;
    m_Paused = false;
    m_StrobeHold = 0;
    m_State = SOURCE_STOPPED;
    // m_AudioLock is taken inside m_Lock. Keep that order, since taking them the other way round
    // elsewhere could deadlock.
    std::lock_guard<std::mutex> audio(m_AudioLock);
    m_Fifo.clear();
    return 0;
}

int LiveSubgraph::Cue(CComponent* clip, CompPlayerBind* binding, double) {
    if (!clip || !binding) return -1;
    std::lock_guard<std::mutex> hold(m_Lock);
    m_LastFrameTime = -1;
    m_VideoEosCount = 0;
    m_AudioEosCount = 0;
    // Guards only the output time below against a speed of zero or less; m_Rate takes the clip's
    // speed unchanged until Run sets it to 1.
    double c = clip->speed > 0.0f ? double(clip->speed) : 1.0;
    // The trim is not divided by the speed: the input has no media to skip.
    m_RangeStart = int64_t(QuantizeToFrame(binding->sourceIn * 10000.0));
    // Milliseconds become 100 ns units. With start 2000, end 5000 and sourceIn 1000, the range
    // runs from 10000000 to 40000000 and the offset is 20000000, each before rounding to a frame.
    m_RangeStop = int64_t(QuantizeToFrame((binding->end - binding->start + binding->sourceIn) * 10000.0));
    m_RangeOffset = int64_t(QuantizeToFrame(binding->start * 10000.0));
    m_Rate = clip->speed;
    m_Paused = true;
    m_State = SOURCE_PAUSED;
    m_MediaPosition = double(m_RangeStart.load());
    m_VideoOutputTime = int64_t(double(m_RangeStart.load()) * c);
    // Checked only after the range is stored, so an unopened source keeps the new range although
    // the call returns -1.
    if (!m_Created) return -1;
    m_AspectMode = clip->scaleMode;
    m_AspectFit = clip->aspectCorrection;
    m_Reverse = 0;
    return 0;
}

// A live input has nothing to move to, so only the target, the tag and the reported times change;
// the picture and the FIFO stay as they are.
int LiveSubgraph::Seek(int64_t target, int, int, int tag) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Created) return -1;
    m_SeekCount = m_SeekCount + 1;
    m_SeekTarget = target;
    m_SeekTag = tag;
    m_MediaPosition = double(target);
    m_VideoOutputTime = target;
    return 0;
}

// The project size is used only if both its sides are positive, otherwise the sample's own size.
// The caller holds m_FrameLock, because assign can move the blocks a reader points to. A 1920 by
// 1080 picture takes 8294400 bytes per block with a stride of 7680.
bool LiveSubgraph::LayoutPicture(int sourceWidth, int sourceHeight) {
    int width = m_ProjectWidth > 0 && m_ProjectHeight > 0 ? int(m_ProjectWidth) : sourceWidth;
    int height = m_ProjectWidth > 0 && m_ProjectHeight > 0 ? int(m_ProjectHeight) : sourceHeight;
    if (width <= 0 || height <= 0) return false;
    size_t bytes = size_t(width) * size_t(height) * 4;
    for (auto& block : m_Blocks) block.assign(bytes, 0);
    m_VideoOut.data = m_Blocks[0].data();
    m_VideoOut.data2 = m_Blocks[1].data();
    m_VideoOut.format = PICFMT_ARGB32;
    m_VideoOut.width = width;
    m_VideoOut.height = height;
    m_VideoOut.stride = width * 4;
    m_VideoOut.byteSize = int32_t(bytes);
    m_SourceWidth = sourceWidth;
    m_SourceHeight = sourceHeight;
    return true;
}

int LiveSubgraph::OnVideoSample(IMediaSample* sample, int value) {
    if (!sample) {
        m_VideoEosCount = 100;
        return 0;
    }
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    // Drops a sample that lies wholly before time zero; one from -200000 to 200000 is kept.
    if (start < 0 && stop <= 0) return 0;
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || !data || sample->GetSize() <= 0) return -1;
    // The picture format comes from the media type the device filled.
    if (m_VideoType.formattype != FORMAT_VideoInfo || !m_VideoType.pbFormat ||
        m_VideoType.cbFormat < sizeof(VIDEOINFOHEADER))
        return -1;
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(m_VideoType.pbFormat);
    // The size check needs the absolute height, while the converter later gets the signed one,
    // whose sign tells bottom-up from top-down rows.
    int w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
    uint32_t format = 0;
    std::memcpy(&format, &m_VideoType.subtype, 4);
    if (w <= 0 || h <= 0 || (format != PICFMT_RGB32 && format != PICFMT_ARGB32)) return -1;
    // A sample shorter than its picture is refused, never read past its end.
    if (size_t(sample->GetActualDataLength()) < size_t(w) * h * 4) return -1;
    // Waits here while a reader holds the picture between GetVideoFrame and ReleaseVideoFrame, so
    // a slow reader holds up the device's thread.
    CLightLockHolder hold(m_FrameLock);
    if ((!m_HasPicture || w != m_SourceWidth || h != m_SourceHeight) && !LayoutPicture(w, h)) return -1;
    tagPicProps src{format, w, info->bmiHeader.biHeight, w};
    tagPicProps dst{PICFMT_ARGB32, m_VideoOut.width, m_VideoOut.height, m_VideoOut.width};
    RECT srcRect{0, 0, w, h}, dstRect{0, 0, m_VideoOut.width, m_VideoOut.height};
    // Set afresh for each sample, since the effects receive m_VideoOut by pointer and can change
    // it.
    m_VideoOut.data = m_Blocks[0].data();
    m_VideoOut.data2 = m_Blocks[1].data();
    m_Converter->Img_Convert2(data, m_VideoOut.data, &src, &dst, &srcRect, &dstRect, FALSE, nullptr);
    m_VideoOut.startTime = start;
    m_VideoOut.stopTime = stop;
    m_VideoOut.hasAlpha = 0;
    {
        // Taken inside the frame lock, so code holding the effects lock must not wait for the
        // frame lock. The effects run in list order on the same picture, each seeing the result of
        // the one before.
        CLightLockHolder effects(m_Effects.m_OuterLock);
        for (int i = 0; i < m_Effects.GetCount(); ++i) ApplyClipEffect(start, m_Effects.GetAt(i), &m_VideoOut);
    }
    m_HasPicture = true;
    (void)value;
    return 0;
}

// On success the caller owns the frame lock; each failing path returns without it.
int LiveSubgraph::GetVideoFrame(MediaBuffer** out, int, int, int, int, uint8_t flag) {
    if (!out || m_VideoStreamCount == 0) return -1;
    m_FrameLock.Lock();
    if (!m_HasPicture) {
        m_FrameLock.Unlock();
        return -1;
    }
    m_VideoOut.requestFlag = flag;
    m_VideoOut.fieldMode = m_OpenFieldMode;
    // Moves the position by one frame per call: 40 ms adds 400000. The picture itself may be the
    // same one as last time.
    if (m_State == SOURCE_RUNNING && m_MediaFrameDuration != 0.0)
        m_MediaPosition = m_MediaPosition + m_MediaFrameDuration * 10000.0;
    *out = &m_VideoOut;
    return 0;   // the frame lock stays taken until ReleaseVideoFrame
}

// Call it once after each successful GetVideoFrame and not after a failed one, which holds no
// lock.
int LiveSubgraph::ReleaseVideoFrame() {
    m_FrameLock.Unlock();
    return 0;
}

int LiveSubgraph::OnAudioSample(IMediaSample* sample, int) {
    if (!sample) {
        m_AudioEosCount = 100;
        return 0;
    }
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    if ((start < 0 && stop <= 0) || m_AudioDisabled || m_InputMissing) return 0;
    BYTE* data = nullptr;
    LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || !data || sample->GetSize() <= 0 || length <= 0) return -1;
    if (m_AudioType.formattype != FORMAT_WaveFormatEx || !m_AudioType.pbFormat ||
        m_AudioType.cbFormat < sizeof(WAVEFORMATEX))
        return -1;
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(m_AudioType.pbFormat);
    // The mixers take 48 kHz stereo 16-bit; the device is asked for that and anything else is refused.
    if (wave->nChannels != 2 || wave->nSamplesPerSec != 48000 || wave->wBitsPerSample != 16) return -1;
    std::lock_guard<std::mutex> hold(m_AudioLock);
    // Sound queued before a gap is thrown away, not joined to what follows it.
    if (sample->IsDiscontinuity() == S_OK) m_Fifo.clear();
    m_Fifo.insert(m_Fifo.end(), data, data + length);
    // A device running fast fills the FIFO: the oldest sound goes, in whole frames of 4 bytes.
    size_t limit = size_t(AudioFrameBytes()) * kFifoFrames;
    // The excess is rounded up to a multiple of 4, so 10 bytes too many remove 12 and left and
    // right stay in step.
    if (m_Fifo.size() > limit) m_Fifo.erase(m_Fifo.begin(), m_Fifo.begin() + ((m_Fifo.size() - limit + 3) & ~size_t(3)));
    return 0;
}

int LiveSubgraph::GetAudioBuffer(MediaBuffer** out) {
    if (!out) return -1;
    // A missing input still gets a full block of silence, so the mixer is served without an error.
    if (m_AudioStreamCount == 0 && !m_InputMissing) return -1;
    int frame = AudioFrameBytes();
    std::lock_guard<std::mutex> hold(m_AudioLock);
    // The block belongs to this object and is overwritten by the next call, so the caller must be
    // done with it by then.
    m_AudioBlock.assign(size_t(frame), 0);
    // A FIFO short of a frame (a device running slow) gives what it has and silence after it.
    size_t take = std::min(m_Fifo.size(), size_t(frame));
    if (!m_AudioDisabled && !m_InputMissing) {
        std::copy(m_Fifo.begin(), m_Fifo.begin() + take, m_AudioBlock.begin());
        m_Fifo.erase(m_Fifo.begin(), m_Fifo.begin() + take);
    }
    m_AudioOut.data = m_AudioBlock.data();
    m_AudioOut.audioBytes = frame;
    m_AudioOut.audioFill = frame;
    m_AudioOut.wave.channels = 2;
    m_AudioOut.wave.samplesPerSec = 48000;
    m_AudioOut.wave.bitsPerSample = 16;
    m_AudioOut.wave.blockAlign = 4;
    *out = &m_AudioOut;
    return 0;
}

int LiveSubgraph::ApplyClipEffect(int64_t time, CEffect* effect, MediaBuffer* picture) {
    ClipEffectContext context;
    context.converter = m_Converter;
    context.fieldMode = m_OpenFieldMode;
    context.frameDurationMs = m_MediaFrameDuration;
    context.effectPicture = &m_EffectPicture;
    // The leading colons select the free function; without them the name would find this method.
    // It runs under the frame and effects locks taken in OnVideoSample.
    return ::ApplyClipEffect(context, time, effect, picture);
}
