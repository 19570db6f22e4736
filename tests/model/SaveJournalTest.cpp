// Projects left between two saves are brought back to one save at load.
#include "ProjectTestSupport.h"
#include "model/FileSync.h"
#include "model/SaveJournal.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace projecttest;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_Messages;
// Takes the place of the message box: it keeps the text for the checks and answers OK at once, so
// no load waits for a user.
int KeepMessage(HWND, LPCSTR text, LPCSTR, UINT)
{
    g_Messages.push_back(text);
    return IDOK;
}

// Starts each test with two complete saves on disk. Save A has active tab 2 and empty
// descriptions, save B has tab 7 and "after"; A's files remain as the .Bk1 backups. A test then
// damages the files, loads the project and reads from the tab and the descriptions which save came
// back.
class SaveJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = modeltest::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        FillProject(m_Project, m_Root);
        m_Path = ProjectFile(m_Project);
        // Without an extension: the tests append .Qdt for the file, .Bk1 for its backup and .Qdt~
        // for a new file not yet in place.
        m_Timeline = m_Root + "Demo/Database/Timeline/Timeline1";
        ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);   // save A
        // Taken before the changes for save B, so these are the timeline's bytes as of save A.
        m_Before = Serialized(*m_Project.m_Timelines.GetAt(0));
        // The header, a timeline and a repository all change, so files of A and B can be told
        // apart in each of the three kinds.
        m_Project.m_Header.activeTab = 7;
        SetRecordText(m_Project.m_Timelines.GetAt(0)->description, 128, "after");
        SetRecordText(m_Project.m_Repositories.GetAt(0)->description, 128, "after");
        // Fields set directly do not count as a modification by themselves.
        ++m_Project.m_Modified;
        ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);   // save B
        m_Previous = SetMessageBoxHook(KeepMessage);
        // The list is global and would otherwise carry messages over from the test before.
        g_Messages.clear();
    }
    void TearDown() override { SetMessageBoxHook(m_Previous); }

    // Opens the project as the program would; its active tab tells the save.
    int32_t OpenedTab(CProject& opened)
    {
        // The checks are EXPECT and not ASSERT because a function that returns a value cannot use
        // the fatal ones.
        EXPECT_EQ(opened.LoadProject(m_Path.c_str(), 1), 0);
        EXPECT_EQ(opened.m_Timelines.GetCount(), 3);
        EXPECT_EQ(opened.m_Repositories.GetCount(), 2);
        return opened.m_Header.activeTab;
    }

    std::string m_Root, m_Path, m_Timeline;
    std::vector<unsigned char> m_Before;
    CProject m_Project;
    MessageBoxHook m_Previous = nullptr;
};

} // namespace

