/*
 * Mixes the audio of the layers' sources into one 16-bit stereo buffer and passes it to an output
 * queue or into the device's own buffer. AllocBuffers must have made the buffers first; until then
 * neither entry point mixes anything. Each pass first asks whether anything can be heard, then
 * takes bufferLock and either mixes or reuses the silence of an earlier pass. On the device path
 * the master level is applied next, then the result goes to the preview output. Meters, leftover
 * samples and the kept silence carry over from one pass to the next.
 */
#include "kernel/MultiGraphAudioMixer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "kernel/DeviceManager.h"
#include "kernel/MixDevice.h"
#include "kernel/OutputQueue.h"
#include "kernel/PlayKernel.h"
#include "model/SystemUtils.h"
#include "platform/com/TaskMemory.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"

std::atomic<int64_t> g_AudioSaturationCount{0};

namespace {

constexpr int kAudioBuffers = 6;
// Tied to the step in ApplyFades, which is 1/90; changing one alone leaves a jump where the ramp
// meets full level.
constexpr int kFadeSamples = 90;
// The first two buffers have fixed uses, which is why both mixing entry points require bufferCount
// above 1.
constexpr int kScratch = 0;
constexpr int kMix = 1;

int16_t Clip(double value, int* clipped)
{
    if (value > 32767) {
        ++*clipped;
        return 32767;
    }
    if (value < -32768) {
        ++*clipped;
        return -32768;
    }
    return int16_t(value);
}

// The meter pair of one channel over n values: average and decaying peak.
// Answers whether either changed.
bool UpdateMeters(std::atomic<int32_t>& average, std::atomic<int32_t>& peak, std::atomic<int32_t>& lastLevel,
                  int level, int64_t sum, int largest, int64_t n)
{
    const int32_t oldAverage = average, oldPeak = peak;
    if (n <= 0) {
        average = 0;
        peak = 0;
        return oldAverage != 0 || oldPeak != 0;
    }
    average = MeterOf(double(std::llabs(sum / n)));
    // The halving is an integer division, so a peak of 0 or 1 gives ln 0, minus infinity, and the
    // held value wins. A peak of 32767 gives 16383 and a reading of 101.
    const double fresh = 16.666666 * std::log(double(largest / 2)) - 60;
    double held = 0;
    // The held peak drops by 3 percent per call and loses its fraction, so 50 becomes 48 and 1
    // becomes 0. A changed level drops the hold at once, so a lowered level shows without waiting
    // for the decay.
    if (lastLevel != level) lastLevel = level;
    else held = double(peak) * 0.97;
    const double value = std::max(fresh, held);
    peak = std::isfinite(value) ? int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX))) : INT32_MIN;
    return average != oldAverage || peak != oldPeak;
}

bool AllZero(const MediaBuffer& buffer)
{
    const int32_t bytes = std::max(0, std::min(buffer.audioBytes, buffer.byteSize));
    for (int32_t i = 0; i < bytes; ++i)
        if (buffer.data[i]) return false;
    return true;
}

}  // namespace

// Level 80 leaves the exponent at 0 and the linear factor at 1; level 0 is silent because the
// linear factor is 0.
float SourceGain(int level)
{
    return float(IntPower(0.908f, int(80 - level)) * float(level) / 80.0f);
}

// Runs the other way round from SourceGain: a larger attenuation is quieter, and 100 gives a gain
// of 0.
float MasterGain(int attenuation)
{
    return float(IntPower(0.908f, attenuation) * float(100 - attenuation) / 100.0f);
}

int MeterOf(double value)
{
    // ln 0 is minus infinity: silence reads the lowest meter value, defined.
    if (!(value > 0)) return INT32_MIN;
    const double meter = 16.666666 * std::log(value) - 60;
    return int32_t(std::clamp(meter, double(INT32_MIN), double(INT32_MAX)));
}

MultiGraphAudioMixer::MultiGraphAudioMixer()
{
    kind = MIXER_KIND_AUDIO;
}

MultiGraphAudioMixer::~MultiGraphAudioMixer()
{
    DetachOutputDevice();
    FreeBuffers();
}

