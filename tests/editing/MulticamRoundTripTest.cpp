/*
 * Runs the multicam round trip on real files, with a shell script standing in for the external
 * tool, and checks what comes back into the project. The fixture saves a project, keeps a snapshot
 * of its files and prepares the timeline a tool would hand back. Tests then write a script with
 * WriteTool, start it through Run and compare the disk with the snapshot. The script shares the
 * fixture's paths: it can copy the prepared result into the capture timeline's file and overwrite
 * the project, so the way it ends decides what is imported. The last two tests work in memory on
 * angle counting and timecode alignment.
 */
#include "editing/MulticamRoundTrip.h"

#include "model/ComponentTypes.h"
#include "model/FileUtils.h"
#include "model/RecordText.h"
#include "model/Track.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the comparison byte for byte. A file that cannot be opened gives the same
// empty string as an empty file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Times are in milliseconds. The track's list gets the new clip, and the returned pointer lets the
// caller set further fields or copy it later.
CComponent* AddClip(CTrack* track, int32_t type, double start, double stop, double timecode = 0, double trimIn = 0)
{
    auto* clip = new CComponent;
    clip->type = type;
    clip->start = start;
    clip->stop = stop;
    clip->mediaStartTimecode = timecode;
    clip->trimIn = trimIn;
    track->m_Components.Add(clip);
    return clip;
}

// Selections are built from copies that carry the track index, which AddClip does not set. SetUp
// gives 0 to the clip of the first track and 1 to that of the second, matching their order in the
// timeline.
CComponent* Copy(const CComponent* clip, int32_t trackIndex)
{
    auto* copy = new CComponent;
    *copy = *clip;
    copy->m_TrackIndex = trackIndex;
    return copy;
}

