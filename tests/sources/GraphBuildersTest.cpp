// Every kind of file through its builder: the builder the extension picks, the
// filters it puts in the graph, the first picture and the first sound.

#include "model/AppConfig.h"
#include "sources/DShowHelpers.h"
#include "sources/DecSubgraph.h"
#include "sources/GraphBuilders.h"
#include "tests/sources/SourceMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

using sourcemedia::Counted;
using sourcemedia::FrameOf;

namespace {

// One row of the table below. filters holds names that must be found in the graph, not everything
// the graph contains. video and audio are the stream counts expected after Open, and a zero also
// skips the picture or the sound check for that row.
struct Kind {
    const char* label;
    std::string path;
    GraphBuilderKind builder;
    std::vector<const char*> filters;
    int video, audio;
};

// Ten frames at 25 per second with a 440 Hz tone, so about 0.4 s. Counted returns a file that
// already exists without looking at the options, so a name must stand for one set of options:
// kind.ts is asked for twice in these tests, with the same options.
std::string Av(const std::string& name, const std::string& options, const std::string& size = "64x48") {
    return Counted(name, "25", 10, options, true, size);
}

// The -update 1 option lets ffmpeg's image writer put a picture into a name without a number
// pattern.
std::string Still(const std::string& name) { return Counted(name, "25", 1, "-update 1"); }

// A filter that is found comes with a reference. It is released here, so a check does not keep the
// filter alive after the source closes.
bool HasFilter(DecSubgraph& s, const char* name) {
    IBaseFilter* f = FindFilterByName(s.graph, name);
    if (!f) return false;
    f->Release();
    return true;
}

// Seeks a paused source to its start, waits for the picture and reads the frame number from the
// grey of the centre pixel. The lookup works at any positive picture size, because width and
// height are taken from the buffer and not from the project.
int CentreFrame(DecSubgraph& s) {
    s.Pause();
    s.Seek(0, 3000, 0, 0);
    if (s.WaitForPicture(3000) != 0) return -1;
    MediaBuffer* out = nullptr;
    if (s.GetVideoFrame(&out, 0, 0, 0, 0, 0) != 0 || !out) return -1;
    const std::vector<uint8_t> picture = sourcemedia::PictureOf(*out);
    // Row and column of the middle, four bytes to a pixel: for 64 x 48 that is (24 * 64 + 32) * 4
    // = byte 6272. The whole picture has one grey, so it does not matter that its rows run
    // bottom-up.
    int frame = FrameOf(picture.data() + (size_t(out->height / 2) * out->width + out->width / 2) * 4);
    s.ReleaseVideoFrame();
    return frame;
}

// Plays from the start and returns the loudest sample found, left and right alike. Reading ends as
// soon as a buffer lifts the peak above 1000, the same limit the callers test, so the result tells
// that there is sound and not how loud the clip gets.
int SoundPeak(DecSubgraph& s) {
    s.Pause();
    s.Seek(0, 3000, 0, 0);
    s.Run(1.0f);
    // A loaded machine may hand out silence until the decoder catches up: read on until the tone shows.
    int peak = 0;
    for (int f = 0; f < 250 && peak <= 1000; ++f) {
        MediaBuffer* out = nullptr;
        if (s.GetAudioBuffer(&out) != 0 || !out) break;
        const int16_t* pcm = reinterpret_cast<const int16_t*>(out->data);
        // std::abs works on int here, so a sample of -32768 counts as 32768 and does not overflow.
        for (int i = 0; i < out->audioBytes / 2; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
        s.ReleaseAudioBuffer();
    }
    return peak;
}

} // namespace

TEST(GraphBuilders, EachFileKindPlaysThroughItsBuilder) {
    // The platform's splitters, parsers and DV filters in place of the maker's, where both exist.
    CMainConfig& config = g_AppConfig.m_MainConfig;
    // config is a reference to the program-wide settings, so the zeroes set below would also reach
    // later tests. This copy is what gets written back after the loop.
    CMainConfig saved = config;
    config.iUseMlMp4Mp4Splitter = 0;
    config.iUseAviSplitter = 0;
    config.iUseDvFilters = 0;
    config.iUseWaveParser = 0;
    // Shared by the MTS, MKV, MOV and MP4 rows. With -g 5 key frames are at most five frames
    // apart, so even a ten-frame clip holds more than one.
    const std::string h264 = "-c:v libx264 -pix_fmt yuv420p -g 5";
    // Building this array makes all the media, before the first row is checked. The DV row needs
    // 720x576 because the DV encoder takes only fixed picture sizes.
    const Kind kinds[] = {
        {"MPEG-PS", Av("kind.mpg", "-c:v mpeg2video -c:a mp2 -f mpeg"), BUILDER_MPEG,
         {"MPG File Source", "QOR MPEG2 Splitter PRO", "qor MPG Decoder Pro", "QOR MP3 Decoder", "DV Field Swap"}, 1, 1},
        {"TS", Av("kind.ts", "-c:v mpeg2video -c:a mp2 -f mpegts"), BUILDER_MPEG,
         {"QOR MPEG2 Splitter PRO", "qor MPG Decoder Pro"}, 1, 1},
        {"M2T with AC-3", Av("kind.m2t", "-c:v mpeg2video -c:a ac3 -f mpegts"), BUILDER_MPEG,
         {"QOR MPEG2 Splitter PRO", "QOR AC3 Decoder"}, 1, 1},
        {"MTS", Av("kind.mts", h264 + " -bf 0 -c:a ac3 -f mpegts"), BUILDER_MTS,
         {"MainConcept MPEG Demultiplexer", "H264 Decoder"}, 1, 1},
        {"MKV", Av("kind.mkv", h264 + " -c:a aac"), BUILDER_MTS, {"MainConcept MPEG Demultiplexer", "H264 Decoder"}, 1,
         1},
        {"MOV H.264 + LPCM", Av("kind.mov", h264 + " -c:a pcm_s16le"), BUILDER_MOV,
         {"MLMpeg4Splitter", "H264 Decoder", "QOR Audio Resampler"}, 1, 1},
        {"MOV MJPEG", Av("kind_mjpeg.mov", "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p -c:a pcm_s16le"), BUILDER_MOV,
         {"CoMjpegDecoder"}, 1, 1},
        {"MP4", Av("kind.mp4", h264 + " -c:a aac"), BUILDER_MP4, {"QOR MPEG4 Splitter PRO", "ML H264 Decoder"}, 1, 1},
        {"AVI XVID + AC-3", Av("kind_xvid.avi", "-c:v mpeg4 -vtag xvid -q:v 2 -c:a ac3"), BUILDER_AVI,
         {"Avi Source", "Avi Splitter", "ML MP4 Decoder", "QOR AC3 Decoder"}, 1, 1},
        {"AVI MJPG", Av("kind_mjpg.avi", "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p -c:a pcm_s16le"), BUILDER_AVI,
         {"ML MJPG Decoder"}, 1, 1},
        {"AVI DV", Av("kind_dv.avi", "-c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le", "720x576"), BUILDER_AVI,
         {"DV Decoder"}, 1, 1},
        {"AVI rendered", Av("kind_ffv1.avi", "-c:v ffv1 -c:a pcm_s16le"), BUILDER_AVI, {"Avi Splitter"}, 1, 1},
        {"MXF MPEG-2", Av("kind_m2.mxf", "-c:v mpeg2video -b:v 5M -c:a pcm_s16le", "720x576"), BUILDER_MXF,
         {"MXF Source", "qor MPG Decoder Pro"}, 1, 1},
        {"MXF AVC", Av("kind_avc.mxf", "-c:v libx264 -pix_fmt yuv420p -x264-params intra-refresh=0:keyint=1 -c:a pcm_s16le",
                       "1920x1080"),
         BUILDER_MXF, {"MXF Source", "QOR H264 Decoder"}, 1, 1},
        {"WAV", testmedia::Audio("kind.wav", "-c:a pcm_s16le"), BUILDER_WAV, {"Wave Source", "Wave Parser"}, 0, 1},
        {"MP3", testmedia::Audio("kind.mp3", "-c:a libmp3lame"), BUILDER_MP3,
         {"File Source", "QOR MPEG2 Splitter PRO", "QOR MP3 Decoder"}, 0, 1},
        {"TGA", Still("kind.tga"), BUILDER_TGA, {"qor TGA Source"}, 1, 0},
        {"BMP", Still("kind.bmp"), BUILDER_BMP, {"qor BMP Source"}, 1, 0},
        {"JPG", Still("kind.jpg"), BUILDER_JPG, {"qor JPG Source"}, 1, 0},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.label);
        // When ffmpeg fails, Counted removes its output, so a clip that could not be made is
        // reported here and not as a fault of the builder.
        ASSERT_TRUE(testmedia::Exists(k.path)) << k.path;
        EXPECT_EQ(ChooseGraphBuilder(k.path.c_str()), k.builder) << GraphBuilderName(ChooseGraphBuilder(k.path.c_str()));
        // A new source for each row, so a filter left from the row before cannot satisfy the name
        // checks.
        DecSubgraph s;
        s.m_ProjectWidth = 64;
        s.m_ProjectHeight = 48;
        ASSERT_EQ(s.Open(k.path.c_str(), 0, 0), 0);
        for (const char* name : k.filters) EXPECT_TRUE(HasFilter(s, name)) << name;
        // Both sides are bool, so the filter must be present exactly when the row has video and is
        // not a still. MPEG-PS needs it; WAV, with no video, and TGA, a still, must not have it.
        EXPECT_EQ(HasFilter(s, "DV Field Swap"), k.builder != BUILDER_TGA && k.builder != BUILDER_BMP &&
                                                     k.builder != BUILDER_JPG && k.video > 0);
        EXPECT_EQ(s.m_VideoStreamCount, k.video);
        EXPECT_EQ(s.m_AudioStreamCount, k.audio);
        if (k.video) EXPECT_LE(CentreFrame(s), 1);
        // SoundPeak pauses and seeks back to 0 itself, so it does not depend on where the picture
        // check left the source.
        if (k.audio) EXPECT_GT(SoundPeak(s), 1000);
        s.Close();
    }
    config = saved;
}

