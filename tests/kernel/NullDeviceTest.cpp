/*
 * Drives the null output plug-in through the device manager and checks what reaches its callbacks.
 * The fixture sets the stepping switch before the manager starts, so output frames run when Step
 * asks for them and their counts can be compared exactly. Each callback gets a context pointer to
 * an object on the test's stack, which collects what the device delivered. The real-time test and
 * the live input test depend on elapsed time instead, so they accept a range for the number of
 * calls. The plug-in's own test switches are looked up in the library the manager has already
 * loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <utility>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "KernelTestSupport.h"
#include "kernel/DeviceManager.h"
#include "kernel/LiveCallbackParams.h"
#include "platform/dshow/DShowInterfaces.h"
#include "platform/com/TaskMemory.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"

namespace {

// Written by the device's threads and read by the test thread, hence the atomics. A call that has
// begun but not returned shows as entered being one ahead of calls.
struct Counter {
    std::atomic<int> entered{0};
    std::atomic<int> calls{0};
    std::atomic<int> audioBytes{0};
    std::atomic<int> nonZeroBytes{0};
    std::atomic<int> sleepMs{0};
};

// Raises entered before the optional sleep and calls as its last step, so a test can catch a call
// in the middle and later prove that it ran to its end.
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

// Each test gets its own manager and plug-in folder, with device_ pointing at the first output.
// That pointer belongs to the manager and must not be used after it.
class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Initialize so that the switch is already in place when the manager brings the
        // plug-in up; TearDown removes it for tests that need real time.
        setenv("TESSARO_NULL_DEVICE_STEPPING", "1", 1);
        manager_.Initialize();
        MixDeviceList outputs;
        manager_.GetOutputDevices(&outputs);
        ASSERT_FALSE(outputs.empty());
        device_ = outputs[0];
        ASSERT_STREQ(device_->name, "Null Output");
    }
    void TearDown() override { unsetenv("TESSARO_NULL_DEVICE_STEPPING"); }

    // Takes the frame time in units of 100 ns: 400000 is 40 ms, or 25 frames per second. Both
    // duration fields get the same value.
    void UseMode(double duration)
    {
        CDeviceMode mode;
        mode.frameDuration = mode.frameDuration2 = duration;
        device_->SetDeviceMode(&mode);
    }
    // Goes to the plug-in by its library path, not through device_, and returns how many frames
    // really ran, which is 0 while the output is stopped or suspended.
    int Step(int frames) { return StepNullOutput(folder_.LinkOf(NULL_PLUGIN), frames); }

    // Declared before manager_, so it is built first and destroyed last: the folder with the
    // plug-in is there for the manager's whole life.
    PluginFolder folder_{"null", {NULL_PLUGIN}};
    DeviceManager manager_;
    MixDevice* device_ = nullptr;
};

}  // namespace

// Its main output first, then outputs of pictures only and of sound only,
// then one fake live input per input.
TEST_F(NullDeviceTest, OffersOutputsOfEachMediaAndFourLiveInputs)
{
    MixDeviceList outputs, inputs;
    manager_.GetOutputDevices(&outputs);
    manager_.GetInputDevices(&inputs);
    std::vector<std::pair<std::string, int>> offered;
    for (MixDevice* device : outputs)
        offered.emplace_back(device->name, device->media);
    // Comparing whole vectors checks the order as well as the names and media; the fixture depends
    // on that order when it takes outputs[0].
    EXPECT_EQ(offered, (std::vector<std::pair<std::string, int>>{
                           {"Null Output", MIXDEV_MEDIA_BOTH},
                           {"Null Video Output", MIXDEV_MEDIA_VIDEO},
                           {"Null Audio Output", MIXDEV_MEDIA_AUDIO}}));
    // Fatal on failure, because the next check indexes the fourth input.
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_STREQ(inputs[3]->name, "Null Live 4");
    EXPECT_NE(device_->GetControl(), nullptr);
}

TEST_F(NullDeviceTest, IsAMainOutputWithVideoAndAudioAndTheUsualModes)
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
    // The same picture size and field order is found in list 0 above, so the null answer here
    // comes from the list index alone.
    EXPECT_EQ(device_->FindMode(&pal, 2), nullptr);
}

TEST_F(NullDeviceTest, SteppingRunsExactlyTheFramesAskedWithOneFrameOfZeroedSound)
{
    // At 40 ms a frame has 1920 sample pairs of 4 bytes, 7680 in all. At 33.36666667 ms it has
    // 1601.6 pairs, which no single buffer can hold, so the sizes must vary and add up to 8008
    // pairs over five frames.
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
        // Installed before Open and Start, so the very first frame is already counted. The second
        // round replaces the first round's counters before the device opens again.
        device_->SetVideoOutputCallback(&CountCall, &video);
        device_->SetAudioOutputCallback(&CountCall, &audio);
        ASSERT_EQ(device_->Open(&manager_, nullptr), 0);
        ASSERT_EQ(device_->Start(), 0);
        EXPECT_EQ(Step(c.frames), c.frames);
        // Leaves time for a surplus callback to arrive; the exact comparisons below would then
        // fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(video.calls, c.frames);
        EXPECT_EQ(audio.calls, c.frames);
        EXPECT_EQ(audio.audioBytes, c.bytes) << c.duration;
        // CountCall writes 0x7F into the first byte of each sound buffer, so a buffer reused
        // without being cleared would be counted here from the second frame on.
        EXPECT_EQ(audio.nonZeroBytes, 0);
        EXPECT_EQ(device_->Stop(), 0);
        // Stop and Close are both repeated to show that a second call on an already stopped or
        // closed device still answers 0.
        EXPECT_EQ(device_->Stop(), 0);
        EXPECT_EQ(device_->Close(), 0);
        EXPECT_EQ(device_->Close(), 0);
    }
}

TEST_F(NullDeviceTest, ClearingACallbackWaitsForTheCallInFlight)
{
    Counter video;
    // Long enough for the test thread to issue the clear while the callback is still asleep.
    video.sleepMs = 150;
    device_->SetVideoOutputCallback(&CountCall, &video);
    device_->Open(&manager_, nullptr);
    device_->Start();
    // Stepped from a second thread so that this one is free to clear the callback in the middle of
    // the frame.
    std::thread stepper([&] { Step(1); });
    while (video.entered == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Has to block until CountCall returns. Callers depend on this to destroy the context
    // afterwards, as this test does with its local counter.
    device_->SetVideoOutputCallback(nullptr, nullptr);
    EXPECT_EQ(video.calls, 1) << "the clear returned while the call was still running";
    stepper.join();
    Step(2);
    // Two more frames ran without a callback, so the count stays at the one call made before the
    // clear.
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
    // The call fills the structure and allocates the format block behind pbFormat, which the
    // caller must release with CoTaskMemFree.
    ASSERT_EQ(device_->GetVideoMediaType(&video), 0);
    EXPECT_TRUE(video.majortype == MEDIATYPE_Video);
    EXPECT_TRUE(video.subtype == MEDIASUBTYPE_ARGB32);
    ASSERT_TRUE(video.formattype == FORMAT_VideoInfo);
    // Type and size are both asserted before the cast, since reading a shorter or different block
    // as a VIDEOINFOHEADER would run past its end.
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
    // Two channels of 16 bits make 2 * 2 = 4 bytes for one sample pair.
    EXPECT_EQ(wave->nBlockAlign, 4);
    CoTaskMemFree(audio.pbFormat);
}

namespace {

struct SelfStopper {
    MixDevice* device = nullptr;
    std::atomic<int> calls{0};
};

// Stops the device from inside its own callback, on the first call only. A Stop that waited for
// the running callback to finish would here be waiting for itself.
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
    // The result is left unchecked because the device stops while this very frame is being
    // delivered.
    Step(1);
    EXPECT_EQ(stopper.calls, 1);
    EXPECT_EQ(Step(1), 0) << "a stopped device runs no frame";

    ASSERT_EQ(device_->Start(), 0);
    EXPECT_EQ(Step(2), 2) << "the second start did nothing";
    // One call before the stop and two after the restart; later calls do not stop the device
    // again.
    EXPECT_EQ(stopper.calls, 3);
    // Cleared before stopper goes out of scope, so the device keeps no pointer to it.
    device_->SetVideoOutputCallback(nullptr, nullptr);
    device_->Close();
}

TEST(NullDeviceRealTime, CallsBackOneFrameApart)
{
    // Without the switch the output keeps its own time; a value inherited from the environment
    // would leave it waiting for steps.
    unsetenv("TESSARO_NULL_DEVICE_STEPPING");
    PluginFolder folder("null-rt", {NULL_PLUGIN});
    DeviceManager manager;
    manager.Initialize();
    MixDeviceList outputs;
    manager.GetOutputDevices(&outputs);
    ASSERT_FALSE(outputs.empty());
    ASSERT_STREQ(outputs[0]->name, "Null Output");
    CDeviceMode mode;  // 25 frames per second
    outputs[0]->SetDeviceMode(&mode);
    Counter video;
    outputs[0]->SetVideoOutputCallback(&CountCall, &video);
    outputs[0]->Open(&manager, nullptr);
    outputs[0]->Start();
    // Deadlines lie at 0, 40, 80 and so on up to 1000 ms; the extra 10 ms lets the last of them be
    // served before Close.
    std::this_thread::sleep_for(std::chrono::milliseconds(1010));
    outputs[0]->Close();
    // 26 deadlines fall inside the second (the first at once); allow for a loaded machine.
    EXPECT_GE(video.calls, 22);
    // One more than the 26 deadlines, for the frame at 1040 ms when the sleep or the Close runs
    // late.
    EXPECT_LE(video.calls, 27);
}

namespace {

// RTLD_NOLOAD yields a handle only if the library is already in the process, so the function found
// works on the same plug-in state that the manager uses. The dlclose gives back just this extra
// reference; the pointer stays valid while the manager keeps the plug-in loaded. Returns null if
// the library is not loaded or the name is not exported.
template <class F>
F PluginFunction(const std::string& link, const char* name)
{
    void* module = dlopen(link.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return nullptr;
    auto function = reinterpret_cast<F>(dlsym(module, name));
    dlclose(module);
    return function;
}

// Shared by the picture and the sound callback; the mutex covers every field. A bar position of -1
// means that no bar was found, and loudest starts at 0, so it follows positive peaks only.
struct LiveSink {
    std::mutex mutex;
    int pictures = 0;
    int soundBytes = 0;
    int barFirst = -1;    // where the bar was in the first and the latest picture
    int barLatest = -1;
    int16_t loudest = 0;
};

// The column of the middle row that has the input's colour.
int BarColumn(const uint32_t* pixels, int width, int height)
{
    // For 160 x 120 this is row 60, which starts 9600 pixels in. The top byte is masked off in the
    // comparison, so alpha does not matter, and the first match from the left is the bar's left
    // edge.
    const uint32_t* row = pixels + size_t(height / 2) * size_t(width);
    for (int x = 0; x < width; ++x)
        if ((row[x] & 0x00FFFFFFu) == 0xE04040u) return x;
    return -1;
}

// The size passed to BarColumn is fixed to the 160 x 120 mode that the test opens. The row is
// searched before the lock is taken, which keeps the lock short.
int TakeLivePicture(IMediaSample* sample, int, void* context)
{
    auto* sink = static_cast<LiveSink*>(context);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const int column = BarColumn(reinterpret_cast<const uint32_t*>(data), 160, 120);
    std::lock_guard<std::mutex> lock(sink->mutex);
    if (sink->pictures++ == 0) sink->barFirst = column;
    sink->barLatest = column;
    return 0;
}

int TakeLiveSound(IMediaSample* sample, int, void* context)
{
    auto* sink = static_cast<LiveSink*>(context);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const auto* samples = reinterpret_cast<const int16_t*>(data);
    std::lock_guard<std::mutex> lock(sink->mutex);
    // The length is in bytes; the loop halves it to count 16-bit samples.
    sink->soundBytes += sample->GetActualDataLength();
    for (LONG i = 0; i < sample->GetActualDataLength() / 2; ++i)
        sink->loudest = std::max<int16_t>(sink->loudest, samples[i]);
    return 0;
}

}  // namespace

// A live input opened by the manager describes its pictures and sound in the
// source's media types and sends a moving bar and a tone until it is closed.
TEST_F(NullDeviceTest, LiveInputSendsAMovingPatternAndATone)
{
    CDeviceMode mode;
    std::strncpy(mode.deviceName, "Null Live 1", sizeof mode.deviceName - 1);
    mode.deviceId = 11;
    mode.width = 160;
    mode.height = 120;
    mode.frameDuration = 400000.0;
    mode.liveEnabled = 1;
    ASSERT_EQ(manager_.OpenLiveInput(0, &mode), 0);
    ASSERT_EQ(manager_.IsLiveInputOpen(0), 1);
    LiveSink sink;
    AM_MEDIA_TYPE videoType{}, audioType{};
    LiveCallbackParams video;
    video.source = &sink;
    video.mediaType = &videoType;
    video.callback = TakeLivePicture;
    // Copied to share the same sink; the type and the callback are then replaced, so that sound
    // does not land in the picture's media type.
    LiveCallbackParams audio = video;
    audio.mediaType = &audioType;
    audio.callback = TakeLiveSound;
    ASSERT_EQ(manager_.SetLiveVideoCallback(&video), 0);
    ASSERT_EQ(manager_.SetLiveAudioCallback(&audio), 0);
    // The media types are already filled in when the callbacks have been set, before any sample is
    // looked at.
    ASSERT_EQ(videoType.formattype, FORMAT_VideoInfo);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(videoType.pbFormat)->bmiHeader.biWidth, 160);
    ASSERT_EQ(audioType.formattype, FORMAT_WaveFormatEx);
    EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(audioType.pbFormat)->nSamplesPerSec, 48000u);
    // Time for about ten pictures at 40 ms; the test asks for five, to allow for a slow start.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    manager_.ClearLiveVideoCallback(&video);
    manager_.ClearLiveAudioCallback(&audio);
    manager_.CloseLiveInput(0);
    std::lock_guard<std::mutex> lock(sink.mutex);
    EXPECT_GE(sink.pictures, 5);
    EXPECT_GE(sink.barFirst, 0);
    EXPECT_GT(sink.barLatest, sink.barFirst) << "the bar moves";
    // Every picture must come with one frame of sound: 1920 sample pairs * 4 bytes = 7680.
    EXPECT_EQ(sink.soundBytes, sink.pictures * 7680);
    EXPECT_GT(sink.loudest, 4000) << "a tone, not silence";
    CoTaskMemFree(videoType.pbFormat);
    CoTaskMemFree(audioType.pbFormat);
}

// Suspended, the output's threads stop until it resumes; a refused mode
// fails the opening; the test switch adds an output that a rescan finds.
TEST_F(NullDeviceTest, SuspendRefusedModeAndTheExtraOutput)
{
    const std::string link = folder_.LinkOf(NULL_PLUGIN);
    auto settingsShown = PluginFunction<int (*)(int*)>(link, "NullDevice_SettingsShown");
    auto refuse = PluginFunction<void (*)(const char*)>(link, "NullDevice_RefuseMode");
    auto extra = PluginFunction<void (*)(int)>(link, "NullDevice_SetExtraOutput");
    // A missing export gives a null pointer, and calling it would crash the test program.
    ASSERT_TRUE(settingsShown && refuse && extra);
    UseMode(400000.0);
    Counter video;
    device_->SetVideoOutputCallback(&CountCall, &video);
    ASSERT_EQ(device_->Open(&manager_, nullptr), 0);
    ASSERT_EQ(device_->Start(), 0);
    EXPECT_EQ(Step(2), 2);
    int running = 0;
    // The counters live in the plug-in and may not start at zero, so the test keeps these values
    // and checks that each rises by one.
    const int shown = settingsShown(&running);
    device_->ShowSettings(nullptr, 0);
    int runningNow = 0;
    EXPECT_EQ(settingsShown(&runningNow), shown + 1);
    EXPECT_EQ(runningNow, running + 1) << "shown while the output ran";
    ASSERT_EQ(device_->Suspend(0), 0);
    EXPECT_EQ(Step(2), 0) << "no thread runs while suspended";
    ASSERT_EQ(device_->Resume(), 0);
    EXPECT_EQ(Step(2), 2);
    device_->Close();

    CDeviceMode ntsc;
    std::strncpy(ntsc.modeName, "NTSC 720x480 29.97i", sizeof ntsc.modeName - 1);
    device_->SetDeviceMode(&ntsc);
    refuse("NTSC 720x480 29.97i");
    EXPECT_EQ(device_->Open(&manager_, nullptr), -1);
    // Null lifts the refusal, and the same mode then opens.
    refuse(nullptr);
    EXPECT_EQ(device_->Open(&manager_, nullptr), 0);
    device_->Close();

    // The switch has to be on during Rescan, which is when outputs are listed again. Turning it
    // off right afterwards does not remove the output already found, and later tests start without
    // it.
    extra(1);
    manager_.Rescan();
    extra(0);
    MixDeviceList outputs;
    manager_.GetOutputDevices(&outputs);
    ASSERT_FALSE(outputs.empty());
    EXPECT_STREQ(outputs.back()->name, "Null Output 2");
}
