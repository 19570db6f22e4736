// The live source driven as a device plug-in drives it: pictures through the
// registered callback reaching the video mixer's request with the clip's
// effects, sound through a FIFO without loss or drift, and callbacks that
// come after the source is gone.

#include "kernel/DeviceManager.h"
#include "model/Effect.h"
#include "platform/dshow/MediaSample.h"
#include "platform/imageconverter/ImageConverter.h"
#include "sources/LiveSubgraph.h"
#include "sources/DShowHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class ConverterLibrary : public ::testing::Environment {
public:
    void SetUp() override { InitConverterLib(); }
    void TearDown() override { ReleaseConverterLib(); }
};
::testing::Environment* const g_library = ::testing::AddGlobalTestEnvironment(new ConverterLibrary);

// What the device's registration fills: RGB32 pictures of w x h, 48 kHz stereo sound.
void DescribeDevice(LiveSubgraph& s, int w, int h) {
    auto* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    std::memset(info, 0, sizeof(*info));
    info->bmiHeader.biWidth = w;
    info->bmiHeader.biHeight = h;
    info->bmiHeader.biBitCount = 32;
    info->bmiHeader.biPlanes = 1;
    s.m_VideoType.majortype = MEDIATYPE_Video;
    s.m_VideoType.subtype = MEDIASUBTYPE_RGB32;
    s.m_VideoType.formattype = FORMAT_VideoInfo;
    s.m_VideoType.cbFormat = sizeof(*info);
    s.m_VideoType.pbFormat = reinterpret_cast<BYTE*>(info);
    auto* wave = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    *wave = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    s.m_AudioType.majortype = MEDIATYPE_Audio;
    s.m_AudioType.subtype = MEDIASUBTYPE_PCM;
    s.m_AudioType.formattype = FORMAT_WaveFormatEx;
    s.m_AudioType.cbFormat = sizeof(*wave);
    s.m_AudioType.pbFormat = reinterpret_cast<BYTE*>(wave);
    // The input stands open: the test plays the device.
    s.m_InputMissing = 0;
    s.m_VideoStreamCount = 1;
    s.m_AudioStreamCount = 1;
}

struct Sample {
    std::shared_ptr<dshow::BufferPool> pool = std::make_shared<dshow::BufferPool>();
    dshow::MediaSample* sample;
    Sample(size_t bytes, int64_t start) : sample(dshow::MediaSample::Create(bytes, pool)) {
        sample->SetTimes(start, start + 400000);
    }
    ~Sample() { sample->Release(); }
    uint8_t* Data() { return sample->Data(); }
};

} // namespace

TEST(LiveSource, WithoutADeviceTheInputIsMissingAndPlaysSilence) {
    g_pDeviceManager = nullptr;
    LiveSubgraph s;
    EXPECT_EQ(s.Run(1.0f), -1);   // before Open: nothing registered
    ASSERT_EQ(s.Open("live", 0, 0), 0);
    EXPECT_EQ(s.m_InputMissing, 1);
    EXPECT_EQ(s.Run(1.0f), 0);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(s.GetAudioBuffer(&out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->audioBytes, 7680);
    for (int i = 0; i < out->audioBytes; ++i) ASSERT_EQ(out->data[i], 0);
    s.SetReverse(1);
    EXPECT_EQ(s.m_Reverse, 0);
}

TEST(LiveSource, PicturesReachTheMixerAtTheProjectSizeWithTheClipsEffects) {
    LiveSubgraph s;
    s.m_ProjectWidth = 16;
    s.m_ProjectHeight = 12;
    ASSERT_EQ(s.Open("live", 0, 0), 0);
    DescribeDevice(s, 32, 24);
    CEffect* invert = new CEffect();
    invert->type = 16;
    invert->AddKeyGroup("amount", 0, 100, 100, 100);
    s.m_Effects.Add(invert);
    s.Run(1.0f);
    Sample picture(32 * 24 * 4, 0);
    for (int i = 0; i < 32 * 24; ++i) std::memcpy(picture.Data() + 4 * i, "\x64\x64\x64\xff", 4);
    ASSERT_EQ(LiveVideoCallback(picture.sample, 0, &s), 0);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(s.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(out->width, 16);
    EXPECT_EQ(out->height, 12);
    EXPECT_EQ(out->data[(6 * 16 + 8) * 4 + 1], 255 - 100);
    s.ReleaseVideoFrame();
    // A sample shorter than its picture is refused.
    picture.sample->SetActualDataLength(100);
    EXPECT_EQ(LiveVideoCallback(picture.sample, 0, &s), -1);
}

TEST(LiveSource, SoundPassesAFifoWithoutLossAndDropsOnlyTheOldestWhenTheDeviceRunsAhead) {
    LiveSubgraph s;
    ASSERT_EQ(s.Open("live", 0, 0), 0);
    DescribeDevice(s, 16, 12);
    s.Run(1.0f);
    // Device blocks of 1000 bytes (250 stereo samples), numbered sample by sample.
    int16_t next = 0;
    auto deliver = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            Sample sound(1000, 0);
            auto* pcm = reinterpret_cast<int16_t*>(sound.Data());
            for (int i = 0; i < 250; ++i) pcm[2 * i] = pcm[2 * i + 1] = next++;
            ASSERT_EQ(LiveAudioCallback(sound.sample, 0, &s), 0);
        }
    };
    auto firstOfFrame = [&]() {
        MediaBuffer* out = nullptr;
        EXPECT_EQ(s.GetAudioBuffer(&out), 0);
        auto* pcm = reinterpret_cast<int16_t*>(out->data);
        for (int i = 1; i < out->audioBytes / 4; ++i) EXPECT_EQ(pcm[2 * i], int16_t(pcm[0] + i)) << i;
        return pcm[0];
    };
    // Blocks that do not line up with the output frames: every sample arrives once, in order.
    deliver(8);   // 2000 samples: one frame of 1920 and the start of the next
    EXPECT_EQ(firstOfFrame(), 0);
    deliver(8);
    EXPECT_EQ(firstOfFrame(), 1920);
    // The device runs far ahead: the FIFO keeps the newest second.
    deliver(200);
    EXPECT_EQ(s.FifoBytes(), size_t(LiveSubgraph::kFifoFrames) * 7680);
    int16_t expected = int16_t(next - LiveSubgraph::kFifoFrames * 1920);
    EXPECT_EQ(firstOfFrame(), expected);
}

TEST(LiveSource, CallbacksAfterTheSourceIsGoneAreIgnored) {
    auto* s = new LiveSubgraph();
    ASSERT_EQ(s->Open("live", 0, 0), 0);
    DescribeDevice(*s, 16, 12);
    void* stale = s;
    delete s;
    Sample picture(16 * 12 * 4, 0);
    EXPECT_EQ(LiveVideoCallback(picture.sample, 0, stale), 0);
    EXPECT_EQ(LiveAudioCallback(picture.sample, 0, stale), 0);
    EXPECT_EQ(LiveVideoCallback(picture.sample, 0, nullptr), 0);
}
