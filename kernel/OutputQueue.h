#pragma once
// The queue between the two mixers and the output device. The device's
// threads ask for a video frame and for sound once per output frame; a filler
// thread per stream mixes the frames a little ahead into a ring, so a slow
// mix or a late callback does not lose the frame the device asks for. The
// device's video callback advances the play clock (one frame per callback)
// and the frame it takes is the one presented.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "kernel/MediaBuffer.h"
#include "model/DeviceMode.h"
#include "model/LightLock.h"
#include "platform/win32/Win32.h"

class AppPlayKernel;
class MixDevice;
class MultiGraphMixer;

constexpr int QUEUE_SLOT_COUNT = 128;
constexpr int QUEUE_KIND_VIDEO = 100;
constexpr int QUEUE_KIND_AUDIO = 200;
constexpr int QUEUE_AUDIO_SLOT_BYTES = 192000;
// Frames mixed ahead of the one the device presents: enough to ride out a
// slow mix, few enough that a live cut shows within about three frames.
constexpr int QUEUE_RUN_AHEAD = 2;

// One queued frame.
struct QueueSlot {
    int64_t frameStamp = 0;
    int64_t time1 = 0, time2 = 0;   // the span the frame covers, 100-ns units
    int32_t generation = 0;         // the clock generation it was mixed for
    int32_t work[3] = {};
    int32_t capacity = 0;           // bytes of the slot buffer
    int32_t length = 0;             // bytes held
    uint8_t* buffer = nullptr;
    MediaBuffer media;              // data points at buffer

    QueueSlot() = default;
    QueueSlot(const QueueSlot&) = delete;
    QueueSlot& operator=(const QueueSlot&) = delete;
    ~QueueSlot() { Free(); }

    // Copies the samples of a mixed buffer (kind 100 video, 200 audio).
    int CopyPayload(const MediaBuffer* from, int64_t t1, int64_t t2, int kind);
    // Copies the format and timing words, never the data pointers.
    int CopyFormat(const MediaBuffer* from, int kind);
    // A buffer of at least bytes; the old contents are kept. -1 when none can be had.
    int Reserve(int32_t bytes);
    void Free();
    void Reset();
};

// The ring of one stream. Empty when read = write, full when write + 1 = read,
// so at most ringLength - 1 frames wait. Slot buffers are made when a slot is
// first written and handed on when its frame is taken, so the ring holds only
// as many buffers as frames ever waited at once, not one per slot.
class FrameQueue {
public:
    explicit FrameQueue(int kind);
    virtual ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    QueueSlot* GetWriteSlot();      // null when full, or when no buffer can be had
    int CommitWrite();              // -1 when it would make the ring look empty
    QueueSlot* GetReadSlot(int ms); // waits up to ms for a frame; null when none came
    // Waits up to ms until at most most frames wait (woken by a taken frame or
    // an emptied ring, not by polling), or stop is set; answers whether there is room.
    bool WaitForRoom(int most, HANDLE stop, DWORD ms);
    int AdvanceRead();              // -1 when empty
    void Empty();
    int Queued();
    int FillPercent();
    // A ring of slotsInUse slots whose buffers (bytes each) are made as they are
    // first written; the buffers held before are freed. Not while a filler runs.
    int AllocSlots(int32_t bytes);
    void FreeSlots();
    // Slot buffers made and not freed, those waiting to be handed on included.
    int BuffersHeld();

    int kind() const { return kind_; }

    MixDevice* device = nullptr;
    MultiGraphMixer* mixer = nullptr;
    HANDLE frameDone = nullptr;     // set at the end of every callback
    std::atomic<int> lostCount{0};
    std::atomic<int> callbackCount{0};
    // Frames handed to the device, and those of them with a picture of an
    // angle in the picture (not a repeated or an empty one): for the benches.
    std::atomic<int64_t> presentedCount{0};
    std::atomic<int64_t> onAirCount{0};
    std::atomic<int64_t> frameStamp{0};
    int depthIndex = 2;
    int slotsInUse = 16;
    std::atomic<int> hold{0};
    std::atomic<int> firstAfterHold{0};
    CDeviceModeData mode{};         // the picture size

protected:
    const int kind_;
    CLightLock lock_;               // indexes and slot buffers
    int ringLength_ = 0;
    int readIndex_ = 0;
    int writeIndex_ = 0;
    int32_t slotBytes_ = 0;         // the size a slot buffer is made with
    HANDLE changed_ = nullptr;      // a frame was written or taken
    HANDLE taken_ = nullptr;        // a frame was taken or the ring emptied (auto-reset: one filler waits)
    QueueSlot slots_[QUEUE_SLOT_COUNT];
    // Buffers of taken frames, for the next slots written (under lock_; never grows past the ring).
    struct Spare { uint8_t* buffer; int32_t capacity; };
    std::vector<Spare> spares_;
};