void MultiGraphAudioMixer::RegisterQueueCallbacks(MixDevice* device, OutputQueue* queue)
{
    if (queue) queue->RegisterAudioOutput(device, this);
}

int MultiGraphAudioMixer::AttachOutputDevice(MixDevice* device, OutputQueue* queue)
{
    return AttachDevice(device, queue);
}

int MultiGraphAudioMixer::DetachOutputDevice()
{
    return DetachDevice();
}

int MultiGraphAudioMixer::SuspendOutputDevice()
{
    return ForwardToDevice(true, [](MixDevice* device) { return device->Suspend(0); });
}

int MultiGraphAudioMixer::ResumeOutputDevice()
{
    holdA = holdB = 0;
    return ForwardToDevice(true, [](MixDevice* device) { return device->Resume(); });
}

int MultiGraphAudioMixer::StartOutputDevice()
{
    holdA = holdB = 0;
    return ForwardToDevice(false, [](MixDevice* device) { return device->Start(); });
}

int MultiGraphAudioMixer::StopOutputDevice()
{
    return ForwardToDevice(false, [](MixDevice* device) { return device->Stop(); });
}

int MultiGraphAudioMixer::SetMasterLevels(int left, int right)
{
    master.levelL = left;
    master.levelR = right;
    return 0;
}

int MultiGraphAudioMixer::SetMasterLevel(int channel, int level)
{
    if (channel == 0) master.levelL = level;
    else if (channel == 1) master.levelR = level;
    return 0;
}

int MultiGraphAudioMixer::SetMeterLinks(int, uint8_t mute, uint8_t panEnabled, float panPercent)
{
    master.mute = mute;
    master.panEnabled = panEnabled;
    master.panPercent = panPercent;
    return 0;
}

int MultiGraphAudioMixer::GetMasterMeters(int* left, int* right)
{
    if (left) *left = master.peakMeterL;
    if (right) *right = master.peakMeterR;
    return 0;
}

int MultiGraphAudioMixer::GetLayerMeters(int index, int* left, int* right)
{
    if (index >= 0 && index < AUDIO_LAYER_METERS) {
        if (left) *left = layerMeters[index][0];
        if (right) *right = layerMeters[index][1];
    }
    return 0;
}

int MultiGraphAudioMixer::SetLayerLink(int index, int a, int b)
{
    // The hold covers both the index check and the use, so the layer list cannot change between
    // them.
    CLightLockHolder hold(layerLock);
    if (index < 0 || index >= int(layers.GetSize())) return -1;
    layers[index]->channel.levelL = a;
    layers[index]->channel.levelR = b;
    return 0;
}

int MultiGraphAudioMixer::AllocBuffers()
{
    // The old buffers go first, so a failure before the new ones are made leaves the mixer with
    // none and both entry points idle.
    FreeBuffers();
    if (!g_pDeviceManager) return -1;
    MixDevice* device = LookupDevice();
    if (!device) return -1;
    CLightLockHolder hold(bufferLock);
    AM_MEDIA_TYPE type{};
    if (device->GetAudioMediaType(&type) != 0) return -1;
    const bool wavePcm = type.formattype == FORMAT_WaveFormatEx && type.pbFormat && type.cbFormat >= sizeof(WAVEFORMATEX);
    WAVEFORMATEX wave{};
    // The format is copied out because its block is freed next, on the success and the failure
    // path alike.
    if (wavePcm) std::memcpy(&wave, type.pbFormat, sizeof(wave));
    CoTaskMemFree(type.pbFormat);
    if (!wavePcm) return -1;
    // Only 16-bit PCM is mixed; a device describing anything else gets no buffers.
    if (wave.nChannels < 1 || wave.nChannels > 8 || wave.wBitsPerSample != 16 || wave.nSamplesPerSec == 0 ||
        wave.nSamplesPerSec > 384000)
        return -1;
    // One second of sound: 48000 Hz stereo gives 2 * 2 * 48000 = 192000 bytes. The limits above
    // keep the largest size, 8 channels at 384000 Hz, at 6144000, well within int32_t.
    const int32_t size = int32_t(wave.wBitsPerSample / 8) * wave.nChannels * int32_t(wave.nSamplesPerSec);
    bufferCount = 0;
    for (int i = 0; i < kAudioBuffers; ++i) {
        auto* data = static_cast<uint8_t*>(::AllocBuffers(1, size, 0, 32));
        if (!data) break;
        MediaBuffer& buffer = buffers[i];
        buffer.Reset();
        buffer.data = data;
        buffer.byteSize = size;
        buffer.wave = {wave.wFormatTag, wave.nChannels, wave.nSamplesPerSec, wave.nAvgBytesPerSec, wave.nBlockAlign,
                       wave.wBitsPerSample};
        ++bufferCount;
    }
    return 0;
}

