// Start-up and project opening: the command line, the most recent project,
// none, a missing and a damaged project; the single instance.

#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/SystemUtils.h"
#include "model/Timecode.h"
#include "platform/ui/CmdUI.h"
#include "platform/win32/Path.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A null window gives an empty string, so a title check on a frame that was not created fails as a
// mismatch instead of crashing.
CString Title(CWnd* wnd)
{
    CString text;
    if (wnd)
        wnd->GetWindowText(text);
    return text;
}

// Searches the message boxes recorded since the last UiTestHooks::Reset. A test that expects the
// same text twice has to reset in between, or the first box would satisfy the second check.
bool AnyMessageContains(const std::string& part)
{
    for (const std::string& text : MessageTexts())
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// Each row pairs the raw command line with the path expected from it. Blanks at the ends go,
// blanks inside stay, and one enclosing pair of quotes is removed: ""x"" becomes "x", with its
// inner pair kept. A single quote character is not a pair, so it comes back unchanged.
TEST(CommandLine, PathIsJoinedAndLosesOnePairOfQuotes)
{
    struct Case { const char* text; const char* path; };
    const Case cases[] = {
        {"/media/My Projects/Show.mul", "/media/My Projects/Show.mul"},
        {"\"/media/My Projects/Show.mul\"", "/media/My Projects/Show.mul"},
        {"  /a/b.mul  ", "/a/b.mul"},
        {"\"\"x\"\"", "\"x\""},
        {"\"", "\""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectPathFromCommandLine(c.text), c.path) << c.text;
}

TEST(Startup, ProjectOnTheCommandLineOpensWithItsFourChildFrames)
{
    const std::string root = WorkFolder("cmdline");
    // The folder name has a blank in it, and the path is passed in quotes below, so this covers
    // the quoted form from the command line through to the opened project.
    const std::string file = WriteTestProject(root + "/with blanks", "Show", 3);
    ProgramSession s("\"" + file + "\"");
    ASSERT_TRUE(s.started);
    // The titles below are only worth reading when the four frames exist, so a missing one ends
    // the test here.
    ASSERT_TRUE(g_pTimelineFrame && g_pPreviewTrimFrame && g_pPreviewMulticamFrame && g_pVUMeterFrame);
    EXPECT_STREQ(Title(g_pTimelineFrame), "Timeline");
    EXPECT_STREQ(Title(g_pPreviewTrimFrame), "Preview");
    EXPECT_STREQ(Title(g_pPreviewMulticamFrame), "Multicam");
    EXPECT_STREQ(Title(g_pVUMeterFrame), "VUMeter");
    EXPECT_STREQ(Title(s.Frame()), "Tessaro - HD 1920x1080 25p") << "the title names the output mode";
    EXPECT_STREQ(g_StatusBar.GetPaneText(3), " Device: Null Output ");
    EXPECT_TRUE(s.Frame()->IsZoomed()) << "shown maximised";
    char name[MAX_PATH] = {};
    g_pProject->GetProjectFileName(name);
    EXPECT_STREQ(name, "Show.mul");
    EXPECT_DOUBLE_EQ(g_DefaultFrameRate, 25.0);
    // The kernel's layer count follows the three video tracks written above; the audio tracks
    // written beside them do not add to it.
    EXPECT_EQ(g_pPlayKernel->videoLayerCount.load(), 3);
    s.ui.SavePng(*s.Frame(), "startup-command-line.png");
}

TEST(Startup, WithoutCommandLineTheMostRecentProjectOpens)
{
    const std::string file = WriteTestProject(WorkFolder("recent"), "Recent", 1);
    // The command line is empty, so the only source for a project is the recent-file entry. The
    // entry is given in the stored path form, not as a host path.
    ProgramSession s("", HostToStoredPath(file));
    ASSERT_TRUE(s.started);
    char name[MAX_PATH] = {};
    g_pProject->GetProjectFileName(name);
    EXPECT_STREQ(name, "Recent.mul");
    EXPECT_NE(g_pTimelineFrame, nullptr);
}

TEST(Startup, WithNoProjectAtAllTheEmptyProjectGetsItsWindows)
{
    // Both arguments default to empty, which also writes an empty recent-file entry, so nothing
    // from an earlier session can be opened here.
    ProgramSession s;
    ASSERT_TRUE(s.started);
    // Having no project to open still yields the four frames. That differs from a named project
    // that fails to open, where the timeline frame stays null.
    EXPECT_TRUE(g_pTimelineFrame && g_pPreviewTrimFrame && g_pPreviewMulticamFrame && g_pVUMeterFrame);
    EXPECT_EQ(g_pProject->m_Timelines.GetCount(), 0);
    EXPECT_TRUE(MessageTexts().empty());
}

TEST(Startup, MissingProjectIsReportedAndNothingIsCreatedThere)
{
    const std::string root = WorkFolder("missing");
    // The parent folder is missing as well, so the checks below can tell whether the failed open
    // created the file or just its folder.
    const std::string file = root + "/Nowhere/Nowhere.mul";
    ProgramSession s(file);
    ASSERT_TRUE(s.started) << "the main window stays up";
    EXPECT_TRUE(AnyMessageContains("does not exist")) << "a clear message";
    EXPECT_EQ(g_pTimelineFrame, nullptr) << "no child window for a project that did not open";
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(root + "/Nowhere"));
    // A folder is not a project file either.
    fs::create_directories(root + "/Folder.mul");
    // The start above already showed a "does not exist" box. Without this reset the last check
    // would pass even if opening the folder reported nothing.
    UiTestHooks::Reset();
    EXPECT_EQ(s.app.OpenProjectFromCommandLine((root + "/Folder.mul").c_str()), -1);
    EXPECT_TRUE(AnyMessageContains("does not exist"));
}

TEST(Startup, DamagedProjectIsReportedAndNothingIsWritten)
{
    const std::string root = WorkFolder("damaged");
    const std::string good = WriteTestProject(root, "Good", 2);
    const std::string bad = root + "/Bad.mul";
    std::ofstream(bad, std::ios::binary) << "this is not a project";
    ProgramSession s(good);
    ASSERT_TRUE(s.started);
    // Taken after the start, so that files written while the good project opens are not counted as
    // changes made by the failed open.
    const auto before = FolderSnapshot(root);
    // Kept to compare identity: the failed open must leave this very object in place, not replace
    // it with an equal or an empty one.
    CProject* opened = g_pProject;
    ASSERT_EQ(opened->m_Timelines.GetCount(), 1);
    UiTestHooks::Reset();
    EXPECT_EQ(s.app.OpenProjectFromCommandLine(bad.c_str()), -1);
    EXPECT_TRUE(AnyMessageContains("Cannot open specified file!"));
    EXPECT_EQ(g_pProject, opened) << "the open project stays in place";
    EXPECT_EQ(g_pProject->m_Timelines.GetCount(), 1) << "and keeps its timelines";
    EXPECT_EQ(FolderSnapshot(root), before) << "nothing on disk changed";
}

TEST(Startup, ReopeningKeepsTheChildFrames)
{
    const std::string root = WorkFolder("reopen");
    const std::string first = WriteTestProject(root, "First", 1);
    const std::string second = WriteTestProject(root, "Second", 4);
    ProgramSession s(first);
    // The frame's address before the second open. Finding the same address afterwards shows that
    // the window was reused and not created anew.
    CWnd* timeline = g_pTimelineFrame;
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(s.app.OpenProjectFromCommandLine(second.c_str()), 0);
    EXPECT_EQ(g_pTimelineFrame, timeline) << "no duplicate windows";
    // The count goes from 1 track to 4, which proves that the second project really was loaded
    // into the windows that were kept.
    EXPECT_EQ(g_pPlayKernel->videoLayerCount.load(), 4);
}

TEST(Startup, UnsavedEditsAreAskedAboutBeforeNew)
{
    const std::string file = WriteTestProject(WorkFolder("unsaved"), "Edited", 1);
    ProgramSession s(file);
    CProject* project = g_pProject;
    // Marks the project as edited without making an edit; this is the state that brings up the
    // question.
    project->m_Modified = 1;
    // The answer has to be registered before OnFileNew, because the box is shown and answered
    // inside that call.
    UiTestHooks::AnswerMessageBox("unsaved changes", IDCANCEL);
    s.app.OnFileNew();
    EXPECT_EQ(g_pProject, project) << "Cancel keeps the project";
    EXPECT_TRUE(AnyMessageContains("unsaved changes"));
}

// The inner scope sets the order: while the session lives, the check must refuse, and after its
// destructor has run ExitInstance, the same check must succeed.
TEST(SingleInstance, SecondInstanceIsRefusedAndTheLockIsReleasedAtExit)
{
    {
        ProgramSession first;
        ASSERT_TRUE(first.started);
        // Drops whatever the start recorded, so that exactly one box can be demanded below.
        UiTestHooks::Reset();
        EXPECT_EQ(CheckSingleInstance("Tessaro", nullptr), -1);
        const auto boxes = UiTestHooks::MessageBoxesShown();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Program already started!"), std::string::npos);
        EXPECT_EQ(boxes[0].caption, " Warning...");
        EXPECT_TRUE(first.Frame()->IsWindowVisible()) << "the first copy runs on";
    }
    EXPECT_EQ(CheckSingleInstance("Tessaro", nullptr), 0) << "released when the program ended";
    // The successful check above took the lock for this test process itself. It is given back
    // here, or the next session started by the suite would be refused.
    ReleaseSingleInstance();
}

TEST(SingleInstance, LockOfAKilledProcessDoesNotBlock)
{
    // The lock is taken in a separate process, so that it can die while holding it without any
    // clean-up of its own. The lock name is also its own, which keeps this test apart from the
    // sessions that use "Tessaro".
    const pid_t child = fork();
    if (child == 0) {
        CreateMutexA(nullptr, FALSE, "TessaroKilled");
        // SIGKILL cannot be caught, so no exit handler or destructor gets a chance to release the
        // mutex. The _exit after it only matters if raise fails, and keeps the child from running
        // on into the rest of the suite.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    // Waits until the child is dead and reaped; checking earlier could still find a live owner.
    // WIFSIGNALED then confirms that it was killed and did not exit normally.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(CheckSingleInstance("TessaroKilled", nullptr), 0);
    ReleaseSingleInstance();
}

TEST(Startup, NewOpensTheScratchProjectOfTheUsersDataFolder)
{
    const std::string file = WriteTestProject(WorkFolder("new"), "Scratch", 1);
    ProgramSession s(file);
    ASSERT_TRUE(s.started);
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::string scratch = std::string(data) + "/tessaro/MultiCamTmp.Qdpj";
    // A scratch project left by an earlier run would make the first OnFileNew succeed. Removing a
    // file that is not there is no error.
    fs::remove(scratch);
    UiTestHooks::Reset();
    s.app.OnFileNew();
    EXPECT_TRUE(AnyMessageContains("Cannot open specified file!")) << "no scratch project yet";
    EXPECT_FALSE(fs::exists(scratch)) << "and none is made by opening";
    EXPECT_FALSE(fs::exists("MultiCamTmp.Qdpj")) << "nothing in the current folder";
    // copy_file does not create parent folders, so the folder has to exist before the copy.
    fs::create_directories(std::string(data) + "/tessaro");
    fs::copy_file(file, scratch);
    CProject* before = g_pProject;
    s.app.OnFileNew();
    EXPECT_NE(g_pProject, before) << "the scratch project is open";
    ASSERT_NE(s.app.m_pRecentFileList, nullptr);
    // The opened scratch project must head the recent-file list. The list holds stored paths, so
    // the entry is mapped to a host path before comparing.
    EXPECT_STREQ(MapToHostPath((*s.app.m_pRecentFileList)[0]).c_str(), scratch.c_str());
}

TEST(SingleInstance, SecondStartEndsBeforeTouchingAnything)
{
    HANDLE other = CreateMutexA(nullptr, FALSE, "Tessaro");   // as the running copy holds it
    ASSERT_NE(other, nullptr);
    // Read before the session starts and compared after it has been destroyed, so both the refused
    // start and the ExitInstance that follows it must leave the setting alone.
    const int screenSaver = IsScreenSaverActive();
    {
        ProgramSession second;
        EXPECT_FALSE(second.started);
        EXPECT_EQ(second.Frame(), nullptr);
        EXPECT_TRUE(AnyMessageContains("Program already started!"));
    }
    EXPECT_EQ(IsScreenSaverActive(), screenSaver) << "the screen saver is as it was";
    // Closing the handle gives up the name. The check below then succeeds, which also shows that
    // the refused session left no lock behind.
    CloseHandle(other);
    EXPECT_EQ(CheckSingleInstance("Tessaro", nullptr), 0);
    ReleaseSingleInstance();
}

// The first key press after the start reaches the timeline without a click:
// Space plays and a camera key cuts.
TEST(Startup, SpaceAndTheCameraKeysWorkFromTheFirstPress)
{
    const std::string file = WriteTestProject(WorkFolder("first-keys"), "Keys", 3);
    ProgramSession s(file);
    ASSERT_TRUE(s.started);
    // Lets the messages still queued from the start be handled, so that the focus has settled
    // before it is read.
    s.ui.Pump();
    ASSERT_NE(::GetFocus(), nullptr) << "the focus starts somewhere";
    s.ui.KeyPress(VK_SPACE);
    PlayStatus status;
    // The key press does not have to start playback at once, so the kernel's state is polled while
    // messages are pumped.
    EXPECT_TRUE(s.ui.PumpUntil([&] {
        g_pPlayKernel->GetPlayStatus(&status);
        return status.state == KERNEL_PLAYING;
    })) << "Space plays";
    s.ui.KeyPress('2');
    // One key press must leave exactly one undo step, and its label carries the camera number: key
    // 2 gives "Multicam 2".
    EXPECT_EQ(g_pProject->GetUndoCount(), 1) << "key 2 cut";
    char label[kUndoLabelSize + 1] = {};
    g_pProject->GetUndoInfo(label);
    EXPECT_STREQ(label, "Multicam 2");
}

// A project that does not open is named with the reason; a backup beside it
// is offered and opens when the user says yes.
TEST(Startup, UnopenableProjectsNameTheFileAndTheReasonAndOfferTheirBackup)
{
    const std::string root = WorkFolder("backup-offer");
    const std::string file = WriteTestProject(root, "Show", 2);
    // Swaps the extension, so Show.mul gets Show.Bk1 beside it in the same folder.
    const std::string backup = fs::path(file).replace_extension(".Bk1").string();
    fs::copy_file(file, backup);
    // The cases share one session and the same two files and run in this order, each starting from
    // what the one before left on disk. Moving or inserting a case means checking that its spoil
    // step still finds the files it needs.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
        int answer;   // 0: no backup to offer
    } cases[] = {
        {"damaged, backup declined", [&] { std::ofstream(file, std::ios::binary) << "this is not a project"; },
         "it is not a project file, or it is damaged", IDNO},
        {"damaged, backup opened", [&] { std::ofstream(file, std::ios::binary) << "this is not a project"; },
         "it is not a project file, or it is damaged", IDYES},
        // The restore before made the damaged file the backup: a good one is put beside it again.
        {"missing, backup opened",
         [&] {
             // The restore in the previous case left a good project file, so it is copied over the
             // damaged backup first and only then removed. The other order would leave nothing to
             // copy.
             fs::copy_file(file, backup, fs::copy_options::overwrite_existing);
             fs::remove(file);
         },
         "No such file or directory", IDYES},
        {"a folder, no backup", [&] { fs::remove(file); fs::remove(backup); fs::create_directories(file); },
         "it is a folder, not a project file", 0},
    };
    ProgramSession s;
    ASSERT_TRUE(s.started);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        UiTestHooks::Reset();
        // IDYES and IDNO are both non-zero, so 0 is free to mean that no offer is expected and no
        // answer needs registering.
        if (c.answer)
            UiTestHooks::AnswerMessageBox("Open the backup?", c.answer);
        const int opened = s.app.OpenProjectFromCommandLine(file.c_str());
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_FALSE(texts.empty());
        // The report on the project comes first, so the file name, the reason and the offer are
        // all looked for in this one box.
        const std::string& text = texts.front();
        EXPECT_NE(text.find(file), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        // Holds in both directions: the offer must appear when a backup exists and must be absent
        // when there is none.
        EXPECT_EQ(text.find("Open the backup?") != std::string::npos, c.answer != 0) << text;
        if (c.answer)
            EXPECT_NE(text.find(backup), std::string::npos) << text;
        // Only an accepted backup counts as an opened project; declining it and having none both
        // answer -1.
        EXPECT_EQ(opened, c.answer == IDYES ? 0 : -1);
        if (c.answer == IDYES) {
            EXPECT_EQ(g_pProject->m_Timelines.GetCount(), 1) << "the backup's timeline";
            EXPECT_NE(g_pTimelineFrame, nullptr);
            // The backup is restored under the project's name: saves never go into the backup.
            char opened[MAX_PATH];
            ASSERT_EQ(g_pProject->GetProjectFilePath(opened), 0);
            EXPECT_EQ(fs::path(MapToHostPath(opened)).filename(), fs::path(file).filename());
            EXPECT_TRUE(fs::exists(backup)) << "a backup is still beside it";
        }
    }
}

// With no project open there is nothing to import, export or save: those
// commands are disabled, and Save And Exit tells the caller nothing was saved.
TEST(Startup, WithoutAProjectItsCommandsAreDisabledAndSaveAndExitEndsWithZero)
{
    const std::string root = WorkFolder("no-project");
    // The folder exists but the file does not, so the program starts without a project and the
    // folder stays empty for the last check.
    ProgramSession s(root + "/Nowhere.mul");
    ASSERT_TRUE(s.started);
    for (UINT id : {UINT(ID_FILE_IMPORT), UINT(ID_TIMELINE_EXPORT), UINT(ID_STILL_EXPORT_JPG), UINT(ID_ZOOM_TOOL)}) {
        // Starts out enabled, so the check passes only if the update really calls Enable with
        // FALSE. Setting m_bEnableChanged follows MFC's own Enable, where it tells DoUpdate that
        // the state has been decided.
        struct Recorder : CCmdUI {
            BOOL enabled = TRUE;
            void Enable(BOOL on = TRUE) override { enabled = on; m_bEnableChanged = TRUE; }
        } state;
        state.m_nID = id;
        state.DoUpdate(s.Frame(), TRUE);
        EXPECT_FALSE(state.enabled) << "command " << id;
    }
    s.Frame()->SendMessage(WM_COMMAND, ID_SAVE_AND_EXIT);
    // The flag is set only by RunToExit, so the loop is run here to collect the exit code. If the
    // command did not end the program, the watchdog would make the code -99 and the comparison
    // would fail.
    EXPECT_EQ(s.ended ? 0 : s.RunToExit(), 0);
    EXPECT_TRUE(fs::is_empty(root)) << "nothing was written";
}

// A layout saved on a 1920x1080 screen (the demo project's) shrinks with a
// smaller main window: the four windows stay inside its client area and
// beside each other, down to 1280x720.
TEST(Startup, SavedLayoutFitsTheMainWindowDownTo1280x720)
{
    const std::string file = WriteTestProject(WorkFolder("layout"), "Layout", 2);
    ProgramSession s(file);
    ASSERT_TRUE(s.started);
    struct Place { int slot, left, top, right, bottom; };
    // The four places tile an area of 1900x920 without gaps: three side by side from 0 to 470,
    // with edges at 620 and 1440, and one across the full width below them. This is wider than the
    // two smaller windows tried below, so the layout has to shrink.
    const Place places[] = {{2, 0, 0, 620, 470}, {1, 620, 0, 1440, 470}, {3, 1440, 0, 1900, 470}, {0, 0, 470, 1900, 920}};
    for (const Place& p : places) {
        // SetWindowPlacement takes the horizontal and the vertical edges as two pairs, not as a
        // rectangle.
        const int32_t leftRight[2] = {p.left, p.right};
        const int32_t topBottom[2] = {p.top, p.bottom};
        g_pProject->SetWindowPlacement(p.slot, leftRight, topBottom, 0);
    }
    auto* frame = static_cast<CMainFrame*>(s.Frame());
    for (const SIZE size : {SIZE{1920, 1080}, SIZE{1600, 900}, SIZE{1280, 720}}) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        // The frame starts maximised, so it is restored before it is given an explicit size.
        frame->ShowWindow(SW_RESTORE);
        frame->MoveWindow(0, 0, size.cx, size.cy);
        // The new size has to reach the MDI client area before the layouts are restored, because
        // they are fitted to that area.
        s.ui.Pump();
        g_pPreviewTrimFrame->RestoreLayout(0);
        g_pPreviewMulticamFrame->RestoreLayout(0);
        g_pVUMeterFrame->RestoreLayout(0);
        g_pTimelineFrame->RestorePlacement(0);
        s.ui.Pump();
        RECT area{};
        ::GetClientRect(frame->m_hWndMDIClient, &area);
        std::vector<RECT> rects;
        for (CWnd* child : {static_cast<CWnd*>(g_pPreviewTrimFrame), static_cast<CWnd*>(g_pPreviewMulticamFrame),
                            static_cast<CWnd*>(g_pVUMeterFrame), static_cast<CWnd*>(g_pTimelineFrame)}) {
            // GetWindowRect answers in screen coordinates. The two corners are converted one at a
            // time, which works because left/top and right/bottom each lie in a RECT like the x/y
            // of a POINT.
            RECT r{};
            child->GetWindowRect(&r);
            ::ScreenToClient(frame->m_hWndMDIClient, reinterpret_cast<POINT*>(&r.left));
            ::ScreenToClient(frame->m_hWndMDIClient, reinterpret_cast<POINT*>(&r.right));
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, area.right);
            EXPECT_LE(r.bottom, area.bottom);
            // Fitting inside the area is not enough, since a window shrunk to almost nothing would
            // fit too. Each must be taller than a quarter of the client height.
            EXPECT_GT(r.bottom - r.top, area.bottom / 4) << "not squeezed away";
            rects.push_back(r);
        }
        // Starting j at i + 1 compares each pair once: six pairs for four windows.
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const RECT& a = rects[i];
                const RECT& b = rects[j];
                // The comparisons are strict, so windows that share an edge do not count as
                // overlapping: one ending at 620 and one starting at 620 pass.
                const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                EXPECT_FALSE(overlap) << "windows " << i << " and " << j << " overlap";
            }
        if (size.cx == 1280)
            s.ui.SavePng(*frame, "layout-1280x720.png");
    }
}
