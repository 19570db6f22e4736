// The two fillers that mix frames ahead into the rings, and the device's
// callbacks that take them out, advance the play clock and present them.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "kernel/AppPlayKernel.h"
#include "kernel/KernelTrace.h"
#include "kernel/MixDevice.h"
#include "kernel/MultiGraphMixer.h"
#include "kernel/OutputQueue.h"
#include "model/Timecode.h"

namespace {

// How long a device's callback waits for the frame it asks for, as long as
// the tick's own bound: past it, the frame is lost.
constexpr int kFrameWaitMs = 1000;
// Frames mixed after a change before a still picture is left alone: the
// preview outputs show each picture up to five frames late, once its sound is
// heard, and need the frames that carry it to them.
constexpr int kStillSettleFrames = 6;
// The longest a full queue's filler sleeps before it looks again unwoken.
constexpr DWORD kRoomWaitMs = 250;

double FrameMsNow()
{
    const double rate = g_DefaultFrameRate;
    return rate > 0 ? 1000.0 / rate : 40.0;
}

void TraceLost(const char* format, AppPlayKernel* kernel, int value, int lost)
{
    if (!g_pTraceLog) return;
    char clock[16] = {};
    CTimecode timecode;
    timecode.SetMilliseconds(kernel->GetCurrentTime());
    timecode.FormatText(clock);
    KernelTrace(TRACE_WARNING, format, clock, value, lost);
}

}  // namespace

int CopyToQueueMedia(MediaBuffer* target, const MediaBuffer* from, int kind)
{
    if (!target || !from) return -1;
    uint8_t* data = target->data;
    const int32_t capacity = target->byteSize;
    if (kind == QUEUE_KIND_VIDEO) {
        const int32_t bytes = std::max(0, std::min(capacity, from->byteSize));
        std::memcpy(target->mediaType, from->mediaType, sizeof(target->mediaType));
        target->deviceFormat = from->deviceFormat;
        target->deviceSampleSize = from->deviceSampleSize;
        target->format = from->format;
        target->width = from->width;
        target->height = from->height;
        target->stride = from->stride;
        target->fieldMode = from->fieldMode;
        target->inPicture = from->inPicture;
        target->sourceFormat = from->sourceFormat;
        target->hasAlpha = from->hasAlpha;
        target->frameDuration = from->frameDuration;
        target->startTime = from->startTime;
        target->stopTime = from->stopTime;
        if (data && from->data && bytes > 0) std::memcpy(data, from->data, size_t(bytes));
        target->byteSize = capacity;
    } else if (kind == QUEUE_KIND_AUDIO) {
        const int32_t bytes = std::max(0, std::min(capacity, from->audioBytes));
        target->wave = from->wave;
        target->sampleRate = from->sampleRate;
        target->frameDuration = from->frameDuration;
        target->startTime = from->startTime;
        target->stopTime = from->stopTime;
        if (data && from->data && bytes > 0) std::memcpy(data, from->data, size_t(bytes));
        target->audioBytes = bytes;
    }
    target->data = data;
    return 0;
}

int OutputQueue::RegisterVideoOutput(MixDevice* device, MultiGraphMixer* videoMixer)
{
    video.device = device;
    video.mixer = videoMixer;
    if (device) device->SetVideoOutputCallback(&OutputQueue::VideoOutputCallback, this);
    StartFillers();
    return 0;
}

int OutputQueue::RegisterAudioOutput(MixDevice* device, MultiGraphMixer* audioMixer)
{
    audio.device = device;
    audio.mixer = audioMixer;
    if (device) device->SetAudioOutputCallback(&OutputQueue::AudioOutputCallback, this);
    StartFillers();
    return 0;
}

void OutputQueue::SetKernel(AppPlayKernel* kernel)
{
    // A callback or filler using the old kernel ends its frame first.
    std::unique_lock<std::shared_mutex> hold(kernelMutex_);
    kernel_ = kernel;
}

