// The output queue's ring: depths, fill, full and empty, and the copies into slots.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/OutputQueue.h"

// Depths 0 to 4 are valid, and those outside get no slots. The percentages fit a divisor of slots
// minus two: 7 of 14 is 50, 15 of 14 is cut to 100, and a ring of two would divide by zero, so it
// reports 0.
TEST(OutputQueue, DepthsGiveTheirSlotsAndTheFillIsAPercentOfTheRing)
{
    const struct {
        int depth, slots;
    } depths[] = {{0, 2}, {1, 8}, {2, 16}, {3, 32}, {4, 64}, {5, 0}, {-1, 0}};
    for (const auto& d : depths) EXPECT_EQ(QueueSlotsForDepth(d.depth), d.slots) << d.depth;
    EXPECT_EQ(QueueFillPercent(7, 16), 50);
    EXPECT_EQ(QueueFillPercent(15, 16), 100) << "at most 100";
    EXPECT_EQ(QueueFillPercent(1, 2), 0) << "a ring of two has no fill";
}

TEST(OutputQueue, TheRingHoldsOneFrameLessThanItsSlots)
{
    OutputQueue queue;
    CDeviceMode mode;
    mode.width = 64;
    mode.height = 48;
    // The mode has to be set before AllocBuffers, since the slot size follows from the picture
    // size.
    queue.SetDeviceMode(&mode);
    queue.SetDepth(1);
    ASSERT_EQ(queue.AllocBuffers(), 0);
    FrameQueue& video = queue.video;
    EXPECT_EQ(video.GetReadSlot(0), nullptr) << "empty";
    EXPECT_EQ(video.AdvanceRead(), -1);
    for (int i = 0; i < 7; ++i) {
        QueueSlot* slot = video.GetWriteSlot();
        ASSERT_NE(slot, nullptr) << i;
        slot->frameStamp = i;
        EXPECT_EQ(video.CommitWrite(), 0);
    }
    EXPECT_EQ(video.GetWriteSlot(), nullptr) << "8 slots hold 7 frames";
    // A commit without a free slot is refused, so it cannot overwrite the oldest frame.
    EXPECT_EQ(video.CommitWrite(), -1);
    EXPECT_EQ(video.FillPercent(), 100);
    ASSERT_NE(video.GetReadSlot(0), nullptr);
    // Reading a slot does not consume it: the same frame comes back until AdvanceRead moves on.
    EXPECT_EQ(video.GetReadSlot(0)->frameStamp, 0) << "oldest first";
    queue.Flush();
    EXPECT_EQ(video.Queued(), 0);
    queue.SetDepth(7);
    // Succeeds even though the depth gives no slots; the missing ring shows only in the write slot
    // being null.
    EXPECT_EQ(queue.AllocBuffers(), 0);
    EXPECT_EQ(video.GetWriteSlot(), nullptr) << "a depth outside 0 to 4 gives no ring";
}

// A full queue's filler sleeps until a frame is taken, the ring is emptied or
// it is stopped, whether that comes before or after it starts waiting.
TEST(OutputQueue, AFullQueuesFillerWakesWhenRoomIsMadeOrItStops)
{
    OutputQueue queue;
    CDeviceMode mode;
    mode.width = 64;
    mode.height = 48;
    queue.SetDeviceMode(&mode);
    queue.SetDepth(1);
    ASSERT_EQ(queue.AllocBuffers(), 0);
    FrameQueue& audio = queue.audio;
    // Runs until no write slot is left, which leaves 7 frames in the 8 slots.
    auto fill = [&] {
        while (audio.GetWriteSlot()) audio.CommitWrite();
    };
    // Manual reset: once set, it stays set, so a filler that begins to wait only after SetEvent
    // still sees it.
    HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    fill();
    EXPECT_FALSE(audio.WaitForRoom(2, stop, 20)) << "nothing taken: no room";

    // Runs make without first checking that the filler is asleep, so the wake may come before or
    // after the wait begins; both must end it. The answer is 1 for room and 0 for stop.
    const auto waitWhile = [&](auto make) {
        std::atomic<int> answer{-1};
        std::thread filler([&] { answer = audio.WaitForRoom(2, stop, 60000) ? 1 : 0; });
        make();
        filler.join();  // a lost wake would hold it the whole minute
        return answer.load();
    };
    EXPECT_EQ(waitWhile([&] {
                  while (audio.Queued() > 2) audio.AdvanceRead();
              }),
              1)
        << "frames taken";
    fill();
    EXPECT_EQ(waitWhile([&] { queue.Flush(); }), 1) << "a flush";
    fill();
    // Comes last because the event stays signalled and would end any later wait as well.
    EXPECT_EQ(waitWhile([&] { SetEvent(stop); }), 0) << "stopped";
    CloseHandle(stop);
}

