// Each container and codec through the chain the media sources build for it:
// reader and splitter (or file source), decoder, grabber, null renderer; the
// audio through a decoder where the builders use one, then the resampler.
// Per file: preroll, a full run to the end, and a seek while paused.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <functional>
#include <gtest/gtest.h>

using namespace harness;

namespace {

// One file and the filters it is to pass through. GUID_NULL in a filter or subtype field means
// that the stage is left out, and the test builds its graph from these fields alone.
struct ChainCase {
    const char* label;
    // Held as a function so that the file is made only when its case runs, under that case's
    // label.
    std::function<std::string()> make;
    GUID source;          // CLSID_AsyncReader, or a file source
    GUID splitter;        // GUID_NULL for a file source
    GUID videoSubtype;    // of the splitter's video output; GUID_NULL: no video
    GUID videoDecoder;
    GUID audioDecoder;    // GUID_NULL: the resampler takes the stream as it is
    bool audio;
};

// Marks a stage the chain does not have; it reads better in the table than GUID_NULL.
const GUID kNone = GUID_NULL;

std::vector<ChainCase> Cases() {
    using testmedia::Make;
    // The lambdas capture this pointer by value, since they are called after this function has
    // returned; the literal it points to lives on.
    const char* small = "160x120";
    return {
        {"H.264 and AAC in MP4", [=] { return Make("avc.mp4", small, "-c:v libx264 -g 12 -c:a aac"); },
         CLSID_AsyncReader, CLSID_QMpeg4Splitter, MEDIASUBTYPE_AVC1, CLSID_QH264Decoder, kNone, true},
        {"ProRes and PCM in MOV", [=] { return Make("prores.mov", small, "-c:v prores -c:a pcm_s16le"); },
         CLSID_AsyncReader, CLSID_MlMpeg4Splitter, MEDIASUBTYPE_apch, CLSID_QH264Decoder, kNone, true},
        {"VC-3 in MOV",
         [=] { return Make("vc3.mov", "320x240", "-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s24le"); },
         CLSID_AsyncReader, CLSID_MlMpeg4Splitter, MEDIASUBTYPE_WVC3, CLSID_QH264Decoder, kNone, true},
        {"JPEG 2000 in MOV", [=] { return Make("j2k.mov", small, "-c:v jpeg2000 -an", false); }, CLSID_AsyncReader,
         CLSID_MlMpeg4Splitter, MEDIASUBTYPE_mjp2, CLSID_BltDecoder, kNone, false},
        {"JPEG in MOV", [=] { return Make("jpeg.mov", small, "-c:v mjpeg -an", false); }, CLSID_AsyncReader,
         CLSID_MlMpeg4Splitter, MEDIASUBTYPE_jpeg, CLSID_MlMjpgDecoder, kNone, false},
        {"XVID and AC-3 in AVI", [=] { return Make("xvid.avi", small, "-c:v mpeg4 -vtag XVID -c:a ac3"); },
         CLSID_AsyncReader, CLSID_AviSplitter, MEDIASUBTYPE_XVID, CLSID_MlMp4Decoder, CLSID_QAc3Decoder, true},
        {"MJPG and PCM in AVI", [=] { return Make("mjpg.avi", small, "-c:v mjpeg -c:a pcm_s16le"); },
         CLSID_AsyncReader, CLSID_QAviSplitter, MEDIASUBTYPE_MJPG, CLSID_MlMjpgDecoder, kNone, true},
        {"DV and PCM in AVI",
         [=] { return Make("dv.avi", "720x576", "-c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ar 48000"); },
         CLSID_AsyncReader, CLSID_AviSplitter, MEDIASUBTYPE_dvsd, CLSID_QDvDecoder, kNone, true},
        {"MPEG-2 and MPEG audio in a program stream",
         [=] { return Make("mpeg2.mpg", small, "-c:v mpeg2video -c:a mp2 -f vob"); }, CLSID_AsyncReader,
         CLSID_QMpeg2Splitter, MEDIASUBTYPE_MPEG2_VIDEO, CLSID_QMpgDecoder, CLSID_QMp3Decoder, true},
        {"H.264 and AAC in a transport stream", [=] { return Make("avc.ts", small, "-c:v libx264 -c:a aac"); },
         CLSID_AsyncReader, CLSID_MpegDemultiplexer, MEDIASUBTYPE_AVC1, CLSID_TsH264Decoder, CLSID_QMp3Decoder,
         true},
        {"H.264 and AC-3 in MKV", [=] { return Make("avc.mkv", small, "-c:v libx264 -c:a ac3"); }, CLSID_AsyncReader,
         CLSID_MpegDemultiplexer, MEDIASUBTYPE_AVC1, CLSID_TsH264Decoder, CLSID_QAc3Decoder, true},
        {"MPEG-2 and PCM in MXF",
         [=] { return Make("mpeg2.mxf", "720x576", "-c:v mpeg2video -b:v 5M -pix_fmt yuv420p -c:a pcm_s16le"); },
         CLSID_MxfSource, kNone, MEDIASUBTYPE_MPEG2_VIDEO, CLSID_QMpgDecoder, kNone, true},
        {"PCM in WAV", [] { return testmedia::Audio("tone.wav", "-c:a pcm_s16le"); }, CLSID_AsyncReader,
         CLSID_WAVEParser, kNone, kNone, kNone, true},
        {"MP3", [] { return testmedia::Audio("tone.mp3", "-c:a libmp3lame"); }, CLSID_AsyncReader,
         CLSID_QMpeg2Splitter, kNone, kNone, CLSID_QMp3Decoder, true},
    };
}

// The first output pin of the filter whose first type has the major type.
ComPtr<IPin> OutputOf(IBaseFilter* filter, const GUID& major) {
    // Has no upper bound of its own: it ends at a match or at the first index without a pin, where
    // it returns an empty pointer.
    for (int i = 0;; ++i) {
        ComPtr<IPin> pin = Out(filter, i);
        if (!pin) return {};
        ComPtr<IEnumMediaTypes> e;
        pin->EnumMediaTypes(e.Out());
        AM_MEDIA_TYPE* mt = nullptr;
        ULONG got = 0;
        // Only the first type a pin offers is looked at. If there is no enumerator or it gives
        // nothing, mt stays null, so it is neither read here nor freed below.
        bool match = e && e->Next(1, &mt, &got) == S_OK && mt->majortype == major;
        // The enumerator allocates the type and the caller has to free it, whether or not it
        // matched; the comparison is therefore finished before this line.
        if (mt) dshow::DestroyMediaType(mt);
        if (match) return pin;
    }
}

} // namespace

