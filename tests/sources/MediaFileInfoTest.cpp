// The media information reader on every container and codec the filter
// layer plays, on damaged files, and the file categories by name.

#include "sources/MediaFileInfo.h"
#include "tests/sources/SourceMedia.h"

#include <fstream>
#include <gtest/gtest.h>

using testmedia::Make;

namespace {

// make is a plain function pointer, so only lambdas without captures fit, and a file is made when
// the loop reaches its row. width and channels also decide whether video and sound are expected;
// sampleRate is not compared when channels is 0.
struct InfoCase {
    const char* label;
    std::string (*make)();
    int width;         // -1: no video
    int channels;      // 0: no sound
    int sampleRate;
};

// At namespace scope, so the lambdas below can use it without capturing it.
const char* kSmall = "160x120";

// A row with sound only has width -1, which is also the value the reader has to report, since the
// test compares the two directly.
std::vector<InfoCase> Cases() {
    return {
        {"H.264 and AAC in MP4", [] { return Make("avc.mp4", kSmall, "-c:v libx264 -g 12 -c:a aac"); }, 160, 2, 48000},
        {"ProRes and PCM in MOV", [] { return Make("prores.mov", kSmall, "-c:v prores -c:a pcm_s16le"); }, 160, 2, 48000},
        {"VC-3 in MOV",
         [] { return Make("vc3.mov", "320x240", "-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s24le"); },
         320, 2, 48000},
        {"JPEG 2000 in MOV", [] { return Make("j2k.mov", kSmall, "-c:v jpeg2000 -an", false); }, 160, 0, 0},
        {"JPEG in MOV", [] { return Make("jpeg.mov", kSmall, "-c:v mjpeg -an", false); }, 160, 0, 0},
        {"XVID and AC-3 in AVI", [] { return Make("xvid.avi", kSmall, "-c:v mpeg4 -vtag XVID -c:a ac3"); }, 160, 2, 48000},
        {"MJPG and PCM in AVI", [] { return Make("mjpg.avi", kSmall, "-c:v mjpeg -c:a pcm_s16le"); }, 160, 2, 48000},
        {"DV and PCM in AVI",
         [] { return Make("dv.avi", "720x576", "-c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ar 48000"); }, 720, 2,
         48000},
        {"MPEG-2 in a program stream", [] { return Make("mpeg2.mpg", kSmall, "-c:v mpeg2video -c:a mp2 -f vob"); }, 160,
         2, 48000},
        {"H.264 in a transport stream", [] { return Make("avc.mts", kSmall, "-c:v libx264 -c:a aac -f mpegts"); }, 160,
         2, 48000},
        {"H.264 and AC-3 in MKV", [] { return Make("avc.mkv", kSmall, "-c:v libx264 -c:a ac3"); }, 160, 2, 48000},
        {"MPEG-2 and PCM in MXF",
         [] { return Make("mpeg2.mxf", "720x576", "-c:v mpeg2video -b:v 5M -pix_fmt yuv420p -c:a pcm_s16le"); }, 720,
         2, 48000},
        {"PCM in WAV", [] { return testmedia::Audio("tone.wav", "-c:a pcm_s16le"); }, -1, 2, 44100},
        {"MP3", [] { return testmedia::Audio("tone.mp3", "-c:a libmp3lame"); }, -1, 2, 44100},
    };
}

} // namespace

TEST(MediaFileInfo, ReadsEveryContainerAndCodec) {
    for (const InfoCase& c : Cases()) {
        std::string path = c.make();
        MediaFileInfo info;
        // The third argument asks for a picture. It is 0 here, so the picture must still be null
        // at the end of the loop body.
        ASSERT_EQ(ReadMediaFileInfo(path.c_str(), &info, 0, 0), 0) << c.label;
        // The length need not be exact: MP3, for one, holds sound in frames of 1152 samples, about
        // 26 ms at 44100 Hz, so it seldom ends on a round figure.
        EXPECT_NEAR(info.duration, 1000.0, 80.0) << c.label;
        EXPECT_EQ(info.hasVideo, c.width > 0 ? 1 : 0) << c.label;
        EXPECT_EQ(info.width, c.width) << c.label;
        EXPECT_EQ(info.hasAudio, c.channels > 0 ? 1 : 0) << c.label;
        if (c.channels > 0) {
            EXPECT_EQ(info.channels, c.channels) << c.label;
            EXPECT_EQ(info.sampleRate, c.sampleRate) << c.label;
        }
        // In units of 100 ns: 400000 is 40 ms, or 25 frames per second.
        if (c.width > 0) EXPECT_EQ(info.frameDuration, 400000) << c.label;
        EXPECT_EQ(info.picture, nullptr) << c.label;
    }
}