int MultiGraphAudioMixer::FreeBuffers()
{
    CLightLockHolder hold(bufferLock);
    for (MediaBuffer& buffer : buffers) {
        if (buffer.data) {
            void* block = buffer.data;
            ::FreeBuffers(&block);
        }
        buffer.Reset();
        buffer.data = nullptr;
    }
    bufferCount = 0;
    // Leftover samples belong to the old format, and the kept silence describes the mix buffer
    // just freed, so neither may survive.
    carry_.clear();
    quiet_ = false;
    return 0;
}

// Taken before bufferLock: deviceLock comes first wherever both are held.
MultiGraphAudioMixer::Hearing MultiGraphAudioMixer::LookAtHearing()
{
    Hearing hearing;
    {
        CLightLockHolder hold(deviceLock);
        if (!kernel || kernel->PlayKernel::GetState() == KERNEL_PLAYING || kernel->scrubbing != 0) return hearing;
        hearing.generation = kernel->clockGeneration;
        hearing.stamp = kernel->mixStamp;
    }
    // A running source (a live input) may be heard while the transport is paused.
    std::unique_ptr<CLightLockHolder> keep;
    for (const HeldLayer& layer : HoldLayers(activeLayerCount, keep))
        for (MixSubGraph* source : layer.Raw())
            if (source && (source->GetState() == SOURCE_RUNNING || source->IsScrubbing())) return hearing;
    // Reached only when the kernel is neither playing nor scrubbing and no source is running or
    // scrubbing; the other returns skip this line, so the pass mixes in full.
    hearing.nothing = true;
    return hearing;
}

// Paused, the sources give silence: once a pass has mixed silence and moved no
// meter, later passes for the same clock and bindings hand that silence on
// without asking the sources again.
void MultiGraphAudioMixer::MixPass(MediaBuffer* mix, int value, const Hearing& hearing)
{
    const bool silent = hearing.nothing;
    const int generation = hearing.generation, stamp = hearing.stamp;
    // The mix buffer still holds the zeros of the earlier pass, since between passes only the
    // master gain touches its samples and that leaves zeros at zero. A new clock generation or mix
    // stamp forces a fresh mix.
    if (silent && quiet_ && generation == quietGeneration_ && stamp == quietStamp_) {
        ++keptSilenceCount;
        return;
    }
    metersMoved_ = false;
    MixLayers(mix, value);
    // Decaying peaks count as movement, so silence is not kept until the meters have come to rest.
    // A peak of 50 takes further passes through 48 and 46 before it settles at 0.
    quiet_ = silent && !metersMoved_ && AllZero(*mix);
    quietGeneration_ = generation;
    quietStamp_ = stamp;
}

