// The system output plug-in, loaded by the device manager as the program
// loads it. Sound goes to an ALSA configuration of the test's own (the file
// PCM writing into the scratch folder), so no sound card is needed.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "KernelTestSupport.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "model/Timeline.h"
#include "model/TraceLog.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/imageconverter/PlanarPicture.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

namespace fs = std::filesystem;

namespace {

// As the plug-in reports them.
struct SystemOutputCounters {
    // The plug-in fills this struct through a bare pointer, so the order and width of the fields
    // must match its own declaration. A mismatch would not fail to compile; it would shift the
    // numbers the tests read.
    int64_t videoFrames;
    int64_t audioFrames;
    int64_t samplesWritten;
    // From here on the counters are 32-bit.
    int32_t underruns;
    // 1 while the sound device paces the frames, 0 while the timer does.
    int32_t cardClock;
    // How many frames a delivered picture is held back so that it shows together with its sound.
    int32_t latencyFrames;
};

// The dialog and its combo boxes are found by number, so these must stay equal to the ids the
// plug-in builds its settings dialog with.
constexpr int kSettingsDialog = 0x7F40;
constexpr int kDeviceCombo = 1001;
constexpr int kBufferCombo = 1003;
// The tests read and write the plug-in's settings behind its back through this key, and delete it
// whole before each test.
constexpr char kSettingsKey[] = "Software\\Tessaro\\MixDevices\\System Output";

std::string WorkFolder()
{
    // Callers append "/" and a file name, so the folder is given without a trailing slash.
    const char* work = std::getenv("TESSARO_TEST_WORK");
    return work ? work : fs::temp_directory_path().string();
}

// An ALSA configuration whose default device is the given PCM definition.
// The sound library splits its configuration path at spaces, so the file goes
// to a folder of its own under /tmp wherever the checkout lies.
const std::string& AlsaConfigFolder()
{
    // A static local is initialised once per process, so the tests of one run share a single
    // folder. mkdtemp writes the unique name over the X's, which is why the pattern is a writable
    // array and not a literal; if it returns null, the files go straight to /tmp.
    static const std::string folder = [] {
        char pattern[] = "/tmp/tessaro-alsa-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// Must run before the device is opened. Setting ALSA_CONFIG_PATH replaces the machine's own
// configuration, so "default" means the given definition until TearDown unsets it.
void UseAlsaConfig(const std::string& name, const std::string& defaultPcm)
{
    const std::string path = AlsaConfigFolder() + "/" + name + ".asoundrc";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the variable names it. The exclamation mark makes ALSA replace an earlier "default"
    // instead of merging with it, and the null PCM gives a file PCM a slave that swallows the
    // sound.
    std::ofstream(path) << "pcm.!default {\n" << defaultPcm << "\n}\npcm.sink {\n    type null\n}\n";
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

std::string FilePcm(const std::string& file)
{
    // Raw means no header, so the file's size is exactly four bytes per stereo sample frame of 16
    // bits.
    return "    type file\n    slave.pcm \"sink\"\n    file \"" + file + "\"\n    format \"raw\"";
}

void SetRegistryText(const char* value, const char* text)
{
    HKEY key = nullptr;
    // A fatal assertion returns from this helper only; the calling test goes on.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes its terminating zero, hence the + 1.
    RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
    RegCloseKey(key);
}

std::string RegistryText(const char* value)
{
    HKEY key = nullptr;
    // A key that does not exist reads as an empty text, the same as a missing value.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    char text[256] = {};
    // One byte less than the buffer is offered, so the last zero stays in place and the text is
    // terminated even if the stored value is not.
    DWORD type = 0, size = sizeof(text) - 1;
    RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return text;
}

DWORD RegistryNumber(const char* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    // Zero stands for "not there", so this suits values that are never stored as zero, such as the
    // buffer length.
    DWORD number = 0, type = 0, size = sizeof(number);
    RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    RegCloseKey(key);
    return number;
}

void ClearSettings()
{
    // The result is ignored because the key need not exist, for example on the first run.
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
}

// Writes a running sample counter into both channels, so order and gaps show in the file.
struct RampSource {
    // Shared between the plug-in, which calls back from its own side, and the test that watches,
    // hence the atomics. The entered count goes up when a call begins and the calls count when it
    // ends, so the two differ exactly while a call is in flight. A sleep time other than zero
    // stretches the call to make that moment easy to hit.
    std::atomic<int64_t> next{0};
    std::atomic<int> calls{0};
    std::atomic<int> sleepMs{0};
    std::atomic<int> entered{0};
};

// Fills as many sample frames as the buffer asks for and carries on where the previous call
// stopped. The counter is loaded before the loop and stored after it, so two calls sharing one
// ramp must not overlap.
int WriteRamp(MediaBuffer* sample, int, void* context)
{
    auto* ramp = static_cast<RampSource*>(context);
    ++ramp->entered;
    if (int ms = ramp->sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    auto* pcm = reinterpret_cast<int16_t*>(sample->data);
    // Two channels of 16 bits make 4 bytes per sample frame: at 25 frames per second a buffer of
    // 7680 bytes holds 1920.
    const int frames = sample->audioBytes / 4;
    int64_t n = ramp->next;
    // The mask keeps the value within a positive int16_t, so the ramp starts again at 0 after
    // 32767. A reader of the file has to apply the same mask.
    for (int i = 0; i < frames; ++i, ++n) pcm[2 * i] = pcm[2 * i + 1] = int16_t(n & 0x7FFF);
    ramp->next = n;
    ++ramp->calls;
    return 0;
}

// The picture callback leaves the buffer untouched; the tests using it care about when and how
// often it is called.
int CountFrame(MediaBuffer*, int, void* context)
{
    auto* ramp = static_cast<RampSource*>(context);
    ++ramp->entered;
    if (int ms = ramp->sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ++ramp->calls;
    return 0;
}

class SystemDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before Initialize so that the plug-in cannot pick up settings an earlier test
        // stored.
        ClearSettings();
        manager_.Initialize();
        MixDeviceList outputs;
        manager_.GetOutputDevices(&outputs);
        // The main output first; the sound cards and the window output follow.
        ASSERT_FALSE(outputs.empty());
        main_ = outputs[0];
        ASSERT_STREQ(main_->name, "System Output");
        // RTLD_NOLOAD yields a handle only if the library is already loaded. That proves the
        // manager loaded it, and makes the functions below work on that same instance with its
        // live counters, not on a second copy.
        module_ = dlopen(folder_.LinkOf(SYSTEM_PLUGIN).c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module_, nullptr);
        // Nothing checks these casts against the plug-in: a changed signature there has to be
        // repeated here and in the members below.
        counters_ = reinterpret_cast<int (*)(MixDevice*, SystemOutputCounters*)>(dlsym(module_, "SystemOutput_GetCounters"));
        pictureWindow_ = reinterpret_cast<HWND (*)(MixDevice*)>(dlsym(module_, "SystemOutput_PictureWindow"));
        ASSERT_TRUE(counters_ && pictureWindow_);
    }
    void TearDown() override
    {
        // Gives back the reference dlopen added. The check is needed because TearDown also runs
        // when SetUp stopped at a failed assertion, before there was a handle.
        if (module_) dlclose(module_);
        unsetenv("ALSA_CONFIG_PATH");
    }

    // The duration is in units of 100 ns: 400000 is 40 ms, or 25 frames per second. The tests call
    // this before Open.
    void UseMode(double duration)
    {
        CDeviceMode mode;
        mode.width = 720;
        mode.height = 576;
        mode.frameDuration = mode.frameDuration2 = duration;
        main_->SetDeviceMode(&mode);
    }
    SystemOutputCounters Counters()
    {
        SystemOutputCounters c{};
        counters_(main_, &c);
        return c;
    }
    // Polls until at least this many frames have gone out, or gives up after the timeout. Output
    // goes on meanwhile, so the count may already be higher on return; exact comparisons need
    // counters read after Stop.
    bool WaitForVideoFrames(int64_t frames, int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Counters().videoFrames < frames) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Declared before the manager and therefore destroyed after it, so the plug-in's folder
    // outlasts the manager that loaded from it.
    PluginFolder folder_{"system", {SYSTEM_PLUGIN}};
    DeviceManager manager_;
    // Owned by the manager; the tests never delete it.
    MixDevice* main_ = nullptr;
    void* module_ = nullptr;
    int (*counters_)(MixDevice*, SystemOutputCounters*) = nullptr;
    HWND (*pictureWindow_)(MixDevice*) = nullptr;
};

// A solid picture of one colour, rows bottom-up, with a white top row (the
// first displayed line) so that a flipped picture would show.
struct Picture {
    Picture(int width, int height, uint32_t argb) : pixels(size_t(width) * height, argb)
    {
        // With rows bottom-up, the top line is the last row in memory: for 160 x 90 it starts at
        // pixel 89 * 160 = 14240.
        for (int x = 0; x < width; ++x) pixels[size_t(height - 1) * width + x] = 0xFFFFFFFF;
        // The buffer points into this object's own pixels, so the picture has to live through
        // every Deliver that uses it, and a copy would still point at the original's pixels.
        buffer.data = reinterpret_cast<uint8_t*>(pixels.data());
        buffer.width = width;
        buffer.height = height;
        buffer.stride = width * 4;
        buffer.byteSize = int32_t(pixels.size() * 4);
        buffer.format = MEDIA_FORMAT_ARGB32;
    }
    std::vector<uint32_t> pixels;
    MediaBuffer buffer;
};

// A decoder's unconverted 4:2:0 picture of 1280 x 720 standing for a 1920 x
// 1080 output picture: grey, its left half at luma left, its right half at right.
struct DecodedPicture {
    // Both chroma planes hold 128, the neutral value, so the picture is pure grey and its
    // brightness follows from the luma alone.
    DecodedPicture(int left, int right)
        : y(size_t(1280) * 720), u(size_t(640) * 360, 128), v(size_t(640) * 360, 128)
    {
        for (int row = 0; row < 720; ++row)
            for (int x = 0; x < 1280; ++x) y[size_t(row) * 1280 + x] = uint8_t(x < 640 ? left : right);
        planes.pixelFormat = 0;   // AV_PIX_FMT_YUV420P
        planes.width = 1280;
        planes.height = 720;
        planes.data[0] = y.data();
        planes.data[1] = u.data();
        planes.data[2] = v.data();
        planes.linesize[0] = 1280;
        // With 4:2:0 the chroma planes have half the width and half the height, hence 640 x 360
        // samples each.
        planes.linesize[1] = planes.linesize[2] = 640;
        // Right and bottom close the part of the picture to be shown. Left and top keep their
        // defaults here; a test moves left to show the right half only.
        planes.right = 1280;
        planes.bottom = 720;
        // For the planar format the data pointer leads to the plane description, not to pixels. It
        // points into this very object, so a DecodedPicture must stay where it was built; the test
        // holds each one behind a unique_ptr.
        buffer.data = reinterpret_cast<uint8_t*>(&planes);
        buffer.format = MEDIA_FORMAT_PLANAR;
        // The size of the output picture, deliberately not that of the planes, so whoever draws it
        // has to scale from one to the other.
        buffer.width = 1920;
        buffer.height = 1080;
    }
    std::vector<uint8_t> y, u, v;
    PlanarPicture planes;
    MediaBuffer buffer;
};

// The grey a luma level shows as.
int GreyOf(int luma) { return (luma - 16) * 255 / 219; }

}  // namespace

TEST_F(SystemDeviceTest, OffersAMainOutputThePreviewsAndTheMulticamOutputWithTheirMediaTypes)
{
    EXPECT_STREQ(main_->name, "System Output");
    EXPECT_EQ(main_->media, MIXDEV_MEDIA_BOTH);
    EXPECT_EQ(main_->GetAudioOutCount(), 1);
    EXPECT_GE(main_->modeLists[0].GetCount(), 4);
    ASSERT_NE(manager_.previewVideo, nullptr);
    ASSERT_NE(manager_.previewAudio, nullptr);
    ASSERT_NE(manager_.altPreviewVideo, nullptr);
    ASSERT_NE(manager_.multicamVideo, nullptr);
    EXPECT_EQ(manager_.multicamVideo->media, MIXDEV_MEDIA_VIDEO);

    // The expected time is the duration rounded to the nearest unit of 100 ns. 333666.6667 has to
    // become 333667, which plain truncation would miss, while 166833.3333 becomes 166833.
    const struct {
        int width, height, fieldOrder;
        double duration;
        int64_t averageTime;
    } cases[] = {{720, 576, 1, 400000.0, 400000},
                 {1920, 1080, 0, 333666.6667, 333667},
                 {1280, 720, 0, 166833.3333, 166833}};
    for (const auto& c : cases) {
        CDeviceMode mode;
        mode.width = c.width;
        mode.height = c.height;
        mode.fieldOrder = c.fieldOrder;
        mode.frameDuration = mode.frameDuration2 = c.duration;
        EXPECT_NE(main_->FindMode(&mode, 0), nullptr) << c.width << "x" << c.height;
        // The media type describes the mode that was set last, so the mode goes in first.
        main_->SetDeviceMode(&mode);
        AM_MEDIA_TYPE type;
        ASSERT_EQ(main_->GetVideoMediaType(&type), 0);
        EXPECT_TRUE(type.subtype == MEDIASUBTYPE_ARGB32);
        ASSERT_TRUE(type.formattype == FORMAT_VideoInfo);
        // Fatal on purpose: the memcpy below reads this many bytes from the format block.
        ASSERT_EQ(type.cbFormat, sizeof(VIDEOINFOHEADER));
        VIDEOINFOHEADER info;
        std::memcpy(&info, type.pbFormat, sizeof info);
        EXPECT_EQ(info.bmiHeader.biWidth, c.width);
        EXPECT_EQ(info.bmiHeader.biHeight, c.height) << "positive: rows bottom-up";
        EXPECT_EQ(info.bmiHeader.biBitCount, 32);
        EXPECT_EQ(info.AvgTimePerFrame, c.averageTime);
        // The format block is handed over to the caller, who frees it.
        CoTaskMemFree(type.pbFormat);
    }
    AM_MEDIA_TYPE audio;
    ASSERT_EQ(main_->GetAudioMediaType(&audio), 0);
    ASSERT_TRUE(audio.formattype == FORMAT_WaveFormatEx);
    WAVEFORMATEX wave;
    std::memcpy(&wave, audio.pbFormat, sizeof wave);
    // 48000 sample frames of 4 bytes are 192000 bytes a second, the figure the paced reader at the
    // end of this file builds on.
    EXPECT_EQ(wave.nSamplesPerSec, 48000u);
    EXPECT_EQ(wave.nChannels, 2);
    EXPECT_EQ(wave.wBitsPerSample, 16);
    CoTaskMemFree(audio.pbFormat);
}

// Besides the main output, one output per further sound card and one that
// shows its pictures in the program's windows only, each with an id of its own.
TEST_F(SystemDeviceTest, ListsItsSoundCardsAndAWindowOutputAsOutputChoices)
{
    MixDeviceList outputs;
    manager_.GetOutputDevices(&outputs);
    // A set drops duplicates, so it ends up as large as the list only if each id is unique.
    std::set<int32_t> ids;
    bool window = false;
    for (MixDevice* device : outputs) {
        const std::string name = device->name;
        ids.insert(device->id);
        EXPECT_EQ(device->role, MIXDEV_ROLE_MAIN) << name;
        if (name == "System Window Output") {
            window = true;
            EXPECT_EQ(device->media, MIXDEV_MEDIA_VIDEO);
        } else if (device != main_) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. On a machine with no further sound card the branch is never reached and the
            // test still holds.
            EXPECT_EQ(name.rfind("System Output ", 0), 0u) << name;
            EXPECT_EQ(device->media, MIXDEV_MEDIA_BOTH) << name;
        }
    }
    EXPECT_TRUE(window);
    EXPECT_EQ(ids.size(), outputs.size()) << "two outputs share an id";
}

TEST_F(SystemDeviceTest, SoundReachesTheFilePcmInOrderWithNoGapAndMatchesTheVideoFrames)
{
    // At 25 frames per second a frame has 48000 / 25 = 1920 sample frames. At 29.97 it has 48000 *
    // 1001 / 30000 = 1601.6, which is no whole number, so the ratio is kept as 8008 / 5: five
    // video frames share 8008 sample frames, and single ones get 1601 or 1602.
    const struct {
        double duration;
        int frames;
        int64_t num, den;  // sample frames per video frame = num / den
    } cases[] = {{400000.0, 250, 1920, 1}, {333666.6667, 301, 8008, 5}};
    for (const auto& c : cases) {
        const std::string file = WorkFolder() + "/system-sound.raw";
        // Sound left by the previous case must not be counted in this one.
        fs::remove(file);
        UseAlsaConfig("file-pcm", FilePcm(file));
        UseMode(c.duration);
        RampSource video, audio;
        // The callbacks are set before Start, so the ramp begins with the very first sample that
        // is written.
        main_->SetVideoOutputCallback(&CountFrame, &video);
        main_->SetAudioOutputCallback(&WriteRamp, &audio);
        ASSERT_EQ(main_->Open(&manager_, nullptr), 0);
        ASSERT_EQ(main_->Start(), 0);
        ASSERT_TRUE(WaitForVideoFrames(c.frames));
        EXPECT_EQ(Counters().cardClock, 1) << "the file PCM opened, so it clocks the frames";
        ASSERT_EQ(main_->Stop(), 0);
        // Frames went on coming after the wait above, so the totals are taken once Stop has
        // returned and not from the number waited for.
        const SystemOutputCounters done = Counters();
        // Both contexts are locals of this loop, while the device lives on, so it must let go of
        // them before the iteration ends.
        main_->SetVideoOutputCallback(nullptr, nullptr);
        main_->SetAudioOutputCallback(nullptr, nullptr);
        main_->Close();

        // Every video frame has its sound, exactly.
        EXPECT_EQ(done.audioFrames, done.videoFrames);
        // The product is divided last and rounds down: 250 frames at 25 per second give 480000,
        // and 301 at 29.97 give 482081. Rounding each frame on its own would drift away from this.
        EXPECT_EQ(done.samplesWritten, done.videoFrames * c.num / c.den) << c.duration;
        EXPECT_EQ(done.underruns, 0);
        std::printf("file PCM at %.4f ms a frame: %lld video frames, %lld sample frames (%lld x %lld / %lld)\n",
                    c.duration / 10000, (long long)done.videoFrames, (long long)done.samplesWritten,
                    (long long)done.videoFrames, (long long)c.num, (long long)c.den);

        std::vector<int16_t> samples(fs::file_size(file) / 2);
        std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
        // Two 16-bit samples per sample frame. This also makes the count even, which the pairwise
        // loop below relies on.
        ASSERT_EQ(int64_t(samples.size()), done.samplesWritten * 2);
        int64_t gaps = 0;
        for (size_t i = 0; i < samples.size(); i += 2) {
            // Half the index is the number of the sample frame, masked as in WriteRamp, so frame
            // 32768 is expected to hold 0. One lost frame shifts the whole rest of the file, so
            // the count is of mismatching frames, not of holes.
            const int16_t expected = int16_t((i / 2) & 0x7FFF);
            if (samples[i] != expected || samples[i + 1] != expected) ++gaps;
        }
        EXPECT_EQ(gaps, 0) << "sample frames out of order or missing";
    }
}

TEST_F(SystemDeviceTest, FallsBackToTheTimerWhenNoDeviceOpensAndSaysSoOnce)
{
    // Names a sound card that is not expected to exist, so opening the device fails and the output
    // has to run on its timer.
    UseAlsaConfig("no-card", "    type hw\n    card 97");
    UseMode(400000.0);
    CTraceLog log;
    main_->traceLog = &log;
    RampSource video, audio;
    main_->SetVideoOutputCallback(&CountFrame, &video);
    main_->SetAudioOutputCallback(&WriteRamp, &audio);
    // The second run is there to show that the message is not repeated.
    for (int run = 0; run < 2; ++run) {
        const auto before = std::chrono::steady_clock::now();
        ASSERT_EQ(main_->Open(&manager_, nullptr), 0);
        ASSERT_EQ(main_->Start(), 0);
        // Opening a device that is missing must not hold up the start.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500)) << "Start waited";
        ASSERT_TRUE(WaitForVideoFrames(5));
        const SystemOutputCounters running = Counters();
        EXPECT_EQ(running.cardClock, 0);
        EXPECT_EQ(running.samplesWritten, 0);
        main_->Close();
    }
    // Two runs of at least five frames each.
    EXPECT_GE(video.calls, 10);
    // The margin of two leaves room for each run to end between a picture and its sound.
    EXPECT_GE(audio.calls, video.calls - 2) << "the sound follows the picture frame by frame";
    main_->SetVideoOutputCallback(nullptr, nullptr);
    main_->SetAudioOutputCallback(nullptr, nullptr);
    // The log is a local of this test and the device outlives it.
    main_->traceLog = nullptr;
    std::vector<std::string> lines;
    CString line;
    while (log.TakeLine(line)) lines.emplace_back(static_cast<const char*>(line));
    ASSERT_EQ(lines.size(), 1u) << "said once, not at every start";
    EXPECT_NE(lines[0].find("no sound card"), std::string::npos) << lines[0];
}

TEST_F(SystemDeviceTest, RepeatedOpenCloseStartStopInAnyOrderWhileCallbacksComeAndGo)
{
    UseAlsaConfig("churn", FilePcm(WorkFolder() + "/system-churn.raw"));
    UseMode(400000.0);
    UiTestApp app;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 180, nullptr, nullptr));
    // The random choice below is taken modulo 4, so it has to change along with the length of this
    // array.
    MixDevice* devices[] = {main_, manager_.previewVideo, manager_.multicamVideo, manager_.previewAudio};
    RampSource video, audio;
    std::atomic<bool> stop{false};
    // The mixer's side: frames delivered to the window outputs all the time.
    std::thread deliverer([&] {
        Picture picture(64, 36, 0xFF2060A0);
        while (!stop) {
            manager_.previewVideo->Deliver(&picture.buffer, 0, MIXDEV_DELIVER_PREVIEW);
            manager_.multicamVideo->SetMulticamLayerCount(4);
            manager_.multicamVideo->BeginMulticam();
            // One buffer serves four layers with nothing but its index changed, so each Deliver
            // must be done with the fields by the time it returns.
            for (int i = 0; i < 4; ++i) {
                picture.buffer.layerIndex = i;
                manager_.multicamVideo->Deliver(&picture.buffer, 0, MIXDEV_DELIVER_MULTICAM);
            }
            manager_.multicamVideo->EndMulticam(20);
            manager_.previewAudio->Deliver(&picture.buffer, 0, MIXDEV_DELIVER_MONITOR);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The fixed seed repeats the same sequence of operations on every run; how it interleaves with
    // the other thread still varies.
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        MixDevice* device = devices[random() % 4];
        // The results are ignored, since many of these calls come out of order, such as Start on a
        // closed device. The point is that no order crashes or hangs.
        switch (random() % 8) {
        case 0: device->Open(&manager_, host.m_hWnd); break;
        case 1: device->Close(); break;
        case 2: device->Start(); break;
        case 3: device->Stop(); break;
        case 4: device->Suspend(0); break;
        case 5: device->Resume(); break;
        case 6:
            // Half the time this clears the callback, possibly while the device is calling it.
            main_->SetVideoOutputCallback(random() % 2 ? &CountFrame : nullptr, &video);
            main_->SetAudioOutputCallback(random() % 2 ? &WriteRamp : nullptr, &audio);
            break;
        case 7: device->SetWindowSize(100 + int(random() % 200), 60 + int(random() % 100), 32); break;
        }
        // The window belongs to this thread, so its messages are handled only when the test pumps
        // them: 30 times over the 300 steps.
        if (step % 10 == 0) app.Pump(5);
    }
    // Clearing a callback waits for the call in flight, so the context may go right after.
    video.sleepMs = 60;
    main_->SetVideoOutputCallback(&CountFrame, &video);
    main_->Open(&manager_, nullptr);
    main_->Start();
    // Waiting for the next entry, and not merely for a running device, means the call has just
    // begun its 60 ms sleep when the callback is cleared.
    const int entered = video.entered;
    while (video.entered == entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    main_->SetVideoOutputCallback(nullptr, nullptr);
    // The call counts itself as entered first and as done after the sleep. Had the clear not
    // waited, entered would be one ahead here.
    EXPECT_EQ(video.calls, video.entered) << "the clear returned while the call was still running";
    // The thread uses locals of this test, so it has to be gone before the outputs are checked as
    // closed and the test returns.
    stop = true;
    deliverer.join();
    for (MixDevice* device : devices) {
        device->Stop();
        device->Close();
        EXPECT_EQ(device->openState, MIXDEV_CLOSED);
    }
    // The video callback was cleared above; this one could still hold a context that ends with the
    // test.
    main_->SetAudioOutputCallback(nullptr, nullptr);
    host.DestroyWindow();
}

TEST_F(SystemDeviceTest, MulticamGridShowsEveryAngleLabelledWithTheOnAirAngleFramedInRed)
{
    UiTestApp app;
    // The grid of four uses the first four. None of them passes for the on-air frame: the reddest
    // has a red of 160, below the 200 asked for further down.
    const uint32_t colours[] = {0xFF3050C0, 0xFF30A040, 0xFFC08020, 0xFF9030A0, 0xFF20A0A0,
                                0xFFA02020, 0xFF808080, 0xFF5060F0, 0xFFD0D040};
    // The on-air angle counts from zero, and the side is the number of cells per row: 2 x 2 for
    // four angles, 3 x 3 for nine.
    const struct {
        int layers;
        int onAir;
        int side;
        const char* png;
    } cases[] = {{4, 1, 2, "multicam-4.png"}, {9, 4, 3, "multicam-9.png"}};
    for (const auto& c : cases) {
        CWnd host;
        ASSERT_TRUE(host.CreateEx(0, "UiWindow", "Multicam", WS_POPUP | WS_VISIBLE, 0, 0, 642, 362, nullptr, nullptr));
        MixDevice* multicam = manager_.multicamVideo;
        ASSERT_EQ(multicam->Open(&manager_, host.m_hWnd), 0);
        ASSERT_EQ(multicam->Start(), 0);
        multicam->SetWindowSize(642, 362, 32);
        std::vector<std::unique_ptr<Picture>> pictures;
        for (int i = 0; i < c.layers; ++i) pictures.push_back(std::make_unique<Picture>(320, 180, colours[i]));
        // Each round follows the order the output expects: the number of layers, Begin, one
        // Deliver per layer, End.
        for (int frame = 0; frame < 3; ++frame) {
            multicam->SetMulticamLayerCount(c.layers);
            multicam->BeginMulticam();
            for (int i = 0; i < c.layers; ++i) {
                pictures[i]->buffer.layerIndex = i;
                // Marks the angle that is on air, and so the cell that gets the red frame.
                pictures[i]->buffer.inPicture = i == c.onAir ? 1 : 0;
                multicam->Deliver(&pictures[i]->buffer, 0, MIXDEV_DELIVER_MULTICAM);
            }
            multicam->EndMulticam(20);
        }
        // Painting happens while messages are pumped, so the window is captured after this.
        app.Pump(100);
        const std::string path = app.SavePng(host.m_hWnd, c.png);
        ASSERT_FALSE(path.empty());
        const QImage shot = UiComposeWindow(host.m_hWnd);
        // Whole-number division, so 642 x 362 gives cells of 321 x 181 or of 214 x 120.
        const int cellW = 642 / c.side, cellH = 362 / c.side;
        for (int i = 0; i < c.layers; ++i) {
            // Cells fill row by row: in the grid of nine, angle 5 is column 2 of row 1, at x = 428
            // and y = 120.
            const int x = (i % c.side) * cellW, y = (i / c.side) * cellH;
            // Below the label, inside the picture.
            EXPECT_EQ(shot.pixel(x + cellW * 3 / 4, y + cellH * 3 / 4) & 0xFFFFFF, colours[i] & 0xFFFFFF) << "cell " << i;
            // Three rows down and half way across meets the frame but not the label in the corner.
            // The picture's white top line may lie near this spot, and white has full red too,
            // which is why the checks look at green as well.
            const QRgb edge = shot.pixel(x + cellW / 2, y + 3);
            if (i == c.onAir)
                EXPECT_TRUE(qRed(edge) > 200 && qGreen(edge) < 40 && qBlue(edge) < 40) << "on air, cell " << i;
            else
                EXPECT_FALSE(qRed(edge) > 200 && qGreen(edge) < 40) << "not on air, cell " << i;
        }
        multicam->Close();
        // Closing the output takes its own picture window with it, although the host still exists.
        EXPECT_EQ(pictureWindow_(multicam), nullptr);
        host.DestroyWindow();
    }
}

// A cell converts a decoder's unconverted picture itself, once, to its size:
// the whole picture, or only the part of it the output shows.
TEST_F(SystemDeviceTest, MulticamCellsShowTheDecodersUnconvertedPictures)
{
    UiTestApp app;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "Multicam", WS_POPUP | WS_VISIBLE, 0, 0, 642, 362, nullptr, nullptr));
    MixDevice* multicam = manager_.multicamVideo;
    ASSERT_EQ(multicam->Open(&manager_, host.m_hWnd), 0);
    ASSERT_EQ(multicam->Start(), 0);
    multicam->SetWindowSize(642, 362, 32);
    std::vector<std::unique_ptr<DecodedPicture>> pictures;
    // The left halves have luma 40, 80, 120 and 160, so a mixed-up cell shows, and the right
    // halves are 200 throughout.
    for (int i = 0; i < 4; ++i) pictures.push_back(std::make_unique<DecodedPicture>(40 + 40 * i, 200));
    pictures[3]->planes.left = 640;   // its right half shown
    for (int frame = 0; frame < 3; ++frame) {
        multicam->SetMulticamLayerCount(4);
        multicam->BeginMulticam();
        for (int i = 0; i < 4; ++i) {
            pictures[i]->buffer.layerIndex = i;
            pictures[i]->buffer.inPicture = i == 0 ? 1 : 0;
            multicam->Deliver(&pictures[i]->buffer, 0, MIXDEV_DELIVER_MULTICAM);
        }
        multicam->EndMulticam(20);
    }
    app.Pump(100);
    ASSERT_FALSE(app.SavePng(host.m_hWnd, "multicam-planar.png").empty());
    const QImage shot = UiComposeWindow(host.m_hWnd);
    const int cellW = 642 / 2, cellH = 362 / 2;
    for (int i = 0; i < 4; ++i) {
        const int x = (i % 2) * cellW, y = (i / 2) * cellH;
        // A quarter and three quarters across fall into the two halves of the picture; three
        // quarters down is below the label.
        const QRgb left = shot.pixel(x + cellW / 4, y + cellH * 3 / 4), right = shot.pixel(x + cellW * 3 / 4, y + cellH * 3 / 4);
        // Luma runs from 16 to 235, so 40 becomes 24 * 255 / 219 = 27 and 200 becomes 214. The
        // last picture shows its right half alone, so its left sample is 200 as well. The
        // tolerance of 3 absorbs rounding in conversion and scaling.
        const int wantLeft = GreyOf(i == 3 ? 200 : 40 + 40 * i);
        EXPECT_NEAR(qGreen(left), wantLeft, 3) << "cell " << i;
        // Red agreeing with green shows that the chroma was applied as neutral.
        EXPECT_NEAR(qRed(left), wantLeft, 3) << "cell " << i;
        EXPECT_NEAR(qGreen(right), GreyOf(200), 3) << "cell " << i;
    }
    multicam->Close();
    host.DestroyWindow();
}

TEST_F(SystemDeviceTest, PreviewPaintsTheNewestPictureAndStopsWhenItsWindowIsDestroyed)
{
    UiTestApp app;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "Preview", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr));
    MixDevice* preview = manager_.previewVideo;
    ASSERT_EQ(preview->Open(&manager_, host.m_hWnd), 0);
    ASSERT_EQ(preview->Start(), 0);
    preview->SetWindowSize(202, 122, 32);
    // The picture window is a separate one, created by the output inside the host.
    ASSERT_NE(pictureWindow_(preview), nullptr);
    // From another thread, faster than the UI paints: the last one is what shows.
    std::thread mixer([&] {
        for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
            // The picture dies at the end of each round, before the window has painted it, so the
            // output cannot rely on the caller's pixels after Deliver returns.
            Picture picture(160, 90, colour);
            preview->Deliver(&picture.buffer, 0, MIXDEV_DELIVER_PREVIEW);
        }
    });
    // The three deliveries are over before the first message is pumped, so the paint finds just
    // the last picture, the blue one.
    mixer.join();
    app.Pump(100);
    const QImage shot = UiComposeWindow(host.m_hWnd);
    EXPECT_EQ(shot.pixel(100, 60) & 0xFFFFFF, 0x0000FFu);
    // 16:9 in 200 x 120: 200 x 112 with a bar of 4 rows above and below.
    EXPECT_EQ(shot.pixel(100, 4) & 0xFFFFFF, 0xFFFFFFu) << "the first row of the picture is its top";
    EXPECT_EQ(shot.pixel(100, 1) & 0xFFFFFF, 0x000000u) << "the bar above it";
    app.SavePng(host.m_hWnd, "preview.png");

    // The host goes first, without a Close, as when a user shuts the window under a running
    // preview.
    host.DestroyWindow();
    app.Pump(20);
    EXPECT_EQ(pictureWindow_(preview), nullptr) << "the picture window went with its host";
    Picture late(160, 90, 0xFFFFFFFF);
    // A picture that comes too late is accepted and dropped, not reported as an error, so the
    // mixer need not know about the window.
    EXPECT_EQ(preview->Deliver(&late.buffer, 0, MIXDEV_DELIVER_PREVIEW), 0);
    preview->Close();
}