TEST(GraphBuilders, OnlyTheFileNameChoosesTheBuilder) {
    // Only what follows the last slash or backslash counts, then only the last extension, compared
    // whole and without regard to case. So .tsx is not .ts, and .mpg.bak is not .mpg.
    EXPECT_EQ(ChooseGraphBuilder("/media/Cam.MOV/take1.wav"), BUILDER_WAV);
    EXPECT_EQ(ChooseGraphBuilder("C:\\clips.ts\\take1"), BUILDER_RENDERED);
    EXPECT_EQ(ChooseGraphBuilder("take.part.MPG"), BUILDER_MPEG);
    EXPECT_EQ(ChooseGraphBuilder("take.mpg.bak"), BUILDER_RENDERED);
    EXPECT_EQ(ChooseGraphBuilder("take.tsx"), BUILDER_RENDERED);
    EXPECT_EQ(ChooseGraphBuilder("take.Dva"), BUILDER_DPS);
    EXPECT_EQ(ChooseGraphBuilder(nullptr), BUILDER_RENDERED);
    // The last dot becomes an underscore before .indexing is added. A name that is nothing but an
    // extension, or has none, keeps its form and only gets the ending.
    EXPECT_EQ(MpegIndexPath("D:\\clips\\intro.part.mpg"), "D:\\clips\\intro.part_mpg.indexing");
    EXPECT_EQ(MpegIndexPath(".mpg"), ".mpg.indexing");
    EXPECT_EQ(MpegIndexPath("noext"), "noext.indexing");

    // A folder named like a video file: the sound file in it still plays as sound.
    std::string folder = testmedia::WorkFolder() + "/Cam.MOV";
    // The folder must exist before the sound is made, since ffmpeg does not create folders for its
    // output.
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    std::string wav = testmedia::Audio("Cam.MOV/take1.wav", "-c:a pcm_s16le");
    DecSubgraph s;
    ASSERT_EQ(s.Open(wav.c_str(), 0, 0), 0);
    EXPECT_TRUE(HasFilter(s, "Wave Source"));
    EXPECT_FALSE(HasFilter(s, "MLMpeg4Splitter"));
    EXPECT_EQ(s.m_AudioStreamCount, 1);
}

