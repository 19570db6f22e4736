/*
 * Exercises saving, loading, backups, versions and naming of a CProject against real files. The
 * ProjectFiles fixture fills a project in a scratch folder but does not save it, so tests that
 * need files call SaveProject first and then damage, move or edit what is on disk. Contents are
 * compared as serialized bytes, and a Snapshot taken before and after a refused operation shows
 * that the files stayed as they were. SaveProject, LoadProject and SaveVersion answer 0 for
 * success and -1 for refusal.
 */
#include "ProjectTestSupport.h"
#include "model/FileUtils.h"
#include "model/ProjectWinPlacementFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace projecttest;
namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) { return fs::exists(path); }

// Makes every write past limit bytes fail, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that the code under test can see.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        rlimit lowered = m_Saved;
        // Only the soft limit goes down; the hard limit stays, so an unprivileged process may
        // raise the soft one again in the destructor.
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_Saved); }
private:
    rlimit m_Saved{};
};

class ProjectFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test, which keeps tests apart. FillProject has to
        // come before ProjectFile, because the path depends on the root and name it puts in the
        // header.
        m_Root = modeltest::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        FillProject(m_Project, m_Root);
        m_Path = ProjectFile(m_Project);
        m_HostPath = MapToHostPath(m_Path.c_str());
    }
    std::string m_Root;
    std::string m_Path;       // as the program names it
    std::string m_HostPath;   // the same file for the test's own reads
    CProject m_Project;
};

} // namespace

TEST_F(ProjectFiles, SavedProjectOpensAgainEqual)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    EXPECT_EQ(m_Project.m_Modified, 0);

    CProject opened;
    ASSERT_EQ(opened.LoadProject(m_Path.c_str(), 1), 0);
    EXPECT_EQ(memcmp(&opened.m_Header, &m_Project.m_Header, sizeof(CProjectHeader)), 0);
    EXPECT_EQ(+(opened.m_Header.timelineCount), 3u);
    EXPECT_EQ(+(opened.m_Header.repositoryCount), 2u);
    ExpectSameContents(m_Project, opened);
}

TEST_F(ProjectFiles, FileLayoutIsHeaderNamesAndFiveDeviceModes)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    std::vector<unsigned char> bytes = ReadBytes(m_HostPath);
    // The file is the header of 1873 bytes, three timeline and two repository name records of 268,
    // and five device modes of 705: 1873 + 1340 + 3525 = 6738.
    ASSERT_EQ(bytes.size(), 1873u + 5 * 268 + 5 * (4 + 701));
    uint32_t word = 0;
    memcpy(&word, bytes.data(), 4);
    EXPECT_EQ(word, 1873u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 4), ".mul");
    // A record's size word counts the bytes after itself, so a 268-byte record says 264 and a
    // 705-byte one says 701. The header differs: its 1873 includes its own four bytes.
    memcpy(&word, bytes.data() + 1873, 4);
    EXPECT_EQ(word, 264u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 1873 + 8), "Timeline1");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 1873 + 3 * 268 + 8), "Bin A");
    memcpy(&word, bytes.data() + 1873 + 5 * 268, 4);
    EXPECT_EQ(word, 701u);

    CProject empty;
    SetRecordText(empty.m_Header.rootPath, sizeof empty.m_Header.rootPath, m_Root.c_str());
    SetRecordText(empty.m_Header.projectName, sizeof empty.m_Header.projectName, "Empty");
    std::string emptyPath = ProjectFile(empty);
    ASSERT_EQ(empty.SaveProject(emptyPath.c_str()), 0);
    EXPECT_EQ(fs::file_size(MapToHostPath(emptyPath.c_str())), 1873u + 5 * 705);
}

