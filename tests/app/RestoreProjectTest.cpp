// The backup chooser and its tree, the backup put in the project file's
// place, and the program opened again from it.

#include "app/ChildFrames.h"
#include "app/RestoreProjectDialog.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/ui/TestHooks.h"
#include "platform/win32/Path.h"
#include "res/Resources.h"
#include "res/TimelineFilesIds.h"
#include "tests/app/AppTestSupport.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A file that reads as a project header: its byte count, then a tag.
void WriteHeaderFile(const fs::path& file, char tag)
{
    // The first four of the 200 bytes are overwritten by the count 200, so the tag fills offsets 4
    // to 199 and the count matches the file's length.
    std::string bytes(200, tag);
    const uint32_t size = 200;
    memcpy(bytes.data(), &size, sizeof size);
    std::ofstream(file, std::ios::binary) << bytes;
}

char TagOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Offset 4 is the first byte after the count. A file that is missing or has fewer than five
    // bytes answers '?', which no test uses as a tag, so a lost file shows up as a mismatch.
    return bytes.size() > 4 ? bytes[4] : '?';
}

std::string Stored(const fs::path& file) { return HostToStoredPath(file.string()); }

std::vector<std::string> TreeTexts(CTreeCtrl& tree)
{
    std::vector<std::string> texts;
    // Walks the root item and its siblings and does not go down into children, so it suits a flat
    // list.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        texts.push_back((const char*)tree.GetItemText(item));
    return texts;
}

}  // namespace

TEST(RestoreProject, BackupsMoveOnInTurnAndNothingIsLost)
{
    struct Case {
        const char* restored;
        char project, bk1, bk2;
    };
    // Each row gives the tags expected after a restore that began with P, 1 and 2. Restoring Bk2
    // puts 2 in the project, moves P to Bk1 and pushes 1 on to Bk2. Restoring Bk1 puts 1 in the
    // project and P in Bk1, and Bk2 keeps its 2. The same three tags remain in both cases.
    const Case cases[] = {
        {"Show.Bk2", '2', 'P', '1'},
        {"Show.Bk1", '1', 'P', '2'},
        {"SHOW.BK2", '2', 'P', '1'},   // as the listing may spell it
    };
    for (const Case& c : cases) {
        const fs::path root = WorkFolder("rotate");
        WriteHeaderFile(root / "Show.qdpj", 'P');
        WriteHeaderFile(root / "Show.Bk1", '1');
        WriteHeaderFile(root / "Show.Bk2", '2');
        ASSERT_EQ(RestoreProjectBackup(Stored(root / "Show.qdpj").c_str(), Stored(root / c.restored).c_str()), 0)
            << c.restored;
        EXPECT_EQ(TagOf(root / "Show.qdpj"), c.project) << c.restored;
        EXPECT_EQ(TagOf(root / "Show.Bk1"), c.bk1) << c.restored;
        EXPECT_EQ(TagOf(root / "Show.Bk2"), c.bk2) << c.restored;
        // No file under the working name may be left beside the project once the restore has
        // succeeded.
        EXPECT_FALSE(fs::exists(root / "Show.qdpj.restoring")) << c.restored;
    }

    // A backup that is no project file changes nothing.
    const fs::path root = WorkFolder("rotate");
    WriteHeaderFile(root / "Show.qdpj", 'P');
    // Forty bytes of 0xFF read as a count of 4294967295, which cannot match the file's length of
    // 40. The restore answers -2, and both files must stay as they were.
    std::ofstream(root / "Show.Bk1", std::ios::binary) << std::string(40, '\xff');
    EXPECT_EQ(RestoreProjectBackup(Stored(root / "Show.qdpj").c_str(), Stored(root / "Show.Bk1").c_str()), -2);
    EXPECT_EQ(TagOf(root / "Show.qdpj"), 'P');
    EXPECT_EQ(fs::file_size(root / "Show.Bk1"), 40u);
}