TEST_F(SaveJournal, CompleteSavesOpenWithoutAMessage)
{
    CProject opened;
    EXPECT_EQ(OpenedTab(opened), 7);
    EXPECT_TRUE(g_Messages.empty());
    EXPECT_TRUE(fs::exists(m_Root + "Demo/Demo.Jnl"));

    // Timelines saved on their own keep the journal true to the files.
    SetRecordText(m_Project.m_Timelines.GetAt(0)->description, 128, "alone");
    // Only the timelines are written here, yet the next load must not take them for files of a
    // different save than the header.
    ASSERT_EQ(m_Project.SaveAllTimelines(nullptr), 0);
    CProject again;
    EXPECT_EQ(OpenedTab(again), 7);
    EXPECT_EQ(RECORD_TEXT(again.m_Timelines.GetAt(0)->description), "alone");
    EXPECT_TRUE(g_Messages.empty());

    // A file written by some other way since is newer than both saves: kept.
    CTimeline other;
    modeltest::FillTimeline(other, "Timeline1");
    SetRecordText(other.description, 128, "exported over it");
    // The timeline writes its own file, so the content matches neither save, and the load must
    // neither replace it nor report it.
    ASSERT_EQ(other.WriteFile((m_Timeline + ".Qdt").c_str()), 0);
    CProject third;
    EXPECT_EQ(OpenedTab(third), 7);
    EXPECT_EQ(RECORD_TEXT(third.m_Timelines.GetAt(0)->description), "exported over it");
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(SaveJournal, InterruptedSaveIsCompletedFromItsNewFiles)
{
    // Killed after the timeline's new file was written, before it was put in place.
    fs::copy_file(m_Timeline + ".Qdt", m_Timeline + ".Qdt~");
    // B's file had to be copied to the ~ name first, since this step overwrites it with A's
    // version.
    fs::copy_file(m_Timeline + ".Bk1", m_Timeline + ".Qdt", fs::copy_options::overwrite_existing);
    CProject opened;
    EXPECT_EQ(OpenedTab(opened), 7);
    EXPECT_EQ(RECORD_TEXT(opened.m_Timelines.GetAt(0)->description), "after");
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_NE(g_Messages[0].find("was completed"), std::string::npos) << g_Messages[0];
    EXPECT_NE(g_Messages[0].find("Timeline1.Qdt"), std::string::npos) << g_Messages[0];
    // The new file was moved into place, so nothing is left for a later load to complete.
    EXPECT_FALSE(fs::exists(m_Timeline + ".Qdt~"));
    // Completing the save must not shift the backups once more, or A's version would no longer be
    // the first one.
    EXPECT_EQ(ReadBytes(m_Timeline + ".Bk1"), m_Before) << "the earlier save stays the first backup";

    CProject again;
    EXPECT_EQ(OpenedTab(again), 7);
    EXPECT_EQ(g_Messages.size(), 1u) << "mended once";
}

TEST_F(SaveJournal, InterruptedSaveWithoutItsNewFilesGoesBackToTheSaveBefore)
{
    // One file of save A beside files of save B, and B's new copy gone.
    fs::copy_file(m_Timeline + ".Bk1", m_Timeline + ".Qdt", fs::copy_options::overwrite_existing);
    CProject opened;
    // Without B's timeline that save cannot be completed, so the files already at B go back as
    // well: the tab is 2 again and the repository's description is empty.
    EXPECT_EQ(OpenedTab(opened), 2) << "the whole of save A";
    EXPECT_EQ(RECORD_TEXT(opened.m_Repositories.GetAt(0)->description), "");
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_NE(g_Messages[0].find("restored from the backups"), std::string::npos) << g_Messages[0];
    EXPECT_NE(g_Messages[0].find("Demo.mul"), std::string::npos) << g_Messages[0];
    EXPECT_EQ(Serialized(*opened.m_Timelines.GetAt(0)), m_Before);

    CProject again;
    EXPECT_EQ(OpenedTab(again), 2);
    EXPECT_EQ(g_Messages.size(), 1u) << "mended once";
}

TEST_F(SaveJournal, FilesOfTwoSavesWithoutBackupsAreReportedAndLeft)
{
    fs::copy_file(m_Timeline + ".Bk1", m_Timeline + ".Qdt", fs::copy_options::overwrite_existing);
    // Now neither save is whole: B lacks its timeline and A lacks the backup of its project file.
    fs::remove(m_Root + "Demo/Demo.Bk1");
    // Taken after the damage and before the load, so anything the load writes or removes shows up
    // as a difference.
    const auto files = Snapshot(m_Root + "Demo");
    CProject opened;
    // The project still opens with what is there, the header of B beside the timeline of A.
    EXPECT_EQ(OpenedTab(opened), 7);
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_NE(g_Messages[0].find("two different saves"), std::string::npos) << g_Messages[0];
    EXPECT_NE(g_Messages[0].find("Timeline1.Qdt"), std::string::npos) << g_Messages[0];
    EXPECT_EQ(Snapshot(m_Root + "Demo"), files);
}

// A journal that names a file outside the project is void: reported once, and
// nothing it names is deleted, moved or copied.
TEST_F(SaveJournal, JournalNamingForeignFilesIsVoidAndTouchesNothing)
{
    fs::create_directories(m_Root + "Other");
    const std::string victim = m_Root + "victim.txt";
    const std::string other = m_Root + "Other/Other.mul";
    // The entries cover an absolute path, both kinds of slash, a neighbouring project, a file
    // inside the folder that is not the project's, and detours through real folders. Seen from
    // Demo, "Database\Timeline" goes two levels down and three steps up end beside Demo, where
    // victim.txt lies.
    const char* const hostile[] = {
        "ABSOLUTE",
        "..\\victim.txt",
        "../victim.txt",
        "Database\\Timeline\\..\\..\\..\\victim.txt",
        "..\\Other\\Other.mul",
        "Other.mul",
        "Database\\Timeline\\Timeline1.Qdt\\..\\..\\..\\..\\victim.txt",
    };
    for (const char* entry : hostile) {
        // The absolute path depends on the scratch folder and is known only at run time, so a
        // placeholder stands for it in the table.
        const std::string stored = std::string(entry) == "ABSOLUTE" ? victim : entry;
        // Each possible target gets an old file and a new one waiting under the ~ name, so a load
        // that followed the journal would visibly swap them. They are written afresh for each
        // entry.
        for (const std::string& file : {victim, other, m_Root + "Demo/Other.mul"}) {
            modeltest::WriteBytes(file, {'o', 'l', 'd'});
            modeltest::WriteBytes(file + "~", {'n', 'e', 'w'});
        }
        int64_t size = 0;
        uint64_t digest = 0;
        // Size and digest are those of the waiting new files, which all have the same content. The
        // journal is thus right in everything but the name, and only the name can make it void.
        ASSERT_TRUE(DigestFile((victim + "~").c_str(), &size, &digest));
        char line[128];
        snprintf(line, sizeof line, "file 0 %lld %016llx ", static_cast<long long>(size),
                 static_cast<unsigned long long>(digest));
        const std::string journal = "Tessaro save journal 1\ngeneration 9\n" + std::string(line) + stored + "\nend\n";
        modeltest::WriteBytes(m_Root + "Demo/Demo.Jnl", std::vector<unsigned char>(journal.begin(), journal.end()));
        // Covers the whole scratch folder, the journal included, so the load may not change or
        // remove that either.
        const auto files = Snapshot(m_Root);
        // Cleared for each entry, so the count of 1 below belongs to this load alone.
        g_Messages.clear();

        CProject opened;
        EXPECT_EQ(OpenedTab(opened), 7) << entry;
        EXPECT_EQ(Snapshot(m_Root), files) << entry;
        ASSERT_EQ(g_Messages.size(), 1u) << entry;
        EXPECT_NE(g_Messages[0].find("not the project's own"), std::string::npos) << g_Messages[0];
    }
    // The next save writes a journal of the project's own files again.
    ++m_Project.m_Modified;
    ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    // Drops the message of the last entry, so the list stays empty only if the rewritten journal
    // is accepted.
    g_Messages.clear();
    CProject opened;
    EXPECT_EQ(OpenedTab(opened), 7);
    EXPECT_TRUE(g_Messages.empty());
}