// Builds the chain from source to null renderers, then takes it through pause, a full run and a
// seek. The order matters: the preroll counts expect a single sample so far, and the seek check
// compares with the number of samples the run has left behind.
TEST(ContainerChains, EveryContainerPrerollsRunsToTheEndAndSeeks) {
    for (const ChainCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        std::string path = c.make();
        ASSERT_TRUE(testmedia::Exists(path)) << "ffmpeg could not make the file";
        // Declared outside the graph's block so that the counters outlive the filters that report
        // to them.
        Counter video, audio;
        {
            Graph g;
            auto source = g.Add(c.source, L"Source");
            ASSERT_TRUE(source);
            ASSERT_EQ(g.Load(source.Get(), path), S_OK);
            // A file source has the stream outputs itself; with a splitter this is replaced by the
            // splitter, and the code below need not know which it was.
            ComPtr<IBaseFilter> streams = source;
            if (c.splitter != GUID_NULL) {
                streams = g.Add(c.splitter, L"Splitter");
                ASSERT_EQ(g.Direct(Out(source.Get()).Get(), In(streams.Get()).Get()), S_OK);
            }
            if (c.videoSubtype != GUID_NULL) {
                ComPtr<IPin> v = OutputOf(streams.Get(), MEDIATYPE_Video);
                ASSERT_TRUE(v);
                EXPECT_EQ(GuidToString(FirstSubtype(v.Get())), GuidToString(c.videoSubtype));
                auto decoder = g.Add(c.videoDecoder, L"Video Decoder");
                ASSERT_EQ(g.Direct(v.Get(), In(decoder.Get()).Get()), S_OK);
                ASSERT_EQ(g.VideoTail(Out(decoder.Get()).Get(), video), S_OK);
            } else {
                // A file with sound alone must not show a video pin.
                EXPECT_FALSE(OutputOf(streams.Get(), MEDIATYPE_Video));
            }
            if (c.audio) {
                ComPtr<IPin> a = OutputOf(streams.Get(), MEDIATYPE_Audio);
                ASSERT_TRUE(a);
                if (c.audioDecoder != GUID_NULL) {
                    auto decoder = g.Add(c.audioDecoder, L"Audio Decoder");
                    ASSERT_EQ(g.Direct(a.Get(), In(decoder.Get()).Get()), S_OK);
                    // From here on the decoder's output stands in for the splitter's, so the tail
                    // is attached in the same way with or without a decoder.
                    a = Out(decoder.Get());
                }
                ASSERT_EQ(g.AudioTail(a.Get(), audio), S_OK);
            }
            // Preroll: one sample per branch, held until the graph runs.
            g.control->Pause();
            OAFilterState state;
            // Pausing may finish later than the call returns; this waits up to 5000 ms for it, and
            // S_OK means the preroll samples have arrived.
            ASSERT_EQ(g.control->GetState(5000, &state), S_OK);
            // Leaves time for a second sample to turn up wrongly; without the wait a count of 1
            // would prove little.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (c.videoSubtype != GUID_NULL) EXPECT_EQ(video.samples.load(), 1);
            if (c.audio) EXPECT_EQ(audio.samples.load(), 1);
            ASSERT_TRUE(g.RunToEnd());
            if (c.videoSubtype != GUID_NULL) {
                EXPECT_NEAR(video.samples.load(), 25, 1);
                EXPECT_EQ(video.ends.load(), 1);
            }
            if (c.audio) {
                // One second at 48000 Hz, 16 bits, stereo; encoders pad a little.
                EXPECT_NEAR(double(audio.bytes.load()), 192000.0, 192000.0 * 0.08);
                // A stereo 16-bit sample pair takes 4 bytes, so a remainder would mean that a pair
                // was cut.
                EXPECT_EQ(audio.bytes.load() % 4, 0);
                EXPECT_EQ(audio.ends.load(), 1);
            }
            // A seek while paused prerolls the picture under the target, at time 0.
            g.control->Pause();
            size_t before = video.starts.size();
            // In units of 100 ns, so this is 0.52 s. The last argument of SetPositions, 0, leaves
            // the stop position as it is.
            LONGLONG target = 5200000;
            ASSERT_EQ(g.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
            ASSERT_EQ(g.control->GetState(5000, &state), S_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (c.videoSubtype != GUID_NULL) {
                std::lock_guard<std::mutex> guard(video.lock);
                // Exactly one more sample than before the seek: the new preroll picture.
                ASSERT_EQ(video.starts.size(), before + 1);
                // At 25 pictures a second one lasts 400000 units. The picture showing at the
                // target began less than one picture before it, so its start, counted from the
                // target, lies above -400000 and not after 0. Its media time must fall between
                // 4800000 and 5600000.
                EXPECT_GT(video.starts.back(), -400000);
                EXPECT_LE(video.starts.back(), 0);
                EXPECT_NEAR(double(video.mediaStarts.back()), double(target), 400000.0);
            }
            g.control->Stop();
        }
    }
}
