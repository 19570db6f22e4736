// The audio mixer's laws and its hand-over to the device.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "kernel/MultiGraphAudioMixer.h"

TEST(AudioMixer, GainAndMeterLaws)
{
    // Source and master scales run in opposite directions: a source is at unity at 80 and silent
    // at 0, while the master is at unity at 0 and silent at 100.
    EXPECT_FLOAT_EQ(SourceGain(80), 1.0f);
    EXPECT_FLOAT_EQ(SourceGain(0), 0.0f);
    EXPECT_NEAR(SourceGain(40), 0.0105, 0.0005);
    EXPECT_NEAR(SourceGain(100), 8.6, 0.1);
    EXPECT_FLOAT_EQ(MasterGain(0), 1.0f);
    EXPECT_FLOAT_EQ(MasterGain(100), 0.0f);
    EXPECT_EQ(MeterOf(0), INT_MIN) << "silence is the lowest meter value, not an undefined one";
    EXPECT_EQ(MeterOf(-5), INT_MIN);
    EXPECT_EQ(MeterOf(1), -60);
}

namespace {

// Wraps the samples without copying them, so the vector must outlive the buffer and must not be
// resized. The wave fields agree with each other: 2 channels of 16 bits give 4 bytes a frame, and
// 48000 frames a second give 192000 bytes.
void Stereo(MediaBuffer& buffer, std::vector<int16_t>& samples)
{
    buffer.data = reinterpret_cast<uint8_t*>(samples.data());
    buffer.audioBytes = int32_t(samples.size() * 2);
    buffer.byteSize = buffer.audioBytes;
    buffer.wave = {1, 2, 48000, 192000, 4, 16};
}

}  // namespace

TEST(AudioMixer, ADevicePeriodThatDoesNotMatchNeitherDropsNorRepeatsSound)
{
    MultiGraphAudioMixer mixer;
    std::vector<int16_t> mixed(2 * 1000);
    // Both channels of frame n hold n + 1, so a value read from the device tells which mixed frame
    // it came from.
    for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = int16_t(i / 2 + 1);
    MediaBuffer mix;
    Stereo(mix, mixed);

    std::vector<int16_t> device(2 * 800, -1);
    MediaBuffer sample;
    Stereo(sample, device);
    ASSERT_EQ(mixer.RenderToDevice(&mix, &sample, 0), 0);
    EXPECT_EQ(device[0], 1);
    EXPECT_EQ(device[2 * 799], 800);

    // The next period starts with what did not fit, then silence, never the old samples.
    std::vector<int16_t> nothing;
    MediaBuffer empty;
    Stereo(empty, nothing);
    // Refilling with -1 proves that the zeros expected from frame 200 on were written by the
    // mixer.
    std::fill(device.begin(), device.end(), -1);
    ASSERT_EQ(mixer.RenderToDevice(&empty, &sample, 0), 0);
    EXPECT_EQ(device[0], 801);
    EXPECT_EQ(device[2 * 199], 1000);
    EXPECT_EQ(device[2 * 200], 0);
    EXPECT_EQ(device[2 * 799 + 1], 0);
    EXPECT_EQ(mixer.RenderToDevice(&mix, nullptr, 0), -1);
}