TEST(MediaFileInfo, GrabsThePictureAtTheTimeAsked) {
    // B-frames make the decoding order differ from the display order, so the reader has to go by
    // time and not by the order of arrival. The low -crf keeps the greys exact: neighbouring
    // frames are only about 3.5 levels apart.
    const std::string x264 = "-c:v libx264 -g 12 -bf 2 -crf 12 -pix_fmt yuv420p";
    const std::string files[] = {sourcemedia::Counted("count.mp4", "25", 50, x264),
                                 sourcemedia::Counted("count.mkv", "25", 50, x264)};
    struct Case { double time; int frame; };
    // Times are in milliseconds and a frame lasts 40, so 520 / 40 gives frame 13. A time before
    // the start gives frame 0, and one past the end gives the last of the 50 frames, 49.
    const Case cases[] = {{0, 0}, {520, 13}, {-100, 0}, {99999, 49}};
    for (const std::string& path : files) {
        for (const Case& c : cases) {
            MediaFileInfo info;
            // The time asked for travels inside the result structure, so it must be set before the
            // call.
            info.grabTime = c.time;
            ASSERT_EQ(ReadMediaFileInfo(path.c_str(), &info, 1, 0), 0) << path << " at " << c.time;
            ASSERT_NE(info.picture, nullptr) << path << " at " << c.time;
            EXPECT_EQ(info.picture->width, 64);
            EXPECT_EQ(info.picture->height, 48);
            const uint8_t* centre = info.picture->bits.data() + (size_t(24) * 64 + 32) * 4;
            EXPECT_EQ(sourcemedia::FrameOf(centre), c.frame) << path << " at " << c.time;
        }
    }
}

TEST(MediaFileInfo, DamagedAndUnknownFilesFailClearly) {
    std::string good = Make("avc.mp4", kSmall, "-c:v libx264 -g 12 -c:a aac");
    struct Case { std::string path; int result; };
    // By default ffmpeg writes the index of an MP4 after the media data, so a file that lost its
    // end no longer describes its tracks. The last two paths are never created here.
    const Case cases[] = {
        {testmedia::Bytes("noise.mp4", 20000, 3), -1},
        {testmedia::Truncated(good, "cut.mp4", 0.3), -1},
        {testmedia::Bytes("noise.mxf", 20000, 4), -1},
        {testmedia::WorkFolder() + "/missing.mov", -1},
        {testmedia::WorkFolder() + "/picture.png", -1},   // no category
    };
    for (const Case& c : cases) {
        MediaFileInfo info;
        // A picture is asked for this time, so the null check below shows that a failed read hands
        // none out.
        EXPECT_EQ(ReadMediaFileInfo(c.path.c_str(), &info, 1, 0), c.result) << c.path;
        EXPECT_EQ(info.picture, nullptr) << c.path;
    }
}

TEST(MediaFileInfo, FilesWithoutAGraph) {
    std::string dmx = testmedia::WorkFolder() + "/lights.dmx";
    // The temporary stream closes at the end of this statement, so the byte is on disk before the
    // reader looks.
    std::ofstream(dmx) << "x";
    MediaFileInfo info;
    EXPECT_EQ(ReadMediaFileInfo(dmx.c_str(), &info, 0, 0), 0);
    EXPECT_EQ(info.isDmx, 1);
    EXPECT_EQ(info.still, 0);
    std::string still = testmedia::Still("still.jpg");
    // A second structure, so nothing set by the DMX read can carry over into the still's result.
    MediaFileInfo image;
    EXPECT_EQ(ReadMediaFileInfo(still.c_str(), &image, 0, 0), 0);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.still, 1);
}

