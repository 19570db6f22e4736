// The main frame: its menu, toolbar and keys reach their handlers; the close
// question and "Save And Exit" end with the exit codes the suite reads; the
// warning box; internal commands to windows that are gone.

#include "app/ChildFrames.h"
#include "app/CommandIds.h"
#include "app/MainFrm.h"
#include "app/WarningDialog.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/ui/TestHooks.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Path.h"
#include "res/ClipDialogIds.h"
#include "res/SetupIds.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineTimeBand.h"
#include "timeline/TimelineTool.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct OpenProgram {
    std::string root;
    std::string file;
    ProgramSession* session = nullptr;
    explicit OpenProgram(const std::string& name)
    {
        root = WorkFolder(name);
        file = WriteTestProject(root, "Show", 2);
        session = new ProgramSession(file);
        EXPECT_TRUE(session->started);
        g_AppConfig.m_MainConfig.iMulticamMode = 0;   // one track per angle: exit code 128
        UiTestHooks::Reset();
    }
    ~OpenProgram() { delete session; }
    CMainFrame& Frame() { return *static_cast<CMainFrame*>(session->Frame()); }
    // The project file's identity: a save writes a new file and renames it into place.
    std::pair<ino_t, fs::file_time_type> Saved() const
    {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return {st.st_ino, fs::last_write_time(file)};
    }
};

}  // namespace

TEST(MainFrame, MenuToolbarAndStatusBarComeFromTheResources)
{
    OpenProgram p("resources");
    CMainFrame& frame = p.Frame();
    CMenu* menu = frame.GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 5);
    CString text;
    menu->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    EXPECT_EQ(frame.m_wndToolBar.GetCount(), 14);
    EXPECT_EQ(frame.m_wndToolBar.GetItemID(0), (UINT)ID_SAVE_AND_EXIT);
    EXPECT_EQ(g_StatusBar.GetCount(), 4);
    EXPECT_EQ(g_StatusBar.GetItemID(3), (UINT)ID_INDICATOR_DEVICE);
    ASSERT_NE(g_pWarningDialog, nullptr) << "made hidden with the frame";
    EXPECT_FALSE(g_pWarningDialog->IsWindowVisible());
    p.session->ui.SavePng(frame, "main-frame.png");
}

TEST(MainFrame, KeysReachTheirCommands)
{
    OpenProgram p("keys");
    CMainFrame& frame = p.Frame();
    struct Case { UINT vk; bool ctrl, shift; UINT command; };
    const Case cases[] = {
        {'1', false, false, ID_MULTICAM_SEL_CAM1},
        {'9', false, false, ID_MULTICAM_SEL_CAM9},
        {'4', false, true, ID_MULTICAM_SEL_CAM4},   // a layout whose top row needs Shift for digits
        {VK_F5, false, false, ID_PREFERENCES},
        {VK_F5, false, true, ID_TIMELINE_DEVICE_SETTINGS},
        {'Z', true, false, ID_EDIT_UNDO},
        {'Z', false, false, ID_ZOOM_TOOL},
        {VK_RIGHT, true, false, ID_TIMELINE_MOVE_CLIP_NEXT_FRAME},
        {VK_NEXT, false, false, ID_NEXT_SEGMENT},
        {'G', true, false, ID_TIMELINE2_GOTO_SELECTED_TIMECODE},
    };
    for (const Case& c : cases) {
        CommandSpy spy(frame);
        // Ctrl+G asks for a timecode.
        if (c.command == ID_TIMELINE2_GOTO_SELECTED_TIMECODE)
            UiTestHooks::AnswerDialog(IDD_GOTO_SEL_TC, IDCANCEL);
        // Shift+F5 asks for the output device.
        if (c.command == ID_TIMELINE_DEVICE_SETTINGS)
            UiTestHooks::AnswerDialog(IDD_CHANGE_DEVICE, IDCANCEL);
        p.session->ui.KeyPress(frame.m_hWnd, c.vk, c.ctrl, c.shift);
        const auto seen = spy.All();
        EXPECT_NE(std::find(seen.begin(), seen.end(), c.command), seen.end()) << "key " << c.vk << " to " << c.command;
    }
}

