// The timeline list commands in the running program: timeline files opened
// and duplicated into the project under safe names of their own, timelines
// closed, deleted and moved, the first timeline exported and imported, and
// undo and redo across two tabs.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "editing/NewTimelineDialog.h"
#include "kernel/AppPlayKernel.h"
#include "model/FileUtils.h"
#include "model/RecordText.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/win32/Path.h"
#include "res/ClipDialogIds.h"
#include "res/CommandIds.h"
#include "res/TimelineFilesIds.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Tests lean on these counts: Main has two tracks and two clips on its first track, while Second
// has one track with one clip. That makes an import of Second into Main visible as a drop from two
// tracks to one, and an undone edit visible as two clips or one coming back.
std::vector<TimelineSpec> TwoTimelines()
{
    return {
        {"Main", "Concert", 20000,
         {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Cam 1"}, {COMPONENT_VIDEO, 8000, 12000, "Cam 1b"}}},
          {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 8000, "Sound 1"}}}}},
        {"Second", "Encore", 10000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "Cam 2"}}}}},
    };
}

// The project reports its folder in the stored path form, which std::filesystem cannot use, so the
// result is mapped to a host path.
std::string TimelineFolderHost()
{
    char folder[MAX_PATH] = {};
    g_pProject->GetTimelineFolder(folder);
    return MapToHostPath(folder);
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    // The loop has no count of its own: it ends at the null that GetAt gives past the last entry.
    for (int32_t i = 0; const CTimeline* t = g_pProject->m_Timelines.GetAt(i); ++i)
        names.push_back(RECORD_TEXT(t->name));
    return names;
}

// Timeline, track and clip ids go into one set without their kind, so a clip id that equals
// another timeline's track id counts as a collision too.
std::set<int64_t> Ids(const CTimeline& timeline)
{
    std::set<int64_t> ids{timeline.id};
    for (int32_t t = 0; const CTrack* track = timeline.m_Tracks.GetAt(t); ++t) {
        ids.insert(int64_t{track->id});
        for (int32_t c = 0; const CComponent* clip = track->m_Components.GetAt(c); ++c)
            ids.insert(int64_t{clip->id});
    }
    return ids;
}

// One common id anywhere in the two timelines is enough, so a false result means that timeline,
// tracks and clips are all distinct.
bool Shares(const CTimeline& a, const CTimeline& b)
{
    for (int64_t id : Ids(a))
        if (Ids(b).count(id))
            return true;
    return false;
}

// A copy of a project timeline written as a file under another name, with
// the given name stored inside.
std::string WriteTimelineFile(const fs::path& file, const CTimeline& source, const std::string& storedName)
{
    CTimeline copy;
    // The assignment brings the ids along and only the name is changed afterwards. A file written
    // from an open timeline therefore collides with it on its ids, which the open and import tests
    // need.
    copy = source;
    SetRecordText(copy.name, sizeof copy.name, storedName.c_str());
    fs::create_directories(file.parent_path());
    FILE* stream = fopen(file.string().c_str(), "wb");
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(copy.Write(stream), 0);
    fclose(stream);
    return HostToStoredPath(file.string());
}

// The next file dialog takes the typed name (a path, or several quoted names) and OK.
void AnswerFileDialog(const std::string& typed)
{
    // Pressed once: a refused name keeps the dialog open, and the test then cancels it.
    auto sent = std::make_shared<bool>(false);
    // The handler outlives this function, so it holds the typed text by value. The flag sits
    // behind a shared pointer so that copies of the handler agree on whether OK was pressed.
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [typed, sent](CDialog& d, int* result) {
        if (!*sent) {
            static_cast<CFileDialog&>(d).SetFileNameText(typed.c_str());
            // SendMessage returns after the dialog has dealt with OK, so the visibility test below
            // already sees the outcome: still visible means the name was refused, hidden means the
            // dialog closed with its own result.
            d.SendMessage(WM_COMMAND, IDOK);
            *sent = true;
        }
        if (d.IsWindowVisible()) {
            *result = IDCANCEL;
            return true;
        }
        *result = d.ModalResult();
        return true;
    });
}

// SendMessage comes back only when the command handler has finished, including the dialogs it
// opens. Answers to those dialogs must therefore be registered before this call.
void Command(CTimelinesView* tabs, UINT id)
{
    tabs->SendMessage(WM_COMMAND, id, 0);
}

