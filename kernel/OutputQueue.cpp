/*
 * Holds the slot buffers, the ring arithmetic and the container that sets up one video and one
 * audio ring. A writer takes a slot with GetWriteSlot, fills it outside the lock and publishes it
 * with CommitWrite; a reader looks with GetReadSlot and lets go with AdvanceRead. The indexes move
 * under the ring's lock, and events wake whichever side waits. Each buffer has one owner at a
 * time, a slot or the spare list. The depth and the picture size are only stored when set, and
 * take effect at the next AllocBuffers.
 */
#include "kernel/OutputQueue.h"

#include <algorithm>
#include <cstring>

#include "model/SystemUtils.h"

namespace {

constexpr int kBufferAlignment = 32;

uint8_t* NewBuffer(int32_t bytes)
{
    return static_cast<uint8_t*>(AllocBuffers(1, bytes, 0, kBufferAlignment));
}

}  // namespace

// --- QueueSlot ---

void QueueSlot::Free()
{
    if (buffer) {
        void* block = buffer;
        FreeBuffers(&block);
    }
    // Cleared so that a second Free, such as the destructor's after Reset, finds nothing to
    // release.
    buffer = nullptr;
    capacity = length = 0;
    media.data = nullptr;
}

void QueueSlot::Reset()
{
    Free();
    frameStamp = time1 = time2 = 0;
    generation = 0;
    std::fill(std::begin(work), std::end(work), 0);
    media.Reset();
}

int QueueSlot::Reserve(int32_t bytes)
{
    if (bytes <= 0) return -1;
    if (buffer && capacity >= bytes) return 0;
    // The new buffer is made before the old one is released, so a failed allocation leaves the
    // slot as it was.
    uint8_t* grown = NewBuffer(bytes);
    if (!grown) return -1;
    if (buffer) {
        std::memcpy(grown, buffer, size_t(std::min(length, bytes)));
        void* block = buffer;
        FreeBuffers(&block);
    }
    buffer = grown;
    capacity = bytes;
    media.data = buffer;
    return 0;
}

int QueueSlot::CopyPayload(const MediaBuffer* from, int64_t t1, int64_t t2, int kind)
{
    if (!from) return -1;
    if (kind == QUEUE_KIND_VIDEO) {
        // Video is cut to the buffer and never grows it: with a capacity of 1000, a frame of 1200
        // bytes keeps its first 1000. A slot without a buffer has capacity 0, so nothing is
        // copied.
        length = std::max(0, std::min(capacity, from->byteSize));
        if (length > 0 && from->data) std::memcpy(buffer, from->data, size_t(length));
        media.byteSize = length;
    } else if (kind == QUEUE_KIND_AUDIO) {
        const int32_t bytes = std::max(0, from->audioBytes);
        // Sound, unlike video, grows the buffer when it does not fit, and fails only if no larger
        // one can be had.
        if (capacity < bytes && Reserve(bytes) != 0) return -1;
        length = bytes;
        if (length > 0 && from->data) std::memcpy(buffer, from->data, size_t(length));
        // For sound byteSize tells the room in the buffer, while length tells the bytes held.
        media.byteSize = capacity;
    } else {
        return 0;
    }
    time1 = t1;
    time2 = t2;
    media.data = buffer;
    return 0;
}

int QueueSlot::CopyFormat(const MediaBuffer* from, int kind)
{
    if (!from) return -1;
    if (kind == QUEUE_KIND_VIDEO) {
        std::memcpy(media.mediaType, from->mediaType, sizeof(media.mediaType));
        media.deviceFormat = from->deviceFormat;
        media.deviceSampleSize = from->deviceSampleSize;
        media.format = from->format;
        media.width = from->width;
        media.height = from->height;
        media.stride = from->stride;
        media.fieldMode = from->fieldMode;
        media.sourceStride = from->sourceStride;
        media.sourceFormat = from->sourceFormat;
        media.sourceWidth = from->sourceWidth;
        media.sourceHeight = from->sourceHeight;
        media.hasAlpha = from->hasAlpha;
        media.workFormat = from->workFormat;
        media.frameDuration = from->frameDuration;
        media.startTime = from->startTime;
        media.stopTime = from->stopTime;
    } else if (kind == QUEUE_KIND_AUDIO) {
        media.audioBytes = from->audioBytes;
        media.wave = from->wave;
        media.sampleRate = from->sampleRate;
        media.frameDuration = from->frameDuration;
        media.startTime = from->startTime;
        media.stopTime = from->stopTime;
    }
    return 0;
}

// --- FrameQueue ---

FrameQueue::~FrameQueue()
{
    // Runs before the handles are closed, because it signals taken_.
    FreeSlots();
    if (changed_) CloseHandle(changed_);
    if (taken_) CloseHandle(taken_);
    if (frameDone) CloseHandle(frameDone);
}

