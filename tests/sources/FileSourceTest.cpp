// The file source on real media: open, pause, seek frame-exact, cue, run,
// end of media, offline files, and stopping while the graph delivers.

#include "kernel/CompPlayerBind.h"
#include "model/Component.h"
#include "sources/DecSubgraph.h"
#include "tests/sources/SourceMedia.h"

#include <gtest/gtest.h>

#include <thread>

using sourcemedia::Counted;
using sourcemedia::FrameOf;

namespace {

std::string H264() { return Counted("count.mp4", "25", 50, "-c:v libx264 -g 12 -bf 2 -crf 12 -pix_fmt yuv420p"); }
std::string Mkv() { return Counted("count.mkv", "25", 50, "-c:v libx264 -g 12 -bf 2 -crf 12 -pix_fmt yuv420p"); }
std::string Mpeg2() { return Counted("count.ts", "25", 50, "-c:v mpeg2video -g 12 -bf 2 -q:v 2 -f mpegts"); }

// A source opened on a file at the project size given (0: the media's size).
struct OpenSource {
    DecSubgraph source;
    int opened;
    explicit OpenSource(const std::string& path, int width = 64, int height = 48, double frame = 400000.0) {
        source.m_ProjectWidth = width;
        source.m_ProjectHeight = height;
        source.m_OutputFrameDuration = frame;
        opened = source.Open(path.c_str(), 0, 0);
    }
    // The frame number shown in the picture's centre, or -1 without a picture.
    int Frame() {
        MediaBuffer* out = nullptr;
        if (source.GetVideoFrame(&out, 0, 0, 0, 0, 0) != 0 || !out) return -1;
        const uint8_t* centre = out->data + (size_t(out->height / 2) * out->width + out->width / 2) * 4;
        int frame = FrameOf(centre);
        source.ReleaseVideoFrame();
        return frame;
    }
    int FrameAfterSeek(int64_t target) {
        source.Seek(target, 3000, 0, 0);
        return Frame();
    }
};

} // namespace

TEST(FileSource, OpensAndCountsItsBranches) {
    OpenSource s(Counted("count_av.mp4", "25", 25, "-c:v libx264 -c:a aac", true));
    ASSERT_EQ(s.opened, 0);
    EXPECT_EQ(s.source.m_VideoStreamCount, 1);
    EXPECT_EQ(s.source.m_AudioStreamCount, 1);
    EXPECT_NEAR(double(s.source.m_MediaDuration), 10000000.0, 500000.0);
    EXPECT_NEAR(s.source.m_MediaFrameDuration, 40.0, 0.01);
    EXPECT_EQ(s.source.GetState(), SOURCE_STOPPED);
    EXPECT_EQ(s.source.Open(s.source.m_MediaPath, 0, 0), 0);   // a second open starts no second thread
}

TEST(FileSource, PausedSeekShowsTheFrameUnderTheTimeAsked) {
    struct Case { const char* label; std::string (*make)(); };
    const Case cases[] = {{"H.264 with B-frames in MP4", H264}, {"MPEG-2 in a transport stream", Mpeg2},
                         {"H.264 in MKV", Mkv}};
    for (const Case& c : cases) {
        OpenSource s(c.make());
        ASSERT_EQ(s.opened, 0) << c.label;
        ASSERT_EQ(s.source.Pause(), 0);
        // Forwards and backwards across GOP boundaries, on a frame's start and inside it.
        const int frames[] = {0, 13, 11, 24, 25, 37, 12, 49, 1};
        for (int k : frames) {
            EXPECT_EQ(s.FrameAfterSeek(int64_t(k) * 400000), k) << c.label << " start of frame " << k;
            EXPECT_EQ(s.FrameAfterSeek(int64_t(k) * 400000 + 200000), k) << c.label << " inside frame " << k;
        }
        EXPECT_EQ(s.source.GetState(), SOURCE_PAUSED);
    }
}