void MultiGraphAudioMixer::MixLayers(MediaBuffer* mix, int value)
{
    {
        std::unique_ptr<CLightLockHolder> keep;
        const std::vector<HeldLayer> held = HoldLayers(activeLayerCount, keep);
        // Sources are added on top of what is here, so the whole buffer must start at zero;
        // audioBytes then grows to the longest source.
        std::memset(mix->data, 0, size_t(mix->byteSize));
        mix->audioBytes = 0;
        const int n = int(held.size());
        for (int i = 0; i < n; ++i) {
            bool mixed = false;
            for (MixSubGraph* source : held[size_t(i)].Raw()) {
                if (!source || source->m_Suspended || source->m_Rate != 1.0f) continue;
                MediaBuffer* buffer = nullptr;
                if (source->GetAudioBuffer(&buffer) != 0 || !buffer) continue;
                {
                    // This inner block drops the buffer's lock before ReleaseAudioBuffer gives the
                    // buffer back. The mix takes the span of the last source; MixToQueue later
                    // overwrites it with the span it was given.
                    CLightLockHolder bufferHold(buffer->lock);
                    mix->startTime = buffer->startTime;
                    mix->stopTime = buffer->stopTime;
                    buffer->layerIndex = i;
                    MixSource(mix, buffer, source);
                }
                mixed = true;
                source->ReleaseAudioBuffer();
            }
            if (!mixed && i < AUDIO_LAYER_METERS) {
                // Compared before clearing, so a meter falling to 0 counts as movement and keeps
                // this pass from being taken as settled silence.
                metersMoved_ = metersMoved_ || layerMeters[i][0] != 0 || layerMeters[i][1] != 0;
                layerMeters[i][0] = layerMeters[i][1] = 0;
            }
        }
    }
    if (holdA || holdB) ApplyFades(mix);
}

void MultiGraphAudioMixer::MixSource(MediaBuffer* mix, MediaBuffer* buffer, MixSubGraph* source)
{
    if (!buffer || !buffer->data) return;
    const int channels = buffer->wave.channels;
    const int bits = buffer->wave.bitsPerSample;
    // Anything but 16-bit mono or stereo would be read as something it is not.
    if ((channels != 1 && channels != 2) || bits != 16) return;
    int vL = 80, vR = 80;
    source->GetLevels(&vL, &vR);
    int pan0 = 0, pan1 = 0, mute0 = 0, mute1 = 0;
    float p0 = 0.5f, p1 = 0.5f;
    source->GetChannelParams(&pan0, &pan1, &mute0, &mute1, &p0, &p1);

    MediaBuffer& scratch = buffers[kScratch];
    const int32_t bytes = std::max(0, std::min(buffer->audioBytes, scratch.byteSize));
    std::memcpy(scratch.data, buffer->data, size_t(bytes));
    scratch.audioBytes = bytes;
    // Output frames: never more than the stereo mix buffer holds.
    const int64_t n = std::min<int64_t>(bytes / channels / 2, mix->byteSize / 4);
    // Frames are written as stereo, 4 bytes each: 1920 mono bytes make 960 frames and 3840 mix
    // bytes. The longest source sets the length.
    mix->audioBytes = std::max(mix->audioBytes, int32_t(n * 4));
    mix->wave = {1, 2, buffer->wave.samplesPerSec ? buffer->wave.samplesPerSec : 48000u,
                 (buffer->wave.samplesPerSec ? buffer->wave.samplesPerSec : 48000u) * 4, 4, 16};

    const auto* in = reinterpret_cast<const int16_t*>(scratch.data);
    auto* out = reinterpret_cast<int16_t*>(mix->data);
    const float gL = SourceGain(vL), gR = SourceGain(vR);
    const int selection = source->m_AudioChannelMode;
    // Mode 1 keeps the left input and mode 2 the right one, each by muting the other side; mono
    // input ignores the mode.
    const bool muteLeftIn = mute0 || selection == 2;
    const bool muteRightIn = mute1 || selection == 1;
    int clippedL = 0, clippedR = 0;
    int64_t sumA = 0, sumB = 0;
    int peakA = 0, peakB = 0;
    for (int64_t f = 0; f < n; ++f) {
        double left, right;
        int a, b;
        // Mono takes its gain, mute and pan from the left-hand values only. With pan on and p0 at
        // 0.25, a sample of 1000 gives 750 left and 250 right.
        if (channels == 1) {
            a = mute0 ? 0 : int(float(in[f]) * gL);
            b = a;
            // A mono camera is heard on both sides, or where its pan puts it.
            left = pan0 ? a * (1.0 - p0) : a;
            right = pan0 ? a * p0 : a;
        } else {
            a = muteLeftIn ? 0 : int(float(in[2 * f]) * gL);
            b = muteRightIn ? 0 : int(float(in[2 * f + 1]) * gR);
            // Each input is split between the sides by its own pan. With a at 1000, b at 200, pan0
            // on at 0.25 and pan1 off, left gets 750 and right gets 250 + 200 = 450.
            const double w0 = muteLeftIn ? 0 : p0, w1 = muteRightIn ? 0 : p1;
            left = (pan0 ? a * (1.0 - w0) : a) + (pan1 ? b * (1.0 - w1) : 0);
            right = (pan0 ? a * w0 : 0) + (pan1 ? b * w1 : b);
        }
        // The sum is limited after each source, so the order of sources matters: 30000 + 10000
        // becomes 32767, and a later -10000 gives 22767, not 30000.
        out[2 * f] = Clip(double(out[2 * f]) + left, &clippedL);
        out[2 * f + 1] = Clip(double(out[2 * f + 1]) + right, &clippedR);
        // The meters follow the source after level and mute but before pan, so panning does not
        // move them.
        sumA += std::abs(a);
        sumB += std::abs(b);
        peakA = std::max(peakA, std::abs(a));
        peakB = std::max(peakB, std::abs(b));
    }
    ChannelParams& meters = source->m_Channels[0];
    const bool movedL = UpdateMeters(meters.averageMeterL, meters.peakMeterL, meters.lastLevelL, vL, sumA, peakA, n);
    const bool movedR = UpdateMeters(meters.averageMeterR, meters.peakMeterR, meters.lastLevelR, vR, sumB, peakB, n);
    metersMoved_ = metersMoved_ || movedL || movedR;
    if (clippedL > 10) {
        ++meters.saturatedL;
        ++g_AudioSaturationCount;
    }
    if (clippedR > 10) {
        ++meters.saturatedR;
        ++g_AudioSaturationCount;
    }
    if (buffer->layerIndex >= 0 && buffer->layerIndex < AUDIO_LAYER_METERS) {
        metersMoved_ = metersMoved_ || layerMeters[buffer->layerIndex][0] != meters.peakMeterL ||
                       layerMeters[buffer->layerIndex][1] != meters.peakMeterR;
        layerMeters[buffer->layerIndex][0] = meters.peakMeterL;
        layerMeters[buffer->layerIndex][1] = meters.peakMeterR;
    }
}