// Takes the place of a menu item during a command update and keeps what the update handler sets.
// The enabled flag starts as TRUE, so it shows FALSE only after something has called Enable with
// FALSE.
class RecordingCmdUI : public CCmdUI {
public:
    std::string text;
    BOOL enabled = TRUE;
    // The override replaces the base method, so it has to set m_bEnableChanged itself. As in MFC,
    // that flag tells DoUpdate that the state has been decided.
    void Enable(BOOL on = TRUE) override { enabled = on; m_bEnableChanged = TRUE; }
    void SetText(const char* t) override { text = t ? t : ""; }
};

// A deep copy of the project's timeline at index.
struct TimelineCopy : CTimeline {
    // The base is built empty and then filled by CTimeline's assignment operator, which lets a
    // copy be made and kept const in a single expression.
    explicit TimelineCopy(const CTimeline& source) { CTimeline::operator=(source); }
};

// The result stays as it was when later commands change, move or delete the timeline. The index
// must be below the project's count, because the pointer is used without a test for null.
TimelineCopy ProjectTimeline(int index) { return TimelineCopy(*g_pProject->m_Timelines.GetAt(index)); }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so comparing with known content also proves that the file is there.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Three files copied from Main are opened in turn, so their ids clash with a timeline that is
// already open. The name has to come from the file name and not from the one stored inside:
// "Climb.Qdt" storing "..\..\x" becomes "Climb". "CLOSED.qdt" meets "closed.Qdt" in the folder,
// equal but for case, and becomes "CLOSED_1".
TEST(TimelineList, OpenKeepsTheChosenFilesOwnSafeNameAndGivesCollidingIdsNewOnes)
{
    TimelineSession s(TwoTimelines());
    CTimelinesView* tabs = s.Tabs();
    ASSERT_NE(tabs, nullptr);
    const fs::path outside = fs::path(WorkFolder("outside"));
    const fs::path folder = TimelineFolderHost();
    // A closed timeline of the folder that a file from elsewhere must not replace.
    std::ofstream(folder / "closed.Qdt") << "keep";
    const TimelineCopy main = ProjectTimeline(0);
    struct Case {
        const char* file;
        const char* stored;
        const char* expectedName;
    };
    const Case cases[] = {
        {"Climb.Qdt", "..\\..\\x", "Climb"},
        {"Rooted.Qdt", "C:\\Windows\\Rooted", "Rooted"},
        {"CLOSED.qdt", "closed", "CLOSED_1"},
    };
    size_t expectedCount = 2;
    for (const Case& c : cases) {
        const std::string path = WriteTimelineFile(outside / c.file, main, c.stored);
        AnswerFileDialog(path);
        Command(tabs, ID_TIMELINE_FILE_OPEN);
        // Counts run 3, 4, 5 over the cases. The assertion has to stop the test on a mismatch,
        // because the next line reads the last index of the expected count and would otherwise use
        // a null timeline.
        ASSERT_EQ(g_pProject->m_Timelines.GetCount(), static_cast<int32_t>(++expectedCount)) << c.file;
        const TimelineCopy opened = ProjectTimeline(static_cast<int>(expectedCount - 1));
        EXPECT_EQ(std::string(RECORD_TEXT(opened.name)), c.expectedName) << c.file;
        EXPECT_TRUE(fs::exists(folder / (std::string(c.expectedName) + ".Qdt"))) << c.file;
        EXPECT_FALSE(Shares(opened, main)) << c.file << ": ids collided with the open timeline";
        const CComponent* first = opened.m_Tracks.GetAt(0)->m_Components.GetAt(0);
        // New ids must not cost the content: the first clip is still the one from Main.
        EXPECT_STREQ(first->title, "Cam 1") << c.file;
    }
    EXPECT_TRUE(ReadAll(folder / "closed.Qdt") == "keep");
    // This is where the stored name "..\..\x" would land if it were joined to the timeline folder,
    // two levels up.
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "x.Qdt"));
    EXPECT_EQ(tabs->GetTabs().GetItemCount(), 5);

    // A file whose name differs only in case from a timeline of the project.
    const std::string twin = WriteTimelineFile(outside / "SECOND.qdt", main, "Second");
    UiTestHooks::AnswerMessageBox("Timeline already open!", IDOK);
    AnswerFileDialog(twin);
    Command(tabs, ID_TIMELINE_FILE_OPEN);
    EXPECT_EQ(g_pProject->m_Timelines.GetCount(), 5);
    EXPECT_EQ(MessageTexts().back(), "Timeline already open!");
}