// A saved project of two angles with sound in a folder whose name has a
// space, saved three times so both backups exist; a program folder for the
// stub tool and the state folder of the round trip.
class MulticamRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* work = std::getenv("TESSARO_TEST_WORK");
        // For a parameterized test the name ends in a slash and the case number, so each exit case
        // gets a folder of its own one level deeper.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Work = fs::path(work != nullptr ? work : "/tmp") / ("round trip " + name);
        // Files from an earlier run would otherwise show up as backups or as a leftover exchange.
        fs::remove_all(m_Work);
        fs::create_directories(m_Work / "program");
        m_ProgramFolder = (m_Work / "program").string();
        m_StateFolder = (m_Work / "state").string();

        SetRecordText(m_Project.m_Header.projectName, 260, "Demo");
        SetRecordText(m_Project.m_Header.rootPath, 260, (m_Work.string() + "/").c_str());
        auto* timeline = new CTimeline;
        SetRecordText(timeline->name, 260, "Timeline1");
        auto* v1 = new CTrack;
        v1->type = TRACK_VIDEO;
        auto* v2 = new CTrack;
        v2->type = TRACK_VIDEO;
        timeline->m_Tracks.Add(v1);
        timeline->m_Tracks.Add(v2);
        m_A = AddClip(v1, COMPONENT_VIDEO, 0, 10000);
        m_B = AddClip(v2, COMPONENT_VIDEO, 0, 10000);
        m_Project.AddTimeline(timeline);
        char path[MAX_PATH];
        ASSERT_EQ(m_Project.GetProjectFilePath(path), 0);
        m_ProjectFile = path;
        m_ProjectHost = MapToHostPath(path);
        // The first save writes the project file, the second turns it into .Bk1 and the third
        // pushes that on to .Bk2.
        for (int save = 0; save < 3; ++save) {
            ++m_Project.m_Modified;
            ASSERT_EQ(m_Project.SaveProject(path), 0);
        }
        m_Selection.Add(Copy(m_A, 0));
        m_Selection.Add(Copy(m_B, 1));
        m_View = *m_Project.m_Timelines.GetAt(0);
        // Taken after the last save and before any tool runs, so it is the state every later
        // comparison expects.
        m_Before = Snapshot();
        // Snapshot records a missing file as an empty string, so without this check a backup that
        // never existed would compare as correctly restored.
        ASSERT_NE(m_Before[".Bk2"], "");

        // The result a tool hands back: angle A cut to 4 s.
        CTimeline result;
        // The edit must stay in this copy. If it reached the project's own clip, StopOfA would
        // read 4000 even when nothing was imported.
        result = m_View;
        result.m_Tracks.GetAt(0)->m_Components.GetAt(0)->stop = 4000;
        m_ResultHost = (m_Work / "result.Qdt").string();
        ASSERT_EQ(result.WriteFile(m_ResultHost.c_str()), 0);
        // The script's result function writes here, so the path has to be the one where the round
        // trip looks for the capture timeline under the project's root and name.
        m_CaptureHost = (m_Work / "Demo" / "Database" / "Timeline" / "QorCaptureZub.Qdt").string();
    }

    // The project file and its companions, by extension ("" when missing).
    std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> files;
        // Cuts the four characters of ".mul", leaving the stem that the project file shares with
        // its backups and journal.
        const std::string base = m_ProjectHost.substr(0, m_ProjectHost.size() - 4);
        for (const char* extension : {".mul", ".Bk1", ".Bk2", ".Jnl"})
            files[extension] = fs::exists(base + extension) ? ReadAll(base + extension) : "";
        return files;
    }

    // The stub tool: it records how it was started, then runs body.
    void WriteTool(const std::string& body)
    {
        // The script must carry the exact name the round trip looks for in the program folder;
        // until this is called the tool counts as missing.
        const std::string tool = m_ProgramFolder + "/" + kExternalMulticamTool;
        const std::string base = m_ProjectHost.substr(0, m_ProjectHost.size() - 4);
        std::string script = "#!/bin/sh\n";
        // Writes four lines: the number of arguments, the first argument, the working directory
        // and the value of the child variable. The file's existence also tells whether the tool
        // was started at all.
        script += "printf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" \"$" + std::string(kRoundTripChildVariable) + "\" > '"
            + (m_Work / "started.txt").string() + "'\n";
        // What a save of the tool does to the project: backups pushed on, the file and journal replaced.
        script += "save() { cp '" + base + ".Bk1' '" + base + ".Bk2'; cp '" + base + ".mul' '" + base
            + ".Bk1'; printf exchange > '" + base + ".mul'; printf journal > '" + base + ".Jnl'; }\n";
        // A shell function like save, called by name from the body, so a test can choose whether a
        // result exists before the script ends.
        script += "result() { cp '" + m_ResultHost + "' '" + m_CaptureHost + "'; }\n";
        script += body + "\n";
        WriteAll(tool, script);
        // A newly written file has no execute permission, and the script could not be started
        // without it.
        fs::permissions(tool, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    std::string StartedLines() { return ReadAll((m_Work / "started.txt").string()); }

    // Without a wait callback the tests read the code right after this returns, so the call has to
    // last until the tool has ended.
    int Run(int* code, const std::function<void(HANDLE)>& wait = nullptr)
    {
        return RunMulticamRoundTrip(&m_Project, &m_View, &m_Selection, m_ProgramFolder.c_str(), m_StateFolder,
                                    wait, code);
    }

    // Walks the project afresh on each call, so the answer does not depend on m_A still being the
    // clip in the track after an import.
    double StopOfA() { return m_Project.m_Timelines.GetAt(0)->m_Tracks.GetAt(0)->m_Components.GetAt(0)->stop; }

    // The project on disk opens with its own timeline, not the exchange's.
    void ExpectProjectIntact(const char* label)
    {
        // This concerns the disk alone: after an import the project in memory differs, yet the
        // files must match the snapshot. A journal that was not there before must be gone again,
        // because its entry would no longer be empty.
        EXPECT_EQ(Snapshot(), m_Before) << label;
        CProject reloaded;
        ASSERT_EQ(reloaded.LoadProject(m_ProjectFile.c_str(), 1), 0) << label;
        ASSERT_EQ(reloaded.m_Timelines.GetCount(), 1) << label;
        EXPECT_STREQ(reloaded.m_Timelines.GetAt(0)->name, "Timeline1") << label;
        EXPECT_FALSE(CMulticamExchangeFiles::FindLeftover(m_StateFolder, nullptr)) << label;
    }

    fs::path m_Work;
    // m_ProjectFile is the path in the form the project code takes, and m_ProjectHost is the same
    // file as the test's own stream and filesystem calls need it.
    std::string m_ProgramFolder, m_StateFolder, m_ProjectFile, m_ProjectHost, m_ResultHost, m_CaptureHost;
    CProject m_Project;
    CComponent* m_A = nullptr;
    CComponent* m_B = nullptr;
    CComponentList m_Selection;
    CTimeline m_View;
    std::map<std::string, std::string> m_Before;
};

// The body is shell text run after the helper functions are defined. The code is what Run must
// report, with -1 for a tool that did not exit normally, and it also selects which import the test
// expects.
struct ExitCase {
    const char* label;
    const char* body;
    int code;
};

class MulticamRoundTripExit : public MulticamRoundTrip, public ::testing::WithParamInterface<ExitCase> {};

// Only a normal exit with 128 or 129 imports, and on every path the project
// file and its backups are as they were before.
TEST_P(MulticamRoundTripExit, ImportsOnlyAfterANormalExitAndPutsTheProjectBack)
{
    const ExitCase& c = GetParam();
    WriteTool(c.body);
    // Starts at a value no case expects, so a run that never sets the code fails the comparison.
    int code = 7;
    EXPECT_EQ(Run(&code), ROUND_TRIP_DONE);
    EXPECT_EQ(code, c.code);
    // Looked up after Run, so it refers to the timeline as the import left it.
    const CTrack* second = m_Project.m_Timelines.GetAt(0)->m_Tracks.GetAt(1);
    if (c.code == 128) {
        EXPECT_EQ(StopOfA(), 4000);
    } else if (c.code == 129) {
        EXPECT_EQ(second->m_Components.GetCount(), 0) << "the angles merge onto the first track";
    } else {
        EXPECT_EQ(StopOfA(), 10000);
        EXPECT_EQ(second->m_Components.GetCount(), 1);
    }
    // One undo step is there even when nothing was imported, unlike the runs that fail before the
    // tool starts, which leave the count at 0.
    EXPECT_EQ(m_Project.GetUndoCount(), 1);
    ExpectProjectIntact(c.label);
}

// In the two signal cases the result is already in place, so only the way the tool ended can keep
// it out. $$ is the script's own process number, which makes the started process itself die from
// the signal.
INSTANTIATE_TEST_SUITE_P(Exits, MulticamRoundTripExit,
                         ::testing::Values(ExitCase{"one track per angle", "result; save; exit 128", 128},
                                           ExitCase{"merged angles", "result; save; exit 129", 129},
                                           ExitCase{"left without saving", "exit 0", 0},
                                           ExitCase{"crash after saving", "result; save; kill -SEGV $$", -1},
                                           // A hang-up would read as 129 from the exit code alone.
                                           ExitCase{"hang-up after saving", "result; save; kill -HUP $$", -1}));

TEST_F(MulticamRoundTrip, TheToolGetsTheExchangePathAsOneArgumentTheMarkAndTheProgramFolder)
{
    WriteTool("exit 0");
    int code = 0;
    ASSERT_EQ(Run(&code), ROUND_TRIP_DONE);
    std::string exchange;
    ASSERT_EQ(GetExchangeFilePath(&m_Project, &exchange), 0);
    // The space is what gives the argument count its meaning: a path split at the space would
    // arrive as more than one argument.
    ASSERT_NE(exchange.find(' '), std::string::npos);
    // The final 1 is the mark in the child variable. The folder is made canonical so that links in
    // the work path do not differ from what pwd prints.
    EXPECT_EQ(StartedLines(), "1\n" + exchange + "\n" + fs::canonical(m_ProgramFolder).string() + "\n1\n");
    // The exchange is written over the project file itself, which is why the original has to be
    // set aside first.
    EXPECT_EQ(MapToHostPath(exchange.c_str()), m_ProjectHost);
}

TEST_F(MulticamRoundTrip, StopWaitingEndsTheHangingToolAndImportsNothing)
{
    // exec replaces the shell with sleep, so the process being waited for is the sleeping one and
    // ending it leaves no child behind.
    WriteTool("result; save; exec sleep 60");
    int code = 0;
    HANDLE seen = nullptr;
    // Stop waiting: the box returns while the tool still runs.
    EXPECT_EQ(Run(&code, [&](HANDLE process) {
                  seen = process;
                  // The timeout after 300 ms shows that the tool is still running when the
                  // callback returns, so the round trip has to end it.
                  EXPECT_EQ(WaitForSingleObject(process, 300), (DWORD)WAIT_TIMEOUT);
              }),
              ROUND_TRIP_DONE);
    // Shows that the callback ran; otherwise the check inside it would be skipped without notice.
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(StopOfA(), 10000);
    ExpectProjectIntact("stopped");
}

TEST_F(MulticamRoundTrip, AMissingToolOrAFailedExchangeWriteChangesNothing)
{
    // No script has been written yet, so this first run finds the program folder empty.
    int code = 0;
    EXPECT_EQ(Run(&code), ROUND_TRIP_TOOL_MISSING);
    EXPECT_EQ(m_Project.GetUndoCount(), 0);
    ExpectProjectIntact("missing tool");

    // The capture timeline's file cannot be written: a folder stands in its place.
    WriteTool("exit 128");
    fs::create_directories(m_CaptureHost);
    EXPECT_EQ(Run(&code), ROUND_TRIP_WRITE_FAILED);
    // The exchange must be complete before the tool is started; a script that had run would have
    // left this file.
    EXPECT_FALSE(fs::exists(m_Work / "started.txt"));
    EXPECT_EQ(m_Project.GetUndoCount(), 0);
    ExpectProjectIntact("exchange not written");
}

TEST_F(MulticamRoundTrip, ALeftOverExchangeIsFoundAndPutBack)
{
    {
        CMulticamExchangeFiles kept(m_StateFolder);
        ASSERT_EQ(kept.SetAside(m_ProjectFile.c_str()), 0);
        // The program ends while the tool has rewritten the project.
        WriteAll(m_ProjectHost, "exchange");
        // Recovery therefore has to recreate a file that is gone as well as overwrite one that
        // changed.
        fs::remove(m_ProjectHost.substr(0, m_ProjectHost.size() - 4) + ".Bk2");
        std::string leftover;
        ASSERT_TRUE(CMulticamExchangeFiles::FindLeftover(m_StateFolder, &leftover));
        EXPECT_EQ(leftover, m_ProjectFile);
        // Until then a new round trip keeps its hands off the kept copies.
        CMulticamExchangeFiles next(m_StateFolder);
        // Accepting a second call here would replace the kept originals with the text "exchange",
        // and the real project would be lost.
        EXPECT_EQ(next.SetAside(m_ProjectFile.c_str()), -1);
        EXPECT_EQ(CMulticamExchangeFiles::Recover(m_StateFolder), 0);
    }
    // Checked after both objects have been destroyed, so their destructors must leave the
    // recovered files alone too.
    ExpectProjectIntact("recovered");
    // A damaged state file is no leftover.
    fs::create_directories(m_StateFolder);
    WriteAll(m_StateFolder + "/RoundTrip.txt", "x\n7\n");
    EXPECT_FALSE(CMulticamExchangeFiles::FindLeftover(m_StateFolder, nullptr));
    EXPECT_EQ(CMulticamExchangeFiles::Recover(m_StateFolder), -1);
}

TEST(MulticamAngles, CountsRunsOfTrackIndexOverTheCountedKinds)
{
    struct Case {
        const char* label;
        std::vector<std::pair<int32_t, int32_t>> clips;   // type, track index
        int pictures;
        int withSound;
    };
    // In the first case the video clips on track 0 form one run, giving 1. With sound, tracks 2
    // and 3 add a run each, giving 3. The title is skipped without ending the run around it, so
    // track 0 still counts once.
    const Case cases[] = {
        {"video on one track, sound on others",
         {{COMPONENT_VIDEO, 0}, {COMPONENT_VIDEO, 0}, {COMPONENT_AUDIO, 2}, {COMPONENT_AUDIO, 3}}, 1, 3},
        {"two on one track and one on another", {{COMPONENT_VIDEO, 0}, {COMPONENT_VIDEO, 0}, {COMPONENT_IMAGE, 1}}, 2, 2},
        {"a title between runs breaks nothing", {{COMPONENT_VIDEO, 0}, {COMPONENT_TITLE, 1}, {COMPONENT_VIDEO, 0}}, 1, 1},
        {"nothing", {}, 0, 0},
    };
    for (const Case& c : cases) {
        CComponentList list;
        for (auto [type, track] : c.clips) {
            auto* clip = new CComponent;
            clip->type = type;
            clip->m_TrackIndex = track;
            list.Add(clip);
        }
        EXPECT_EQ(CountAngles(&list, false), c.pictures) << c.label;
        EXPECT_EQ(CountAngles(&list, true), c.withSound) << c.label;
    }
}

TEST(MulticamAngles, AlignmentMatchesTheCurrentClipsTimecodeTruncatedAndRefusesBadMoves)
{
    CTrack track;
    // The reference for all cases: it starts at 20000 with 1000 trimmed off, so its untrimmed
    // source would begin at 19000. The fraction in the timecode is there to test truncation.
    CComponent* current = AddClip(&track, COMPONENT_VIDEO, 20000, 30000, 3600000.9, 1000);
    current->id = 1;
    struct Case {
        const char* label;
        double timecode, trimIn, start, stop;
        int32_t trackIndex;
        double expectedStart;
    };
    // The new start is 20000 - D plus the difference in trim. Equal timecodes give D =
    // trunc(3600000 - 3600000.9) = 0, so the start is 20000; a trim of 3000 against 1000 gives
    // 22000.
    const Case cases[] = {
        {"same timecode and trim", 3600000.9, 1000, 0, 5000, 1, 20000},
        // R = 3600000; D = trunc(3600000 - 3599000.6) = 999 (never rounded up to 1000).
        {"fractional difference truncated", 3599000.6, 1000, 0, 5000.9, 1, 19001},
        {"its own trim counts", 3600000.9, 3000, 0, 5000, 1, 22000},
    };
    for (const Case& c : cases) {
        CComponentList selected;
        // This copy keeps id 1 and stands for the current clip within the selection; the other
        // clip gets an id of its own.
        selected.Add(Copy(current, 0));
        CComponent* other = Copy(current, c.trackIndex);
        other->id = 2;
        other->mediaStartTimecode = c.timecode;
        other->trimIn = c.trimIn;
        other->start = c.start;
        other->stop = c.stop;
        selected.Add(other);
        EXPECT_EQ(AlignClipsToTimecode(*current, &selected), ALIGN_DONE) << c.label;
        const double start = selected.GetAt(1)->start, stop = selected.GetAt(1)->stop;
        const double currentStart = selected.GetAt(0)->start;
        EXPECT_EQ(start, c.expectedStart) << c.label;
        // The length is truncated as well: 5000.9 becomes 5000, so the second case ends at 24001.
        EXPECT_EQ(stop, c.expectedStart + std::trunc(c.stop - c.start)) << c.label;
        EXPECT_EQ(currentStart, 20000) << c.label << ": the current clip never moves";
    }

    // Two moved clips landing on each other on one track, or a start before 0: nothing moves.
    CComponentList clash;
    clash.Add(Copy(current, 0));
    // The clips start at 200 and 300 but share timecode and trim, so both would land at 20000 on
    // track 1. The current clip on track 0 is not in their way.
    for (int64_t id : {2, 3}) {
        CComponent* clip = Copy(current, 1);
        clip->id = id;
        clip->start = 100.0 * id;
        clip->stop = clip->start + 5000;
        clash.Add(clip);
    }
    EXPECT_EQ(AlignClipsToTimecode(*current, &clash), ALIGN_COLLISION);
    const double unmoved = clash.GetAt(1)->start;
    // Still 100 * 2, so a refused alignment must not leave the first clip moved.
    EXPECT_EQ(unmoved, 200);

    CComponentList early;
    CComponent* late = Copy(current, 1);
    late->id = 4;
    // D = trunc(3600000 - 3540000.9) = 59999, which would put the start at 20000 - 59999 = -39999.
    late->mediaStartTimecode = 3600000.9 - 60000;   // its source started a minute earlier
    early.Add(late);
    EXPECT_EQ(AlignClipsToTimecode(*current, &early), ALIGN_NEGATIVE_START);
    const double kept = early.GetAt(0)->start;
    EXPECT_EQ(kept, 20000);
}

} // namespace
