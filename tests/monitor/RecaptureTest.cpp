// Batch recapture: which clips are listed, where their new files lie, how
// the handles widen them, and the capture list as a capture tool reads it.

#include "model/Component.h"
#include "model/Timecode.h"
#include "model/Timeline.h"
#include "model/Track.h"
#include "monitor/Recapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Builds small timelines in memory, runs BuildRecaptureList over them and checks both results: the
// clips, whose paths, trims and lengths are rewritten in place, and the list of entries made from
// them. AddClip supplies the clips and Header the target folders and the handle count, which the
// builder and the file writer both receive. The last test skips the builder and fills an entry by
// hand to pin down the exact text written. Times are milliseconds, so one frame is 40.
constexpr double kFrame = 40.0;   // 25 fps

// Adds tracks until the index exists, then appends a clip and returns it so the test can see what
// the builder changes. Ids are formed before the clip is added: the first on track 0 gets 100, the
// second 110, the first on track 2 gets 102. They stay distinct for fewer than ten tracks, which
// the links between clips rely on.
CComponent* AddClip(CTimeline& timeline, int track, int type, const char* path, const char* tape, double mediaStart,
                    double trimIn, double duration, double sourceDuration)
{
    while (timeline.m_Tracks.GetCount() <= track)
        timeline.m_Tracks.Add(new CTrack);
    auto* clip = new CComponent;
    clip->type = type;
    clip->id = 100 + timeline.m_Tracks.GetAt(track)->m_Components.GetCount() * 10 + track;
    std::snprintf(clip->mediaPath, sizeof clip->mediaPath, "%s", path);
    std::snprintf(clip->tapeName, sizeof clip->tapeName, "%s", tape);
    clip->mediaStartTimecode = mediaStart;
    clip->trimIn = trimIn;
    clip->duration = duration;
    clip->sourceDuration = sourceDuration;
    // In units of 100 ns, so 400000 is 40 ms, the same frame as kFrame.
    clip->frameDuration = 400000;
    timeline.m_Tracks.GetAt(track)->m_Components.Add(clip);
    return clip;
}

// The handle count is in frames. The DPS and DVA folders are the same here, while sound has its
// own.
RecaptureListHeader Header(int handles)
{
    RecaptureListHeader header;
    header.version = "0.03";
    header.dpsFolder = header.dvaFolder = "C:\\Project\\AV\\RECAP_1\\";
    header.waveFolder = "C:\\Project\\Audio\\RECAP_1\\";
    header.handlesIndex = handles;
    return header;
}

TEST(Recapture, TapeClipsGetNumberedFilesAndHandlesWithinTheirMedia)
{
    CTimeline timeline;
    CComponent* first = AddClip(timeline, 0, COMPONENT_VIDEO, "D:\\Media\\Cam1.DVA", "Tape A", 3600000, 4 * kFrame,
                                2000, 60000);
    CComponent* noTape = AddClip(timeline, 0, COMPONENT_VIDEO, "D:\\Media\\Cam2.avi", "", 3600000, 0, 1000, 60000);
    // Ten frames on each side would need 400 + 1000 + 400 = 1800 ms, more than the 1500 this
    // source has.
    CComponent* second = AddClip(timeline, 1, COMPONENT_VIDEO, "D:\\Media\\Cam3.AVI", "Tape B", 7200000, 1000, 1000,
                                 1500);
    CComponent* sound = AddClip(timeline, 2, COMPONENT_AUDIO, "D:\\Media\\Cam1.wav", "", 3600000, 4 * kFrame, 2000,
                                60000);
    // The link by id is what ties the sound to its picture; it has no tape name of its own and
    // still gets the new name and goes offline.
    sound->linkedId = first->id;

    RecaptureObjList list;
    const RecaptureListHeader header = Header(10);
    ASSERT_EQ(BuildRecaptureList(&timeline, &header, &list), 0);
    ASSERT_EQ(list.GetCount(), 2) << "one entry per tape-based video clip; its sound has none";

    // Numbers count the listed clips, so the clip without a tape uses none and Cam3 gets 0002. The
    // extension follows the old one: DVA becomes dps, AVI becomes avi.
    EXPECT_STREQ(first->mediaPath, "C:\\Project\\AV\\RECAP_1\\Cam1_0001.dps");
    EXPECT_STREQ(second->mediaPath, "C:\\Project\\AV\\RECAP_1\\Cam3_0002.avi");
    EXPECT_STREQ(noTape->mediaPath, "D:\\Media\\Cam2.avi");
    EXPECT_STREQ(sound->mediaPath, "C:\\Project\\AV\\RECAP_1\\Cam1_0001.wav") << "the sound follows its picture";
    EXPECT_TRUE(first->offline && sound->offline);
    EXPECT_FALSE(noTape->offline);

    // Ten frames of handles on a trim in of four: the head is the four there are.
    const double trim = first->trimIn, start = first->mediaStartTimecode, length = first->sourceDuration;
    EXPECT_DOUBLE_EQ(trim, 4 * kFrame);
    EXPECT_DOUBLE_EQ(start, 3600000);
    // 160 + 2000 + 400 = 2560 ms. That is 64 frames, or 2 seconds and 14 frames, which is the
    // distance from source in to source out checked below.
    EXPECT_DOUBLE_EQ(length, 4 * kFrame + 2000 + 10 * kFrame);
    EXPECT_DOUBLE_EQ(double(sound->sourceDuration), length) << "widened by the same handles";
    // A source shorter than the widened range keeps its own length.
    EXPECT_DOUBLE_EQ(double(second->sourceDuration), 1500);
    EXPECT_EQ(list.GetAt(0)->m_Name, "Cam1_0001");
    EXPECT_EQ(list.GetAt(0)->m_SourceIn, "01:00:00:00");
    EXPECT_EQ(list.GetAt(0)->m_SourceOut, "01:00:02:14");
    EXPECT_EQ(list.GetAt(0)->m_AudioSetting, "48K-16b");
}