FrameQueue::FrameQueue(int kind) : kind_(kind)
{
    spares_.reserve(QUEUE_SLOT_COUNT);  // never grows under the lock
    taken_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

QueueSlot* FrameQueue::GetWriteSlot()
{
    QueueSlot* slot = nullptr;
    int32_t bytes = 0;
    {
        CLightLockHolder hold(lock_);
        // One slot stays unused so that full and empty differ: with 16 slots, read at 0 and write
        // at 15, (15 + 1) % 16 is 0, so the ring is full with 15 frames waiting.
        if (ringLength_ <= 1 || (writeIndex_ + 1) % ringLength_ == readIndex_) return nullptr;
        slot = &slots_[writeIndex_];
        bytes = slotBytes_;
        // A slot may still hold its buffer, for instance after Empty, and then keeps it; only a
        // bare slot takes over a spare.
        if (!slot->buffer && !spares_.empty()) {
            slot->buffer = spares_.back().buffer;
            slot->capacity = spares_.back().capacity;
            slot->media.data = slot->buffer;
            spares_.pop_back();
        }
    }
    // Only the filler touches the write slot until it commits it: the buffer is made outside the lock.
    if (!slot->buffer && slot->Reserve(bytes) != 0) return nullptr;
    // The write index has not moved, so asking again before CommitWrite gives the same slot.
    return slot;
}

int FrameQueue::CommitWrite()
{
    {
        CLightLockHolder hold(lock_);
        if (ringLength_ <= 1) return -1;
        const int next = (writeIndex_ + 1) % ringLength_;
        if (next == readIndex_) return -1;
        writeIndex_ = next;
    }
    if (changed_) SetEvent(changed_);
    return 0;
}

QueueSlot* FrameQueue::GetReadSlot(int ms)
{
    // Counts steps, not measured time: for ms = 12 it waits at most 5, 5 and 2 ms, then gives up.
    // With ms = 0 it looks once.
    for (int waited = 0;; waited += 5) {
        {
            CLightLockHolder hold(lock_);
            if (ringLength_ > 0 && readIndex_ != writeIndex_) return &slots_[readIndex_];
            // Reset under the lock that CommitWrite needs to move the index, so a frame written
            // after this look sets the event again and its wake is not lost.
            if (changed_) ResetEvent(changed_);
        }
        if (waited >= ms) return nullptr;
        // Woken by the next write rather than a fixed sleep, so a frame mixed
        // a moment late is taken at once.
        if (changed_) WaitForSingleObject(changed_, DWORD(std::min(5, ms - waited)));
        else Sleep(DWORD(std::min(5, ms - waited)));
    }
}

int FrameQueue::AdvanceRead()
{
    {
        CLightLockHolder hold(lock_);
        if (ringLength_ <= 0 || readIndex_ == writeIndex_) return -1;
        // The frame has been handed over (the device and the previews copy it): its buffer serves the next write.
        QueueSlot& taken = slots_[readIndex_];
        // Ownership passes to the spare list, and the slot's pointers are cleared so that
        // FreeSlots does not release the same block twice.
        if (taken.buffer) {
            spares_.push_back({taken.buffer, taken.capacity});
            taken.buffer = nullptr;
            taken.capacity = 0;
            taken.media.data = nullptr;
        }
        readIndex_ = (readIndex_ + 1) % ringLength_;
    }
    if (changed_) SetEvent(changed_);
    if (taken_) SetEvent(taken_);
    return 0;
}

bool FrameQueue::WaitForRoom(int most, HANDLE stop, DWORD ms)
{
    // The order matters: stop is second, so WAIT_OBJECT_0 + 1 below means stop. Without a stop
    // handle only the first is waited on.
    const HANDLE handles[2] = {taken_, stop};
    const DWORD began = timeGetTime();
    for (;;) {
        // The event stays set when a frame is taken between the look and the
        // wait, so no wake is lost.
        if (Queued() <= most) return true;
        // The unsigned difference stays right when the millisecond counter wraps round to zero.
        const DWORD spent = timeGetTime() - began;
        if (spent >= ms || !taken_) return false;
        if (WaitForMultipleObjects(stop ? 2 : 1, handles, FALSE, ms - spent) == WAIT_OBJECT_0 + 1) return false;
    }
}

void FrameQueue::Empty()
{
    {
        CLightLockHolder hold(lock_);
        // Only the index moves back; the dropped frames' buffers stay in their slots for later
        // writes.
        writeIndex_ = readIndex_;
    }
    if (changed_) SetEvent(changed_);
    if (taken_) SetEvent(taken_);
}

int FrameQueue::Queued()
{
    CLightLockHolder hold(lock_);
    if (ringLength_ <= 0) return 0;
    // The remainder of a negative number is negative, hence the second step: write 2, read 14,
    // length 16 gives -12, then 4 frames.
    return ((writeIndex_ - readIndex_) % ringLength_ + ringLength_) % ringLength_;
}

int FrameQueue::FillPercent()
{
    int queued, length;
    {
        CLightLockHolder hold(lock_);
        length = ringLength_;
        queued = length > 0 ? ((writeIndex_ - readIndex_) % length + length) % length : 0;
    }
    return QueueFillPercent(queued, length);
}

int FrameQueue::AllocSlots(int32_t bytes)
{
    if (!changed_) changed_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!frameDone) frameDone = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Called before the lock is taken here, since it takes the same lock itself.
    FreeSlots();
    CLightLockHolder hold(lock_);
    slotBytes_ = bytes;
    ringLength_ = std::clamp(slotsInUse, 0, QUEUE_SLOT_COUNT);
    return 0;
}

