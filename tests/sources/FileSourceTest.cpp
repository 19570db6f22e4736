// The file source on real media: open, pause, seek frame-exact, cue, run,
// end of media, offline files, and stopping while the graph delivers.

#include "kernel/CompPlayerBind.h"
#include "model/Component.h"
#include "model/SystemUtils.h"
#include "model/TraceLog.h"
#include "monitor/ThumbnailServer.h"
#include "platform/gdiplus/GdiPlus.h"
#include "res/Resources.h"
#include "sources/DecSubgraph.h"
#include "tests/sources/SourceMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <cmath>
#include <atomic>
#include <chrono>
#include <thread>

using sourcemedia::Counted;
using sourcemedia::FrameOf;

namespace {

std::string H264() { return Counted("count.mp4", "25", 50, "-c:v libx264 -g 12 -bf 2 -crf 12 -pix_fmt yuv420p"); }
std::string Mkv() { return Counted("count.mkv", "25", 50, "-c:v libx264 -g 12 -bf 2 -crf 12 -pix_fmt yuv420p"); }
std::string Mpeg2Ntsc() {
    return Counted("count2997.ts", "30000/1001", 50, "-c:v mpeg2video -g 15 -bf 2 -q:v 2 -f mpegts");
}
std::string Mpeg2() { return Counted("count.ts", "25", 50, "-c:v mpeg2video -g 12 -bf 2 -q:v 2 -f mpegts"); }

// A source opened on a file at the project size given (0: the media's size).
struct OpenSource {
    DecSubgraph source;
    int opened;
    explicit OpenSource(const std::string& path, int width = 64, int height = 48, double frame = 400000.0) {
        source.m_ProjectWidth = width;
        source.m_ProjectHeight = height;
        source.m_OutputFrameDuration = frame;
        // The long hand-off waits of a movie output: a slow machine makes a test slower, not wrong.
        source.m_LongWait = 1;
        opened = source.Open(path.c_str(), 0, 0);
    }
    // The frame number shown in the picture's centre, or -1 without a picture.
    int Frame() {
        MediaBuffer* out = nullptr;
        if (source.GetVideoFrame(&out, 0, 0, 0, 0, 0) != 0 || !out) return -1;
        const std::vector<uint8_t> picture = sourcemedia::PictureOf(*out);
        const uint8_t* centre = picture.data() + (size_t(out->height / 2) * out->width + out->width / 2) * 4;
        int frame = FrameOf(centre);
        source.ReleaseVideoFrame();
        return frame;
    }
    int FrameAfterSeek(int64_t target) {
        source.Seek(target, 3000, 0, 0);
        source.WaitForPicture(3000);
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

// The blocks are made when the source opens: the first picture, which the
// mixer waits for, lays nothing out.
TEST(FileSource, PictureBlocksAreMadeAtOpenNotAtTheFirstPicture) {
    OpenSource s(H264());
    ASSERT_EQ(s.opened, 0);
    const int32_t made = GetAllocBuffersCount();
    ASSERT_EQ(s.source.Pause(), 0);
    EXPECT_EQ(s.FrameAfterSeek(5 * 400000), 5);
    ASSERT_EQ(s.source.Run(1.0f), 0);
    for (int k = 5; k < 10; ++k) EXPECT_EQ(s.Frame(), k);
    EXPECT_EQ(GetAllocBuffersCount(), made);
}

TEST(FileSource, PausedSeekShowsTheFrameUnderTheTimeAsked) {
    struct Case { const char* label; std::string (*make)(); double frame; };
    const Case cases[] = {
        {"H.264 with B-frames in MP4", H264, 400000.0},
        {"MPEG-2 in a transport stream", Mpeg2, 400000.0},
        {"H.264 in MKV", Mkv, 400000.0},
        {"MPEG-2 at 29.97 in a transport stream", Mpeg2Ntsc, 10000000.0 * 1001.0 / 30000.0},
    };
    for (const Case& c : cases) {
        OpenSource s(c.make());
        ASSERT_EQ(s.opened, 0) << c.label;
        ASSERT_EQ(s.source.Pause(), 0);
        // Forwards and backwards across GOP boundaries, on a frame's start and inside it.
        const int frames[] = {0, 13, 11, 24, 25, 37, 12, 49, 1};
        for (int k : frames) {
            EXPECT_EQ(s.FrameAfterSeek(std::llround(k * c.frame)), k) << c.label << " start of frame " << k;
            EXPECT_EQ(s.FrameAfterSeek(std::llround((k + 0.5) * c.frame)), k) << c.label << " inside frame " << k;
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
        EXPECT_EQ(s.FrameAfterSeek(s.source.m_SeekTarget), c.frame) << "speed " << c.speed << " at " << c.time;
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
    EXPECT_EQ(sourcemedia::PictureOf(*out)[3], 0xFF);
    s.source.ReleaseVideoFrame();
    MediaBuffer* sound = nullptr;
    EXPECT_EQ(s.source.GetAudioBuffer(&sound), 0);

    // With the thumbnail service the placeholder is its offline picture, upright.
    RegisterProgramResources();
    ThumbnailServer server;
    ASSERT_EQ(server.Start(720, 576), 0);
    g_pThumbnailServer = &server;
    auto* placeholder = static_cast<Gdiplus::Bitmap*>(server.GetThumbnailPlaceholder(THUMBNAIL_PLACEHOLDER_OFFLINE));
    ASSERT_NE(placeholder, nullptr);
    OpenSource full(missing, 720, 576);
    ASSERT_EQ(full.opened, 0);
    EXPECT_EQ(full.source.Cue(&clip, &bind, 0), 0);
    ASSERT_EQ(full.source.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0);
    for (int y : {0, 288, 575})
        for (int x : {0, 360, 719}) {
            Gdiplus::Color colour;
            placeholder->GetPixel(x, y, &colour);
            const uint8_t* px = out->data + (size_t(575 - y) * 720 + x) * 4;
            EXPECT_NEAR(px[1], colour.GetG(), 1) << x << "," << y;
            EXPECT_NEAR(px[2], colour.GetR(), 1) << x << "," << y;
        }
    full.source.ReleaseVideoFrame();
    g_pThumbnailServer = nullptr;
    server.Stop();
}

// Media that is there but cannot be read (random bytes, a file cut short
// before its index) is tried once and plays as offline: no graph, its
// placeholder at the project size, drawn again when the project size comes
// later, as the mixer tells it.
TEST(FileSource, UnreadableFileIsOfflineWithItsPlaceholderAtTheProjectSize) {
    const std::string whole = H264();
    const std::string truncated = testmedia::WorkFolder() + "/truncated.mp4";
    {
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    for (const std::string& file : {testmedia::Bytes("damaged.mp4", 4096, 7), truncated}) {
        OpenSource s(file, 0, 0);
        ASSERT_EQ(s.opened, 0) << file;
        EXPECT_EQ(s.source.graph, nullptr) << file;
        EXPECT_EQ(s.source.m_Offline, 1) << file;
        EXPECT_EQ(s.source.m_VideoStreamCount, 1) << file << ": the placeholder is its picture";
        CComponent clip;
        CompPlayerBind bind;
        bind.end = 1000;
        bind.endFrame = 25;
        EXPECT_EQ(s.source.Cue(&clip, &bind, 0), 0) << file;
        EXPECT_EQ(s.source.Run(1.0f), 0) << file;
        s.source.m_ProjectWidth = 320;
        s.source.m_ProjectHeight = 180;
        MediaBuffer* out = nullptr;
        ASSERT_EQ(s.source.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0) << file;
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->width, 320) << file;
        EXPECT_EQ(std::abs(out->height), 180) << file;
        EXPECT_EQ(sourcemedia::PictureOf(*out)[3], 0xFF) << file;
        s.source.ReleaseVideoFrame();
    }

    // Tried once: the pieces a cut makes open offline without reading the file
    // again, and the reason is told once; a file written anew is tried again.
    CTraceLog log;
    g_pTraceLog = &log;
    const std::string noise = testmedia::WorkFolder() + "/noise-once.mp4";
    std::ofstream(noise, std::ios::binary) << std::string(5000, 'x');
    for (int piece = 0; piece < 3; ++piece) {
        OpenSource s(noise, 64, 48);
        EXPECT_EQ(s.opened, 0);
        EXPECT_EQ(s.source.m_Offline, 1);
    }
    EXPECT_EQ(log.GetLineCount(), 1);
    std::ofstream(noise, std::ios::binary) << std::string(6000, 'y');
    OpenSource again(noise, 64, 48);
    EXPECT_EQ(again.source.m_Offline, 1);
    EXPECT_EQ(log.GetLineCount(), 2);
    g_pTraceLog = nullptr;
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

TEST(FileSource, PicturesAreScaledToTheProjectSizeWithTheClipAspect) {
    // 64 x 48 (4:3) pictures into a 128 x 72 (16:9) project.
    struct Case { uint8_t scale; uint8_t correction; int blackUpTo; const char* label; };
    const Case cases[] = {
        {2, 2, 16, "pillar box: 16 black columns each side"},
        {2, 0, 0, "stretched over the whole width"},
        {2, 1, 0, "cropped: the whole width"},
        {0, 0, -1, "not scaled: copied 1:1 into the corner"},
    };
    for (const Case& c : cases) {
        OpenSource s(H264(), 128, 72);
        ASSERT_EQ(s.opened, 0);
        s.source.m_OutputAspect = 16.0f / 9.0f;
        CComponent clip;
        clip.scaleMode = c.scale;
        clip.aspectCorrection = c.correction;
        clip.aspectX = 4;
        clip.aspectY = 3;
        CompPlayerBind bind;
        bind.end = 2000;
        bind.endFrame = 50;
        bind.duration = 2000;
        ASSERT_EQ(s.source.Cue(&clip, &bind, 400), 0) << c.label;
        s.source.Seek(s.source.m_SeekTarget, 3000, 0, 0);
        s.source.WaitForPicture(3000);
        MediaBuffer* out = nullptr;
        ASSERT_EQ(s.source.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0) << c.label;
        EXPECT_EQ(out->width, 128);
        EXPECT_EQ(out->height, 72);
        EXPECT_EQ(out->stride, 512);
        const std::vector<uint8_t> picture = sourcemedia::PictureOf(*out);
        auto green = [&](int x, int y) { return int(picture[(size_t(y) * 128 + x) * 4 + 1]); };
        int row = 36;
        if (c.blackUpTo > 0) {
            EXPECT_EQ(green(c.blackUpTo - 1, row), 0) << c.label;
            EXPECT_EQ(green(127 - (c.blackUpTo - 1), row), 0) << c.label;
            EXPECT_GT(green(c.blackUpTo + 1, row), 0) << c.label;
            EXPECT_GT(green(126 - c.blackUpTo, row), 0) << c.label;
        } else if (c.blackUpTo == 0) {
            EXPECT_GT(green(0, row), 0) << c.label;
            EXPECT_GT(green(127, row), 0) << c.label;
        } else {
            EXPECT_GT(green(63, 20), 0) << c.label;
            EXPECT_EQ(green(64, 20), 0) << c.label;   // beyond the source's width
            EXPECT_EQ(green(10, 60), 0) << c.label;   // beyond its height
        }
        EXPECT_EQ(FrameOf(picture.data() + (size_t(row) * 128 + 40) * 4), 10) << c.label;
        s.source.ReleaseVideoFrame();
    }
}

TEST(FileSource, AResolutionChangeLaysTheBlocksOutAgain) {
    // The project size set after the open (as the mixer's attach does) is the size delivered.
    OpenSource s(H264(), 0, 0);
    ASSERT_EQ(s.opened, 0);
    s.source.Pause();
    ASSERT_EQ(s.FrameAfterSeek(0), 0);
    s.source.m_ProjectWidth = 96;
    s.source.m_ProjectHeight = 64;
    s.source.Seek(400000, 3000, 0, 0);
    s.source.WaitForPicture(3000);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(s.source.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(out->width, 96);
    EXPECT_EQ(out->height, 64);
    EXPECT_GE(out->byteSize, 96 * 64 * 4);
    s.source.ReleaseVideoFrame();
}

namespace {

// A sample the test makes itself: its own bytes and times.
class ForgedSample : public IMediaSample {
public:
    ForgedSample(size_t bytes, REFERENCE_TIME start, REFERENCE_TIME stop)
        : data_(bytes, 0x80), start_(start), stop_(stop) {}
    HRESULT QueryInterface(REFIID, void** ppv) override { *ppv = nullptr; return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetPointer(BYTE** p) override { *p = data_.data(); return S_OK; }
    LONG GetSize() override { return LONG(data_.size()); }
    HRESULT GetTime(REFERENCE_TIME* s, REFERENCE_TIME* e) override { *s = start_; *e = stop_; return S_OK; }
    HRESULT SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return S_OK; }
    HRESULT IsSyncPoint() override { return S_OK; }
    HRESULT SetSyncPoint(BOOL) override { return S_OK; }
    HRESULT IsPreroll() override { return S_FALSE; }
    HRESULT SetPreroll(BOOL) override { return S_OK; }
    LONG GetActualDataLength() override { return LONG(data_.size()); }
    HRESULT SetActualDataLength(LONG) override { return S_OK; }
    HRESULT GetMediaType(AM_MEDIA_TYPE** t) override { *t = nullptr; return S_FALSE; }
    HRESULT SetMediaType(AM_MEDIA_TYPE*) override { return S_OK; }
    HRESULT IsDiscontinuity() override { return S_FALSE; }
    HRESULT SetDiscontinuity(BOOL) override { return S_OK; }
    HRESULT GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetMediaTime(LONGLONG*, LONGLONG*) override { return S_OK; }

private:
    std::vector<BYTE> data_;
    REFERENCE_TIME start_, stop_;
};

} // namespace

TEST(FileSource, SamplesShorterThanTheirPictureAreRefused) {
    OpenSource s(H264());
    ASSERT_EQ(s.opened, 0);
    s.source.Pause();
    ASSERT_EQ(s.FrameAfterSeek(400000), 1);
    const size_t picture = 64 * 48 * 4;
    struct Case { size_t bytes; REFERENCE_TIME start, stop; int result; };
    const Case cases[] = {
        {picture / 2, 0, 400000, -1},     // would be read past its end
        {picture - 4, 0, 400000, -1},
        {picture, -400000, 0, 0},         // before the seek target: ignored
        {0, 0, 400000, -1},               // empty
    };
    for (const Case& c : cases) {
        ForgedSample sample(c.bytes, c.start, c.stop);
        EXPECT_EQ(s.source.OnVideoSample(&sample, 0), c.result) << c.bytes;
    }
    // The picture held is untouched, and a stray release frees nothing it does not hold.
    EXPECT_EQ(s.Frame(), 1);
    s.source.ReleaseVideoFrame();
    EXPECT_FALSE(s.source.m_FrameLock.IsBusy());
    // A whole picture whose fourth bytes are not opaque is delivered opaque.
    ForgedSample grey(picture, 0, 400000);
    ASSERT_EQ(s.source.OnVideoSample(&grey, 0), 0);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(s.source.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(out->data[1], 0x80);
    EXPECT_EQ(out->data[3], 0xFF);
    s.source.ReleaseVideoFrame();
}

TEST(FileSource, StrobeHoldsEachPictureForItsCount) {
    OpenSource s(H264());
    ASSERT_EQ(s.opened, 0);
    CComponent clip;
    clip.strobeHold = 3;
    CompPlayerBind bind;
    bind.end = 2000;
    bind.endFrame = 50;
    bind.duration = 2000;
    ASSERT_EQ(s.source.Cue(&clip, &bind, 0), 0);
    s.source.Seek(0, 3000, 0, 0);
    s.source.WaitForPicture(3000);
    s.source.Run(1.0f);
    const int expected[] = {0, 0, 0, 3, 3, 3, 6, 6, 6};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.Frame(), expected[i]) << "output frame " << i;
}

TEST(FileSource, PicturesFlowWhenNobodyTakesTheSound) {
    OpenSource s(Counted("count_av2.mp4", "25", 75, "-c:v libx264 -c:a aac", true));
    ASSERT_EQ(s.opened, 0);
    ASSERT_EQ(s.source.m_AudioStreamCount, 1);
    s.source.Pause();
    ASSERT_EQ(s.FrameAfterSeek(0), 0);
    s.source.Run(1.0f);
    // Sound held but never taken must not hold the pictures back.
    for (int k = 0; k < 60; ++k) EXPECT_EQ(s.Frame(), k) << "output frame " << k;
}

TEST(FileSource, AFrameLockHeldElsewhereCostsTheMixerABoundedWaitOnly) {
    OpenSource s(H264());
    ASSERT_EQ(s.opened, 0);
    s.source.Pause();
    ASSERT_EQ(s.FrameAfterSeek(0), 0);
    std::atomic<bool> held{false};
    std::thread holder([&] {
        s.source.m_FrameLock.Lock();
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        s.source.m_FrameLock.Unlock();
    });
    while (!held) std::this_thread::yield();
    EXPECT_EQ(s.Frame(), -1) << "the mixer waited for the frame lock until it was let go";
    holder.join();
    EXPECT_EQ(s.Frame(), 0) << "the picture once the lock is free again";
}