TEST(GraphBuilders, ContentOtherThanItsExtensionFallsBackOrFailsCleanly) {
    // Sound in a file named .mov and a transport stream named .mp4: automatic rendering plays them.
    std::string wavAsMov = testmedia::WorkFolder() + "/wav_named.mov";
    std::string tsAsMp4 = testmedia::WorkFolder() + "/ts_named.mp4";
    // ffmpeg picks the container from the extension unless -f is given, so the sound is made as
    // .wav and then copied to the other name.
    std::system(("cp '" + testmedia::Audio("kind.wav", "-c:a pcm_s16le") + "' '" + wavAsMov + "'").c_str());
    std::system(("cp '" + Av("kind.ts", "-c:v mpeg2video -c:a mp2 -f mpegts") + "' '" + tsAsMp4 + "'").c_str());
    {
        DecSubgraph s;
        ASSERT_EQ(s.Open(wavAsMov.c_str(), 0, 0), 0);
        EXPECT_EQ(s.m_AudioStreamCount, 1);
        EXPECT_GT(SoundPeak(s), 1000);
    }
    {
        DecSubgraph s;
        s.m_ProjectWidth = 64;
        s.m_ProjectHeight = 48;
        ASSERT_EQ(s.Open(tsAsMp4.c_str(), 0, 0), 0);
        EXPECT_EQ(s.m_VideoStreamCount, 1);
        EXPECT_LE(CentreFrame(s), 1);
    }
    // Noise under every extension: never a crash; tried once, it plays as offline.
    for (const char* ext : {".mpg", ".mts", ".mov", ".mp4", ".avi", ".mxf", ".wav", ".mp3", ".bmp", ".dps", ".blt"}) {
        SCOPED_TRACE(ext);
        std::string path = testmedia::WorkFolder() + "/noise" + ext;
        {
            std::ofstream out(path, std::ios::binary);
            // 7919 is odd, so each run of 256 bytes holds every byte value once, starting 13, 252.
            // The noise is the same in every run of the test.
            for (int i = 0; i < 40000; ++i) out.put(char((i * 7919 + 13) & 0xff));
        }
        DecSubgraph s;
        // Open returns 0 even though nothing can be played; the failure shows in m_Offline and the
        // null graph.
        EXPECT_EQ(s.Open(path.c_str(), 0, 0), 0);
        EXPECT_EQ(s.m_Offline, 1);
        EXPECT_EQ(s.graph, nullptr);
        EXPECT_EQ(s.m_AudioStreamCount, 0);
    }
}
