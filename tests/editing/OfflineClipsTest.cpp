/*
 * Checks how clips with missing media are found and restored, how media is opened through the
 * desktop, and how export choices and playout files are stored. Tests that need files make a
 * folder with Scratch and pass its paths through Stored before giving them to the tested
 * functions. Callbacks take the place of the dialogs and a script that of the desktop's opener, so
 * each answer is fixed and each effect can be read back. The last restore folder and the export
 * format are remembered outside these folders, so tests set or clear them before relying on them.
 */
#include "editing/ExportCommands.h"
#include "editing/OfflineClips.h"

#include "model/ComponentTypes.h"
#include "model/RecordText.h"
#include "model/Track.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Empties the folder on each call, so every test needs a name of its own. The prefix also puts a
// space into every path under test.
fs::path Scratch(const std::string& name)
{
    const char* work = std::getenv("TESSARO_TEST_WORK");
    fs::path folder = fs::path(work != nullptr ? work : "/tmp") / ("offline " + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Most callers need just a file that exists; the text matters for the opener script.
void Touch(const fs::path& path, const std::string& text = "media")
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Converts a host path to the form that clips and settings hold, so expected values must go
// through it too.
std::string Stored(const fs::path& path) { return HostToStoredPath(path.string()); }

// Sets just the type and the path, with the size of the record's field as the limit for the text.
CComponent* Clip(int32_t type, const std::string& path)
{
    auto* clip = new CComponent;
    clip->type = type;
    SetRecordText(clip->mediaPath, sizeof clip->mediaPath, path.c_str());
    return clip;
}

// A std::string makes the checks compare the text; two char arrays would be compared by address.
std::string PathOf(const CComponent* clip) { return std::string(clip->mediaPath); }

TEST(OfflineClips, FolderAndNameAreJoinedWithOneSeparatorAndTheDefaultFolderIsHome)
{
    // A separator is added only if the folder does not already end in one of either kind. An empty
    // folder gives the bare name, since a leading separator would turn it into a path from the
    // root.
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"C:\\Media", "a.avi"}, "C:\\Media\\a.avi"},
        {{"C:\\Media\\", "a.avi"}, "C:\\Media\\a.avi"},
        {{"/media/", "a.avi"}, "/media/a.avi"},
        {{"", "a.avi"}, "a.avi"},
    };
    for (const auto& [in, joined] : cases)
        EXPECT_EQ(JoinFolderAndName(in.first, in.second), joined) << in.first;
    // No folder remembered yet.
    HKEY key = nullptr;
    // The restore test stores this value, and it may survive from an earlier run. If the key
    // cannot be opened, the deletion is skipped.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tessaro", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValue(key, kLastRestoreFolderValue);
        RegCloseKey(key);
    }
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_EQ(ReadLastRestoreFolder(), HostToStoredPath(std::getenv("HOME")));
}

