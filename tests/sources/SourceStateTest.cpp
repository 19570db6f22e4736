/*
 * Checks the state that sources and mixers have in common, with no graph, file or device behind
 * them. The source class used here overrides the required methods with ones that do nothing, so
 * the results come from MixSource itself. Tests often write public fields directly and read them
 * back through the getters. GetLevels and GetAudioMeters remember what they last gave, so the
 * order and number of reads matter. Mixers receive a source as an id made of object and serial,
 * and the tests check both what is returned and what the layer then holds.
 */
#include "kernel/MultiGraphMixer.h"
#include "sources/MixSource.h"

#include <gtest/gtest.h>

namespace {

// A source with nothing behind it: the common state and the base operations.
class PlainSource : public MixSource {
public:
    explicit PlainSource(SourceKind kind = SOURCE_KIND_FILE) : MixSource(kind) {}
    int Open(const char*, int, int) override { return 0; }
    int Close() override { return 0; }
    int OnVideoSample(IMediaSample*, int) override { return 0; }
    int OnAudioSample(IMediaSample*, int) override { return 0; }
};

class PlainMixer : public MultiGraphMixer {
public:
    explicit PlainMixer(MixerKind k) { kind = k; }
};

} // namespace

TEST(SourceState, SerialsFollowEachOtherAndStay) {
    PlainSource a, b;
    // The serials come from one running count, so no other source may be created between a and b.
    EXPECT_EQ(b.GetSourceId().serial, a.GetSourceId().serial + 1);
    EXPECT_EQ(a.GetSourceId().object, &a);
    a.Run(2.0f);
    EXPECT_EQ(a.GetSourceId().serial + 1, b.GetSourceId().serial);
}

TEST(SourceState, LevelsAndChannelsStoreWhatTheyMay) {
    PlainSource s;
    s.SetLevels(-5, 120);
    int l = -1, r = -1;
    EXPECT_EQ(s.GetLevel(0, &l), 0);
    EXPECT_EQ(s.GetLevel(1, &r), 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 120);
    // Channel 2 is refused, while a level of -1 is accepted but changes nothing: the reads below
    // still give 0 and 120.
    EXPECT_EQ(s.SetLevel(2, 7), -1);
    EXPECT_EQ(s.SetLevel(-1, 7), 0);
    s.GetLevel(0, &l);
    s.GetLevel(1, &r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 120);
    EXPECT_EQ(s.SetChannelParams(2, 1, 1, 50.0f), -1);
    EXPECT_EQ(s.SetChannelParams(1, 1, 1, 50.0f), 0);
    int pe0, pe1, m0, m1;
    float p0, p1;
    s.GetChannelParams(&pe0, &pe1, &m0, &m1, &p0, &p1);
    EXPECT_EQ(pe1, 1);
    EXPECT_EQ(m1, 1);
    // The value goes in as a percentage and is kept as a fraction, so 50 becomes 0.5.
    EXPECT_FLOAT_EQ(p1, 0.5f);
    EXPECT_EQ(pe0, 0);
}

TEST(SourceState, ADropToSilenceShowsOnTheThirdRead) {
    PlainSource s;
    s.m_RangeStart = 0;
    s.m_VideoOutputTime = 5000000;   // well past the range start
    int l, r;
    // This read is needed: it makes 80 the level last handed out, which the next two reads hold
    // before the drop to 0 shows.
    s.GetLevels(&l, &r);
    EXPECT_EQ(l, 80);
    s.SetLevels(0, 0);
    const int expected[] = {80, 80, 0};
    for (int want : expected) {
        s.GetLevels(&l, &r);
        EXPECT_EQ(l, want);
        EXPECT_EQ(r, want);
    }
    // Just after the range start, or while scrubbing, silence comes at once.
    PlainSource early;
    early.GetLevels(&l, &r);
    early.SetLevels(0, 0);
    early.GetLevels(&l, &r);
    EXPECT_EQ(l, 0);
    PlainSource scrub;
    scrub.m_VideoOutputTime = 5000000;
    scrub.SetScrubbing(1);
    scrub.GetLevels(&l, &r);
    scrub.SetLevels(0, 0);
    scrub.GetLevels(&l, &r);
    EXPECT_EQ(l, 0);
}

TEST(SourceState, MetersGiveSaturationSinceTheLastRead) {
    PlainSource s;
    s.m_Channels[0].saturatedL = 3;
    s.m_Channels[0].saturatedR = 1;
    int sl, sr;
    s.GetAudioMeters(nullptr, nullptr, &sl, &sr);
    EXPECT_EQ(sl, 3);
    EXPECT_EQ(sr, 1);
    s.GetAudioMeters(nullptr, nullptr, &sl, &sr);
    EXPECT_EQ(sl, 0);
    EXPECT_EQ(sr, 0);
    // The counters only grow, and a read gives the growth since the one before. The last left read
    // saw 3, so 5 gives 2; the call with a null left output does not move that mark.
    s.m_Channels[0].saturatedL = 5;
    s.GetAudioMeters(nullptr, nullptr, nullptr, &sr);   // a null output keeps its read count
    s.GetAudioMeters(nullptr, nullptr, &sl, nullptr);
    EXPECT_EQ(sl, 2);
}