// Horizontal or vertical tiling gives the windows any shape: the preview and
// every multicam cell keep the picture's 16:9, with black bars beside or above.
TEST_F(SystemDeviceTest, PicturesKeepTheirAspectRatioInAnyWindowShape)
{
    UiTestApp app;
    // Columns and rows of the window's picture that are not black, through its middle.
    auto extent = [](const QImage& shot, QRect area) {
        // Counts along one horizontal and one vertical line through the middle. The right and
        // bottom of a QRect lie inside it, hence the "<=". The test pictures contain no black, so
        // black pixels are bars.
        int width = 0, height = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            width += (shot.pixel(x, area.center().y()) & 0xFFFFFF) != 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            height += (shot.pixel(area.center().x(), y) & 0xFFFFFF) != 0;
        return QSize(width, height);
    };
    // In 600 x 120 the height limits the picture to about 213 x 120, in 160 x 400 the width limits
    // it to 160 x 90, and 320 x 180 is filled with no bars.
    const struct {
        const char* what;
        int width, height;
    } shapes[] = {{"wide", 600, 120}, {"tall", 160, 400}, {"16:9", 320, 180}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        {
            // A block of its own, so that the preview's host is gone before the multicam host is
            // made.
            CWnd host;
            ASSERT_TRUE(host.CreateEx(0, "UiWindow", "Preview", WS_POPUP | WS_VISIBLE, 0, 0, shape.width, shape.height,
                                      nullptr, nullptr));
            MixDevice* preview = manager_.previewVideo;
            ASSERT_EQ(preview->Open(&manager_, host.m_hWnd), 0);
            ASSERT_EQ(preview->Start(), 0);
            preview->SetWindowSize(shape.width, shape.height, 32);
            Picture picture(320, 180, 0xFF3050C0);
            preview->Deliver(&picture.buffer, 0, MIXDEV_DELIVER_PREVIEW);
            app.Pump(100);
            const QImage shot = UiComposeWindow(host.m_hWnd);
            const QSize seen = extent(shot, QRect(0, 0, shape.width, shape.height));
            // Fatal because the next line divides by it.
            ASSERT_GT(seen.height(), 0);
            EXPECT_NEAR(double(seen.width()) / seen.height(), 16.0 / 9.0, 0.06) << seen.width() << " x " << seen.height();
            // The right ratio alone would also hold for a picture drawn too small.
            EXPECT_TRUE(seen.width() == shape.width || seen.height() == shape.height) << "as large as the window allows";
            app.SavePng(host.m_hWnd, std::string("preview-") + shape.what + ".png");
            preview->Close();
            host.DestroyWindow();
        }
        CWnd host;
        ASSERT_TRUE(host.CreateEx(0, "UiWindow", "Multicam", WS_POPUP | WS_VISIBLE, 0, 0, shape.width, shape.height,
                                  nullptr, nullptr));
        MixDevice* multicam = manager_.multicamVideo;
        ASSERT_EQ(multicam->Open(&manager_, host.m_hWnd), 0);
        ASSERT_EQ(multicam->Start(), 0);
        multicam->SetWindowSize(shape.width, shape.height, 32);
        std::vector<std::unique_ptr<Picture>> pictures;
        for (int i = 0; i < 4; ++i) pictures.push_back(std::make_unique<Picture>(320, 180, 0xFF30A040));
        multicam->SetMulticamLayerCount(4);
        multicam->BeginMulticam();
        for (int i = 0; i < 4; ++i) {
            pictures[i]->buffer.layerIndex = i;
            multicam->Deliver(&pictures[i]->buffer, 0, MIXDEV_DELIVER_MULTICAM);
        }
        multicam->EndMulticam(20);
        app.Pump(100);
        const QImage shot = UiComposeWindow(host.m_hWnd);
        // The last cell, through its middle (its label sits in a corner).
        const QRect cell(shape.width / 2, shape.height / 2, shape.width / 2, shape.height / 2);
        const QSize seen = extent(shot, cell);
        ASSERT_GT(seen.height(), 0);
        EXPECT_NEAR(double(seen.width()) / seen.height(), 16.0 / 9.0, 0.08) << "cell " << seen.width() << " x " << seen.height();
        app.SavePng(host.m_hWnd, std::string("multicam-") + shape.what + ".png");
        multicam->Close();
        host.DestroyWindow();
    }
}

