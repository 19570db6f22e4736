#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "KernelTestSupport.h"
#include "kernel/DeviceManager.h"

namespace {

struct Counter {
    std::atomic<int> entered{0};
    std::atomic<int> calls{0};
    std::atomic<int> audioBytes{0};
    std::atomic<int> nonZeroBytes{0};
    std::atomic<int> sleepMs{0};
};

int CountCall(MediaBuffer* sample, int, void* context)
{
    auto* counter = static_cast<Counter*>(context);
    ++counter->entered;
    if (int ms = counter->sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    counter->audioBytes += sample->audioBytes;
    for (int i = 0; i < sample->audioBytes; ++i)
        if (sample->data[i]) ++counter->nonZeroBytes;
    // Dirty the buffer: the device must hand out a zeroed one next time.
    if (sample->audioBytes) sample->data[0] = 0x7F;
    ++counter->calls;
    return 0;
}

class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TESSARO_NULL_DEVICE_STEPPING", "1", 1);
        manager_.Initialize();
        MixDeviceList outputs;
        manager_.GetOutputDevices(&outputs);
        ASSERT_EQ(outputs.size(), 1u);
        device_ = outputs[0];
    }
    void TearDown() override { unsetenv("TESSARO_NULL_DEVICE_STEPPING"); }

    void UseMode(double duration)
    {
        CDeviceMode mode;
        mode.frameDuration = mode.frameDuration2 = duration;
        device_->SetDeviceMode(&mode);
    }
    int Step(int frames) { return StepNullOutput(folder_.LinkOf(NULL_PLUGIN), frames); }

    PluginFolder folder_{"null", {NULL_PLUGIN}};
    DeviceManager manager_;
    MixDevice* device_ = nullptr;
};

}  // namespace

TEST_F(NullDeviceTest, IsOneMainOutputWithVideoAndAudioAndTheUsualModes)
{
    EXPECT_EQ(device_->direction, MIXDEV_DIR_OUT);
    EXPECT_EQ(device_->media, MIXDEV_MEDIA_BOTH);
    EXPECT_EQ(device_->role, MIXDEV_ROLE_MAIN);
    EXPECT_GE(device_->modeLists[0].GetCount(), 4);
    CDeviceMode pal;
    pal.width = 720;
    pal.height = 576;
    pal.fieldOrder = 1;
    EXPECT_NE(device_->FindMode(&pal, 0), nullptr);
    EXPECT_EQ(device_->FindMode(&pal, 2), nullptr);
}

TEST_F(NullDeviceTest, SteppingRunsExactlyTheFramesAskedWithOneFrameOfZeroedSound)
{
    const struct {
        double duration;
        int frames;
        int bytes;  // 48000 Hz, 16-bit stereo
    } cases[] = {
        {400000.0, 3, 3 * 7680},
        {333666.6667, 5, 8008 * 4},
    };
    for (const auto& c : cases) {
        UseMode(c.duration);
        Counter video, audio;
        device_->SetVideoOutputCallback(&CountCall, &video);
        device_->SetAudioOutputCallback(&CountCall, &audio);
        ASSERT_EQ(device_->Open(&manager_, nullptr), 0);
        ASSERT_EQ(device_->Start(), 0);
        EXPECT_EQ(Step(c.frames), c.frames);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(video.calls, c.frames);
        EXPECT_EQ(audio.calls, c.frames);
        EXPECT_EQ(audio.audioBytes, c.bytes) << c.duration;
        EXPECT_EQ(audio.nonZeroBytes, 0);
        EXPECT_EQ(device_->Stop(), 0);
        EXPECT_EQ(device_->Stop(), 0);
        EXPECT_EQ(device_->Close(), 0);
        EXPECT_EQ(device_->Close(), 0);
    }
}

TEST_F(NullDeviceTest, ClearingACallbackWaitsForTheCallInFlight)
{
    Counter video;
    video.sleepMs = 150;
    device_->SetVideoOutputCallback(&CountCall, &video);
    device_->Open(&manager_, nullptr);
    device_->Start();
    std::thread stepper([&] { Step(1); });
    while (video.entered == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    device_->SetVideoOutputCallback(nullptr, nullptr);
    EXPECT_EQ(video.calls, 1) << "the clear returned while the call was still running";
    stepper.join();
    Step(2);
    EXPECT_EQ(video.calls, 1);
    device_->Close();
}

TEST(NullDeviceRealTime, CallsBackOneFrameApart)
{
    unsetenv("TESSARO_NULL_DEVICE_STEPPING");
    PluginFolder folder("null-rt", {NULL_PLUGIN});
    DeviceManager manager;
    manager.Initialize();
    MixDeviceList outputs;
    manager.GetOutputDevices(&outputs);
    ASSERT_EQ(outputs.size(), 1u);
    CDeviceMode mode;  // 25 frames per second
    outputs[0]->SetDeviceMode(&mode);
    Counter video;
    outputs[0]->SetVideoOutputCallback(&CountCall, &video);
    outputs[0]->Open(&manager, nullptr);
    outputs[0]->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1010));
    outputs[0]->Close();
    // 26 deadlines fall inside the second (the first at once); allow for a loaded machine.
    EXPECT_GE(video.calls, 22);
    EXPECT_LE(video.calls, 27);
}