// The desktop may deliver a whole Ctrl+Z (both presses and both releases)
// before the program takes the first of them: the Z still counts with Ctrl.
TEST(MainFrame, AKeyKeepsTheModifiersHeldWhenItWasPressed)
{
    OpenProgram p("chord");
    CMainFrame& frame = p.Frame();
    frame.SetFocus();
    CommandSpy spy(frame);
    InjectKey(WM_KEYDOWN, VK_CONTROL);
    InjectKey(WM_KEYDOWN, 'Z');
    InjectKey(WM_KEYUP, 'Z');
    InjectKey(WM_KEYUP, VK_CONTROL);
    p.session->ui.Pump();
    const auto seen = spy.All();
    EXPECT_NE(std::find(seen.begin(), seen.end(), ID_EDIT_UNDO), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), ID_ZOOM_TOOL), seen.end());
}

TEST(MainFrame, DigitsTypedIntoATextFieldDoNotCut)
{
    OpenProgram p("typing");
    CMainFrame& frame = p.Frame();
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{10, 10, 200, 30}, g_pVUMeterFrame, 1234));
    edit.SetFocus();
    CommandSpy spy(frame);
    p.session->ui.TypeText("12.05");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "12.05");
    for (UINT id : spy.All())
        EXPECT_FALSE(id >= ID_MULTICAM_SEL_CAM1 && id <= ID_MULTICAM_SEL_CAM9) << "a cut ran: " << id;
    edit.DestroyWindow();
}

// The transport panel is a child dialog of a view. The ruler's context menu,
// answered by a click, leaves the keyboard where it was; a click into the panel's mark field
// gives it the keyboard before the next key is routed: the digits land in the
// field and cut nothing, whether the desktop hands over the click and the keys
// one at a time or all in one batch.
TEST(MainFrame, DigitsTypedAfterAClickIntoAPanelFieldReachTheField)
{
    OpenProgram p("panel-field");
    ASSERT_NE(g_pTimelineTool, nullptr);
    ASSERT_NE(g_pTimelineFrame, nullptr);
    TimelineDialog* dialog = g_pTimelineFrame->GetTimelinesView()->GetActiveDialog();
    ASSERT_NE(dialog, nullptr);
    CWnd* ruler = dialog->GetRuler();
    ASSERT_NE(ruler, nullptr);
    CEdit& field = g_pTimelineTool->m_MarkInEdit;
    // The panel's layout keeps the mark fields hidden, and this one lies past the
    // right edge of the test's small screen: show it where it can be clicked.
    field.SetWindowPos(&CWnd::wndTop, 4, 2, 60, 18, SWP_SHOWWINDOW);
    RECT r;
    ruler->GetClientRect(&r);
    const POINT onRuler{r.right / 3, r.bottom - 2};
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        // The keyboard starts where the cutting is done.
        dialog->GetView()->SetFocus();
        UiTestHooks::DrivePopupMenu([](HWND menu) {
            RECT m;
            GetWindowRect(menu, &m);
            const POINT item{m.left + 30, m.top + 10};   // "Add new Marker at cursor point"
            InjectMouse(WM_MOUSEMOVE, item, 0);
            InjectMouse(WM_LBUTTONDOWN, item, 0);
            InjectMouse(WM_LBUTTONUP, item, 0);
        });
        const size_t menusBefore = UiTestHooks::PopupMenusShown().size();
        p.session->ui.Click(*ruler, onRuler, /*right*/ true);
        ASSERT_EQ(UiTestHooks::PopupMenusShown().size(), menusBefore + 1) << "the ruler's menu showed";
        EXPECT_EQ(GetFocus(), dialog->GetView()->m_hWnd) << "the menu left the keyboard where it was";

        field.SetWindowText("");
        CommandSpy spy(p.Frame());
        if (run % 2 == 0) {
            p.session->ui.Click(field);
            p.session->ui.TypeText("1234");
        } else {
            RECT f;
            field.GetClientRect(&f);
            POINT at{f.right / 2, f.bottom / 2};
            field.ClientToScreen(&at);
            InjectMouse(WM_MOUSEMOVE, at, 0);
            InjectMouse(WM_LBUTTONDOWN, at, 0);
            InjectMouse(WM_LBUTTONUP, at, 0);
            for (UINT vk : {'1', '2', '3', '4'}) {
                InjectKey(WM_KEYDOWN, vk);
                InjectKey(WM_KEYUP, vk);
            }
            p.session->ui.Pump();
        }
        EXPECT_EQ(GetFocus(), field.m_hWnd);
        CString text;
        field.GetWindowText(text);
        EXPECT_STREQ(text, "1234");
        for (UINT id : spy.All())
            EXPECT_FALSE(id >= ID_MULTICAM_SEL_CAM1 && id <= ID_MULTICAM_SEL_CAM9) << "a cut ran: " << id;
    }
}