TEST_F(ProjectFiles, BackupsRotateOverThreeSaves)
{
    const std::string bk1 = m_Root + "Demo/Demo.Bk1";
    const std::string bk2 = m_Root + "Demo/Demo.Bk2";
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    std::vector<unsigned char> first = ReadBytes(m_HostPath);
    EXPECT_FALSE(Exists(bk1));

    // The active tab goes from 2 to 1 and then 0, which makes the three saves differ, so one
    // backup can be told from the other. Raising m_Modified marks the change that makes a save
    // rotate.
    m_Project.m_Header.activeTab = 1;
    ++m_Project.m_Modified;
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    std::vector<unsigned char> second = ReadBytes(m_HostPath);
    EXPECT_EQ(ReadBytes(bk1), first);
    EXPECT_FALSE(Exists(bk2));

    m_Project.m_Header.activeTab = 0;
    ++m_Project.m_Modified;
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    // The older backup has to move from Bk1 to Bk2 before the last file takes Bk1; the other order
    // would lose first.
    EXPECT_EQ(ReadBytes(bk1), second);
    EXPECT_EQ(ReadBytes(bk2), first);

    // Without a change the project file is rewritten with no rotation, but
    // every timeline file still keeps its previous save.
    std::vector<unsigned char> third = ReadBytes(m_HostPath);
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    EXPECT_EQ(ReadBytes(bk1), second);
    EXPECT_EQ(ReadBytes(m_HostPath), third);
    EXPECT_TRUE(Exists(m_Root + "Demo/Database/Timeline/Timeline1.Bk1"));
    EXPECT_TRUE(Exists(m_Root + "Demo/Database/Repository/Bin A.Bk1"));
    // Saves build files under a name ending in a tilde, so one left here would mean a replacement
    // that was not finished.
    for (const auto& entry : fs::recursive_directory_iterator(m_Root))
        EXPECT_NE(entry.path().string().back(), '~') << "left behind: " << entry.path();
}

TEST_F(ProjectFiles, FailedSaveKeepsTheLastGoodFiles)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    const auto good = Snapshot(m_Root + "Demo");

    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    const std::string timelineFile = m_Root + "Demo/Database/Timeline/Timeline2.Qdt";
    // A folder standing at the temporary name keeps a file from being made there. The last two
    // cases hit the second timeline, so a save that replaced files one by one could already have
    // rotated Timeline1 when it fails, and the snapshot would show the new backup.
    const Case cases[] = {
        {"project file cannot be made", [&] { fs::create_directory(m_HostPath + "~"); },
         [&] { fs::remove(m_HostPath + "~"); }},
        {"timeline file cannot be made", [&] { fs::create_directory(timelineFile + "~"); },
         [&] { fs::remove(timelineFile + "~"); }},
        {"timeline with a name that leaves its folder",
         [&] { SetRecordText(m_Project.m_Timelines.GetAt(1)->name, 260, "..\\..\\escape"); },
         [&] { SetRecordText(m_Project.m_Timelines.GetAt(1)->name, 260, "Timeline2"); }},
    };
    for (const Case& c : cases) {
        // The counter is set again for each case and must survive the failure: a save that cleared
        // it would make unsaved edits look stored.
        m_Project.m_Modified = 1;
        c.breakIt();
        EXPECT_EQ(m_Project.SaveProject(m_Path.c_str()), -1) << c.name;
        c.mendIt();
        EXPECT_EQ(m_Project.m_Modified, 1) << c.name;
        EXPECT_EQ(Snapshot(m_Root + "Demo"), good) << c.name;
    }
    EXPECT_FALSE(Exists(m_Root + "escape.Qdt"));
}

TEST_F(ProjectFiles, FullDiskFailsTheSaveAndChangesNothing)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    const auto good = Snapshot(m_Root + "Demo");
    m_Project.m_Modified = 1;
    int result = 0;
    {
        // The project file of 6738 bytes does not fit either. The block ends before the checks, so
        // the limit does not touch anything the test framework writes about them.
        FileSizeLimit full(1000);   // smaller than any timeline file
        result = m_Project.SaveProject(m_Path.c_str());
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(m_Project.m_Modified, 1);
    EXPECT_EQ(Snapshot(m_Root + "Demo"), good);
}

TEST_F(ProjectFiles, ClosedProjectIsNeverSaved)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    const auto good = Snapshot(m_Root + "Demo");
    m_Project.CloseProject();
    EXPECT_EQ(m_Project.m_Timelines.GetCount(), 0);
    EXPECT_EQ(m_Project.m_Header.projectName[0], '\0');
    // Closing empties the timelines and the name, so a save to the old path would replace a good
    // project with an empty one. It is refused although the path is valid.
    EXPECT_EQ(m_Project.SaveProject(m_Path.c_str()), -1);
    EXPECT_EQ(Snapshot(m_Root + "Demo"), good);
}