void MultiGraphAudioMixer::ApplyFades(MediaBuffer* buffer)
{
    const int channels = buffer->wave.channels ? buffer->wave.channels : 2;
    if (channels != 1 && channels != 2) return;
    auto* samples = reinterpret_cast<int16_t*>(buffer->data);
    const int64_t n = buffer->audioBytes / channels / 2;
    const float step = 0.011111111f;
    for (int64_t i = 0; i < n; ++i) {
        float factor = 1;
        // In a long buffer the factor climbs from 0 at frame 0 through 0.5 at frame 45, and falls
        // to 1/90 at the last frame. The tail is tested first, so it wins where the two ramps
        // overlap in a short buffer.
        if (n - kFadeSamples < i) factor = float(n - i) * step;
        else if (i < kFadeSamples) factor = float(i) * step;
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = int16_t(float(samples[i * channels + c]) * factor);
    }
}

int MultiGraphAudioMixer::MixToQueue(MediaBuffer* slot, int value, int64_t start, int64_t stop)
{
    if (!slot) return -1;
    const Hearing hearing = LookAtHearing();
    CLightLockHolder hold(bufferLock);
    if (bufferCount > 1) {
        MediaBuffer* mix = &buffers[kMix];
        MixPass(mix, value, hearing);
        mix->startTime = start;
        mix->stopTime = stop;
        CopyToQueueMedia(slot, mix, QUEUE_KIND_AUDIO);
    }
    return 0;
}