// Clips restored from the file where it is, from the last folder without a
// question, and from a folder the user names after a Retry that found
// nothing; Skip All keeps what was restored before it.
TEST(OfflineClips, RestoreTakesTheLastFolderAsksForTheRestAndKeepsWhatSkipAllFollows)
{
    // here.avi is at its own path, gone.avi only in last and far.wav only in moved. never.wav is
    // nowhere, and after.wav comes after the Skip All. The folder old is never created, so all
    // four paths into it are missing.
    const fs::path root = Scratch("restore");
    fs::create_directories(root / "last");
    fs::create_directories(root / "moved");
    Touch(root / "here.avi");
    Touch(root / "last" / "gone.avi");
    Touch(root / "moved" / "far.wav");
    // Set before the run, so the result does not depend on a folder remembered by another test.
    ASSERT_TRUE(StoreLastRestoreFolder(Stored(root / "last")));

    CComponentList candidates;
    candidates.Add(Clip(COMPONENT_VIDEO, Stored(root / "here.avi")));
    candidates.Add(Clip(COMPONENT_VIDEO, Stored(root / "old" / "gone.avi")));
    candidates.Add(Clip(COMPONENT_AUDIO, Stored(root / "old" / "far.wav")));
    candidates.Add(Clip(COMPONENT_AUDIO, Stored(root / "old" / "never.wav")));
    candidates.Add(Clip(COMPONENT_AUDIO, Stored(root / "old" / "after.wav")));

    std::vector<std::string> asked;
    // Numbers the calls across all clips: 0 and 1 are both about far.wav, and 2 is about
    // never.wav.
    int question = 0;
    CComponentList restored;
    // The return value is the dialog's own answer, while q->choice says what to do with the clip;
    // IDOK with Skip All still counts as a finished run.
    const int result = RestoreVirtualClips(&candidates, &restored, [&](RestoreQuestion* q) {
        asked.push_back(q->name);
        switch (question++) {
        case 0: q->folder = Stored(root / "nowhere"); q->choice = RESTORE_RETRY; break;   // asked again
        case 1: q->folder = Stored(root / "moved"); q->choice = RESTORE_RETRY; break;
        default: q->choice = RESTORE_SKIP_ALL; break;
        }
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    // gone.avi is missing from the list because the last folder supplied it, and after.wav because
    // Skip All ends the questions.
    EXPECT_EQ(asked, (std::vector<std::string>{"far.wav", "far.wav", "never.wav"}));
    ASSERT_EQ(restored.GetCount(), 3);
    EXPECT_EQ(PathOf(restored.GetAt(0)), Stored(root / "here.avi"));
    EXPECT_EQ(PathOf(restored.GetAt(1)), JoinFolderAndName(Stored(root / "last"), "gone.avi"));
    EXPECT_EQ(PathOf(restored.GetAt(2)), JoinFolderAndName(Stored(root / "moved"), "far.wav"));
    // The folder that supplied far.wav is now the remembered one, replacing last.
    EXPECT_EQ(ReadLastRestoreFolder(), Stored(root / "moved"));

    // Cancel ends the run with the dialog's answer.
    CComponentList again;
    again.Add(Clip(COMPONENT_AUDIO, Stored(root / "old" / "never.wav")));
    CComponentList none;
    EXPECT_EQ(RestoreVirtualClips(&again, &none, [](RestoreQuestion*) { return IDCANCEL; }), IDCANCEL);
    EXPECT_EQ(none.GetCount(), 0);
    // Without a candidate list the call gives -1, which differs from both dialog answers used
    // above.
    EXPECT_EQ(RestoreVirtualClips(nullptr, &none, nullptr), -1);
}

TEST(OfflineClips, OfflineCopiesAreSortedByPathAndCacheRefreshTakesEachFileOnce)
{
    const fs::path root = Scratch("collect");
    Touch(root / "b.avi");
    CComponentList clips;
    clips.Add(Clip(COMPONENT_VIDEO, Stored(root / "z.avi")));
    clips.Add(Clip(COMPONENT_VIDEO, Stored(root / "b.avi")));
    clips.Add(Clip(COMPONENT_AUDIO, Stored(root / "a.wav")));
    CComponentList offline;
    // b.avi exists and is left out. a.wav was added last but comes first, so the order is by path
    // and not by insertion, with sound and video mixed.
    CollectOfflineClips(&clips, &offline);
    ASSERT_EQ(offline.GetCount(), 2);
    EXPECT_EQ(PathOf(offline.GetAt(0)), Stored(root / "a.wav"));
    EXPECT_EQ(PathOf(offline.GetAt(1)), Stored(root / "z.avi"));

    CComponentList selection;
    selection.Add(Clip(COMPONENT_VIDEO, "C:\\m\\one.avi"));
    selection.Add(Clip(COMPONENT_VIDEO, "C:\\m\\one.avi"));
    selection.Add(Clip(COMPONENT_VIDEO, "C:\\m\\ONE.avi"));
    // Paths are compared with case, so ONE.avi stays a second entry. The order is that of first
    // appearance; sorting by character code would put the capitals first.
    EXPECT_EQ(DistinctMediaPaths(&selection, COMPONENT_VIDEO),
              (std::vector<std::string>{"C:\\m\\one.avi", "C:\\m\\ONE.avi"}));
    EXPECT_TRUE(DistinctMediaPaths(&selection, COMPONENT_AUDIO).empty());
}

// The desktop's URL service is a stub that writes down what it was handed.
TEST(OfflineClips, OnlyAnExistingNonExecutableMediaFileGoesToTheUrlServiceAfterAYes)
{
    const fs::path root = Scratch("external");
    const fs::path opener = root / "opener";
    const fs::path log = root / "opened.txt";
    // The script appends its argument, so an unwanted second start would show as an extra line in
    // the log.
    Touch(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    // The opener applies to the whole process, so it is set back to null at the end of the test.
    SetShellOpenerForTests(opener.c_str());
    Touch(root / "clip.avi");
    Touch(root / "tool.avi");
    // The name still ends in .avi, so the refusal has to come from the file's permissions and not
    // from its extension.
    fs::permissions(root / "tool.avi", fs::perms::owner_all);   // executable: never opened

    struct Case {
        const char* label;
        std::string path;
        bool yes;
        int outcome;
    };
    // The refused and missing cases are all answered yes, which shows that consent alone does not
    // start anything. An existing file or folder that may not be opened is told apart from a path
    // with no file.
    const Case cases[] = {
        {"media, answered yes", Stored(root / "clip.avi"), true, EXTERNAL_OPEN_STARTED},
        {"media, answered no", Stored(root / "clip.avi"), false, EXTERNAL_OPEN_DECLINED},
        {"an executable", Stored(root / "tool.avi"), true, EXTERNAL_OPEN_REFUSED},
        {"a folder", Stored(root), true, EXTERNAL_OPEN_REFUSED},
        {"missing", Stored(root / "none.avi"), true, EXTERNAL_OPEN_NO_FILE},
        {"no path", "", true, EXTERNAL_OPEN_NO_FILE},
    };
    for (const Case& c : cases) {
        HANDLE process = nullptr;
        EXPECT_EQ(OpenMediaExternally(c.path.c_str(), [&](const std::string&) { return c.yes; }, &process), c.outcome)
            << c.label;
        // A handle is returned if something was started. Waiting for it makes sure the script has
        // written its line before the log is read.
        if (process != nullptr) {
            EXPECT_EQ(WaitForSingleObject(process, 10000), (DWORD)WAIT_OBJECT_0) << c.label;
            CloseHandle(process);
        }
    }
    SetShellOpenerForTests(nullptr);
    // Exactly one line: of the six cases only the first reached the opener, and it got the host
    // path, not the stored one.
    EXPECT_EQ(ReadAll(log), (root / "clip.avi").string() + "\n");
}

TEST(ExportCommands, EachFormatStoresItsValueAndThePlayoutNameEndsInItsExtension)
{
    // Each pair is a command and the value that must be remembered for it. The values are not
    // consecutive, so a format's position in the table cannot stand in for its value.
    const std::pair<uint32_t, int32_t> stored[] = {{33346, 0}, {33171, 3}, {33412, 9}, {33339, 12}, {33414, 14}};
    for (auto [command, value] : stored) {
        const ExportFormat* format = FindExportFormat(command);
        ASSERT_NE(format, nullptr) << command;
        EXPECT_EQ(format->storedValue, value) << command;
        // Each pass overwrites the value of the one before, so the read below must return the new
        // value.
        ASSERT_TRUE(StoreExportFormat(format->storedValue));
        EXPECT_EQ(ReadExportFormat(), value) << command;
    }
    int32_t count = 0;
    const ExportFormat* formats = GetExportFormats(&count);
    ASSERT_EQ(count, 14);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NE(formats[i].storedValue, 11) << formats[i].command;
    // A command outside the table gives null, so callers have to check before using the format.
    EXPECT_EQ(FindExportFormat(33671), nullptr);

    // An extension is replaced, not added to, and a name that already ends correctly stays the
    // same. The dot in Out.d belongs to a folder, so only the part after the last separator may be
    // searched.
    const std::pair<const char*, const char*> names[] = {
        {"C:\\Out\\show", "C:\\Out\\show.QdOa"},
        {"C:\\Out\\show.mov", "C:\\Out\\show.QdOa"},
        {"C:\\Out.d\\show", "C:\\Out.d\\show.QdOa"},
        {"/out/show.QdOa", "/out/show.QdOa"},
    };
    for (const auto& [typed, written] : names)
        EXPECT_EQ(PlayoutFileName(typed), written) << typed;
}

TEST(ExportCommands, ThePlayoutFileHoldsTheTimelineWithItsPathAndFailuresWriteNothing)
{
    const fs::path root = Scratch("playout");
    CTimeline timeline;
    SetRecordText(timeline.name, sizeof timeline.name, "Show");
    // Start and length differ so that a mix-up between the two would show when the file is read
    // back.
    timeline.movieStart = 4000;
    timeline.movieLength = 6000;
    auto* track = new CTrack;
    track->type = TRACK_VIDEO;
    track->m_Components.Add(Clip(COMPONENT_VIDEO, "C:\\m\\a.avi"));
    timeline.m_Tracks.Add(track);

    const std::string path = Stored(root / "show.QdOa");
    ASSERT_EQ(WritePlayoutFile(timeline, path), PLAYOUT_WRITTEN);
    // The expected file: the same timeline, its name field the path.
    CTimeline expected;
    expected = timeline;
    // The timeline passed in is still called "Show"; the path goes into the written name only, so
    // the expected bytes need this change.
    SetRecordText(expected.name, sizeof expected.name, path.c_str());
    const fs::path expectedFile = root / "expected.bin";
    FILE* stream = std::fopen(expectedFile.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(expected.Write(stream), 0);
    // Closing flushes the buffered bytes; the comparison below could otherwise read an incomplete
    // file.
    std::fclose(stream);
    EXPECT_EQ(ReadAll(root / "show.QdOa"), ReadAll(expectedFile));
    CTimeline back;
    ASSERT_EQ(back.ReadFile(path.c_str()), 0);
    const double movieStart = back.movieStart, movieLength = back.movieLength;
    EXPECT_EQ(movieStart, 4000);
    EXPECT_EQ(movieLength, 6000);

    // A path longer than the name field, and a target that cannot be replaced.
    const std::string tooLong = Stored(root) + "\\" + std::string(300, 'x') + ".QdOa";
    EXPECT_EQ(WritePlayoutFile(timeline, tooLong), PLAYOUT_PATH_TOO_LONG);
    // A folder under the target name blocks the write, and it must still be a folder afterwards.
    fs::create_directories(root / "taken.QdOa");
    EXPECT_EQ(WritePlayoutFile(timeline, Stored(root / "taken.QdOa")), PLAYOUT_WRITE_FAILED);
    EXPECT_TRUE(fs::is_directory(root / "taken.QdOa"));
    // show.QdOa is a file, so nothing can be created beneath it. The check below confirms that the
    // earlier playout file came through all the failures unchanged.
    EXPECT_EQ(WritePlayoutFile(timeline, Stored(root / "show.QdOa" / "inner.QdOa")), PLAYOUT_WRITE_FAILED);
    EXPECT_EQ(ReadAll(root / "show.QdOa"), ReadAll(expectedFile));
}

} // namespace