TEST_F(ProjectFiles, MissingProjectLoadsNothingAndCreatesNothing)
{
    const std::string missing = m_Root + "Nowhere/Nowhere.mul";
    EXPECT_EQ(m_Project.LoadProject(missing.c_str(), 1), -1);
    EXPECT_FALSE(Exists(missing));
    // The fixture's three timelines are gone: a failed load does not keep the earlier contents,
    // and the same object then refuses to save.
    EXPECT_EQ(m_Project.m_Timelines.GetCount(), 0);
    EXPECT_EQ(m_Project.SaveProject(missing.c_str()), -1);
    EXPECT_FALSE(Exists(missing));
}

TEST_F(ProjectFiles, DamagedHeadersFailTheLoad)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    const std::vector<unsigned char> good = ReadBytes(m_HostPath);
    auto withWord = [&](size_t offset, uint32_t value) {
        std::vector<unsigned char> bytes = good;
        memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    struct Case { const char* name; std::vector<unsigned char> bytes; };
    // The size word must be exactly 1873, so 0 and 1874 both fail. A count has to fit the bytes
    // behind the header: 1000000 names of 268 bytes would need 268000000 in a file of 6738.
    // 0xFFFFFFFF also covers arithmetic that wraps and a count read as signed, where it is -1.
    const Case cases[] = {
        {"header size 0", withWord(0, 0)},
        {"header size 1874", withWord(0, 1874)},
        {"timeline count past the file", withWord(0x21A, 1000000)},
        {"repository count past the file", withWord(0x21E, 0xFFFFFFFF)},
        {"file cut inside the header", std::vector<unsigned char>(good.begin(), good.begin() + 900)},
        {"empty file", {}},
    };
    for (const Case& c : cases) {
        modeltest::WriteBytes(m_HostPath, c.bytes);
        CProject opened;
        EXPECT_EQ(opened.LoadProject(m_Path.c_str(), 1), -1) << c.name;
        EXPECT_EQ(opened.m_Timelines.GetCount(), 0) << c.name;
        EXPECT_EQ(opened.SaveProject(m_Path.c_str()), -1) << c.name << ": a failed load is never saved";
        EXPECT_EQ(ReadBytes(m_HostPath), c.bytes) << c.name;
    }
}

TEST_F(ProjectFiles, MovedProjectTakesItsNewRoot)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    const std::string newRoot = modeltest::ScratchFolder("moved-elsewhere");
    fs::rename(m_Root + "Demo", newRoot + "Demo");

    CProject opened;
    // The header on disk still names the old root; the load must put the root of the given file in
    // its place. Both sides go through MapToHostPath since they may be spelled differently.
    ASSERT_EQ(opened.LoadProject((newRoot + "Demo/Demo.mul").c_str(), 1), 0);
    EXPECT_EQ(MapToHostPath(RECORD_TEXT(opened.m_Header.rootPath).c_str()), MapToHostPath(newRoot.c_str()));
    ExpectSameContents(m_Project, opened);
}

TEST_F(ProjectFiles, ExchangeFileLoadsWithDefaultLiveInputs)
{
    // A project file holding only the output mode, as the exchange file does.
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    std::vector<unsigned char> bytes = ReadBytes(m_HostPath);
    // Cuts after the first device mode, at 1873 + 1340 + 705 = 3918 bytes. The load accepts an end
    // at this boundary, and the four absent modes take their default values.
    bytes.resize(1873 + 5 * 268 + 705);
    modeltest::WriteBytes(m_HostPath, bytes);
    CProject opened;
    ASSERT_EQ(opened.LoadProject(m_Path.c_str(), 1), 0);
    EXPECT_EQ(+(opened.m_DeviceModes[0].width), 1920);
    CDeviceModeData defaults;
    for (int32_t i = 1; i < kProjectDeviceModeCount; ++i)
        EXPECT_EQ(memcmp(static_cast<const CDeviceModeData*>(&opened.m_DeviceModes[i]), &defaults, sizeof defaults),
                  0)
            << "live input " << i;
}