TEST(FileSource, RunDeliversEveryFrameInStepWithTheOutput) {
    OpenSource s(H264());
    ASSERT_EQ(s.opened, 0);
    s.source.Pause();
    ASSERT_EQ(s.FrameAfterSeek(10 * 400000), 10);
    ASSERT_EQ(s.source.Run(1.0f), 0);
    for (int k = 10; k < 30; ++k) EXPECT_EQ(s.Frame(), k) << "output frame " << k - 10;
}

TEST(FileSource, OutputOfAnotherRateRepeatsOrDropsByTime) {
    // 25 fps media on a 50 fps output: each picture twice; on a 12.5 fps output every other one.
    struct Case { double frame; int step2; };
    const Case cases[] = {{200000.0, 1}, {800000.0, 4}};
    for (const Case& c : cases) {
        OpenSource s(H264(), 64, 48, c.frame);
        ASSERT_EQ(s.opened, 0);
        s.source.Pause();
        ASSERT_EQ(s.FrameAfterSeek(0), 0);
        s.source.Run(1.0f);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Frame(), i * c.step2 / 2) << c.frame << " output frame " << i;
    }
}

TEST(FileSource, CueSeeksToTheClipTimeWithInPointAndSpeed) {
    OpenSource s(H264());
    ASSERT_EQ(s.opened, 0);
    CComponent clip;
    CompPlayerBind bind;
    // The clip starts at 1 s on the timeline, 8 frames into the media, 20 frames long.
    bind.start = 1000;
    bind.end = 1800;
    bind.startFrame = 25;
    bind.endFrame = 45;
    bind.sourceIn = 320;
    bind.duration = 800;
    struct Case { float speed; double time; int frame; int cued; };
    const Case cases[] = {
        {1.0f, 1000, 8, 1},   // its first frame
        {1.0f, 1400, 18, 1},
        {1.0f, 1760, 27, 1},  // its last frame: the frame itself, not one further
        {2.0f, 1200, 18, 1},  // twice the speed: media runs twice as fast from the in-point
        {1.0f, 400, 8, 0},    // before the clip: its first frame
        {1.0f, 2400, 28, 0},  // after it: where it ends
    };
    for (const Case& c : cases) {
        clip.speed = c.speed;
        bind.cued = 0;
        bind.end = c.speed == 1.0f ? 1800 : 1400;
        bind.endFrame = c.speed == 1.0f ? 45 : 35;
        ASSERT_EQ(s.source.Cue(&clip, &bind, c.time), 0);
        s.source.Seek(s.source.m_SeekTarget, 3000, 0, 0);
        EXPECT_EQ(s.Frame(), c.frame) << "speed " << c.speed << " at " << c.time;
        EXPECT_EQ(bind.cued, c.cued) << "speed " << c.speed << " at " << c.time;
    }
}

TEST(FileSource, ReversePlayIsRefused) {
    OpenSource s(H264());
    ASSERT_EQ(s.opened, 0);
    CComponent clip;
    clip.reverse = 1;
    CompPlayerBind bind;
    bind.end = 2000;
    bind.endFrame = 50;
    bind.duration = 2000;
    EXPECT_EQ(s.source.Cue(&clip, &bind, 100), -1);
    EXPECT_EQ(s.source.Run(1.0f), -1);
}

TEST(FileSource, EndOfMediaHoldsTheLastPicture) {
    OpenSource s(Counted("short.mp4", "25", 5, "-c:v libx264 -pix_fmt yuv420p"));
    ASSERT_EQ(s.opened, 0);
    s.source.Pause();
    ASSERT_EQ(s.FrameAfterSeek(0), 0);
    s.source.Run(1.0f);
    int last = -1;
    for (int i = 0; i < 10; ++i) last = s.Frame();
    EXPECT_EQ(last, 4);
    EXPECT_EQ(s.source.m_VideoEosCount, 100);
    // Run after the end does not run again; a seek clears the end.
    EXPECT_EQ(s.source.Run(1.0f), 0);
    EXPECT_EQ(s.source.m_VideoEosCount, 99);
    s.source.Seek(0, 3000, 0, 0);
    EXPECT_EQ(s.source.m_VideoEosCount, 0);
}