void FrameQueue::FreeSlots()
{
    CLightLockHolder hold(lock_);
    for (QueueSlot& slot : slots_) slot.Reset();
    for (Spare& spare : spares_) {
        void* block = spare.buffer;
        FreeBuffers(&block);
    }
    spares_.clear();
    // With length 0 the ring refuses writes and reads until AllocSlots sets it up again.
    ringLength_ = readIndex_ = writeIndex_ = 0;
    if (taken_) SetEvent(taken_);
}

int FrameQueue::BuffersHeld()
{
    CLightLockHolder hold(lock_);
    int held = int(spares_.size());
    for (const QueueSlot& slot : slots_) held += slot.buffer ? 1 : 0;
    return held;
}

int QueueFillPercent(int queued, int ringLength)
{
    if (ringLength <= 2) return 0;
    // Measured against ringLength - 2: in a ring of 16, 7 frames give 50, and 15 give 107, cut to
    // 100.
    const int percent = int(double(queued) / double(ringLength - 2) * 100 + 0.5);
    return std::min(percent, 100);
}

int QueueSlotsForDepth(int depthIndex)
{
    static const int slots[] = {2, 8, 16, 32, 64};
    return depthIndex >= 0 && depthIndex <= 4 ? slots[depthIndex] : 0;
}

// --- OutputQueue: the container ---

OutputQueue::OutputQueue()
{
    events[0] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    events[1] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Manual-reset, so one signal stops both fillers.
    fillerStop_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

OutputQueue::~OutputQueue()
{
    // Ends the filler threads first, as they wait on fillerStop_, which is closed below.
    Stop();
    for (HANDLE& event : events) {
        if (event) CloseHandle(event);
        event = nullptr;
    }
    if (fillerStop_) CloseHandle(fillerStop_);
}

int OutputQueue::SetDepth(int index)
{
    depthIndex = index;
    // An index outside 0 to 4 gives 0 slots, and so a ring that takes no frames.
    slotsInUse = QueueSlotsForDepth(index);
    for (FrameQueue* queue : {static_cast<FrameQueue*>(&video), static_cast<FrameQueue*>(&audio)}) {
        queue->depthIndex = index;
        queue->slotsInUse = slotsInUse;
    }
    return 0;
}

int OutputQueue::SetDeviceMode(const CDeviceModeData* source)
{
    if (!source) return -1;
    std::memcpy(static_cast<void*>(&mode), source, sizeof(CDeviceModeData));
    std::memcpy(static_cast<void*>(&video.mode), source, sizeof(CDeviceModeData));
    return 0;
}

int OutputQueue::AllocBuffers()
{
    // Without a picture size the slots get 720 x 576 at 4 bytes a pixel, 1658880 bytes.
    const int width = video.mode.width > 0 ? video.mode.width : 720;
    const int height = video.mode.height > 0 ? video.mode.height : 576;
    const int videoResult = video.AllocSlots(width * height * 4);
    const int audioResult = audio.AllocSlots(audio.slotBytes);
    return videoResult == 0 && audioResult == 0 ? 0 : -1;
}

int OutputQueue::Reset()
{
    video.lostCount = 0;
    video.callbackCount = 0;
    audio.lostCount = 0;
    running = 0;
    return 0;
}

int OutputQueue::Hold(int flag)
{
    if (video.frameDone) {
        // Cleared first, so the wait is for a callback that ends from now on; if none does, it
        // goes on after 100 ms.
        ResetEvent(video.frameDone);
        WaitForSingleObject(video.frameDone, 100);
    }
    for (FrameQueue* queue : {static_cast<FrameQueue*>(&video), static_cast<FrameQueue*>(&audio)}) {
        queue->hold = flag;
        queue->firstAfterHold = 1;
    }
    return 0;
}

int OutputQueue::Flush()
{
    // The frames mixed ahead belong to the time before: they are dropped and
    // mixed again for the clock as it stands now.
    video.Empty();
    audio.Empty();
    return 0;
}

int OutputQueue::GetFillPercent()
{
    return video.FillPercent();
}