TEST_F(ProjectFiles, VersionSnapshotHoldsTheProjectFile)
{
    EXPECT_EQ(m_Project.GetNextVersionNumber(), 1);
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    ASSERT_EQ(m_Project.SaveVersion(), 0);
    EXPECT_EQ(RECORD_TEXT(m_Project.m_Header.versionName), "Version1");
    const std::string version = m_Root + "Demo/Versions/Version1/";
    EXPECT_EQ(ReadBytes(version + "Demo.mul"), ReadBytes(m_HostPath));
    EXPECT_TRUE(Exists(version + "Database/Timeline/Timeline1.Qdt"));
    EXPECT_TRUE(Exists(version + "Database/Repository/Bin B.Qdr"));

    // An empty folder is enough to use up a number: the next one comes from the folders on disk,
    // so with Version1 and Version2 present it is 3.
    fs::create_directories(m_Root + "Demo/Versions/Version2");
    EXPECT_EQ(m_Project.GetNextVersionNumber(), 3);

    // A version name that would leave the Versions folder is refused.
    SetRecordText(m_Project.m_Header.versionName, 260, "..\\..\\..");
    EXPECT_EQ(m_Project.SaveVersion(), -1);
}

TEST_F(ProjectFiles, ReorderingTimelinesCountsAsAChange)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    EXPECT_FALSE(m_Project.IsModified());
    ASSERT_EQ(m_Project.MoveTimeline(2, 0), 0);
    EXPECT_EQ(m_Project.m_Modified, 1);
    EXPECT_EQ(RECORD_TEXT(m_Project.m_Timelines.GetAt(0)->name), "Replay1");
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);

    // The tab commands move timelines through the list itself.
    CTimeline* moved = m_Project.m_Timelines.Detach(0);
    // Detach left two timelines, so index 2 appends: Replay1, Timeline1, Timeline2 becomes
    // Timeline1, Timeline2, Replay1. The list does not touch m_Modified, so IsModified has to
    // notice the new order by other means than that counter.
    m_Project.m_Timelines.InsertAt(2, moved);
    EXPECT_EQ(m_Project.m_Modified, 0);
    EXPECT_TRUE(m_Project.IsModified());
    EXPECT_EQ(m_Project.MoveTimeline(5, 0), -1);
}

TEST_F(ProjectFiles, RemovingTheProjectsOwnTimelineDeletesItsFiles)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);   // gives Timeline1.Bk1
    const std::string base = m_Root + "Demo/Database/Timeline/Timeline1";
    ASSERT_TRUE(Exists(base + ".Bk1"));
    // With 1 as second argument the timeline's file and its backup go along with the list entry,
    // and the header count drops from 3 to 2 without waiting for a save.
    ASSERT_EQ(m_Project.RemoveTimeline(m_Project.m_Timelines.GetAt(0), 1), 0);
    EXPECT_EQ(m_Project.m_Timelines.GetCount(), 2);
    EXPECT_EQ(+(m_Project.m_Header.timelineCount), 2u);
    EXPECT_FALSE(Exists(base + ".Qdt"));
    EXPECT_FALSE(Exists(base + ".Bk1"));
    EXPECT_EQ(m_Project.RemoveTimeline(nullptr, 1), -1);
}

TEST(ProjectHeader, DefaultsAndFolders)
{
    CProject project;
    char path[MAX_PATH];
    ASSERT_EQ(project.GetProjectFolder(path), 0);
    EXPECT_STREQ(path, "C:\\Noname\\");
    ASSERT_EQ(project.GetProjectFileName(path), 0);
    EXPECT_STREQ(path, "Noname.mul");
    ASSERT_EQ(project.GetTimelineFolder(path), 0);
    EXPECT_STREQ(path, "C:\\Noname\\Database\\Timeline\\");
    EXPECT_EQ(project.GetTmpFolder(nullptr), -1);
    EXPECT_EQ(+(project.m_Header.size), 1873u);
    EXPECT_EQ(+(project.m_Header.intSetting), 1);
}