TEST_F(SystemDeviceTest, PreviewShowsEachPictureWhenItsSoundIsHeard)
{
    UseAlsaConfig("heard", FilePcm(WorkFolder() + "/system-heard.raw"));
    UseMode(400000.0);
    // The main output has to be running before the preview is opened, since the preview takes its
    // delay from the sound that is queued there.
    ASSERT_EQ(main_->Open(&manager_, nullptr), 0);
    ASSERT_EQ(main_->Start(), 0);
    ASSERT_TRUE(WaitForVideoFrames(3));
    const int late = Counters().latencyFrames;
    // Relies on SetUp having cleared the settings, so that the default buffer of three frames
    // applies.
    EXPECT_EQ(late, 2) << "a buffer of three frames keeps two queued ahead of the one playing";

    UiTestApp app;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "UiWindow", "Preview", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr));
    MixDevice* preview = manager_.previewVideo;
    ASSERT_EQ(preview->Open(&manager_, host.m_hWnd), 0);
    ASSERT_EQ(preview->Start(), 0);
    // Different from one another and from black, so the shown pixel tells which frame it came
    // from.
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int frame = 0; frame < 4; ++frame) {
        Picture picture(160, 90, colours[frame]);
        preview->Deliver(&picture.buffer, 0, MIXDEV_DELIVER_PREVIEW);
        app.Pump(20);
        const uint32_t shown = UiComposeWindow(host.m_hWnd).pixel(100, 60) & 0xFFFFFF;
        // With a delay of two, frames 0 and 1 leave the window black, frame 2 shows the first
        // colour and frame 3 the second.
        if (frame < late)
            EXPECT_EQ(shown, 0u) << "frame " << frame << " waits for its sound";
        else
            EXPECT_EQ(shown, colours[frame - late] & 0xFFFFFF) << "frame " << frame;
    }
    preview->Close();
    main_->Close();
    host.DestroyWindow();
}

