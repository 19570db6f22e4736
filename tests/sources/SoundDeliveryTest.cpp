// Sound from the file source: 48 kHz stereo 16-bit in buffers of one output
// frame, from media of other rates and channel counts, without drift.

#include "model/AppConfig.h"
#include "sources/DecSubgraph.h"
#include "tests/sources/SourceMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

std::string Tone(const std::string& name, int rate, int channels, const std::string& codec) {
    std::string path = testmedia::WorkFolder() + "/" + name;
    if (testmedia::Exists(path)) return path;
    std::string command = "ffmpeg -y -v error -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
                          ":duration=2 -ac " + std::to_string(channels) + " " + codec + " '" + path + "' < /dev/null";
    if (std::system(command.c_str()) != 0) std::remove(path.c_str());
    return path;
}

} // namespace

TEST(SoundDelivery, FramesAlternate1601And1602SamplesAt2997) {
    DecSubgraph source;
    source.m_OutputFrameDuration = 333667.0;
    int64_t total = 0;
    for (int i = 0; i < 30000; ++i) {
        int n = source.NextAudioFrameSamples();
        ASSERT_TRUE(n == 1601 || n == 1602) << n;
        total += n;
    }
    // 30000 frames of 1001/30000 s hold 1001 s of sound: 48,048,000 samples, give or take one.
    EXPECT_NEAR(double(total), 30000.0 * 48000.0 * 333667.0 / 1e7, 1.0);
    DecSubgraph pal;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pal.NextAudioFrameSamples(), 1920);
}

TEST(SoundDelivery, OtherRatesAndChannelsArrive48kStereo) {
    struct Case { const char* label; std::string path; };
    const Case cases[] = {
        {"44.1 kHz mono WAV", Tone("mono44.wav", 44100, 1, "-c:a pcm_s16le")},
        {"22.05 kHz stereo WAV", Tone("stereo22.wav", 22050, 2, "-c:a pcm_s16le")},
        {"48 kHz 5.1 WAV", Tone("six48.wav", 48000, 6, "-c:a pcm_s16le")},
        {"44.1 kHz stereo MP3", Tone("stereo44.mp3", 44100, 2, "-c:a libmp3lame")},
    };
    // The resampler sits in every sound branch without touching the user's setting.
    g_AppConfig.m_MainConfig.iUseQorResampler = 0;
    for (const Case& c : cases) {
        DecSubgraph source;
        ASSERT_EQ(source.Open(c.path.c_str(), 0, 0), 0) << c.label;
        EXPECT_EQ(g_AppConfig.m_MainConfig.iUseQorResampler, 0) << c.label;
        EXPECT_EQ(source.m_AudioStreamCount, 1) << c.label;
        EXPECT_EQ(source.m_VideoStreamCount, 0) << c.label;
        source.Pause();
        source.Seek(4000000, 3000, 0, 0);   // 0.4 s in
        source.Run(1.0f);
        int crossings = 0, peak = 0, frames = 0;
        int16_t previous = 0;
        for (int f = 0; f < 25; ++f) {
            MediaBuffer* out = nullptr;
            ASSERT_EQ(source.GetAudioBuffer(&out), 0) << c.label;
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->audioBytes, 7680) << c.label;
            EXPECT_EQ(out->wave.samplesPerSec, 48000u);
            EXPECT_EQ(out->wave.channels, 2);
            EXPECT_EQ(out->wave.bitsPerSample, 16);
            const int16_t* pcm = reinterpret_cast<const int16_t*>(out->data);
            if (out == &source.m_AudioOut) ++frames;
            for (int i = 0; i < out->audioBytes / 4; ++i) {
                int16_t left = pcm[2 * i];
                peak = std::max(peak, std::abs(int(left)));
                // The first frame after a seek may hold a decoder's warm-up (MP3); it is not counted.
                if (f > 0 && (left >= 0) != (previous >= 0)) ++crossings;
                previous = left;
            }
            source.ReleaseAudioBuffer();
        }
        EXPECT_EQ(frames, 25) << c.label;
        EXPECT_GT(peak, 1000) << c.label;
        // 24 frames (0.96 s) of a 440 Hz tone cross zero about 845 times: nothing lost, nothing doubled.
        EXPECT_NEAR(crossings, 845, 12) << c.label;
    }
}

TEST(SoundDelivery, PausedSourcePlaysSilenceAndSpeedDropsSound) {
    DecSubgraph source;
    ASSERT_EQ(source.Open(Tone("mono44.wav", 44100, 1, "-c:a pcm_s16le").c_str(), 0, 0), 0);
    source.Pause();
    MediaBuffer* out = nullptr;
    ASSERT_EQ(source.GetAudioBuffer(&out), 0);
    EXPECT_EQ(out, &source.m_AudioSilence);
    EXPECT_EQ(out->audioBytes, 7680);
    source.ReleaseAudioBuffer();
    source.Run(2.0f);
    ASSERT_EQ(source.GetAudioBuffer(&out), 0);
    EXPECT_EQ(out, &source.m_AudioSilence);
    source.ReleaseAudioBuffer();
}