TEST(TimelineList, OpenOfADamagedFileChangesNothingAndSaysSo)
{
    TimelineSession s(TwoTimelines());
    const fs::path outside = fs::path(WorkFolder("outside"));
    const std::string path = WriteTimelineFile(outside / "Cut.Qdt", ProjectTimeline(0), "Cut");
    // The first 600 bytes are genuine timeline data, so the reader starts well and has to notice
    // the early end.
    fs::resize_file(outside / "Cut.Qdt", 600);
    AnswerFileDialog(path);
    Command(s.Tabs(), ID_TIMELINE_FILE_OPEN);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Main", "Second"}));
    // Calling back() on an empty list is undefined, hence an assertion that ends the test here.
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_NE(MessageTexts().back().find("could not be read"), std::string::npos);
    // A refused file must leave no copy behind in the project's folder.
    EXPECT_FALSE(fs::exists(TimelineFolderHost() + "/Cut.Qdt"));
}

TEST(TimelineList, DuplicateAsksForAFreeNameForEachFileAndSkipsTheCancelledOne)
{
    TimelineSession s(TwoTimelines());
    CTimelinesView* tabs = s.Tabs();
    const TimelineCopy main = ProjectTimeline(0);
    std::vector<std::string> suggested;
    // Two answers are registered for the same dialog and used in order: OK for the first file,
    // Cancel for the second. Both note the suggested name before the dialog closes, and they write
    // to a local list, so the command must run within this test.
    UiTestHooks::AnswerDialog(IDD_NEW_TIMELINE, IDOK, [&](CDialog& d) {
        auto& naming = static_cast<NewTimelineDialog&>(d);
        suggested.push_back((const char*)naming.m_FileName);
    });
    UiTestHooks::AnswerDialog(IDD_NEW_TIMELINE, IDCANCEL, [&](CDialog& d) {
        suggested.push_back((const char*)static_cast<NewTimelineDialog&>(d).m_FileName);
    });
    AnswerFileDialog("\"Main.Qdt\" \"Second.Qdt\"");
    Command(tabs, ID_TIMELINE_DUPLICATE);
    // The plain names are taken, so the suggestion is the name with "_1". The second is still
    // offered after the first was accepted, and cancelling it leaves out that file alone.
    EXPECT_EQ(suggested, (std::vector<std::string>{"Main_1", "Second_1"}));
    ASSERT_EQ(Names(), (std::vector<std::string>{"Main", "Second", "Main_1"}));
    const TimelineCopy copy = ProjectTimeline(2);
    // Only the name and the ids are new; the description comes over from the source.
    EXPECT_STREQ(copy.description, "Concert");
    EXPECT_FALSE(Shares(copy, main)) << "a duplicate has ids of its own";
    EXPECT_TRUE(fs::exists(TimelineFolderHost() + "/Main_1.Qdt"));
    EXPECT_EQ(tabs->GetTabs().GetItemCount(), 3);
}

TEST(TimelineList, TabsMoveUnderTheListAndTheNewOrderIsSaved)
{
    TimelineSession s({{"A", "A", 5000, {}}, {"B", "B", 5000, {}}, {"C", "C", 5000, {}}});
    CTimelinesView* tabs = s.Tabs();
    struct Case {
        UINT command;
        std::vector<std::string> order;
        int selected;
    };
    // The rows depend on each other, as each starts from the order the previous one left. The
    // selected tab stays with timeline A throughout: A moves from 0 to 1, then to 2, stays there,
    // and returns to 0.
    const Case cases[] = {
        {ID_TAB_MOVE_LEFT, {"A", "B", "C"}, 0},   // the first tab cannot go further left
        {ID_TAB_MOVE_RIGHT, {"B", "A", "C"}, 1},
        {ID_TAB_LAST_POSITION, {"B", "C", "A"}, 2},
        {ID_TAB_MOVE_RIGHT, {"B", "C", "A"}, 2},  // nor the last further right
        {ID_TAB_FIRST_POSITION, {"A", "B", "C"}, 0},
    };
    for (const Case& c : cases) {
        const int32_t modified = g_pProject->m_Modified;
        Command(tabs, c.command);
        EXPECT_EQ(Names(), c.order) << "command " << c.command;
        EXPECT_EQ(tabs->GetSelectedTab(), c.selected) << "command " << c.command;
        // The kernel must still be on the timeline of the selected tab, whose index has changed
        // while its id has not.
        EXPECT_EQ(g_pPlayKernel->timelineId.load(), int64_t{g_pProject->m_Timelines.GetAt(c.selected)->id});
        // Names the two rows that run into an end of the list, where the project must not be
        // marked as modified. It fits this table only: a row with a left move that succeeds would
        // need another condition.
        const bool moved = c.command != ID_TAB_MOVE_LEFT && !(c.command == ID_TAB_MOVE_RIGHT && c.selected == 2);
        EXPECT_EQ(g_pProject->m_Modified > modified, moved) << "command " << c.command;
    }
    // The table ends at A, B, C with A selected, so this gives B, A, C, an order the file on disk
    // does not get until the save below.
    Command(tabs, ID_TAB_MOVE_RIGHT);
    char path[MAX_PATH];
    g_pProject->GetProjectFilePath(path);
    ASSERT_EQ(g_pProject->SaveProject(path, 0), 0);
    // A second project object is filled from the file, so the check cannot be met by the order
    // held in memory.
    CProject reread;
    ASSERT_EQ(reread.LoadProject(path, 1), 0);
    ASSERT_EQ(reread.m_Timelines.GetCount(), 3);
    EXPECT_STREQ(reread.m_Timelines.GetAt(0)->name, "B");
}