TEST(RestoreProject, TheChooserListsTheProjectsBackupsAndAnswersThePickedOne)
{
    UiTestApp app;
    RegisterProgramResources();
    const fs::path root = WorkFolder("chooser");
    // Two of these five belong in the list: Show.Bk1 and show.bk2, whose lower-case spelling must
    // still match the project. The project file itself, another project's backup and a text file
    // must stay out.
    for (const char* name : {"Show.qdpj", "Show.Bk1", "show.bk2", "Other.Bk1", "notes.txt"})
        WriteHeaderFile(root / name, 'x');
    ProjectRestoreDialog dialog;
    EXPECT_STREQ(dialog.m_Path, "c:\\Exp\\ProvaTimeline.qdpj");
    // m_Path carries the project's path in and, after OK, the chosen backup's path out, so it has
    // to be set before DoModal.
    dialog.m_Path = Stored(root / "Show.qdpj").c_str();
    std::vector<std::string> texts;
    UiTestHooks::AnswerDialogWhen(IDD_PROJECT_RESTORE, [&](CDialog& d, int* result) {
        auto& chooser = static_cast<ProjectRestoreDialog&>(d);
        texts = TreeTexts(chooser.m_Tree);
        for (HTREEITEM item = chooser.m_Tree.GetRootItem(); item; item = chooser.m_Tree.GetNextSiblingItem(item))
            if (std::string((const char*)chooser.m_Tree.GetItemText(item)).find("show.bk2") != std::string::npos)
                chooser.m_Tree.SelectItem(item);
        // Sending the command runs the dialog's own OK handler, and ModalResult then hands on what
        // that handler decided. Writing IDOK straight into the result would skip the check on the
        // selection that the second half of this test relies on.
        d.SendMessage(WM_COMMAND, IDOK);
        *result = d.ModalResult();
        return true;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(texts.size(), 2u) << "only this project's backups";
    for (const std::string& text : texts) {
        // find gives the first run of three spaces, so position 20 also fixes the width of the
        // date in front of it.
        EXPECT_EQ(text.find("   "), 20u) << "[" << text << "]: the date, three spaces, the name";
        EXPECT_TRUE(text.ends_with("Show.Bk1") || text.ends_with("show.bk2")) << text;
    }
    EXPECT_STREQ(dialog.m_Path, Stored(root / "show.bk2").c_str());

    // Nothing picked, or nothing to pick: Restore ends as Cancel.
    const fs::path empty = WorkFolder("chooser-empty");
    ProjectRestoreDialog none;
    none.m_Path = Stored(empty / "Show.qdpj").c_str();
    UiTestHooks::AnswerDialogWhen(IDD_PROJECT_RESTORE, [&](CDialog& d, int* result) {
        // Assigning replaces the two texts left by the first dialog, so the empty check below
        // speaks for this one.
        texts = TreeTexts(static_cast<ProjectRestoreDialog&>(d).m_Tree);
        d.SendMessage(WM_COMMAND, IDOK);
        *result = d.ModalResult();
        return true;
    });
    EXPECT_EQ(none.DoModal(), IDCANCEL);
    EXPECT_TRUE(texts.empty());
}

TEST(RestoreProject, TreeLabelsStopAtTheLimitAndInsertEndsTheEdit)
{
    UiTestApp app;
    CFrameWnd host;
    host.Create(nullptr, "host");
    CEditTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 200, 200), &host, 1159));
    tree.SetEditLimit(100);
    HTREEITEM item = tree.InsertItem("label");
    tree.SelectItem(item);

    // The messages are built by hand and given straight to PreTranslateMessage. TRUE means the key
    // was consumed, FALSE that it may go on to the control.
    MSG space{tree.m_hWnd, WM_KEYDOWN, VK_SPACE, 0};
    EXPECT_TRUE(tree.PreTranslateMessage(&space)) << "the space bar is kept from the tree";
    MSG other{tree.m_hWnd, WM_KEYDOWN, VK_DOWN, 0};
    EXPECT_FALSE(tree.PreTranslateMessage(&other));

    CEdit* edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    // The limit was set on the tree before any edit existed, and it must reach the edit control
    // made for the label.
    EXPECT_EQ(edit->SendMessage(0x00D5 /* EM_GETLIMITTEXT */), 100);
    edit->SetWindowText("renamed");
    // The key is addressed to the edit control, which holds the keyboard during a rename, yet the
    // tree is the one that must catch it.
    MSG insert{edit->m_hWnd, WM_KEYDOWN, VK_INSERT, 0};
    EXPECT_TRUE(tree.PreTranslateMessage(&insert));
    EXPECT_EQ(tree.m_EndedByInsert, 1);
    EXPECT_EQ(tree.GetEditControl(), nullptr) << "Insert ends the edit as Return does";
}