int MultiGraphAudioMixer::MixAndDeliver(MediaBuffer* sample, int value, int64_t start, int64_t stop)
{
    const Hearing hearing = LookAtHearing();
    CLightLockHolder hold(bufferLock);
    if (bufferCount > 1) {
        MediaBuffer* mix = &buffers[kMix];
        MixPass(mix, value, hearing);
        // RenderToDevice writes the levelled samples back into mix, so it has to run first for the
        // preview to hear the master level.
        RenderToDevice(mix, sample, 0);
        FeedPreviewOutputs(mix, 0, value);
        ++mixCount;
    }
    return 0;
}

// The master level into the device's period. The device's period need not
// match the mixed frame: what is left over plays at the start of the next
// period, and a period with too little is completed with silence, never with
// what the device held before.
int MultiGraphAudioMixer::RenderToDevice(MediaBuffer* buffer, MediaBuffer* sample, int x)
{
    if (!sample) return -1;
    if (!sample->data) return 0;
    const int32_t periodBytes = sample->audioBytes > 0 ? std::min(sample->audioBytes, sample->byteSize) : sample->byteSize;
    auto* out = reinterpret_cast<int16_t*>(sample->data);
    const int64_t periodFrames = std::max(0, periodBytes) / 4;
    const int channels = buffer && buffer->wave.channels ? buffer->wave.channels : 2;
    if (channels != 2) return 0;
    const float gL = MasterGain(master.levelL), gR = MasterGain(master.levelR);
    const int64_t mixed = buffer && buffer->data ? std::max(0, buffer->audioBytes) / 4 : 0;
    auto* in = buffer && buffer->data ? reinterpret_cast<int16_t*>(buffer->data) : nullptr;

    int ignored = 0;
    int64_t sumL = 0, sumR = 0;
    int peakL = 0, peakR = 0;
    int64_t written = 0;
    std::vector<int16_t> pending;
    // The swap empties carry_ for this call's remainder while the old one plays from pending. With
    // 480-frame periods and 800-frame mixes, the first call writes 480 and carries 320; the second
    // writes those 320 plus 160 new ones, carries 480 and drops 160.
    pending.swap(carry_);
    const int64_t carried = int64_t(pending.size()) / 2;
    for (int64_t f = 0; f < carried + mixed; ++f) {
        int16_t L, R;
        if (f < carried) {
            // Carried samples had the master level applied in the earlier call, so it is not
            // applied again, even if it has changed since.
            L = pending[size_t(2 * f)];
            R = pending[size_t(2 * f + 1)];
        } else {
            const int64_t m = f - carried;
            L = Clip(double(int(float(in[2 * m]) * gL)), &ignored);
            R = Clip(double(int(float(in[2 * m + 1]) * gR)), &ignored);
            in[2 * m] = L;
            in[2 * m + 1] = R;
        }
        if (written < periodFrames) {
            out[2 * written] = L;
            out[2 * written + 1] = R;
            ++written;
            sumL += std::abs(int(L));
            sumR += std::abs(int(R));
            peakL = std::max(peakL, std::abs(int(L)));
            peakR = std::max(peakR, std::abs(int(R)));
        } else if (int64_t(carry_.size()) / 2 < periodFrames) {
            // The carry is capped at one period, which bounds the delay; frames past it are
            // dropped.
            carry_.push_back(L);
            carry_.push_back(R);
        }
    }
    for (int64_t f = written; f < periodFrames; ++f) out[2 * f] = out[2 * f + 1] = 0;
    // The average covers the frames written from the carry and the mix, not the silence added
    // after them; with none written both meters go to 0.
    UpdateMeters(master.averageMeterL, master.peakMeterL, master.lastLevelL, master.levelL, sumL, peakL, written);
    UpdateMeters(master.averageMeterR, master.peakMeterR, master.lastLevelR, master.levelR, sumR, peakR, written);
    return 0;
}

int MultiGraphAudioMixer::FeedPreviewOutputs(MediaBuffer* buffer, int x, int value)
{
    // The preview gets the mix only while kernelAttached is positive and movieOut is clear; what
    // Deliver answers is ignored.
    if (kernelAttached <= 0 || movieOut || !g_pDeviceManager) return 0;
    if (MixDevice* preview = g_pDeviceManager->previewAudio) preview->Deliver(buffer, value, MIXDEV_DELIVER_MONITOR);
    return 0;
}