TEST(TimelineList, CloseAndDeleteAskAndDeleteOnlyTheirOwnFiles)
{
    // "a_other" starts with the letter of "A" in the other case, so a delete that matched by
    // prefix or loosely by case would take its file as well.
    TimelineSession s({{"A", "A", 5000, {}}, {"B", "B", 5000, {}}, {"a_other", "C", 5000, {}}});
    CTimelinesView* tabs = s.Tabs();
    const fs::path folder = TimelineFolderHost();
    // Backups are made for A and for B, so that deleting A can be seen to take its own backups and
    // leave B's.
    for (const char* name : {"A.Bk1", "A.Bk2", "B.Bk1"})
        std::ofstream(folder / name) << "backup";

    UiTestHooks::AnswerMessageBox("Confirm Close", IDCANCEL);
    Command(tabs, ID_TIMELINE_FILE_CLOSE);
    EXPECT_EQ(Names().size(), 3u) << "cancelled";

    UiTestHooks::AnswerMessageBox("object will be deleted... A ?", IDOK);
    Command(tabs, ID_TIMELINE_FILE_DELETE);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "a_other"}));
    for (const char* name : {"A.Qdt", "A.Bk1", "A.Bk2"})
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : {"B.Qdt", "B.Bk1", "a_other.Qdt"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_EQ(tabs->GetTabs().GetItemCount(), 2);
    // Tab 0 is now B, which is why the next close asks about B.
    EXPECT_EQ(tabs->GetSelectedTab(), 0);

    UiTestHooks::AnswerMessageBox("Confirm Close B ?", IDOK);
    Command(tabs, ID_TIMELINE_FILE_CLOSE);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a_other"}));
    EXPECT_TRUE(fs::exists(folder / "B.Qdt")) << "closing keeps the file";

    // The last timeline stays.
    const size_t shown = MessageTexts().size();
    Command(tabs, ID_TIMELINE_FILE_CLOSE);
    Command(tabs, ID_TIMELINE_FILE_DELETE);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a_other"}));
    EXPECT_EQ(MessageTexts().size(), shown) << "nothing is asked";
}

