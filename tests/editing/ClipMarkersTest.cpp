// Clip markers: the one conversion between timeline and media time, the
// marker commands, the split at markers, the bounded import of marker text
// and the scene-change detector run through stub programs.

#include "CutTestSupport.h"
#include "editing/ClipMarkers.h"
#include "editing/EditFrames.h"
#include "editing/SceneDetector.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

using namespace cuttest;
namespace fs = std::filesystem;

namespace {

// The tests build clips by hand, place markers through the command or conversion functions, and
// compare the result in media time, timeline time or the text from Describe. Import tests go
// through a temporary file: its text is written and closed, then reopened as a stream for
// ImportMarkerText. The detector tests start real shell scripts as child processes and read their
// output with that same importer. Each fixture removes its files when it is destroyed or torn
// down.
void ClipAt(CComponent& clip, double start, double trimIn, double speed)
{
    clip.type = COMPONENT_VIDEO;
    clip.start = start;
    clip.trimIn = trimIn;
    clip.speed = static_cast<float>(speed);
    clip.duration = 20000 * speed;
    clip.stop = start + 20000;
    clip.sourceDuration = 100000;
}

int64_t OneFrameMs() { return static_cast<int64_t>(EditMsOf(1)); }

TEST(ClipMarkers, MarkerAtPlayPositionIsInMediaTimeAndMapsBackAtEverySpeed)
{
    struct Case { double speed; double play; };
    // At speed 0.5, position 14000 is 4000 ms into the clip but 2000 ms into its media, so the
    // marker belongs at 3000 + 2000 = 5000; at speed 2 it belongs at 11000. Position 10000 is the
    // clip's very start and 29960 lies 40 ms before its stop.
    const Case cases[] = {{0.5, 14000}, {1.0, 14000}, {2.0, 14000}, {2.0, 10000}, {0.5, 29960}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        CComponent clip;
        ClipAt(clip, 10000, 3000, c.speed);
        ASSERT_TRUE(ApplyMarkerCommand(&clip, MARKER_TOGGLE, c.play, {}));
        const CMarkerPoint* m = clip.m_Markers.GetAt(0);
        ASSERT_NE(m, nullptr);
        const double media = 3000 + (c.play - 10000) * c.speed;
        EXPECT_LE(std::abs(static_cast<double>(m->time) - media), OneFrameMs());
        EXPECT_LE(std::abs(MarkerTimelineTime(clip, static_cast<double>(m->time)) - c.play), OneFrameMs());
        // "." again at the same place takes the marker away.
        EXPECT_TRUE(ApplyMarkerCommand(&clip, MARKER_TOGGLE, c.play, {}));
        EXPECT_EQ(clip.m_Markers.GetCount(), 0);
    }
}

TEST(ClipMarkers, AddRemoveAndNumbering)
{
    CComponent clip;
    ClipAt(clip, 0, 0, 1);
    ASSERT_TRUE(ApplyMarkerCommand(&clip, MARKER_ADD, 1000, {}));
    EXPECT_FALSE(ApplyMarkerCommand(&clip, MARKER_ADD, 1000, {}));   // one there already
    // Forcing 7 separates the highest number from the count: the next marker must get 8, not 2,
    // although its time of 500 puts it first.
    clip.m_Markers.GetAt(0)->number = 7;
    ASSERT_TRUE(ApplyMarkerCommand(&clip, MARKER_ADD, 500, {}));
    EXPECT_EQ(+clip.m_Markers.GetAt(0)->number, 8);                   // above the highest, first in time
    EXPECT_FALSE(ApplyMarkerCommand(&clip, MARKER_REMOVE_AT, 3000, {}));
    // The selection goes by marker number: 7 is the marker at 1000, and the time of 0 matches no
    // marker.
    EXPECT_TRUE(ApplyMarkerCommand(&clip, MARKER_REMOVE_SELECTED, 0, {7}));
    ASSERT_EQ(clip.m_Markers.GetCount(), 1);
    EXPECT_EQ(+clip.m_Markers.GetAt(0)->number, 8);
    EXPECT_TRUE(ApplyMarkerCommand(&clip, MARKER_REMOVE_ALL, 0, {}));
    EXPECT_FALSE(ApplyMarkerCommand(&clip, MARKER_REMOVE_ALL, 0, {}));
}

void AddMarkerAtTimeline(CComponent* clip, double t)
{
    auto* m = new CMarkerPoint;
    m->time = static_cast<int64_t>(std::llround(MarkerMediaTime(*clip, t)));
    m->number = clip->m_Markers.GetMaxNumber() + 1;
    clip->m_Markers.InsertSorted(m);
}

// A linked picture and sound at speed 2 with a trim in, three markers and
// one outside the clip: every marker inside cuts both tracks, pieces butt.
TEST(ClipMarkers, SplitOnThreeMarkersCutsTheWholeGroupAtEachMarker)
{
    // Both clips start at timeline frame 25 and media frame 50 at speed 2, so the cut at 75 starts
    // its right piece at media frame 50 + (75 - 25) * 2 = 150. The cuts at 125 and 200 give 250
    // and 400.
    std::unique_ptr<CTimeline> timeline(
        NewTimeline("VA", {{0, "cam", 25, 250, true, 1, 2.0, 50}, {1, "cam", 25, 250, true, 1, 2.0, 50}}));
    CComponent* video = timeline->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    const double t1 = EditMsOf(75), t2 = EditMsOf(125), t3 = EditMsOf(200);
    AddMarkerAtTimeline(video, t2);
    AddMarkerAtTimeline(video, t1);
    AddMarkerAtTimeline(video, t3);
    AddMarkerAtTimeline(video, EditMsOf(300));
    const int64_t id = video->id;
    EXPECT_EQ(SplitClipOnMarkers(timeline.get(), id), 3);
    EXPECT_EQ(Describe(*timeline), "V: cam[25,75)+@50 cam[75,125)+@150 cam[125,200)+@250 cam[200,250)+@400 | "
                                   "A: cam[25,75)+@50 cam[75,125)+@150 cam[125,200)+@250 cam[200,250)+@400");
}

struct ImportFile {
    fs::path path;
    explicit ImportFile(const std::string& text)
    {
        path = fs::temp_directory_path() / ("tessaro markers " + std::to_string(::getpid()) + ".MRK");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test opens it. Binary mode keeps the line endings as written.
        std::ofstream(path, std::ios::binary) << text;
    }
    ~ImportFile() { fs::remove(path); }
};

std::string Block(int number, long long ms, const std::string& name)
{
    return "#MARKER_START\r\n" + std::to_string(number) + "\r\n" + std::to_string(ms) + "\r\n" + name + "\r\n";
}

TEST(ClipMarkers, ImportKeepsOnlySaneMarkersSortedAndUnique)
{
    // With a limit of 100000 ms two of the six records survive. The one at -40 is before the
    // media, 200000 is past its end, the second at 2000 meets a time already taken, and the last
    // breaks off after its number. The stray line must not cost the record after it.
    const ImportFile file(Block(3, 9000, "late") + "garbage line\r\n" + Block(1, 2000, "bell\x07tone") +
                          Block(2, -40, "before") + Block(4, 2000, "same frame") + Block(5, 200000, "past end") +
                          "#MARKER_START\r\n9\r\n");
    FILE* stream = std::fopen(file.path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    CMarkerPointList markers;
    EXPECT_EQ(ImportMarkerText(stream, 100000, &markers), 2);
    std::fclose(stream);
    ASSERT_EQ(markers.GetCount(), 2);
    EXPECT_EQ(+markers.GetAt(0)->time, 2000);
    EXPECT_STREQ(markers.GetAt(0)->name, "belltone");
    EXPECT_EQ(+markers.GetAt(1)->time, 9000);
    EXPECT_EQ(+markers.GetAt(0)->number, 1);
    EXPECT_EQ(+markers.GetAt(1)->number, 3);
}

TEST(ClipMarkers, ImportIsCappedInNumber)
{
    std::string text;
    for (int i = 0; i < kMaxImportedMarkers + 50; ++i)
        text += Block(1, 40LL * i, "m");   // repeated numbers: renumbered
    const ImportFile file(text);
    FILE* stream = std::fopen(file.path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    CMarkerPointList markers;
    // A media length of 0 sets no upper limit, or the markers after time 0 would be dropped.
    // Numbering runs from 1, so the last marker carries the cap itself.
    EXPECT_EQ(ImportMarkerText(stream, 0, &markers), kMaxImportedMarkers);
    std::fclose(stream);
    EXPECT_EQ(+markers.GetAt(kMaxImportedMarkers - 1)->number, kMaxImportedMarkers);
}

// Stub detectors written by the test, in a folder whose name has a space.
class SceneDetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tessaro scenes " + std::to_string(::getpid()));
        fs::create_directories(folder);
        media = (folder / "clip01").string();
        std::ofstream(media) << "media";
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Stub(const std::string& name, const std::string& body)
    {
        const fs::path path = folder / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path.string();
    }
    fs::path folder;
    std::string media;
};

TEST_F(SceneDetectorTest, WritesMarkersThroughItsArgumentsAndTouchesNothingBesideTheMedia)
{
    // The arguments arrive as given: quotes and a shell's characters stay text.
    const std::string detector =
        Stub("ok", "[ \"$1\" = \"" + media + "\" ] || exit 9\nprintf '#MARKER_START\\r\\n1\\r\\n1000\\r\\nScene 1\\r\\n' > \"$2\"");
    // If a shell read this path, the part in parentheses would run and create a file in the
    // working directory. The stub also exits with 9 unless its first argument equals the media
    // path, so a result of 0 covers both arguments.
    const std::string output = (folder / "out $(touch pwned).Mrk").string();
    std::ofstream(folder / "clip01.Mrk") << "a media file named like a marker file";
    EXPECT_EQ(RunSceneChangeDetector(detector, media, output, 10000, nullptr), 0);
    FILE* stream = std::fopen(output.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    CMarkerPointList markers;
    EXPECT_EQ(ImportMarkerText(stream, 100000, &markers), 1);
    std::fclose(stream);
    EXPECT_TRUE(fs::exists(media));
    EXPECT_TRUE(fs::exists(folder / "clip01.Mrk"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(SceneDetectorTest, FailureHangAndCancelAreToldApart)
{
    const std::string out = (folder / "out.Mrk").string();
    EXPECT_EQ(RunSceneChangeDetector(Stub("fail", "exit 3"), media, out, 10000, nullptr), 3);
    EXPECT_EQ(RunSceneChangeDetector((folder / "missing").string(), media, out, 10000, nullptr), DETECTOR_NOT_STARTED);
    // With exec the sleep takes over the shell's process, so ending that process leaves no
    // sleeping child behind.
    const std::string hang = Stub("hang", "exec sleep 30");
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(RunSceneChangeDetector(hang, media, out, 300, nullptr), DETECTOR_TIMED_OUT);
    int polls = 0;
    // The callback returns true to go on and false on its third call, long before the 60 s limit.
    EXPECT_EQ(RunSceneChangeDetector(hang, media, out, 60000, [&polls] { return ++polls < 3; }), DETECTOR_CANCELLED);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
}

} // namespace