TEST_F(SystemDeviceTest, SettingsDialogChoosesTheDeviceAndBufferThatTheNextStartUses)
{
    UiTestApp app;
    // The answer is registered before ShowSettings opens the dialog, and runs while the dialog is
    // up. A fatal assertion inside leaves only the lambda.
    UiTestHooks::AnswerDialog(kSettingsDialog, IDOK, [&app](CDialog& dialog) {
        app.SavePng(dialog, "system-settings.png");
        auto* device = static_cast<CComboBox*>(dialog.GetDlgItem(kDeviceCombo));
        auto* buffer = static_cast<CComboBox*>(dialog.GetDlgItem(kBufferCombo));
        ASSERT_TRUE(device && buffer);
        EXPECT_GE(device->FindStringExact(-1, "default"), 0) << "the sound system's devices are listed";
        // The entries begin at two frames, so index 1 is three frames and index 0, chosen below,
        // is stored as 2.
        EXPECT_EQ(buffer->GetCurSel(), 1) << "three frames by default";
        // Typed into the box and not picked from the list: a name that is not listed has to be
        // accepted.
        device->SetWindowText("tessaro_missing_card");
        buffer->SetCurSel(0);
        // As a person pressing OK: the dialog's own OK handler saves.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(dialog.GetDlgItem(IDOK)->m_hWnd));
    });
    EXPECT_EQ(main_->ShowSettings(nullptr, 0), 0);
    EXPECT_EQ(RegistryText("sAlsaDevice"), "tessaro_missing_card");
    EXPECT_EQ(RegistryNumber("iBufferFrames"), 2u);

    UiTestHooks::AnswerDialog(kSettingsDialog, IDCANCEL, [](CDialog& dialog) {
        dialog.GetDlgItem(kDeviceCombo)->SetWindowText("something_else");
    });
    // The result tells the two endings apart: 0 for OK, 1 for Cancel.
    EXPECT_EQ(main_->ShowSettings(nullptr, 0), 1);
    EXPECT_EQ(RegistryText("sAlsaDevice"), "tessaro_missing_card") << "a cancelled dialog changes nothing";

    // The next start asks for the chosen device.
    UseAlsaConfig("named", FilePcm(WorkFolder() + "/system-named.raw"));
    CTraceLog log;
    main_->traceLog = &log;
    UseMode(400000.0);
    main_->Open(&manager_, nullptr);
    main_->Start();
    // Frames come although the chosen device is missing, since the timer takes over.
    ASSERT_TRUE(WaitForVideoFrames(2));
    main_->Close();
    main_->traceLog = nullptr;
    CString line;
    ASSERT_TRUE(log.TakeLine(line));
    EXPECT_NE(std::string(static_cast<const char*>(line)).find("tessaro_missing_card"), std::string::npos) << line;

    // A damaged value reads as the default.
    SetRegistryText("sAlsaDevice", "bad\nname");
    UiTestHooks::AnswerDialog(kSettingsDialog, IDCANCEL, [](CDialog& dialog) {
        CString text;
        dialog.GetDlgItem(kDeviceCombo)->GetWindowText(text);
        EXPECT_STREQ(text, "default");
    });
    main_->ShowSettings(nullptr, 0);
}