int OutputQueue::Stop()
{
    StopFillers();
    video.Empty();
    audio.Empty();
    video.lostCount = 0;
    video.callbackCount = 0;
    audio.lostCount = 0;
    running = 0;
    video.FreeSlots();
    audio.FreeSlots();
    return 0;
}

void OutputQueue::StartFillers()
{
    ResetEvent(fillerStop_);
    FrameQueue* queues[2] = {&video, &audio};
    for (int i = 0; i < 2; ++i) {
        if (fillers_[i] || !queues[i]->mixer) continue;
        fillerStarts_[i] = {this, queues[i]};
        fillers_[i] = CreateThread(nullptr, 0, &OutputQueue::FillerProc, &fillerStarts_[i], 0, nullptr);
        if (fillers_[i]) SetThreadPriority(fillers_[i], THREAD_PRIORITY_ABOVE_NORMAL);
    }
}

void OutputQueue::StopFillers()
{
    SetEvent(fillerStop_);
    for (HANDLE& filler : fillers_) {
        if (!filler) continue;
        WaitForSingleObject(filler, INFINITE);  // a filler only ever waits a few ms at a time
        CloseHandle(filler);
        filler = nullptr;
    }
}

DWORD OutputQueue::FillerProc(LPVOID context)
{
    auto* start = static_cast<FillerStart*>(context);
    start->queue->FillLoop(*start->frames);
    return 0;
}

// Mixes the frames the device will ask for next. While playing each frame is
// one frame later than the one before; paused, every frame is the clock's.
// A move of the clock (a locate, a pause, a loop) starts the series again at
// the clock, and the frames mixed before it are dropped by the reader.
//
// Paused, a frame made of the same pictures as the last one is not mixed
// again: the device keeps showing the last frame, and a still screen costs
// only the look at the sources' pictures.
void OutputQueue::FillLoop(FrameQueue& queue)
{
    int lastGeneration = -1;
    double nextMs = 0;
    int keptGeneration = -1, keptStamp = -1, settled = 0;
    for (;;) {
        if (WaitForSingleObject(fillerStop_, 0) == WAIT_OBJECT_0) break;
        if (queue.Queued() > QUEUE_RUN_AHEAD) {
            // Full: it sleeps until the device takes a frame, a flush empties
            // the ring or the fillers stop (a stopped program's queue stays full).
            // A play empties the ring just before it moves the clock: the
            // moment's grace lets the move land before anything is mixed again.
            if (queue.WaitForRoom(QUEUE_RUN_AHEAD, fillerStop_, kRoomWaitMs)) WaitForSingleObject(fillerStop_, 2);
            continue;
        }
        std::shared_lock<std::shared_mutex> hold(kernelMutex_);
        AppPlayKernel* kernel = kernel_;
        QueueSlot* slot = queue.GetWriteSlot();
        if (!kernel || !queue.mixer || !slot) {
            hold.unlock();
            WaitForSingleObject(fillerStop_, 5);
            continue;
        }
        const double frameMs = FrameMsNow();
        int generation = kernel->clockGeneration;
        const bool isVideo = &queue == &video;
        if (generation != lastGeneration) {
            lastGeneration = generation;
            nextMs = kernel->GetClockMs();
            if (isVideo) {
                std::lock_guard<std::mutex> mixHold(videoMix_);
                videoNextMs_ = nextMs;
                videoNextGeneration_ = generation;
            }
            // The sources are started, stopped or sought for the new position
            // before anything is mixed for it.
            kernel->RequestTick();
            for (int waited = 0; waited < 100 && kernel->tickedGeneration != generation; ++waited)
                if (WaitForSingleObject(fillerStop_, 1) == WAIT_OBJECT_0) return;
            if (kernel->clockGeneration != generation) continue;
        }
        // While playing, each frame is mixed only once a tick has set the
        // sources for it: a clip starts and ends on its own frame, however far
        // ahead of the device the queue runs.
        if (isVideo && kernel->PlayKernel::GetState() == KERNEL_PLAYING) {
            for (int waited = 0; waited < 100; ++waited) {
                const double ticked = kernel->tickedNextMs;
                if (ticked == nextMs || ticked == TICKED_ANY_FRAME || kernel->clockGeneration != generation) break;
                kernel->RequestTick();
                if (WaitForSingleObject(fillerStop_, 1) == WAIT_OBJECT_0) return;
            }
            if (kernel->clockGeneration != generation) continue;
        }
        std::unique_lock<std::mutex> mixHold(videoMix_, std::defer_lock);
        if (isVideo) mixHold.lock();
        const bool playing = kernel->PlayKernel::GetState() == KERNEL_PLAYING;
        const double at = playing ? nextMs : kernel->GetClockMs();
        // Every move of the clock and every change of the bindings gets frames of its own.
        const int stamp = kernel->mixStamp;
        if (playing || generation != keptGeneration || stamp != keptStamp) {
            keptGeneration = generation;
            keptStamp = stamp;
            settled = 0;
        }
        const bool mayKeep = isVideo && !playing && settled >= kStillSettleFrames;
        slot->generation = generation;
        slot->time1 = int64_t(at * 10000);
        slot->time2 = int64_t((at + frameMs) * 10000);
        slot->media.data = slot->buffer;
        slot->media.byteSize = slot->capacity;
        slot->media.audioBytes = 0;
        queue.mixer->keepUnchanged = mayKeep ? 1 : 0;
        if (queue.mixer->MixToQueue(&slot->media, 0, slot->time1, slot->time2) == MIX_UNCHANGED) {
            videoStill_ = generation;
            videoNextMs_ = -1;
            mixHold.unlock();
            hold.unlock();
            WaitForSingleObject(fillerStop_, DWORD(frameMs));  // a look at the sources once a frame
            continue;
        }
        if (isVideo) videoStill_ = -1;
        settled = mayKeep ? 1 : settled + 1;  // a picture of a source changed: it settles anew
        slot->frameStamp = queue.frameStamp++;
        slot->length = queue.kind() == QUEUE_KIND_AUDIO ? slot->media.audioBytes : slot->capacity;
        queue.CommitWrite();
        if (playing) nextMs = at + frameMs;
        if (isVideo) videoNextMs_ = playing ? nextMs : -1;
    }
}

