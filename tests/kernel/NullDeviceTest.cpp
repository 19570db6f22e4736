#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "KernelTestSupport.h"
#include "kernel/DeviceManager.h"
#include "platform/com/TaskMemory.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"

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

TEST_F(NullDeviceTest, DescribesItsPicturesAndSoundAsARealOutputDoes)
{
    CDeviceMode hd;
    hd.width = 1920;
    hd.height = 1080;
    hd.frameDuration = hd.frameDuration2 = 400000.0;
    device_->SetDeviceMode(&hd);

    AM_MEDIA_TYPE video{};
    ASSERT_EQ(device_->GetVideoMediaType(&video), 0);
    EXPECT_TRUE(video.majortype == MEDIATYPE_Video);
    EXPECT_TRUE(video.subtype == MEDIASUBTYPE_ARGB32);
    ASSERT_TRUE(video.formattype == FORMAT_VideoInfo);
    ASSERT_EQ(video.cbFormat, sizeof(VIDEOINFOHEADER));
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(video.pbFormat);
    EXPECT_EQ(info->bmiHeader.biWidth, 1920);
    EXPECT_EQ(info->bmiHeader.biHeight, 1080) << "positive: rows bottom-up";
    EXPECT_EQ(info->bmiHeader.biBitCount, 32);
    EXPECT_EQ(info->AvgTimePerFrame, 400000);
    EXPECT_EQ(video.lSampleSize, 1920u * 1080u * 4u);
    CoTaskMemFree(video.pbFormat);

    AM_MEDIA_TYPE audio{};
    ASSERT_EQ(device_->GetAudioMediaType(&audio), 0);
    EXPECT_TRUE(audio.majortype == MEDIATYPE_Audio);
    ASSERT_TRUE(audio.formattype == FORMAT_WaveFormatEx);
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(audio.pbFormat);
    EXPECT_EQ(wave->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wave->nChannels, 2);
    EXPECT_EQ(wave->nSamplesPerSec, 48000u);
    EXPECT_EQ(wave->wBitsPerSample, 16);
    EXPECT_EQ(wave->nBlockAlign, 4);
    CoTaskMemFree(audio.pbFormat);
}

namespace {

struct SelfStopper {
    MixDevice* device = nullptr;
    std::atomic<int> calls{0};
};

int StopFromCallback(MediaBuffer*, int, void* context)
{
    auto* stopper = static_cast<SelfStopper*>(context);
    if (++stopper->calls == 1) stopper->device->Stop();
    return 0;
}

}  // namespace

TEST_F(NullDeviceTest, StoppedFromItsOwnCallbackItStartsAgain)
{
    SelfStopper stopper;
    stopper.device = device_;
    device_->SetVideoOutputCallback(&StopFromCallback, &stopper);
    ASSERT_EQ(device_->Open(&manager_, nullptr), 0);
    ASSERT_EQ(device_->Start(), 0);
    Step(1);
    EXPECT_EQ(stopper.calls, 1);
    EXPECT_EQ(Step(1), 0) << "a stopped device runs no frame";

    ASSERT_EQ(device_->Start(), 0);
    EXPECT_EQ(Step(2), 2) << "the second start did nothing";
    EXPECT_EQ(stopper.calls, 3);
    device_->SetVideoOutputCallback(nullptr, nullptr);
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