TEST(SourceState, QuantizeRoundsAHalfFrameDown) {
    PlainSource s;
    // Half of the 400000 frame is 200000, but rounding up starts only at 200040. A frame duration
    // of 0 returns the time unchanged.
    EXPECT_EQ(s.QuantizeToFrame(200039), 0);
    EXPECT_EQ(s.QuantizeToFrame(200040), 400000);
    s.m_OutputFrameDuration = 0;
    EXPECT_EQ(s.QuantizeToFrame(123.5), 123.5);
}

TEST(SourceState, BaseFrameRequestsHandOutNothing) {
    PlainSource s;
    MediaBuffer dummy;
    // Starts as a real address, so the null found afterwards must have been written by the call.
    MediaBuffer* out = &dummy;
    EXPECT_EQ(s.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(out, nullptr);
    out = &dummy;
    EXPECT_EQ(s.GetAudioBuffer(&out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(SourceState, OfflineVideoGetsAPlaceholderStream) {
    struct Case { int category; int video; };
    const Case cases[] = {{1, 1}, {2, 1}, {6, 1}, {3, 0}, {0, 0}};
    for (const Case& c : cases) {
        PlainSource s;
        s.SetOffline(c.category);
        EXPECT_EQ(s.m_Offline, 1);
        EXPECT_EQ(s.m_VideoStreamCount, c.video) << c.category;
        EXPECT_EQ(s.m_OfflineWithVideo, c.video) << c.category;
    }
}

TEST(MixerBase, AttachSourceHonoursLayersAndStreams) {
    PlainMixer audio(MIXER_KIND_AUDIO);
    audio.AddLayer();
    audio.AddLayer();
    EXPECT_EQ(audio.activeLayerCount, 2);
    audio.outputMode.width = 1920;
    audio.outputMode.height = 1080;
    audio.outputMode.frameDuration = 333667;
    PlainSource withSound, silent, transition(SOURCE_KIND_TRANSITION);
    withSound.m_AudioStreamCount = 1;
    // Attaching returns 0 even when nothing is added: an audio mixer passes over a source without
    // sound, yet takes a transition that has none.
    EXPECT_EQ(audio.AttachSource(silent.GetSourceId(), 0), 0);
    EXPECT_EQ(audio.GetLayer(0)->GetSourceCount(), 0);
    EXPECT_EQ(audio.AttachSource(transition.GetSourceId(), 0), 0);
    EXPECT_EQ(audio.GetLayer(0)->GetSourceCount(), 1);
    // Layers 2 and -1 do not exist, so the source is placed nowhere, but it still receives the
    // mixer's picture size and frame duration.
    EXPECT_EQ(audio.AttachSource(withSound.GetSourceId(), 2), 0);
    EXPECT_EQ(audio.AttachSource(withSound.GetSourceId(), -1), 0);
    EXPECT_EQ(audio.GetLayer(1)->GetSourceCount(), 0);
    EXPECT_EQ(withSound.m_ProjectWidth, 1920);
    EXPECT_EQ(withSound.m_OutputFrameDuration, 333667.0);
    EXPECT_EQ(audio.AttachSource(withSound.GetSourceId(), 1), 0);
    EXPECT_EQ(audio.GetLayer(1)->GetSourceCount(), 1);
    EXPECT_EQ(audio.AttachSource(SourceId{}, 0), -1);

    SourceId stale = withSound.GetSourceId();
    // Same object, other serial: the address alone must not match, since a new source may get the
    // address of a deleted one.
    stale.serial += 1000;
    EXPECT_FALSE(audio.GetLayer(1)->RemoveSource(stale));
    audio.DetachSource(withSound.GetSourceId());
    EXPECT_EQ(audio.GetLayer(1)->GetSourceCount(), 0);
    audio.RemoveAllLayers();
    EXPECT_EQ(audio.GetLayerCount(), 0);
    EXPECT_EQ(audio.activeLayerCount, 0);
}

TEST(MixerBase, MediaBufferResetAndIntPower) {
    MediaBuffer b;
    b.width = 5;
    b.stopTime = 9;
    b.Reset();
    EXPECT_EQ(b.sampleRate, 44100);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.stopTime, 0);
    // The float is widened before multiplying, so the expected value must start from 0.908f too;
    // the double 0.908 is a slightly different number.
    EXPECT_DOUBLE_EQ(IntPower(0.908f, -2), 1.0 / (double(0.908f) * double(0.908f)));
    EXPECT_DOUBLE_EQ(IntPower(3.0f, 0), 1.0);
    EXPECT_DOUBLE_EQ(IntPower(2.0f, 10), 1024.0);
}

TEST(MixerBase, AttachingAnUnknownDeviceFails) {
    PlainMixer video(MIXER_KIND_VIDEO);
    EXPECT_EQ(video.AttachOutputDevice(nullptr, nullptr), -1);
    // The failing path must let go of the lock as well, or the next user of the device would wait
    // on it.
    EXPECT_FALSE(video.deviceLock.IsBusy());
}