double OutputQueue::BeginTick(int generation)
{
    videoMix_.lock();
    return videoNextGeneration_ == generation ? videoNextMs_ : -1;
}

void OutputQueue::EndTick()
{
    videoMix_.unlock();
}

// The frame for the clock as it stands: frames mixed for an earlier clock
// generation, or (while playing) for a time already past, are dropped, so one
// late frame never leaves the picture a frame behind the clock for good.
QueueSlot* OutputQueue::TakeCurrent(FrameQueue& queue, int waitMs)
{
    AppPlayKernel* kernel = kernel_;
    for (int dropped = 0; dropped <= QUEUE_SLOT_COUNT; ++dropped) {
        QueueSlot* slot = queue.GetReadSlot(waitMs);
        if (!slot) return nullptr;
        if (!kernel) return slot;
        const bool current = slot->generation == kernel->clockGeneration;
        const bool past = kernel->PlayKernel::GetState() == KERNEL_PLAYING &&
                          slot->time2 <= int64_t(kernel->GetClockMs() * 10000) + 5000;
        if (current && !past) return slot;
        queue.AdvanceRead();
    }
    return nullptr;
}

int OutputQueue::VideoOutputCallback(MediaBuffer* sample, int argument, void* context)
{
    if (context) static_cast<OutputQueue*>(context)->OnVideo(sample);
    return 0;
}

int OutputQueue::AudioOutputCallback(MediaBuffer* sample, int argument, void* context)
{
    if (context) static_cast<OutputQueue*>(context)->OnAudio(sample);
    return 0;
}