TEST(ProjectHeader, WindowPlacements)
{
    CProject project;
    const int32_t leftRight[2] = {10, 810};
    const int32_t topBottom[2] = {20, 620};
    // The arrays are pairs, left with right and top with bottom, so slot 6 gets right 810 and
    // bottom 620. Slots 10 and -1 are refused, which keeps writes inside the array.
    EXPECT_EQ(project.SetWindowPlacement(6, leftRight, topBottom, 0), 0);
    EXPECT_EQ(+(project.m_Header.placements[6].right), 810);
    EXPECT_EQ(+(project.m_Header.placements[6].bottom), 620);
    EXPECT_EQ(project.SetWindowPlacement(10, leftRight, topBottom, 0), -1);
    EXPECT_EQ(project.SetWindowPlacement(-1, leftRight, topBottom, 0), -1);

    CWinPlacementFile preset{};
    memcpy(preset.placements, project.m_Header.placements, sizeof preset.placements);
    ByteStream stream;
    ASSERT_EQ(preset.Write(stream.get()), 0);
    EXPECT_EQ(stream.Bytes().size(), 460u);
    rewind(stream.get());
    CWinPlacementFile read{};
    ASSERT_EQ(read.Read(stream.get()), 0);
    EXPECT_EQ(+(read.placements[6].right), 810);
    EXPECT_EQ(read.Read(nullptr), -1);
}

TEST_F(ProjectFiles, TimelineNamesFollowTheFilesOfTheTimelineFolder)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    const std::string folder = m_Root + "Demo/Database/Timeline/";
    // One byte is no readable timeline, yet the name counts as taken: numbering looks at the files
    // in the folder, not only at the project's list, which ends at Timeline2. The next name is
    // therefore Timeline4, while Replay1 leads to Replay2.
    modeltest::WriteBytes(folder + "Timeline3.Qdt", {1});
    char name[MAX_PATH];
    ASSERT_EQ(m_Project.MakeNewTimelineName(name, 0), 0);
    EXPECT_STREQ(name, "Timeline4");
    ASSERT_EQ(m_Project.MakeNewTimelineName(name, TIMELINE_REPLAY), 0);
    EXPECT_STREQ(name, "Replay2");

    // The buffer is both input and output, so it needs room for a longer result. Only the file
    // name of the import path is kept: Timeline1 is taken in the project's folder, so the path
    // becomes Timeline1_1.Qdt there and the call returns 1.
    char path[MAX_PATH] = "D:\\Import\\Timeline1.Qdt";
    EXPECT_EQ(m_Project.MakeUniqueTimelineFileName(path), 1);
    EXPECT_EQ(MapToHostPath(path), folder + "Timeline1_1.Qdt");
    EXPECT_TRUE(m_Project.TimelineNameExists("D:\\Import\\timeline2.qdt"));
    EXPECT_FALSE(m_Project.TimelineNameExists("D:\\Import\\Timeline9.Qdt"));
}

namespace {
std::vector<std::string> g_ProjectMessages;
// Takes the place of the message box during a load: it keeps a copy of the text and answers IDOK,
// so no click is needed.
int KeepProjectMessage(HWND, LPCSTR text, LPCSTR, UINT)
{
    g_ProjectMessages.push_back(text);
    return IDOK;
}
} // namespace