TEST_F(SystemDeviceTest, TheKernelPlaysATimelineOnItWithEveryFrameHeard)
{
    const std::string file = WorkFolder() + "/system-kernel.raw";
    fs::remove(file);
    UseAlsaConfig("kernel", FilePcm(file));
    // The kernel finds its devices through this global. It points at a member of the fixture, so
    // it has to be reset before the test ends.
    g_pDeviceManager = &manager_;
    auto* kernel = new AppPlayKernel;
    g_pPlayKernel = kernel;
    CDeviceMode output;  // 720 x 576 at 25 frames per second
    std::strcpy(output.deviceName, "System Output");
    output.deviceId = 2;
    ASSERT_EQ(kernel->Init(&output, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kernel->GetVideoOutputDevice(), main_);
    CTimeline timeline;
    timeline.length = 60000;
    kernel->SetTimeline(&timeline);
    // Plays 60 seconds at normal speed, far more than the 2 seconds waited for, so the end of the
    // timeline is never reached.
    kernel->Play(0, 60000, PLAYEND_NONE, 1.0f);
    PlayStatus status;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kernel->GetPlayStatus(&status);
    } while (status.clockMs < 2000 && std::chrono::steady_clock::now() < end);
    EXPECT_GE(status.clockMs, 2000) << "the output's frames drive the clock";
    // Asked while still playing, since it describes the running output.
    EXPECT_EQ(Counters().cardClock, 1);
    kernel->Shutdown();
    // Taken after Shutdown, when no more frames go out, so the counts match the finished file.
    const SystemOutputCounters done = Counters();
    // Cleared before the delete, so the global never points at a kernel that is gone.
    g_pPlayKernel = nullptr;
    delete kernel;
    g_pDeviceManager = nullptr;
    EXPECT_EQ(done.audioFrames, done.videoFrames);
    EXPECT_EQ(done.samplesWritten, done.videoFrames * 1920);
    // Four bytes per sample frame: 50 video frames are 96000 sample frames, or 384000 bytes.
    EXPECT_EQ(int64_t(fs::file_size(file)), done.samplesWritten * 4);
}