TEST(MainFrame, HelpOpensTheProgramFolderAndContextHelpDoesNothing)
{
    OpenProgram p("help");
    std::vector<std::string> opened;
    CMainFrame::s_OpenFolder = [&](const std::string& folder) { opened.push_back(folder); };
    const HWND frame = p.Frame().m_hWnd;
    p.session->ui.KeyPress(frame, VK_F1, false, true);
    EXPECT_TRUE(opened.empty());
    p.session->ui.KeyPress(frame, VK_F1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], GetProgramFolderHostPath());
    CMainFrame::s_OpenFolder = nullptr;
}

TEST(MainFrame, SaveAndExitFromTheToolbarWritesTheProjectAndEndsWith128)
{
    OpenProgram p("save-exit");
    const auto before = p.Saved();
    g_pProject->m_Modified = 1;
    RECT button;
    p.Frame().m_wndToolBar.GetItemRect(0, &button);
    p.session->ui.Click(p.Frame().m_wndToolBar.m_hWnd, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    EXPECT_EQ(p.session->RunToExit(), 128);
    EXPECT_NE(p.Saved(), before);
    EXPECT_TRUE(fs::exists(GetProgramFolderHostPath() + "/default.Prst"));
    EXPECT_FALSE(fs::is_empty(p.root + "/Show/Versions")) << "a version snapshot";
}

TEST(MainFrame, SaveAndExitWithMergedAnglesEndsWith129)
{
    OpenProgram p("save-exit-129");
    g_AppConfig.m_MainConfig.iMulticamMode = 1;
    p.Frame().SendMessage(WM_COMMAND, ID_SAVE_AND_EXIT);
    EXPECT_EQ(p.session->RunToExit(), 129);
}

TEST(MainFrame, SaveThatFailsIsReportedAndTheProgramRunsOn)
{
    OpenProgram p("save-fails");
    // The timeline folder is now a file: no timeline can be written there.
    fs::remove_all(p.root + "/Show/Database/Timeline");
    std::ofstream(p.root + "/Show/Database/Timeline") << "x";
    g_pProject->m_Modified = 1;
    p.Frame().SendMessage(WM_COMMAND, ID_SAVE_AND_EXIT);
    p.session->ui.Pump();
    // The message names the file and the system's reason.
    std::string reported;
    for (const std::string& text : MessageTexts())
        if (text.find("The project could not be saved") != std::string::npos)
            reported = text;
    EXPECT_NE(reported.find(p.root + "/Show/Show.mul"), std::string::npos) << reported;
    EXPECT_NE(reported.find("Not a directory"), std::string::npos) << reported;
    EXPECT_TRUE(p.Frame().IsWindowVisible());
    // The close question answered Yes fails the same way and keeps running; No leaves with 0.
    UiTestHooks::AnswerMessageBox("Would you like", IDYES);
    p.Frame().SendMessage(WM_CLOSE);
    p.session->ui.Pump();
    EXPECT_TRUE(p.Frame().IsWindowVisible());
    UiTestHooks::AnswerMessageBox("Would you like", IDNO);
    p.Frame().SendMessage(WM_CLOSE);
    EXPECT_EQ(p.session->RunToExit(), 0);
}

TEST(MainFrame, CloseQuestionYesNoCancel)
{
    struct Case { int answer; int expected; bool saves; };
    const Case cases[] = {{IDYES, 128, true}, {IDNO, 0, false}, {IDCANCEL, 128, false}};
    for (const Case& c : cases) {
        OpenProgram p("close-" + std::to_string(c.answer));
        const auto before = p.Saved();
        UiTestHooks::AnswerMessageBox("Would you like to update Lumetra project?", c.answer);
        p.Frame().SendMessage(WM_COMMAND, ID_APP_EXIT);   // File > Exit asks the same question
        p.session->ui.Pump();
        if (c.answer == IDCANCEL) {
            EXPECT_TRUE(p.Frame().IsWindowVisible()) << "Cancel keeps the program running";
            p.Frame().SendMessage(WM_COMMAND, ID_SAVE_AND_EXIT);
        }
        EXPECT_EQ(p.session->RunToExit(), c.expected) << "answer " << c.answer;
        EXPECT_EQ(p.Saved() != before, c.saves || c.answer == IDCANCEL) << "answer " << c.answer;
    }
}

TEST(MainFrame, ModifiedProjectIsSavedOnCloseEvenWhenTheAnswerIsNo)
{
    OpenProgram p("close-modified");
    const auto before = p.Saved();
    g_pProject->m_Modified = 3;
    UiTestHooks::AnswerMessageBox("Would you like", IDNO);
    p.Frame().SendMessage(WM_CLOSE);
    EXPECT_EQ(p.session->RunToExit(), 0);
    EXPECT_NE(p.Saved(), before);
}

// The real box from the resources, filled and shown from another thread
// while the UI thread is busy: the worker never waits, the box shows string
// 158 without taking the focus, and OK hides it again.
TEST(WarningDialog, KernelThreadShowsTheRealBoxWithoutBlocking)
{
    OpenProgram p("warning");
    WarningDialog* box = g_pWarningDialog;
    ASSERT_TRUE(box && box->m_Created);
    p.Frame().SetFocus();
    HWND focus = ::GetFocus();
    std::atomic<bool> returned{false};
    std::thread kernel([&] {
        box->SetMessageText("Play Stopped on Frame Lost.\r\n");
        box->ShowIn(box->GetOwner());
        returned = true;
    });
    kernel.join();   // the UI thread serves nothing meanwhile: the calls must not wait for it
    EXPECT_TRUE(returned);
    EXPECT_TRUE(p.session->ui.PumpUntil([&] { return box->IsWindowVisible() != FALSE; }));
    CString text;
    box->GetDlgItem(IDC_WARNING_TEXT)->GetWindowText(text);
    EXPECT_EQ(std::string(text).rfind("Play Stopped on Frame Lost.", 0), 0u);
    EXPECT_EQ(box->m_Shown, 1);
    EXPECT_EQ(::GetFocus(), focus) << "the camera keys still reach the frame";
    p.session->ui.SavePng(*box, "warning-dialog.png");
    p.session->ui.SavePng(p.Frame(), "warning-over-frame.png");
    p.session->ui.Click(*box, IDOK);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(box->m_Shown, 0);
}

TEST(InternalCommands, ToAWindowThatIsGoneAreDropped)
{
    OpenProgram p("gone");
    CWnd* target = g_pVUMeterFrame;
    ASSERT_NE(target, nullptr);
    HWND h = target->m_hWnd;
    EXPECT_TRUE(PostInternalCommand(h, ID_TIMELINE2_CHANGE_VOLUME));
    target->DestroyWindow();
    p.session->ui.Pump();
    EXPECT_FALSE(PostInternalCommand(h, ID_TIMELINE2_CHANGE_VOLUME));
    EXPECT_FALSE(PostInternalCommand(h, ID_TIMELINE2_CHANGE_VOLUME, TRUE));
    EXPECT_EQ(g_pVUMeterFrame, nullptr);
}

TEST(MainFrame, FileExitFromTheMenuBarAsksAndLeaves)
{
    OpenProgram p("menu-exit");
    UiTestHooks::AnswerPopupMenu(ID_APP_EXIT);
    UiTestHooks::AnswerMessageBox("Would you like", IDNO);
    p.session->ui.KeyPress(p.Frame().m_hWnd, 'F', false, false, /*alt*/ true);   // Alt+F opens "&File"
    p.session->ui.Pump();
    const auto menus = UiTestHooks::PopupMenusShown();
    ASSERT_FALSE(menus.empty()) << "the File menu opened";
    EXPECT_NE(std::find(menus[0].begin(), menus[0].end(), "&Exit"), menus[0].end());
    EXPECT_EQ(p.session->RunToExit(), 0);
}

namespace {
std::atomic<DWORD> g_Now{0};   // the kernel's threads read the clock too
DWORD TestNow() { return g_Now.load(); }

// Ticks the autosave at the test's clock until the status bar's save pane
// changes or two seconds pass; answers the pane.
std::string TickUntilPaneChanges(CTessaroApp& app)
{
    const std::string before = g_StatusBar.GetPaneText(2).GetString();
    std::string pane = before;
    for (int i = 0; i < 200 && pane == before; ++i) {
        app.OnAutoSaveTimer();
        pane = g_StatusBar.GetPaneText(2).GetString();
        if (pane == before)
            usleep(10000);
    }
    return pane;
}
}  // namespace

// Unsaved work is saved by itself after the delay, without a version
// snapshot; a save that fails is told once in the status bar, never in a
// box, and tried again until it succeeds.
TEST(MainFrame, AutoSaveFailureIsToldOnceAndRetried)
{
    OpenProgram p("autosave");
    CTessaroApp& app = p.session->app;
    SetTimeHookForTests(TestNow);
    g_Now = 1000;
    const auto before = p.Saved();
    const std::string timelines = p.root + "/Show/Database/Timeline";
    fs::rename(timelines, timelines + ".aside");
    std::ofstream(timelines) << "x";
    g_pProject->m_Modified = 1;
    g_StatusBar.SetPaneText(2, " ");

    app.OnAutoSaveTimer();
    g_Now += kAutoSaveDelayMs - 1;
    app.OnAutoSaveTimer();
    EXPECT_EQ(p.Saved(), before) << "not yet due";
    g_Now += 1;
    EXPECT_NE(TickUntilPaneChanges(app).find("could not be saved automatically"), std::string::npos);
    g_StatusBar.SetPaneText(2, " ");
    g_Now += kAutoSaveDelayMs;
    TickUntilPaneChanges(app);
    EXPECT_EQ(g_StatusBar.GetPaneText(2), " ") << "told once";
    EXPECT_EQ(g_pProject->m_Modified, 1);

    fs::remove(timelines);
    fs::rename(timelines + ".aside", timelines);
    g_Now += kAutoSaveDelayMs;
    EXPECT_NE(TickUntilPaneChanges(app).find("Project Saved at Time"), std::string::npos);
    EXPECT_NE(p.Saved(), before);
    EXPECT_EQ(g_pProject->m_Modified, 0);
    EXPECT_TRUE(fs::is_empty(p.root + "/Show/Versions")) << "no version snapshot";
    EXPECT_TRUE(MessageTexts().empty());
    SetTimeHookForTests(nullptr);
}