TEST_F(ProjectFiles, DamagedTimelineFilesAreReportedAndNeverLost)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    const std::string folder = m_Root + "Demo/Database/Timeline/";
    // Timeline1 unreadable; Timeline2 holds a name that would leave its folder.
    modeltest::WriteBytes(folder + "Timeline1.Qdt", {7, 0, 0});
    // SaveProject refuses such a name, as the failed-save test shows, so the file is built
    // directly with Write and put in place of Timeline2.Qdt.
    SetRecordText(m_Project.m_Timelines.GetAt(1)->name, 260, "..\\..\\escape");
    ByteStream hostile;
    ASSERT_EQ(m_Project.m_Timelines.GetAt(1)->Write(hostile.get()), 0);
    modeltest::WriteBytes(folder + "Timeline2.Qdt", hostile.Bytes());

    MessageBoxHook previous = SetMessageBoxHook(KeepProjectMessage);
    g_ProjectMessages.clear();
    CProject opened;
    // The load succeeds despite both files. Timeline1 is dropped, and in the other name the
    // backslashes become underscores, so ..\..\escape turns into .._.._escape, a plain file name.
    // Each problem gives one message.
    ASSERT_EQ(opened.LoadProject(m_Path.c_str(), 1), 0);
    SetMessageBoxHook(previous);
    ASSERT_EQ(g_ProjectMessages.size(), 2u);
    EXPECT_NE(g_ProjectMessages[0].find("Timeline \"Timeline1\" could not be read"), std::string::npos);
    EXPECT_NE(g_ProjectMessages[1].find("renamed \".._.._escape\""), std::string::npos);
    ASSERT_EQ(opened.m_Timelines.GetCount(), 2);
    EXPECT_EQ(RECORD_TEXT(opened.m_Timelines.GetAt(0)->name), ".._.._escape");

    // The edits of the session can be saved, and the damaged file stays.
    ++opened.m_Modified;
    ASSERT_EQ(opened.SaveProject(m_Path.c_str()), 0);
    // The bytes that could not be read must outlive the save under a name of their own, since the
    // project no longer holds a Timeline1 to write.
    EXPECT_EQ(modeltest::ReadBytes(folder + "Timeline1.Qdt.unreadable"), (std::vector<unsigned char>{7, 0, 0}));
    EXPECT_TRUE(Exists(folder + ".._.._escape.Qdt"));
    EXPECT_FALSE(Exists(m_Root + "escape.Qdt"));
    CProject again;
    ASSERT_EQ(again.LoadProject(m_Path.c_str(), 1), 0);
    EXPECT_EQ(again.m_Timelines.GetCount(), 2);
}

// A project opens from the folder of the file it is given, whatever root was
// stored in it, and its saves stay in that folder.
TEST_F(ProjectFiles, CopyOpensAndSavesOnlyItsOwnFolder)
{
    CComponent* clip = m_Project.m_Timelines.GetAt(0)->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    SetRecordText(clip->mediaPath, sizeof clip->mediaPath, (m_Root + "Demo\\Media\\AV\\angle1.mp4").c_str());
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    struct Case { const char* name; const char* folder; const char* storedRoot; };
    // A null storedRoot keeps the copied header, an empty one blanks its root, and other text is
    // put behind m_Root. The folder Renamed still holds Demo.mul, so the project folder cannot be
    // worked out from the project name.
    const Case cases[] = {
        {"copy beside the original", "copy/Demo", nullptr},
        {"copy one folder deeper", "copy/deeper/Demo", nullptr},
        {"renamed folder", "Renamed", nullptr},
        {"empty stored root", "copy/Demo", ""},
        {"hostile stored root", "copy/Demo", "elsewhere/"},
    };
    for (const Case& c : cases) {
        const std::string folder = m_Root + c.folder + "/";
        // Several cases use copy/Demo, so leftovers of one case, backups included, would reach the
        // next.
        fs::remove_all(m_Root + "copy");
        fs::remove_all(m_Root + "Renamed");
        fs::create_directories(folder);
        fs::copy(m_Root + "Demo", folder, fs::copy_options::recursive);
        const std::string copyPath = folder + "Demo.mul";
        if (c.storedRoot != nullptr) {
            std::vector<unsigned char> bytes = ReadBytes(copyPath);
            const std::string root = *c.storedRoot ? m_Root + c.storedRoot : std::string();
            SetRecordText(reinterpret_cast<char*>(&bytes[offsetof(CProjectHeader, rootPath)]), 260, root.c_str());
            modeltest::WriteBytes(copyPath, bytes);
        }
        const std::vector<std::string> original = Snapshot(m_Root + "Demo");

        CProject copy;
        ASSERT_EQ(copy.LoadProject(copyPath.c_str(), 1), 0) << c.name;
        auto host = [](const std::string& path) { return MapToHostPath(path.c_str()); };
        EXPECT_EQ(host(Folder(copy, &CProject::GetTimelineFolder)), host(folder + "Database/Timeline/")) << c.name;
        EXPECT_EQ(host(ProjectFile(copy)), copyPath) << c.name;
        EXPECT_EQ(ProjectFile(copy).find('/'), std::string::npos) << "one form: " << ProjectFile(copy);
        CComponent* moved = copy.m_Timelines.GetAt(0)->m_Tracks.GetAt(0)->m_Components.GetAt(0);
        if (c.storedRoot == nullptr)   // media inside the folder it was saved in follow it
            EXPECT_EQ(host(RECORD_TEXT(moved->mediaPath)), host(folder + "Media/AV/angle1.mp4")) << c.name;
        // Undoes the relocated media path, the one wanted difference, so that the bytewise
        // comparison covers everything else.
        memcpy(moved->mediaPath, clip->mediaPath, sizeof moved->mediaPath);
        ExpectSameContents(m_Project, copy);

        SetRecordText(copy.m_Timelines.GetAt(0)->description, 128, "edited in the copy");
        ++copy.m_Modified;
        ASSERT_EQ(copy.SaveProject(ProjectFile(copy).c_str()), 0) << c.name;
        EXPECT_EQ(Snapshot(m_Root + "Demo"), original) << c.name << ": the original was written";
        EXPECT_FALSE(Exists(m_Root + "elsewhere")) << c.name;

        CProject reopened;
        ASSERT_EQ(reopened.LoadProject(copyPath.c_str(), 1), 0) << c.name;
        EXPECT_EQ(RECORD_TEXT(reopened.m_Timelines.GetAt(0)->description), "edited in the copy") << c.name;
        // Dropping the trailing slash first makes FolderOfPath answer with the folder above: for
        // copy/Demo/ the expected root is copy.
        EXPECT_EQ(host(RECORD_TEXT(reopened.m_Header.rootPath)), host(FolderOfPath(folder.substr(0, folder.size() - 1))))
            << c.name;
    }
}