// The filler's pace (mix while at most QUEUE_RUN_AHEAD frames wait) against a
// reader taking one frame a step: every frame arrives once, in order, with its
// own picture, and the ring of 16 makes only the buffers that waited at once.
TEST(OutputQueue, SlotBuffersAreMadeForTheFramesThatWaitAndEveryFrameArrives)
{
    OutputQueue queue;
    CDeviceMode mode;
    mode.width = 64;
    mode.height = 48;
    queue.SetDeviceMode(&mode);
    queue.SetDepth(2);
    ASSERT_EQ(queue.AllocBuffers(), 0);
    FrameQueue& video = queue.video;
    EXPECT_EQ(video.BuffersHeld(), 0) << "nothing is made before a frame is written";
    int64_t written = 0, read = 0;
    // Stops once more than QUEUE_RUN_AHEAD frames wait, so it leaves QUEUE_RUN_AHEAD + 1 of them
    // queued. The first eight bytes of each picture hold its number and the rest its low byte, so
    // a mixed-up or partly written buffer shows at either end.
    auto fill = [&] {
        while (video.Queued() <= QUEUE_RUN_AHEAD) {
            QueueSlot* slot = video.GetWriteSlot();
            ASSERT_NE(slot, nullptr);
            ASSERT_GE(slot->capacity, 64 * 48 * 4);
            slot->frameStamp = written;
            std::memcpy(slot->buffer, &written, sizeof written);
            std::memset(slot->buffer + sizeof written, int(written & 0xFF), size_t(slot->capacity) - sizeof written);
            ASSERT_EQ(video.CommitWrite(), 0);
            ++written;
        }
    };
    auto take = [&] {
        QueueSlot* slot = video.GetReadSlot(0);
        ASSERT_NE(slot, nullptr);
        int64_t stamp = -1;
        std::memcpy(&stamp, slot->media.data, sizeof stamp);
        EXPECT_EQ(slot->frameStamp, read);
        EXPECT_EQ(stamp, read) << "the picture is the frame's own";
        // The last byte shows that the whole slot belongs to this frame, not just its beginning.
        EXPECT_EQ(slot->media.data[slot->capacity - 1], uint8_t(read & 0xFF));
        ASSERT_EQ(video.AdvanceRead(), 0);
        ++read;
    };
    for (int step = 0; step < 100; ++step) {
        fill();
        take();
        if (step == 50) {
            queue.Flush();  // the frames mixed ahead are dropped and mixed again
            // The dropped numbers are never read, so the reader goes on at the next number to be
            // written.
            read = written;
        }
    }
    // A hundred steps pass through all 16 slots several times, yet the count stays at what waited
    // at once: buffers move between slots instead of staying where they were made.
    EXPECT_LE(video.BuffersHeld(), QUEUE_RUN_AHEAD + 1);
    EXPECT_GE(video.BuffersHeld(), QUEUE_RUN_AHEAD);

    // A full ring: each of its 15 frames has a buffer of its own.
    while (video.GetReadSlot(0)) take();
    while (QueueSlot* slot = video.GetWriteSlot()) {
        slot->frameStamp = written;
        std::memcpy(slot->buffer, &written, sizeof written);
        std::memset(slot->buffer + sizeof written, int(written & 0xFF), size_t(slot->capacity) - sizeof written);
        video.CommitWrite();
        ++written;
    }
    EXPECT_EQ(video.Queued(), 15);
    EXPECT_EQ(video.BuffersHeld(), 15);
    while (video.GetReadSlot(0)) take();
    EXPECT_EQ(read, written);
    queue.Stop();
    // Stop gives back every buffer, also those of slots already read.
    EXPECT_EQ(video.BuffersHeld(), 0);
}

TEST(OutputQueue, SlotsTakeVideoWithinTheirSizeAndGrowForSound)
{
    QueueSlot slot;
    ASSERT_EQ(slot.Reserve(64), 0);
    std::vector<uint8_t> pixels(128, 7);
    MediaBuffer frame;
    frame.data = pixels.data();
    frame.byteSize = 128;
    EXPECT_EQ(slot.CopyPayload(&frame, 10, 20, QUEUE_KIND_VIDEO), 0);
    // The frame has 128 bytes and the slot 64; video slots are sized for the mode, so the excess
    // is dropped, not made room for.
    EXPECT_EQ(slot.length, 64) << "video is cut to the slot";
    EXPECT_EQ(slot.time1, 10);
    std::vector<uint8_t> sound(300, 3);
    MediaBuffer buffer;
    buffer.data = sound.data();
    buffer.audioBytes = 300;
    // The length of sound comes from audioBytes, and cutting it would lose samples, so the slot
    // grows from 64 to 300.
    EXPECT_EQ(slot.CopyPayload(&buffer, 0, 0, QUEUE_KIND_AUDIO), 0);
    EXPECT_EQ(slot.length, 300) << "sound grows the slot";
    EXPECT_EQ(slot.buffer[299], 3);
    EXPECT_EQ(slot.CopyPayload(nullptr, 0, 0, QUEUE_KIND_AUDIO), -1);
}
