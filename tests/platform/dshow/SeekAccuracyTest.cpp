// A seek while paused prerolls the picture whose time span holds the target:
// seeking to each frame's own start shows that frame, on rates whose frame
// length is no whole number of 100-ns units and on variable frame rates.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <functional>
#include <gtest/gtest.h>

using namespace harness;

namespace {

struct SeekCase {
    const char* label;
    std::function<std::string()> make;
    GUID source;      // CLSID_AsyncReader, or a file source
    GUID splitter;    // GUID_NULL for a file source
    GUID decoder;
    size_t frames;
};

std::vector<SeekCase> Cases() {
    using testmedia::Ffmpeg;
    return {
        {"MPEG-2 at 29.97 in a transport stream",
         [] {
             return Ffmpeg("ntsc.ts", "-f lavfi -i testsrc=size=160x120:rate=30000/1001 -frames:v 150 -c:v mpeg2video "
                                      "-g 15 -f mpegts");
         },
         CLSID_AsyncReader, CLSID_MpegDemultiplexer, CLSID_QMpgDecoder, 150},
        {"H.264 at a variable rate in MP4",
         [] {
             return Ffmpeg("vfr.mp4", "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 120 "
                                      "-vf \"settb=1/1000,setpts='(N*40+mod(N,3)*11)/1000/TB'\" -fps_mode passthrough -enc_time_base 1/1000 "
                                      "-c:v libx264 -g 24 -bf 2 -video_track_timescale 1000");
         },
         CLSID_AsyncReader, CLSID_QMpeg4Splitter, CLSID_QH264Decoder, 120},
        // Its first key frame is shown after the B-frames that come before it.
        {"MPEG-2 with B-frames in MXF",
         [] {
             return Ffmpeg("bframes.mxf", "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 50 -c:v mpeg2video "
                                          "-b:v 5M -g 12 -bf 2 -pix_fmt yuv420p");
         },
         CLSID_MxfSource, GUID_NULL, CLSID_QMpgDecoder, 50},
        // Cut from an open GOP: the B-frames before its first key frame cannot be
        // decoded, so the first picture is the key frame at 0.08 s.
        {"MPEG-2 in MXF starting inside an open GOP",
         [] {
             std::string ts = Ffmpeg("open.ts", "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 75 -c:v mpeg2video "
                                                "-b:v 5M -g 12 -bf 2 -flags -cgop -pix_fmt yuv420p -f mpegts");
             return Ffmpeg("open.mxf", "-ss 1.0 -i '" + ts + "' -c copy -t 1.5");
         },
         CLSID_MxfSource, GUID_NULL, CLSID_QMpgDecoder, 0},
    };
}

}  // namespace

TEST(SeekAccuracy, PausedSeekToEachFrameStartShowsThatFrame) {
    for (const SeekCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        std::string path = c.make();
        ASSERT_TRUE(testmedia::Exists(path));
        Counter video;
        Graph g;
        auto source = g.Add(c.source, L"Source");
        ASSERT_EQ(g.Load(source.Get(), path), S_OK);
        ComPtr<IBaseFilter> streams = source;
        if (c.splitter != GUID_NULL) {
            streams = g.Add(c.splitter, L"Splitter");
            ASSERT_EQ(g.Direct(Out(source.Get()).Get(), In(streams.Get()).Get()), S_OK);
        }
        auto decoder = g.Add(c.decoder, L"Video Decoder");
        ASSERT_EQ(g.Direct(Out(streams.Get()).Get(), In(decoder.Get()).Get()), S_OK);
        ASSERT_EQ(g.VideoTail(Out(decoder.Get()).Get(), video), S_OK);
        ASSERT_TRUE(g.RunToEnd());
        std::vector<LONGLONG> starts;
        {
            std::lock_guard<std::mutex> guard(video.lock);
            starts = video.mediaStarts;
        }
        if (c.frames) ASSERT_EQ(starts.size(), c.frames);
        ASSERT_FALSE(starts.empty());
        g.control->Pause();
        OAFilterState state;
        ASSERT_EQ(g.control->GetState(5000, &state), S_OK);
        int wrong = 0;
        std::string first;
        for (size_t k = 0; k < starts.size(); ++k) {
            LONGLONG target = starts[k];
            ASSERT_EQ(g.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
            ASSERT_EQ(g.control->GetState(5000, &state), S_OK);
            std::lock_guard<std::mutex> guard(video.lock);
            if (video.mediaStarts.back() != starts[k]) {
                if (!wrong++)
                    first = "frame " + std::to_string(k) + " at " + std::to_string(starts[k]) + " showed " +
                            std::to_string(video.mediaStarts.back());
            }
        }
        EXPECT_EQ(wrong, 0) << first;
        // Before the first picture the first picture shows, stamped with its own time.
        LONGLONG zero = 0;
        ASSERT_EQ(g.seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
        ASSERT_EQ(g.control->GetState(5000, &state), S_OK);
        {
            std::lock_guard<std::mutex> guard(video.lock);
            EXPECT_EQ(video.mediaStarts.back(), starts[0]);
        }
        g.control->Stop();
    }
}