TEST(MediaFileInfo, ACallerThatGivesUpLeavesTheWorkerItsRequest) {
    std::string path = Make("avc.mp4", kSmall, "-c:v libx264 -g 12 -c:a aac");
    for (int i = 0; i < 5; ++i) {
        MediaFileInfo info;
        info.grabTime = 500;
        // The call gives up at once while its worker may still be reading. info ends with this
        // pass of the loop, so the worker must work on a request of its own and never write
        // through the caller's pointer.
        EXPECT_EQ(ReadMediaFileInfoWithin(path.c_str(), &info, 1, 0, 0), -1);
        EXPECT_EQ(info.picture, nullptr);
    }
    // A full read afterwards still works, and the abandoned workers end on their own.
    MediaFileInfo info;
    EXPECT_EQ(ReadMediaFileInfo(path.c_str(), &info, 1, 0), 0);
    // Gives the abandoned workers time to finish before the test ends.
    Sleep(300);
}

TEST(MediaFileInfo, IndexFilesAreWrittenOnlyOnALongWait) {
    std::string path = Make("index.mpg", kSmall, "-c:v mpeg2video -c:a mp2 -f vob");
    std::string index = testmedia::WorkFolder() + "/index_mpg.indexing";
    // An index left by an earlier run would make the first check fail.
    std::remove(index.c_str());
    MediaFileInfo info;
    ASSERT_EQ(ReadMediaFileInfo(path.c_str(), &info, 0, 0), 0);
    EXPECT_FALSE(testmedia::Exists(index));
    // Only the last argument differs from the read above, so that argument alone decides whether
    // the index is written.
    ASSERT_EQ(ReadMediaFileInfo(path.c_str(), &info, 0, 1), 0);
    EXPECT_TRUE(testmedia::Exists(index));
}

TEST(MediaFileCategory, ByName) {
    std::string folder = testmedia::WorkFolder() + "/seqcat";
    std::system(("mkdir -p '" + folder + "'").c_str());
    // Taking the digits off shot_0001 leaves shot_, and the .xml of that name makes the picture
    // part of a sequence. other_0001 has no such file, shot0001 lacks the underscore, and shot_1
    // has too few digits, so all three are stills.
    std::ofstream(folder + "/shot_.xml") << "<sequence/>";
    struct Case { std::string path; int category; };
    const Case cases[] = {
        {folder + "/shot_0001.tga", MEDIA_SEQUENCE}, {folder + "/other_0001.tga", MEDIA_STILL},
        {folder + "/shot0001.tga", MEDIA_STILL},     {folder + "/shot_1.tga", MEDIA_STILL},
        {"/x/a.PNG", MEDIA_NONE},                    {"/x/a.dva", MEDIA_AUDIO_VIDEO},
        {"/x/a.WAV", MEDIA_AUDIO},                   {"/x/a.dmx", MEDIA_DMX},
        {"/x/a.pag", MEDIA_PAGE},                    {"/x/a.efx", MEDIA_EFFECT},
        {"/x/noextension", MEDIA_NONE},              {"/x/a.MTS", MEDIA_AUDIO_VIDEO},
    };
    for (const Case& c : cases) EXPECT_EQ(GetMediaFileCategory(c.path.c_str()), c.category) << c.path;
    EXPECT_TRUE(IsMpegFile("/x/a.m2ts"));
    EXPECT_FALSE(IsMpegFile("/x/a.mp4"));
    // Unlike the categories above, which accept .PNG and .WAV, this check depends on case.
    EXPECT_TRUE(IsCameraBmpFile("/x/IMG_0001.BMP"));
    EXPECT_FALSE(IsCameraBmpFile("/x/img_0001.bmp"));
    // 5300000 / 400000 is 13.25, which rounds to 13 steps, or 5200000. A step of 0 returns the
    // value unchanged instead of dividing by it.
    EXPECT_EQ(RoundToMultiple(5300000, 400000), 5200000);
    EXPECT_EQ(RoundToMultiple(17, 0), 17);
}