TEST(RestoreProject, TheProgramOpensAgainFromTheChosenBackup)
{
    const fs::path root = WorkFolder("program");
    const std::string file = WriteTestProject(root.string(), "Show", 1);
    // Two more saves, each with one timeline more: the backups hold one and two.
    for (int extra = 1; extra <= 2; ++extra) {
        // Each round loads what the last one saved, so the project grows from one timeline to two
        // and then three. Afterwards the file holds 3, Bk1 holds 2 and Bk2 holds 1.
        CProject project;
        ASSERT_EQ(project.LoadProject(HostToStoredPath(file).c_str(), 1), 0);
        auto* timeline = new CTimeline;
        const std::string name = "Extra" + std::to_string(extra);
        SetRecordText(timeline->name, sizeof timeline->name, name.c_str());
        project.AddTimeline(timeline);
        ASSERT_EQ(project.SaveAllTimelines(nullptr), 0);
        ASSERT_EQ(project.SaveProject(HostToStoredPath(file).c_str(), 0), 0);
    }
    ProgramSession session(file);
    ASSERT_TRUE(session.started);
    ASSERT_EQ(g_pProject->m_Timelines.GetCount(), 3);
    UiTestHooks::AnswerDialogWhen(IDD_PROJECT_RESTORE, [&](CDialog& d, int* result) {
        auto& chooser = static_cast<ProjectRestoreDialog&>(d);
        for (HTREEITEM item = chooser.m_Tree.GetRootItem(); item; item = chooser.m_Tree.GetNextSiblingItem(item))
            if (std::string((const char*)chooser.m_Tree.GetItemText(item)).ends_with(".Bk1"))
                chooser.m_Tree.SelectItem(item);
        d.SendMessage(WM_COMMAND, IDOK);
        *result = d.ModalResult();
        return true;
    });
    // Both answers are registered before the command is sent, because the chooser and this
    // question come up while it is being handled.
    UiTestHooks::AnswerMessageBox("Restore the project from Show.Bk1?", IDOK);
    session.Frame()->SendMessage(WM_COMMAND, ID_RESTORE_PROJECT_BACKUP);
    session.ui.Pump();
    EXPECT_EQ(g_pProject->m_Timelines.GetCount(), 2) << "opened again from the save before";
    ASSERT_NE(g_pTimelineFrame, nullptr);
    EXPECT_EQ(g_pTimelineFrame->GetTimelinesView()->GetTabs().GetItemCount(), 2) << "the tabs follow";
    // Nothing of the present save is put back over the restored project.
    for (const auto& box : UiTestHooks::MessageBoxesShown())
        EXPECT_NE(box.caption, "Project recovered") << box.text;
    // The restore exchanged the two files: the project took the two timelines of Bk1, and Bk1
    // received the three that were open before.
    CProject previous;
    ASSERT_EQ(previous.LoadProject((fs::path(file).replace_extension(".Bk1")).string().c_str(), 1), 0);
    EXPECT_EQ(previous.m_Timelines.GetCount(), 3) << "the present file is kept as a backup";
}