// A measurement, not a check: run with --gtest_also_run_disabled_tests.
// Each frame's callback notes when it ran; the last one's time against the
// first one's, less the frames between at 40 ms each, is the drift.
std::atomic<int64_t> g_firstFrameNs{0}, g_lastFrameNs{0}, g_framesTimed{0};

int TimeFrame(MediaBuffer*, int, void*)
{
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    // The post-increment returns the count before this call, so the first time is noted just once.
    // The counters are never reset, so a result is good for one run per process.
    if (g_framesTimed++ == 0) g_firstFrameNs = now;
    g_lastFrameNs = now;
    return 0;
}

TEST_F(SystemDeviceTest, DISABLED_TimerClockDriftOverFiveMinutes)
{
    // With no card to open, the output runs on the timer whose drift is wanted.
    UseAlsaConfig("drift", "    type hw\n    card 97");
    UseMode(400000.0);
    main_->SetVideoOutputCallback(&TimeFrame, nullptr);
    main_->Open(&manager_, nullptr);
    main_->Start();
    const int seconds = std::getenv("SYSTEM_DRIFT_SECONDS") ? std::atoi(std::getenv("SYSTEM_DRIFT_SECONDS")) : 300;
    // The extra 20 ms are half a frame, so the end of the sleep falls between two frames and not
    // on one.
    std::this_thread::sleep_for(std::chrono::seconds(seconds) + std::chrono::milliseconds(20));
    main_->Close();
    main_->SetVideoOutputCallback(nullptr, nullptr);
    const int64_t frames = g_framesTimed;
    const double span = double(g_lastFrameNs - g_firstFrameNs) / 1e9;
    // A number of frames has one interval fewer between them: 7501 frames span 7500 intervals of
    // 0.04 s, so exactly 300 s means no drift.
    const double drift = span / 0.04 - double(frames - 1);
    std::printf("timer clock: %lld frames over %.6f s of wall time, drift %+.4f frames\n", (long long)frames, span, drift);
    EXPECT_LT(std::fabs(drift), 1.0);
}