TEST(Recapture, HandlesAreClampedAndATimelineWithoutTapeWritesNoList)
{
    CTimeline timeline;
    // The trim in of 5000 ms is 125 frames, so neither it nor the 500 handles asked for is the
    // limit; the cap of 30 frames is, giving 1200 ms.
    CComponent* clip = AddClip(timeline, 0, COMPONENT_VIDEO, "Cam1.avi", "Tape", 1000, 5000, 1000, 60000);
    RecaptureObjList list;
    const RecaptureListHeader header = Header(500);
    BuildRecaptureList(&timeline, &header, &list);
    EXPECT_DOUBLE_EQ(double(clip->trimIn), 30 * kFrame) << "at most 30 frames";

    CTimeline plain;
    AddClip(plain, 0, COMPONENT_VIDEO, "Cam1.avi", "", 1000, 0, 1000, 60000);
    BuildRecaptureList(&plain, &header, &list);
    // The same list object was filled by the build above, so a count of 0 also requires the
    // builder to empty it first.
    EXPECT_EQ(list.GetCount(), 0);
    const fs::path target = fs::temp_directory_path() / "recapture-empty.brt";
    // A file left by an earlier run would make the check for its absence meaningless.
    fs::remove(target);
    EXPECT_EQ(list.WriteBatchList(target.string().c_str(), &header), -1);
    EXPECT_FALSE(fs::exists(target));
}

TEST(Recapture, BatchListHoldsEveryEntryOnItsOwnLines)
{
    RecaptureObjList list;
    auto* entry = new RecaptureObj;
    // Each control character must become one space, hence the two spaces in the expected text.
    // Kept as it is, the line break would start a second NAME= line that a reader takes for a
    // field.
    entry->m_ReelName = "Tape\r\nNAME=evil";
    entry->m_Name = "Cam1_0001";
    entry->m_Title = "Title\twith tab";
    entry->m_Note = "line one\nline two";
    list.Add(entry);
    const fs::path target = fs::temp_directory_path() / "recapture-list.brt";
    {
        std::ofstream old(target);
        old << std::string(5000, 'x');   // a longer old file leaves no tail behind
    }
    const RecaptureListHeader header = Header(0);
    ASSERT_EQ(list.WriteBatchList(target.string().c_str(), &header), 0);
    // Binary mode keeps the \r\n pairs as written, so the comparison covers the line ends too.
    std::ifstream in(target, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Fields the test does not set appear with the entry's own defaults, such as 44K-16b, where
    // the builder had chosen 48K-16b. Clip sections count from 0.
    const std::string expected =
        "[DPS BATCH CAPTURE LIST]\r\nVERSION=0.03\r\n\r\n"
        "DVA_DIR=C:\\Project\\AV\\RECAP_1\\\r\nDPS_DIR=C:\\Project\\AV\\RECAP_1\\\r\n"
        "WAVE_DIR=C:\\Project\\Audio\\RECAP_1\\\r\n\r\nBATCH_COUNT=1\r\n\r\n"
        "[CLIP_0]\r\nREEL_CHECK=1\r\nREEL_NAME=Tape  NAME=evil\r\nNAME=Cam1_0001\r\nTITLE=Title with tab\r\n"
        "SOURCE_IN=00:00:00:00\r\nSOURCE_OUT=00:00:00:00\r\nCLIP_TYPE=VA1-2\r\nAUDIO_SETTING=44K-16b\r\n"
        "VIDEO_SETTING=<default>\r\nNOTE=line one line two\r\nSTATUS=Capture\r\n\r\n";
    EXPECT_EQ(text.str(), expected);
    fs::remove(target);
}

}  // namespace
