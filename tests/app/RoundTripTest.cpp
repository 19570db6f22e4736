// The round trip from the program's side: the running box of the window
// layer, and the program itself started as the round-trip child.

#include "AppTestSupport.h"

#include "app/MainFrm.h"
#include "app/RoundTripChild.h"
#include "app/ToolRunningDialog.h"
#include "editing/ExportCommands.h"
#include "editing/MulticamRoundTrip.h"
#include "model/FileUtils.h"
#include "model/Project.h"
#include "platform/win32/Path.h"
#include "res/ExternalToolsIds.h"
#include "res/Resources.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/FileDialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Starts real child processes and drives the round trip around them. Shell scripts act as the tool
// in the box test, while the child test runs the program itself through a link under the tool's
// name. What a child does is read from outside: its exit code, its mapped files under /proc and
// the bytes of the project file before and after. The remaining tests put a left-over exchange
// back and send menu commands to a started main window. Dialogs and message boxes are answered by
// hooks, which have to be installed before the call that opens the box.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

HANDLE StartScript(const fs::path& folder, const std::string& body)
{
    static int count = 0;
    // The counter gives scripts in one folder different names (child1.sh, child2.sh and so on), so
    // a new script does not overwrite one that is still running.
    const fs::path script = folder / ("child" + std::to_string(++count) + ".sh");
    // The unnamed stream is closed at the end of this statement. Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    // A newly written file has no execute permission, and without it the script could not be
    // started directly.
    fs::permissions(script, fs::perms::owner_all);
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessWithArguments({script.string()}, {}, nullptr, &process));
    // The thread handle is finished with here; the process handle passes to the caller, who must
    // close it.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// The pids of this process's children.
std::vector<std::string> ChildPids()
{
    std::vector<std::string> pids;
    // Linux keeps a separate list of children for each thread, so all threads are walked: the
    // child may have been started from any of them. Grandchildren are not in these lists.
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::istringstream children(ReadAll(task.path() / "children"));
        for (std::string pid; children >> pid;)
            pids.push_back(pid);
    }
    return pids;
}