TEST(TimelineList, ExportWritesTheFirstTimelineAndAsksBeforeReplacing)
{
    // The session opens on tab 1, so an export that followed the shown tab would write Second and
    // fail the id check.
    TimelineSession s(TwoTimelines(), 1);
    CTimelinesView* tabs = s.Tabs();
    const fs::path out = fs::path(WorkFolder("export"));
    const std::string stored = HostToStoredPath((out / "cut").string());

    AnswerFileDialog(stored);
    Command(tabs, ID_TIMELINE_EXPORT);
    const fs::path file = out / "cut.Qdml";
    ASSERT_TRUE(fs::exists(file)) << "the extension is given";
    CTimeline written;
    ASSERT_EQ(written.ReadFile(HostToStoredPath(file.string()).c_str()), 0);
    EXPECT_EQ(int64_t{written.id}, int64_t{g_pProject->m_Timelines.GetAt(0)->id}) << "the first timeline, whatever tab is shown";
    // The exported file carries its own stored path as the timeline name, not "Main".
    EXPECT_EQ(std::string(RECORD_TEXT(written.name)), HostToStoredPath(file.string()));

    // Over an existing file: No keeps it, Yes replaces it.
    std::ofstream(file, std::ios::trunc) << "older";
    UiTestHooks::AnswerMessageBox("already exists", IDNO);
    AnswerFileDialog(stored);
    Command(tabs, ID_TIMELINE_EXPORT);
    EXPECT_TRUE(ReadAll(file) == "older");
    UiTestHooks::AnswerMessageBox("already exists", IDYES);
    // The extension is typed this time and must not be added twice: the same "cut.Qdml" is asked
    // about and replaced.
    AnswerFileDialog(stored + ".Qdml");
    Command(tabs, ID_TIMELINE_EXPORT);
    // The text "older" cannot be read as a timeline, so a good read shows that the file was
    // replaced.
    EXPECT_EQ(written.ReadFile(HostToStoredPath(file.string()).c_str()), 0);

    // Another extension gets ".Qdml" after it.
    AnswerFileDialog(HostToStoredPath((out / "cut.txt").string()));
    Command(tabs, ID_TIMELINE_EXPORT);
    EXPECT_TRUE(fs::exists(out / "cut.txt.Qdml"));
    EXPECT_FALSE(fs::exists(out / "cut.txt"));

    // A folder that is not there is a failed write, reported, with no success text.
    AnswerFileDialog(HostToStoredPath((out / "gone" / "cut.Qdml").string()));
    // Earlier exports may have left a text in this pane. Clearing it first means that a text found
    // afterwards can only come from the failed export.
    g_StatusBar.SetPaneText(1, "");
    Command(tabs, ID_TIMELINE_EXPORT);
    EXPECT_NE(MessageTexts().back().find("could not be written"), std::string::npos);
    EXPECT_STREQ(g_StatusBar.GetPaneText(1), "");
}

TEST(TimelineList, ImportReplacesTheFirstTimelineOnlyAfterAGoodReadAndCanBeUndone)
{
    TimelineSession s(TwoTimelines());
    CTimelinesView* tabs = s.Tabs();
    const fs::path in = fs::path(WorkFolder("import"));
    const TimelineCopy main = ProjectTimeline(0);
    const TimelineCopy second = ProjectTimeline(1);
    // The file holds Second's ids and the name "whatever". Neither may end up in the first
    // timeline, as the checks after the import show.
    const std::string good = WriteTimelineFile(in / "second.Qdml", second, "whatever");
    fs::copy_file(in / "second.Qdml", in / "short.Qdml");
    // With just the last 20 bytes gone, nearly everything reads well before the failure. An import
    // that read straight into the project would have replaced the timeline by then.
    fs::resize_file(in / "short.Qdml", fs::file_size(in / "second.Qdml") - 20);
    std::ofstream(in / "garbage.Qdml") << std::string(3000, '\x7f');

    for (const char* bad : {"short.Qdml", "garbage.Qdml"}) {
        AnswerFileDialog(HostToStoredPath((in / bad).string()));
        Command(tabs, ID_TIMELINE_IMPORT);
        EXPECT_EQ(Ids(ProjectTimeline(0)), Ids(main)) << bad;
        // A failed import must not leave an undo step that would undo nothing.
        EXPECT_EQ(g_pProject->GetUndoCount(), 0) << bad;
        EXPECT_NE(MessageTexts().back().find("could not be read"), std::string::npos) << bad;
    }

    UiTestHooks::AnswerMessageBox("Replace the first timeline \"Concert\"", IDOK);
    AnswerFileDialog(good);
    Command(tabs, ID_TIMELINE_IMPORT);
    const TimelineCopy imported = ProjectTimeline(0);
    // The first timeline keeps its identity, that is id, name and description, and takes only its
    // content from the file: one track with "Cam 2" in place of two tracks.
    EXPECT_EQ(int64_t{imported.id}, int64_t{main.id});
    EXPECT_STREQ(imported.name, "Main");
    EXPECT_STREQ(imported.description, "Concert");
    ASSERT_EQ(imported.m_Tracks.GetCount(), 1);
    EXPECT_STREQ(imported.m_Tracks.GetAt(0)->m_Components.GetAt(0)->title, "Cam 2");
    // Second is still in the project, so the imported tracks and clips need new ids although the
    // file was written with Second's.
    EXPECT_FALSE(Shares(imported, second)) << "the clips of the second timeline keep their own ids";
    char label[kUndoLabelSize + 1] = {};
    ASSERT_TRUE(g_pProject->GetUndoInfo(label));
    EXPECT_STREQ(label, "Import");

    Command(tabs, ID_EDIT_UNDO);
    EXPECT_EQ(ProjectTimeline(0).m_Tracks.GetCount(), 2);
}

