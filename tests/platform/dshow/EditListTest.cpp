// Files cut by stream copy keep whole packets and an edit list saying where
// the media starts: what lies before that point is decoded but never shown or
// heard, and a sound packet that straddles it is trimmed to it, as the ffmpeg
// program does.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

// What the ffmpeg program decodes: samples at 48000 Hz stereo, or pictures.
long FfmpegCount(const std::string& path, bool audio) {
    std::string command = audio ? "ffmpeg -v error -i '" + path + "' -f s16le -ac 2 -ar 48000 - | wc -c"
                                : "ffmpeg -v error -i '" + path + "' -f framemd5 - | grep -vc '^#'";
    FILE* pipe = popen(command.c_str(), "r");
    long n = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%ld", &n) != 1) n = -1;
        pclose(pipe);
    }
    return audio && n > 0 ? n / 4 : n;
}

// Every sample that reaches the grabber, as a bench would count them.
struct AllSamples {
    std::atomic<long> pictures{0};
    std::atomic<long> bytes{0};
};
int CountAll(IMediaSample* sample, int, void* context) {
    auto* all = static_cast<AllSamples*>(context);
    if (!sample) return 0;
    ++all->pictures;
    all->bytes += sample->GetActualDataLength();
    return 0;
}

}  // namespace

TEST(EditList, SoundStartsAtTheEditPointAndMatchesFfmpegSampleForSample) {
    using testmedia::Ffmpeg;
    std::string whole = Ffmpeg("tone5.m4a", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 -ac 2 -c:a aac");
    // Cut 0.51 s in: the first packet starts 928 samples before the edit point.
    std::string cut = Ffmpeg("tone-cut.m4a", "-ss 0.51 -i '" + whole + "' -c copy -t 3.5");
    for (const std::string& path : {whole, cut}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(testmedia::Exists(path));
        long expected = FfmpegCount(path, true);
        ASSERT_GT(expected, 0);
        AllSamples all;
        {
            Graph g;
            auto reader = g.Add(CLSID_AsyncReader, L"File Source");
            ASSERT_EQ(g.Load(reader.Get(), path), S_OK);
            auto splitter = g.Add(CLSID_QMpeg4Splitter, L"QOR MPEG4 Splitter PRO");
            ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
            Counter audio;
            ASSERT_EQ(g.AudioTail(Out(splitter.Get()).Get(), audio), S_OK);
            ComPtr<IBaseFilter> grabber;
            g.builder->FindFilterByName(L"Audio Sample Grabber", grabber.Out());
            QueryAs<IQGrabber>(grabber.Get())->SetCallback(CountAll, &all);
            ASSERT_TRUE(g.RunToEnd());
        }
        EXPECT_EQ(all.bytes.load() / 4, expected);
    }
}

TEST(EditList, PicturesBeforeTheEditPointAreNotDelivered) {
    using testmedia::Ffmpeg;
    std::string whole = Ffmpeg("edit-whole.mp4", "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -c:v libx264 -g 12");
    // Cut 0.6 s in: the key frame at 0.48 s and the two after it come before the edit point.
    std::string cut = Ffmpeg("edit-cut.mp4", "-ss 0.6 -i '" + whole + "' -c copy");
    ASSERT_TRUE(testmedia::Exists(cut));
    long expected = FfmpegCount(cut, false);
    ASSERT_GT(expected, 0);
    AllSamples all;
    {
        Graph g;
        auto reader = g.Add(CLSID_AsyncReader, L"File Source");
        ASSERT_EQ(g.Load(reader.Get(), cut), S_OK);
        auto splitter = g.Add(CLSID_QMpeg4Splitter, L"QOR MPEG4 Splitter PRO");
        ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
        auto decoder = g.Add(CLSID_QH264Decoder, L"H264 Decoder");
        ASSERT_EQ(g.Direct(Out(splitter.Get()).Get(), In(decoder.Get()).Get()), S_OK);
        Counter video;
        ASSERT_EQ(g.VideoTail(Out(decoder.Get()).Get(), video), S_OK);
        ComPtr<IBaseFilter> grabber;
        g.builder->FindFilterByName(L"Video Frame Grabber", grabber.Out());
        QueryAs<IQGrabber>(grabber.Get())->SetCallback(CountAll, &all);
        ASSERT_TRUE(g.RunToEnd());
    }
    EXPECT_EQ(all.pictures.load(), expected);
}