TEST(FileSource, OfflineFilePlaysItsPlaceholder) {
    std::string missing = testmedia::WorkFolder() + "/not-there.mp4";
    OpenSource s(missing, 320, 180);
    ASSERT_EQ(s.opened, 0);
    EXPECT_EQ(s.source.m_Offline, 1);
    EXPECT_EQ(s.source.m_VideoStreamCount, 1);
    CComponent clip;
    CompPlayerBind bind;
    bind.end = 1000;
    bind.endFrame = 25;
    EXPECT_EQ(s.source.Cue(&clip, &bind, 0), 0);
    EXPECT_EQ(s.source.Run(1.0f), 0);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(s.source.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 320);
    EXPECT_EQ(out->height, 180);
    EXPECT_EQ(out->data[3], 0xFF);
    s.source.ReleaseVideoFrame();
    MediaBuffer* sound = nullptr;
    EXPECT_EQ(s.source.GetAudioBuffer(&sound), 0);
}

TEST(FileSource, DamagedFileIsReportedAndLeavesNoGraph) {
    std::string damaged = testmedia::Bytes("damaged.mp4", 4096, 7);
    OpenSource s(damaged);
    EXPECT_EQ(s.opened, DECSUB_OPEN_NO_GRAPH);
    EXPECT_EQ(s.source.graph, nullptr);
    EXPECT_EQ(s.source.m_VideoStreamCount, 0);
    EXPECT_EQ(s.source.Run(1.0f), -1);
    EXPECT_EQ(s.source.Seek(0, 0, 0, 0), -1);
    EXPECT_EQ(s.source.GetState(), SOURCE_STOPPED);
}

TEST(FileSource, CommandsAreServedInOrder) {
    OpenSource s(H264());
    ASSERT_EQ(s.opened, 0);
    // Run, then pause at once: the source ends paused, not running.
    s.source.Run(1.0f);
    s.source.PauseAsync();
    for (int i = 0; i < 100 && s.source.GetState() != SOURCE_PAUSED; ++i) Sleep(10);
    Sleep(50);
    EXPECT_EQ(s.source.GetState(), SOURCE_PAUSED);
    EXPECT_EQ(s.source.m_LastState, SOURCE_PAUSED);
    int64_t current = -1, stop = -1;
    s.source.Seek(12 * 400000, 3000, 0, 0);
    EXPECT_EQ(s.source.GetPositions(&current, &stop), 0);
    // The answer belongs to this request, or the values noted before it.
    EXPECT_TRUE(current == 12 * 400000 || current == 0) << current;
}

TEST(FileSource, StopWhileTheGraphDelivers) {
    for (int round = 0; round < 3; ++round) {
        auto s = std::make_unique<OpenSource>(Counted("count_av.mp4", "25", 25, "-c:v libx264 -c:a aac", true));
        ASSERT_EQ(s->opened, 0);
        s->source.Pause();
        s->source.Seek(0, 3000, 0, 0);
        s->source.Run(1.0f);
        std::atomic<bool> done{false};
        std::thread mixer([&] {
            while (!done) {
                MediaBuffer* out = nullptr;
                if (s->source.GetVideoFrame(&out, 0, 0, 0, 0, 0) == 0) s->source.ReleaseVideoFrame();
                MediaBuffer* sound = nullptr;
                if (s->source.GetAudioBuffer(&sound) == 0) s->source.ReleaseAudioBuffer();
            }
        });
        Sleep(DWORD(20 * round));
        s->source.RequestStop();
        EXPECT_EQ(s->source.Close(), 0);
        done = true;
        mixer.join();
        s.reset();
    }
}