// Undo and redo across two tabs while the kernel plays and its prepare
// thread copies the active timeline.
TEST(TimelineList, UndoAndRedoAcrossTwoTabsFollowTheirTabs)
{
    TimelineSession s(TwoTimelines());
    CTimelinesView* tabs = s.Tabs();
    const int64_t mainId = g_pProject->m_Timelines.GetAt(0)->id;
    const int64_t secondId = g_pProject->m_Timelines.GetAt(1)->id;
    // Makes an edit the way the program's data flow needs it: copy the timeline out by id, push
    // the untouched copy as the undo step, change the copy, write it back and tell the kernel.
    // Pushing after RemoveAll would record the emptied track, and undo would bring nothing back.
    auto edit = [&](int64_t id, const std::string& label) {
        CTimeline copy;
        copy.id = id;
        g_pProject->GetTimeline(&copy);
        g_pProject->PushUndo(&copy, label.c_str(), 1);
        copy.m_Tracks.GetAt(0)->m_Components.RemoveAll();
        g_pProject->SetTimeline(&copy);
        g_pPlayKernel->TimelineChanged();
    };
    // Reads a fresh copy from the project, so the count shows what the project holds and not what
    // a tab displays.
    auto clips = [](int64_t id) {
        CTimeline copy;
        copy.id = id;
        g_pProject->GetTimeline(&copy);
        return copy.m_Tracks.GetAt(0)->m_Components.GetCount();
    };
    g_pPlayKernel->Play(0, 20000, PLAYEND_NONE, 1.0f);
    std::atomic<bool> stop{false};
    // Output frames are drawn on a second thread for as long as the edits run, so undo and redo
    // meet a kernel that is busy. The thread uses the local stop flag by reference and has to be
    // joined before this scope ends.
    std::thread output([&] {
        while (!stop)
            StepOutput(1);
    });
    // Exactly as long as the limit, so a buffer without room for the terminator would lose the
    // last character.
    const std::string longLabel(kUndoLabelSize, 'L');
    edit(mainId, "Cut main");
    edit(secondId, longLabel);

    RecordingCmdUI ui;
    ui.m_nID = ID_EDIT_UNDO;
    ui.DoUpdate(s.program->Frame(), TRUE);
    EXPECT_EQ(ui.text, "&Undo " + longLabel + "\tCTRL+Z") << "a full label keeps its end";
    EXPECT_TRUE(ui.enabled);

    Command(tabs, ID_EDIT_UNDO);
    // Both timelines share one undo history. Second was edited last, so its step comes first and
    // selects tab 1; the next undo returns to tab 0 for Main.
    EXPECT_EQ(tabs->GetSelectedTab(), 1) << "the latest edit first, in its tab";
    EXPECT_EQ(clips(secondId), 1);
    Command(tabs, ID_EDIT_UNDO);
    EXPECT_EQ(tabs->GetSelectedTab(), 0);
    EXPECT_EQ(clips(mainId), 2);

    // The project changes behind the dialog's copy: redo keeps what the project holds.
    CTimeline changed;
    changed.id = mainId;
    g_pProject->GetTimeline(&changed);
    SetRecordText(changed.m_Tracks.GetAt(0)->m_Components.GetAt(0)->title,
                  sizeof changed.m_Tracks.GetAt(0)->m_Components.GetAt(0)->title, "Fresh");
    // This goes straight to the project and bypasses the open tab, whose own copy still has the
    // title "Cam 1".
    g_pProject->SetTimeline(&changed);
    Command(tabs, ID_EDIT_REDO);
    EXPECT_EQ(clips(mainId), 0);
    CUndoData top;
    // Redo has pushed the state it replaced as the newest undo step. Taking that step off shows
    // which state it was: "Fresh" from the project, or "Cam 1" if the tab's old copy had been
    // used.
    ASSERT_TRUE(g_pProject->PopUndo(&top));
    EXPECT_STREQ(top.m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->title, "Fresh");
    // The step goes back so that the history is complete again, and the redo for Second must still
    // be available after it.
    g_pProject->PushUndoData(&top, 0);
    Command(tabs, ID_EDIT_REDO);
    EXPECT_EQ(tabs->GetSelectedTab(), 1);
    EXPECT_EQ(clips(secondId), 0);
    stop = true;
    // The thread is finished before the kernel stops, so no frame is stepped during or after the
    // stop.
    output.join();
    g_pPlayKernel->Stop();
    s.program->ui.SavePng(*g_pTimelineFrame, "two-tabs-after-redo.png");
}