// A project whose folders cannot be named whole is not opened: no path is cut
// into a field, and nothing is written anywhere.
TEST_F(ProjectFiles, ProjectTooDeepToNameIsRefusedUntouched)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    std::string folder = m_Root + "copy/";
    // Each round adds 17 characters, so the loop ends with a folder of at least 282, more than the
    // 260 bytes the root field takes.
    while (folder.size() < 291 - 9)
        folder += "long-folder-name/";
    fs::create_directories(folder);
    fs::copy(m_Root + "Demo", folder + "Demo", fs::copy_options::recursive);
    const std::vector<std::string> original = Snapshot(m_Root + "Demo");
    const std::vector<std::string> copied = Snapshot(folder + "Demo");

    CProject copy;
    EXPECT_EQ(copy.LoadProject((folder + "Demo/Demo.mul").c_str(), 1), -1);
    EXPECT_EQ(copy.SaveProject((folder + "Demo/Demo.mul").c_str()), -1);
    EXPECT_EQ(Snapshot(m_Root + "Demo"), original);
    EXPECT_EQ(Snapshot(folder + "Demo"), copied);
}

// A version copy that the disk cannot hold is refused whole: no file of it is
// cut short, and the version before stays as it was, stale files and all.
TEST_F(ProjectFiles, VersionCopyThatDoesNotFitLeavesTheVersionBefore)
{
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    ASSERT_EQ(m_Project.SaveVersion(), 0);
    const std::string version = m_Root + "Demo/Versions/Version1";
    const std::vector<std::string> before = Snapshot(version);

    SetRecordText(m_Project.m_Timelines.GetAt(0)->description, 128, "changed");
    ++m_Project.m_Modified;
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    const auto timelineSize = fs::file_size(m_Root + "Demo/Database/Timeline/Timeline1.Qdt");
    {
        FileSizeLimit full(timelineSize / 2);   // the project file fits, a timeline does not
        EXPECT_EQ(m_Project.SaveVersion(), -1);
    }
    EXPECT_EQ(Snapshot(version), before);

    // With room again the version follows the project, and a timeline gone from it leaves the version.
    ASSERT_EQ(m_Project.RemoveTimeline(m_Project.m_Timelines.GetAt(2), 1), 0);
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    // The header still names Version1, so this call renews the same folder. It must also delete
    // what the project no longer has, here Replay1, which stood at index 2.
    ASSERT_EQ(m_Project.SaveVersion(), 0);
    EXPECT_EQ(ReadBytes(version + "/Database/Timeline/Timeline1.Qdt"),
              ReadBytes(m_Root + "Demo/Database/Timeline/Timeline1.Qdt"));
    EXPECT_FALSE(Exists(version + "/Database/Timeline/Replay1.Qdt"));
    for (const auto& entry : fs::recursive_directory_iterator(version))
        EXPECT_NE(entry.path().string().back(), '~') << entry.path();
}