// A measurement, not a check: a "card" that takes sound a little faster
// than 48 kHz (a pipe to a reader that paces itself) must pull the video
// frames along at its own rate, not the timer's. SYSTEM_CARD_RATE sets the
// card's speed (1.01 by default), SYSTEM_CARD_SECONDS the length.
TEST_F(SystemDeviceTest, DISABLED_VideoFramesFollowTheCardsRate)
{
    const double speed = std::getenv("SYSTEM_CARD_RATE") ? std::atof(std::getenv("SYSTEM_CARD_RATE")) : 1.01;
    const int seconds = std::getenv("SYSTEM_CARD_SECONDS") ? std::atoi(std::getenv("SYSTEM_CARD_SECONDS")) : 30;
    const std::string reader = WorkFolder() + "/paced-reader.py";
    // The reader works out when each byte is due from the total since the start, so an overlong
    // sleep is made up for and errors do not add up.
    std::ofstream(reader) << "import sys, time\n"
                             "rate = float(sys.argv[1]); start = time.monotonic(); total = 0\n"
                             "while True:\n"
                             "    chunk = sys.stdin.buffer.read(4096)\n"
                             "    if not chunk: break\n"
                             "    total += len(chunk)\n"
                             "    wait = start + total / rate - time.monotonic()\n"
                             "    if wait > 0: time.sleep(wait)\n";
    // A file name that begins with a bar makes ALSA's file PCM pipe the sound into that command.
    // The rate is in bytes: 192000 a second at normal speed, 193920 at 1.01.
    UseAlsaConfig("paced", "    type file\n    slave.pcm \"sink\"\n    file \"|python3 " + reader + " " +
                               std::to_string(192000.0 * speed) + "\"\n    format \"raw\"");
    UseMode(400000.0);
    // No callbacks are set; the output counts its frames without them.
    main_->Open(&manager_, nullptr);
    main_->Start();
    ASSERT_TRUE(WaitForVideoFrames(50));  // past the pipe's own buffer
    // The rate comes from the difference of two counts, which leaves out the start, where the
    // empty pipe took sound faster than the reader.
    const int64_t first = Counters().videoFrames;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const int64_t frames = Counters().videoFrames - first;
    // The time is measured and not taken from the sleep, which may run longer than asked.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const SystemOutputCounters done = Counters();
    main_->Close();
    std::printf("card at %.3f x: %.3f video frames a second (timer: 25.000), card clock %d, underruns %d\n", speed,
                double(frames) / elapsed, done.cardClock, done.underruns);
    // A frame either way at the two ends of the window.
    EXPECT_NEAR(double(frames) / elapsed, 25.0 * speed, 2.0 / seconds);
}