TEST(RoundTripBox, EndsWhenTheToolEndsAndStopWaitingEndsOnlyTheTool)
{
    UiTestApp ui;
    RegisterProgramResources();
    const fs::path folder = WorkFolder("box");

    // The box runs as it would for a person; once asked to, the person presses Stop waiting.
    bool pressStop = false;
    bool pressed = false;
    // The hook returns false on every call and so gives no answer of its own: the box has to end
    // through the tool or through the posted command. It reads pressStop by reference, which lets
    // the test switch it on between the two runs.
    UiTestHooks::AnswerDialogWhen(IDD_TOOL_RUNNING, [&](CDialog& box, int*) {
        if (pressStop && !pressed)
            box.PostMessage(WM_COMMAND, IDCANCEL, 0);
        // Once set, this stays set, so later calls of the hook post no second IDCANCEL.
        pressed = pressed || pressStop;
        return false;
    });
    HANDLE quick = StartScript(folder, "sleep 0.3; exit 128");
    WaitForToolInModalBox(quick, nullptr);
    DWORD code = 0;
    // A process that is still running would report STILL_ACTIVE (259) here, so 128 also proves
    // that the box did not return early.
    ASSERT_TRUE(GetExitCodeProcess(quick, &code));
    EXPECT_EQ(code, 128u) << "the box waited for the tool's own end";
    CloseHandle(quick);

    // Stop waiting, pressed as a person presses it once the box is up.
    HANDLE other = StartScript(folder, "exec sleep 60");
    // With exec the shell becomes the sleep, so ending this process leaves no separate sleeper
    // behind.
    HANDLE hanging = StartScript(folder, "exec sleep 60");
    pressStop = true;
    WaitForToolInModalBox(hanging, nullptr);
    EXPECT_TRUE(pressed);
    // A timeout of 0 asks for the state at this moment: the tool must already have ended when the
    // box returns.
    EXPECT_EQ(WaitForSingleObject(hanging, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(GetExternalToolResult(hanging), -1);
    EXPECT_EQ(WaitForSingleObject(other, 0), (DWORD)WAIT_TIMEOUT) << "another child keeps running";
    EndChildProcess(other, 2000);
    CloseHandle(hanging);
    CloseHandle(other);
    // The hook refers to local variables of this test, so it is dropped before they go out of
    // scope.
    UiTestHooks::Reset();
}

// The program is started as the tool on the exchange file while this
// process holds the single-instance lock: the child passes the lock and
// loads its output plug-ins, this process keeps its own folder, and Stop
// waiting ends the child with the project as it was.
TEST(RoundTripChild, TheRealProgramStartsAsTheChildBesideARunningProgram)
{
    UiTestApp ui;
    const fs::path root = WorkFolder("child");
    const std::string projectHost = WriteTestProject(root.string(), "Demo", 2);
    const std::string before = ReadAll(projectHost);
    CProject project;
    ASSERT_EQ(project.LoadProject(HostToStoredPath(projectHost).c_str(), 1), 0);
    CTimeline view;
    view = *project.m_Timelines.GetAt(0);
    CComponentList selection;
    for (int32_t t = 0; t < view.m_Tracks.GetCount(); ++t)
        for (int32_t i = 0; i < view.m_Tracks.GetAt(t)->m_Components.GetCount(); ++i) {
            // The selection gets its own copies of the components, each marked with the index of
            // the track it was found on.
            auto* copy = new CComponent;
            *copy = *view.m_Tracks.GetAt(t)->m_Components.GetAt(i);
            copy->m_TrackIndex = t;
            selection.Add(copy);
        }
    // The round trip needs at least two angles; this confirms that the test project supplies them
    // before anything is started.
    ASSERT_EQ(CountAngles(&selection, false), 2);

    InitProgramFolders(1);
    char programFolder[MAX_PATH] = {};
    GetProgramFolder(programFolder);
    const fs::path programHost = MapToHostPath(programFolder);
    // Creating a link fails when the name is taken, so one from an earlier run goes first.
    // Removing a link leaves its target alone, and removing a missing name is no error.
    fs::remove(programHost / kExternalMulticamTool);
    fs::create_symlink(TESSARO_PROGRAM, programHost / kExternalMulticamTool);
    fs::remove(programHost / "MixDevices");
    fs::create_directory_symlink(fs::path(TESSARO_PROGRAM).parent_path() / "MixDevices", programHost / "MixDevices");

    ASSERT_EQ(CheckSingleInstance("Tessaro", nullptr), 0);
    std::string maps;
    char cwdBefore[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof cwdBefore, cwdBefore);
    int code = 0;
    const int outcome = RunMulticamRoundTrip(
        &project, &view, &selection, programFolder, MulticamStateFolder(),
        [&](HANDLE process) {
            // Up to 300 waits of 100 ms give the child about 30 seconds to map the plug-in. The
            // wait is also the pause between two looks, and it ends the loop early if the child
            // exits by itself.
            for (int tries = 0; tries < 300 && maps.find("Device_Null") == std::string::npos; ++tries) {
                if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0)
                    break;
                for (const std::string& pid : ChildPids()) {
                    // The maps file lists the libraries loaded into a process. A pid that has gone
                    // in the meantime reads as empty text, and the search goes on.
                    maps = ReadAll("/proc/" + pid + "/maps");
                }
            }
            EndChildProcess(process, 5000);
        },
        &code);
    ReleaseSingleInstance();
    // The outcome says that the trip was carried through; that the child was stopped shows
    // separately in the code, which is -1.
    EXPECT_EQ(outcome, ROUND_TRIP_DONE);
    EXPECT_NE(maps.find("Device_Null"), std::string::npos) << "the child got past the single-instance lock";
    char cwdAfter[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof cwdAfter, cwdAfter);
    EXPECT_STREQ(cwdAfter, cwdBefore) << "the child's folder is its own";
    EXPECT_EQ(code, -1) << "a stopped child imports nothing";
    EXPECT_EQ(ReadAll(projectHost), before);
    EXPECT_FALSE(CMulticamExchangeFiles::FindLeftover(MulticamStateFolder(), nullptr));
}

TEST(RoundTripChild, ALeftOverExchangeIsOfferedAtStartAndPutBackOnYes)
{
    UiTestApp ui;
    const fs::path root = WorkFolder("leftover");
    const std::string projectHost = WriteTestProject(root.string(), "Demo", 2);
    const std::string before = ReadAll(projectHost);
    CMulticamExchangeFiles kept(MulticamStateFolder());
    ASSERT_EQ(kept.SetAside(HostToStoredPath(projectHost).c_str()), 0);
    // Setting the file aside and then overwriting it leaves the state of a trip that was broken
    // off: exchange text in the project's place and the original in the state folder.
    std::ofstream(projectHost, std::ios::trunc) << "exchange";

    UiTestHooks::AnswerMessageBox("did not finish", IDYES);
    EXPECT_EQ(OfferMulticamExchangeRecovery(), 1);
    EXPECT_EQ(ReadAll(projectHost), before);
    EXPECT_EQ(OfferMulticamExchangeRecovery(), 0) << "offered once";
}

// The commands as the menu and the keys send them to the main window.
TEST(ExternalCommands, FormatsShowTheChosenOneThePlayoutExportWritesItsFileAndOneAngleIsRefused)
{
    const std::string root = WorkFolder("commands");
    ProgramSession session(WriteTestProject(root, "Commands", 2));
    ASSERT_TRUE(session.started);
    UiTestHooks::Reset();
    CWnd* frame = session.Frame();
    // Asks for a command's check mark as an opening menu would, by routing an update request
    // through the frame's handlers.
    auto checked = [&](UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(frame, TRUE);
        return ui.m_nCheck;
    };
    frame->SendMessage(WM_COMMAND, ID_EXPORT_WAV, 0);
    EXPECT_EQ(ReadExportFormat(), 12);
    EXPECT_EQ(checked(ID_EXPORT_WAV), 1);
    EXPECT_EQ(checked(ID_EXPORT_AVI_UNCOMPRESSED), 0);

    // The name typed with another extension is written as ".QdOa".
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [typed = false](CDialog& d, int* result) mutable {
        // The hook is called repeatedly while the dialog runs; typed keeps its value between
        // calls, so the name is entered and confirmed once.
        if (!typed) {
            static_cast<CFileDialog&>(d).SetFileNameText("range.mov");
            d.SendMessage(WM_COMMAND, IDOK);
            typed = true;
        }
        // While the dialog is visible it has not finished, so no answer is given. Once hidden, its
        // own result is handed on.
        if (d.IsWindowVisible())
            return false;
        *result = d.ModalResult();
        return true;
    });
    frame->SendMessage(WM_COMMAND, ID_EXPORT_MOVIE_RANGE_AIRVANE, 0);
    char timelineFolder[MAX_PATH] = {};
    ASSERT_NE(g_pProject, nullptr);
    g_pProject->GetTimelineFolder(timelineFolder);
    const fs::path written = fs::path(MapToHostPath(timelineFolder)) / "range.QdOa";
    EXPECT_TRUE(fs::exists(written));
    const std::string status = static_cast<const char*>(g_StatusBar.GetPaneText(1));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(status.rfind(" Current movie range Exported to QorAirvane", 0), 0u) << status;
    // Exactly eight characters must follow the prefix; their content is left open.
    EXPECT_EQ(status.size(), std::string(" Current movie range Exported to QorAirvane").size() + 8) << status;

    // Nothing selected: fewer than two angles.
    frame->SendMessage(WM_COMMAND, ID_EXTERNAL_MULTICAM, 0);
    const std::vector<std::string> shown = MessageTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "First select the correct files on multiple video levels");
}

} // namespace