void OutputQueue::OnVideo(MediaBuffer* sample)
{
    std::shared_lock<std::shared_mutex> hold(kernelMutex_);
    AppPlayKernel* kernel = kernel_;
    MultiGraphMixer* mixer = video.mixer;
    if (!kernel || !mixer) {
        if (video.frameDone) SetEvent(video.frameDone);
        return;
    }
    const double frameMs = FrameMsNow();
    const DWORD now = timeGetTime();
    const DWORD interval = now - lastCallbackTime_;
    lastCallbackTime_ = now;

    // The filler normally has the frame ready; the wait covers a clock that has
    // just moved and a mix that runs late (its own waits are bounded).
    // Paused on a still picture nothing new comes: the device keeps the last frame.
    const bool still = videoStill_ == kernel->clockGeneration && kernel->PlayKernel::GetState() != KERNEL_PLAYING;
    QueueSlot* slot = TakeCurrent(video, still ? 0 : kFrameWaitMs);
    const bool playing = kernel->PlayKernel::GetState() == KERNEL_PLAYING;

    kernel->UpdatePlayerTime(0);
    // The device's own time base: callbacks that come late must not leave the
    // clock behind the frames the device has presented.
    if (sample && sample->frameDuration > 0) {
        if (lastDeviceStart_ >= 0 && playing) {
            const int64_t behind = (sample->startTime - lastDeviceStart_) / sample->frameDuration - 1;
            for (int64_t i = 0; i < std::min<int64_t>(behind, 25); ++i) {
                kernel->AdvanceClock();
                TraceLost("VNFrame lost during Play at Time:%s  Frame Duration:%03d ---Tot Lost %d---\r\n", kernel,
                          int(interval), ++video.lostCount);
            }
        }
        lastDeviceStart_ = sample->startTime;
    }

    if (slot) {
        mixer->RenderToDevice(&slot->media, sample, 0);
        mixer->FeedPreviewOutputs(&slot->media, 0, 0);
        // The frame just handed over is the one presented.
        kernel->SetPresentedTime(0, uint64_t(std::max<int64_t>(0, slot->time1)));
        // The device learns which timeline span it shows (a tape deck logs it).
        if (sample) {
            sample->requestStart = std::max<int64_t>(0, slot->time1);
            sample->requestStop = sample->requestStart + std::max<int64_t>(1, sample->frameDuration);
        }
        ++video.presentedCount;
        if (slot->media.inPicture) ++video.onAirCount;
        video.AdvanceRead();
    } else if (playing) {
        TraceLost("VFrame lost during Play at Time:%s  Cause:Empty Buffer %d---Tot Lost %d---\r\n", kernel, 0,
                  ++video.lostCount);
    }

    // Two late intervals in a row whose mean is late count one lost frame.
    const DWORD frameWhole = DWORD(frameMs);
    const DWORD threshold = frameWhole + frameWhole / 3;
    if (sample && video.callbackCount > 5) {
        if (interval > threshold && playing && previousLateInterval_ > threshold &&
            (interval + previousLateInterval_) / 2 > threshold)
            TraceLost("VNFrame lost during Play at Time:%s  Frame Duration:%03d ---Tot Lost %d---\r\n", kernel,
                      int(interval), ++video.lostCount);
        previousLateInterval_ = interval;
    }
    ++video.callbackCount;
    kernel->SignalReachedMarks();
    if (video.frameDone) SetEvent(video.frameDone);
}

void OutputQueue::OnAudio(MediaBuffer* sample)
{
    std::shared_lock<std::shared_mutex> hold(kernelMutex_);
    AppPlayKernel* kernel = kernel_;
    MultiGraphMixer* mixer = audio.mixer;
    if (kernel && mixer) {
        QueueSlot* slot = TakeCurrent(audio, kFrameWaitMs);
        if (slot) {
            mixer->RenderToDevice(&slot->media, sample, 0);
            mixer->FeedPreviewOutputs(&slot->media, 0, 0);
            audio.AdvanceRead();
        }
    }
    ++audio.callbackCount;
    if (audio.frameDone) SetEvent(audio.frameDone);
}
