// Files with more than one video or sound stream: the splitter offers an
// output for each, the first video and the first sound on outputs 0 and 1,
// and each connected output delivers its own stream.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

// The picture width the decoder behind an output delivers.
LONG DecodedWidth(IPin* decoderOut) {
    // Reads only the first type the pin offers, and gives 0 when there is none or when it is not
    // VideoInfo2. The test asks after the decoder's input is connected, so that the offered size
    // can follow the stream.
    ComPtr<IEnumMediaTypes> e;
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG got = 0;
    LONG width = 0;
    if (SUCCEEDED(decoderOut->EnumMediaTypes(e.Out())) && e->Next(1, &mt, &got) == S_OK) {
        // The format block has the VIDEOINFOHEADER2 layout only under this format type, so the
        // check must come before the cast.
        if (mt->formattype == FORMAT_VideoInfo2)
            width = reinterpret_cast<VIDEOINFOHEADER2*>(mt->pbFormat)->bmiHeader.biWidth;
        // Next hands the type over to the caller. The width has been copied out by now, so the
        // block it came from can go.
        dshow::DestroyMediaType(mt);
    }
    return width;
}

// Takes the kind of stream from the first type offered. A pin that offers nothing gives GUID_NULL,
// which equals neither of the kinds the test expects.
GUID MajorOf(IPin* pin) {
    ComPtr<IEnumMediaTypes> e;
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG got = 0;
    GUID major = GUID_NULL;
    if (SUCCEEDED(pin->EnumMediaTypes(e.Out())) && e->Next(1, &mt, &got) == S_OK) {
        major = mt->majortype;
        dshow::DestroyMediaType(mt);
    }
    return major;
}

}  // namespace

TEST(StreamPins, EveryVideoAndSoundStreamHasItsOwnOutput) {
    struct Case { const char* file; GUID splitter; const char* muxer; };
    const Case cases[] = {
        {"two-video.mkv", CLSID_MpegDemultiplexer, "-c:v libx264 -c:a ac3"},
        {"two-video.mp4", CLSID_QMpeg4Splitter, "-c:v libx264 -c:a aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The maps interleave the streams as video, sound, video, sound, which gives the order in
        // majors. The two pictures differ in width, 160 and 320, so a swapped stream shows up.
        std::string path = testmedia::Ffmpeg(
            c.file, "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i testsrc=size=320x240:rate=25:duration=1 "
                    "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 "
                    "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=1 "
                    "-map 0:v -map 2:a -map 1:v -map 3:a -ac 2 " + std::string(c.muxer));
        ASSERT_TRUE(testmedia::Exists(path));
        Counter first, second, sound;
        {
            // The inner scope ends the graph before the totals are read, while the counters
            // outside it live on.
            Graph g;
            auto reader = g.Add(CLSID_AsyncReader, L"File Source");
            ASSERT_EQ(g.Load(reader.Get(), path), S_OK);
            auto splitter = g.Add(c.splitter, L"Splitter");
            ASSERT_EQ(g.Direct(Out(reader.Get()).Get(), In(splitter.Get()).Get()), S_OK);
            const GUID majors[] = {MEDIATYPE_Video, MEDIATYPE_Audio, MEDIATYPE_Video, MEDIATYPE_Audio};
            for (int i = 0; i < 4; ++i) {
                ComPtr<IPin> out = Out(splitter.Get(), i);
                ASSERT_TRUE(out) << "output " << i;
                EXPECT_EQ(GuidToString(MajorOf(out.Get())), GuidToString(majors[i])) << "output " << i;
            }
            // Four streams were mapped, so a fifth output must not exist.
            EXPECT_FALSE(Out(splitter.Get(), 4));
            Counter* videos[] = {&first, &second};
            const LONG widths[] = {160, 320};
            for (int v = 0; v < 2; ++v) {
                auto decoder = g.Add(CLSID_QH264Decoder, v ? L"Second Decoder" : L"H264 Decoder");
                // The videos sit on outputs 0 and 2, hence 2 * v.
                ASSERT_EQ(g.Direct(Out(splitter.Get(), 2 * v).Get(), In(decoder.Get()).Get()), S_OK);
                EXPECT_EQ(DecodedWidth(Out(decoder.Get()).Get()), widths[v]);
                ASSERT_EQ(g.VideoTail(Out(decoder.Get()).Get(), *videos[v]), S_OK);
            }
            // Only the first sound is connected. Output 3 stays open, and the run must still reach
            // its end.
            ComPtr<IPin> a = Out(splitter.Get(), 1);
            // The Matroska case carries AC-3 and needs a decoder in between; the MP4 case joins
            // its sound output straight to the tail.
            if (c.splitter == CLSID_MpegDemultiplexer) {
                auto decoder = g.Add(CLSID_QAc3Decoder, L"QOR AC3 Decoder");
                ASSERT_EQ(g.Direct(a.Get(), In(decoder.Get()).Get()), S_OK);
                a = Out(decoder.Get());
            }
            ASSERT_EQ(g.AudioTail(a.Get(), sound), S_OK);
            ASSERT_TRUE(g.RunToEnd());
        }
        EXPECT_EQ(first.samples.load(), 25);
        EXPECT_EQ(second.samples.load(), 25);
        // One second of 48000 Hz stereo at 2 bytes a sample is 48000 * 2 * 2 = 192000 bytes. The 8
        // percent leave 15360 bytes for codecs that work in whole frames, such as 1536 samples or
        // 6144 bytes for AC-3.
        EXPECT_NEAR(double(sound.bytes.load()), 192000.0, 192000.0 * 0.08);
    }
}