class VideoFrameQueue : public FrameQueue {
public:
    VideoFrameQueue() : FrameQueue(QUEUE_KIND_VIDEO) {}
};

class AudioFrameQueue : public FrameQueue {
public:
    AudioFrameQueue() : FrameQueue(QUEUE_KIND_AUDIO) {}
    int32_t slotBytes = QUEUE_AUDIO_SLOT_BYTES;
};

// The ring fill of n slots holding queued frames: 0 for n <= 2, at most 100.
int QueueFillPercent(int queued, int ringLength);
// Copies a mixed buffer's format and samples into a queue slot's buffer,
// within the slot's byteSize (kind 100 video, 200 audio).
int CopyToQueueMedia(MediaBuffer* target, const MediaBuffer* from, int kind);
// Slots in use for a depth index 0..4 (2, 8, 16, 32, 64); 0 for any other.
int QueueSlotsForDepth(int depthIndex);

class OutputQueue {
public:
    OutputQueue();
    ~OutputQueue();
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    int SetDepth(int index);
    int SetDeviceMode(const CDeviceModeData* mode);
    int AllocBuffers();
    int Reset();
    int Stop();
    int Hold(int flag);
    int Flush();
    int GetFillPercent();
    int RegisterVideoOutput(MixDevice* device, MultiGraphMixer* mixer);
    int RegisterAudioOutput(MixDevice* device, MultiGraphMixer* mixer);
    // Stops the fillers; the rings stay.
    void StopFeeding() { StopFillers(); }
    // The kernel whose clock the frames follow; null unlinks it (waiting out a frame in flight).
    void SetKernel(AppPlayKernel* kernel);
    int GetLostFrameCount() const { return video.lostCount; }
    // The tick's hold on the video filler: while held no frame is mixed, and
    // the answer is the time of the next frame the filler will mix for this
    // clock generation (-1 when it has not started on it). Every BeginTick is
    // followed by EndTick.
    double BeginTick(int generation);
    void EndTick();

    // The device's callbacks (context: the queue).
    static int VideoOutputCallback(MediaBuffer* sample, int argument, void* context);
    static int AudioOutputCallback(MediaBuffer* sample, int argument, void* context);

    HANDLE events[2] = {};          // kept for the mixers' meeting; the fillers need none
    int depthIndex = 2;
    int slotsInUse = 16;
    std::atomic<int> running{0};
    CDeviceModeData mode{};
    VideoFrameQueue video;
    AudioFrameQueue audio;

private:
    void StartFillers();
    void StopFillers();
    static DWORD FillerProc(LPVOID context);
    void FillLoop(FrameQueue& queue);
    void OnVideo(MediaBuffer* sample);
    void OnAudio(MediaBuffer* sample);
    // Takes the oldest frame mixed for the current clock generation, dropping stale ones.
    QueueSlot* TakeCurrent(FrameQueue& queue, int waitMs);

    std::atomic<AppPlayKernel*> kernel_{nullptr};
    std::shared_mutex kernelMutex_; // shared by callbacks and fillers while they use the kernel
    std::mutex videoMix_;           // held by the video filler for one frame, and by the tick
    double videoNextMs_ = -1;       // under videoMix_
    // The clock generation for which the paused video filler has nothing new to mix, or -1.
    std::atomic<int> videoStill_{-1};
    int videoNextGeneration_ = -1;
    HANDLE fillerStop_ = nullptr;
    HANDLE fillers_[2] = {};
    struct FillerStart { OutputQueue* queue; FrameQueue* frames; };
    FillerStart fillerStarts_[2];
    // Plain values of the video thread.
    DWORD lastCallbackTime_ = 0;
    DWORD previousLateInterval_ = 0;
    int64_t lastDeviceStart_ = -1;
};
