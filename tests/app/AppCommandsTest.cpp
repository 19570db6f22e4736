// The application's commands: what no window takes reaches the application,
// which sends the timeline's commands on to the timeline frame, shows and
// raises the child frames, switches the zoom tool and the overlay keeper,
// shows the About box, and keeps the commands of what is not yet in the
// program disabled.

#include "app/AboutDlg.h"
#include "app/ChildFrames.h"
#include "app/CursorSet.h"
#include "app/MainFrm.h"
#include "app/OverlayKeeper.h"
#include "app/PollPace.h"
#include "kernel/DeviceManager.h"
#include "kernel/PlayKernel.h"
#include "model/AppConfig.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"
#include "timeline/EditState.h"

#include "platform/ui/CommonDialogTemplates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OpenProgram {
    ProgramSession* session = nullptr;
    explicit OpenProgram(const std::string& name)
    {
        const std::string root = WorkFolder(name);
        session = new ProgramSession(WriteTestProject(root, "Commands", 2));
        EXPECT_TRUE(session->started);
        UiTestHooks::Reset();
    }
    ~OpenProgram() { delete session; }
    CMainFrame& Frame() { return *static_cast<CMainFrame*>(session->Frame()); }
    CTessaroApp& App() { return session->app; }
    HWND MdiClient() { return Frame().m_hWndMDIClient; }
    HWND TopChild() { return ::GetWindow(MdiClient(), GW_CHILD); }
    // The two previews lie above every other visible child frame.
    bool PreviewsOnTop()
    {
        int seen = 0;
        for (HWND h = TopChild(); h && seen < 2; h = ::GetWindow(h, GW_HWNDNEXT)) {
            if (h == g_pPreviewTrimFrame->m_hWnd || h == g_pPreviewMulticamFrame->m_hWnd)
                ++seen;
            else if (::IsWindowVisible(h))
                return false;
        }
        return seen == 2;
    }
    bool Enabled(UINT id)
    {
        CTestCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(&Frame(), TRUE);
        return ui.m_bEnabled;
    }
};

}  // namespace

// With another window active the route ends at the application, which sends
// each timeline command to the timeline frame exactly once, even when nobody
// in the timeline window takes it and its route comes back.
TEST(AppCommands, TimelineCommandsReachTheTimelineFrameOnce)
{
    OpenProgram p("forward");
    ASSERT_NE(g_pTimelineFrame, nullptr);
    p.Frame().MDIActivate(g_pVUMeterFrame);
    struct Case { UINT command; UINT sent; };
    const Case cases[] = {
        {ID_FILE_OPEN, ID_TIMELINE_IMPORT},      {ID_OPEN_PROJECT, ID_TIMELINE_IMPORT},
        {ID_FILE_IMPORT, ID_TIMELINE_IMPORT},    {ID_TIMELINE_IMPORT, ID_TIMELINE_IMPORT},
        {ID_FILE_SAVE, ID_TIMELINE_EXPORT},      {ID_SAVE_PROJECT, ID_TIMELINE_EXPORT},
        {ID_FILE_EXPORT, ID_TIMELINE_EXPORT},    {ID_TIMELINE_EXPORT, ID_TIMELINE_EXPORT},
        {ID_TIMELINE_FILE_OPEN, ID_TIMELINE_FILE_OPEN}, {ID_TIMELINE_INFO, ID_TIMELINE_INFO},
        {ID_MOVIE_OUTPUT, ID_MOVIE_OUTPUT},      {33171, 33171},
        {33346, 33346},                          {33418, 33418},
        {ID_TIMELINE2_CLIP_VOLUME_CHANGED, ID_TIMELINE2_CLIP_VOLUME_CHANGED},
        {ID_MULTICAM_SEL_CAM1, ID_MULTICAM_SEL_CAM1}, {ID_MULTICAM_SEL_CAM9, ID_MULTICAM_SEL_CAM9},
    };
    for (const Case& c : cases) {
        // The timeline's file commands start with their file dialog.
        if (c.sent == ID_TIMELINE_IMPORT || c.sent == ID_TIMELINE_EXPORT || c.sent == ID_TIMELINE_FILE_OPEN)
            UiTestHooks::AnswerDialog(UI_IDD_FILEDIALOG, IDCANCEL);
        CommandSpy spy(*g_pTimelineFrame);
        p.Frame().SendMessage(WM_COMMAND, c.command);
        p.session->ui.Pump();
        EXPECT_EQ(spy.Sent(), std::vector<UINT>{c.sent}) << "command " << c.command;
        EXPECT_TRUE(spy.Posted().empty()) << "command " << c.command;
    }
    // Commands the application only accepts go nowhere.
    for (UINT ignored : {32784u, 32905u, 32913u, 42770u}) {
        CommandSpy spy(*g_pTimelineFrame);
        p.Frame().SendMessage(WM_COMMAND, ignored);
        EXPECT_TRUE(spy.All().empty()) << "command " << ignored;
    }
    // Without a timeline frame the command is dropped.
    CTimelineFrame* timeline = g_pTimelineFrame;
    g_pTimelineFrame = nullptr;
    p.Frame().SendMessage(WM_COMMAND, ID_MULTICAM_SEL_CAM2);
    g_pTimelineFrame = timeline;
}

// The toolbar's window buttons restore a minimised frame and bring it to the
// top of the child frames.
TEST(AppCommands, WindowButtonsRestoreAndRaiseTheirFrames)
{
    OpenProgram p("windows");
    struct Case { UINT command; CWnd* frame; };
    const Case cases[] = {
        {ID_VUMETER_WINDOW, g_pVUMeterFrame},
        {ID_PREVIEW_WINDOW, g_pPreviewTrimFrame},
        {ID_TIMELINE_WINDOW, g_pTimelineFrame},
        {ID_MULTICAM_WINDOW, g_pPreviewMulticamFrame},
    };
    CCustomToolBar& bar = p.Frame().m_wndToolBar;
    for (const Case& c : cases) {
        ASSERT_NE(c.frame, nullptr);
        c.frame->ShowWindow(SW_MINIMIZE);
        // Another frame on top first.
        for (const Case& other : cases)
            if (other.frame != c.frame) {
                other.frame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                break;
            }
        int index = -1;
        for (int i = 0; i < bar.GetCount(); ++i)
            if (bar.GetItemID(i) == c.command)
                index = i;
        ASSERT_GE(index, 0) << "command " << c.command;
        p.session->ui.Pump();
        RECT button;
        bar.GetItemRect(index, &button);
        p.session->ui.Click(bar.m_hWnd, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
        p.session->ui.Pump();
        EXPECT_FALSE(c.frame->IsIconic()) << "command " << c.command;
        EXPECT_EQ(p.TopChild(), c.frame->m_hWnd) << "command " << c.command;
    }
}

TEST(AppCommands, ZoomKeyTwiceReturnsToTheArrow)
{
    OpenProgram p("zoom");
    g_EditState = 0;
    p.session->ui.KeyPress(p.Frame().m_hWnd, 'Z');
    EXPECT_EQ(g_EditState.load(), 10);
    EXPECT_EQ(::GetCursor(), g_hZoomCursor);
    p.session->ui.KeyPress(p.Frame().m_hWnd, 'Z');
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_EQ(::GetCursor(), g_hArrowCursor);
}

// The settings dialog, the device dialogs and the presets are reached from
// their menu items, buttons and keys; the variable-speed trim is not in this
// program yet and stays disabled.
TEST(AppCommands, CommandsOfTheDialogsAreEnabledAndTheTrimIsNot)
{
    OpenProgram p("disabled");
    EXPECT_FALSE(p.Enabled(ID_TOOLBAR_TEST2));
    for (UINT id : {(UINT)ID_PREFERENCES, (UINT)ID_CUSTOMIZED_FOLDERS, (UINT)ID_TIMELINE_DEVICE_SETTINGS,
                    (UINT)ID_LIVE_SETTINGS, (UINT)ID_WINDOW_PRESETS, (UINT)ID_RESTORE_CURRENT_PRESET,
                    (UINT)ID_RESTORE_PRESET_FIRST, (UINT)ID_DELETE_PRESET_LAST, (UINT)ID_SAVE_PRESET_AS,
                    (UINT)ID_SET_DEFAULT_PRESET, (UINT)ID_FILE_IMPORT, (UINT)ID_FILE_EXPORT, (UINT)ID_ZOOM_TOOL,
                    (UINT)ID_TIMELINE_WINDOW, (UINT)ID_MULTICAM_WINDOW, (UINT)ID_SAVE_AND_EXIT, (UINT)ID_APP_ABOUT})
        EXPECT_TRUE(p.Enabled(id)) << "command " << id;
}

// The toolbar shows the same state once the program goes idle.
TEST(AppCommands, ToolbarButtonsFollowTheCommandStateWhenIdle)
{
    OpenProgram p("toolbar");
    p.App().OnIdle(0);
    auto enabled = [&](UINT id) {
        return p.Frame().m_wndToolBar.SendMessage(TB_ISBUTTONENABLED, id, 0) != 0;
    };
    EXPECT_TRUE(enabled(ID_PREFERENCES));
    EXPECT_TRUE(enabled(ID_WINDOW_PRESETS));
    EXPECT_FALSE(enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(enabled(ID_EDIT_REDO));
    EXPECT_TRUE(enabled(ID_SAVE_AND_EXIT));
    EXPECT_TRUE(enabled(ID_TIMELINE_WINDOW));
}

TEST(AppCommands, AboutBoxShowsTheProgramAndItsVersion)
{
    OpenProgram p("about");
    CString caption, version;
    bool picture = false;
    UiTestHooks::AnswerDialog(IDD_ABOUTBOX, IDOK, [&](CDialog& d) {
        d.GetWindowText(caption);
        d.GetDlgItemText(IDC_ABOUT_VERSION, version);
        picture = d.GetDlgItem(IDC_ABOUT_PICTURE)->SendMessage(0x0173 /* STM_GETIMAGE */, IMAGE_BITMAP) != 0;
    });
    p.Frame().SendMessage(WM_COMMAND, ID_APP_ABOUT);
    EXPECT_STREQ(caption, "About Tessaro");
    EXPECT_STREQ(version, "Tessaro Version 1.0");
    EXPECT_TRUE(picture);
}

// Enabled, the keeper puts the previews above the other child frames and
// keeps them there when another frame comes up; disabled, it lets go.
TEST(AppCommands, OverlayKeeperKeepsThePreviewsOnTopWhileEnabled)
{
    OpenProgram p("keeper");
    g_AppConfig.m_MainConfig.iOverlayKeeperActive = 0;
    p.Frame().MDIActivate(g_pTimelineFrame);
    ASSERT_FALSE(p.PreviewsOnTop());

    p.Frame().SendMessage(WM_COMMAND, ID_PLAYER_ENABLE_OVR_KEEPER);
    ASSERT_NE(p.App().GetOverlayKeeper(), nullptr);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iOverlayKeeperActive, 1);
    EXPECT_TRUE(p.PreviewsOnTop());
    p.Frame().MDIActivate(g_pVUMeterFrame);
    EXPECT_EQ(p.TopChild(), g_pVUMeterFrame->m_hWnd);
    EXPECT_TRUE(p.session->ui.PumpUntil([&] { return p.PreviewsOnTop(); }));
    // Still for a while, it looks less often, but still looks.
    p.session->ui.Pump(CPollPace::kSettleMs + 2 * kOverlayKeeperPeriodMs);
    p.Frame().MDIActivate(g_pVUMeterFrame);
    EXPECT_TRUE(p.session->ui.PumpUntil([&] { return p.PreviewsOnTop(); }, 4 * CPollPace::kStillMs));

    p.Frame().SendMessage(WM_COMMAND, ID_PLAYER_DISABLE_OVR_KEEPER);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iOverlayKeeperActive, 0);
    p.Frame().MDIActivate(g_pTimelineFrame);
    p.session->ui.Pump(3 * kOverlayKeeperPeriodMs);
    EXPECT_EQ(p.TopChild(), g_pTimelineFrame->m_hWnd);
    EXPECT_TRUE(UiTestHooks::MessageBoxesShown().empty());
}

// A machine without the class: the message names it, the setting stays, and
// once the class is there the next command creates the keeper.
TEST(AppCommands, OverlayKeeperThatIsNotInstalledIsReported)
{
    OpenProgram p("keeper-missing");
    g_AppConfig.m_MainConfig.iOverlayKeeperActive = 0;
    CoMarkClassNotInstalled(CLSID_OverlayKeeper, true);
    p.Frame().SendMessage(WM_COMMAND, ID_PLAYER_ENABLE_OVR_KEEPER);
    const auto shown = UiTestHooks::MessageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Cannot create overlay keeper interface.  \r\n ZUZiviruvOzozur.dll not Registered.");
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].type & MB_ICONMASK, (UINT)MB_ICONSTOP);
    EXPECT_EQ(p.App().GetOverlayKeeper(), nullptr);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iOverlayKeeperActive, 0);

    CoMarkClassNotInstalled(CLSID_OverlayKeeper, false);
    p.Frame().SendMessage(WM_COMMAND, ID_PLAYER_ENABLE_OVR_KEEPER);
    EXPECT_NE(p.App().GetOverlayKeeper(), nullptr);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iOverlayKeeperActive, 1);
    EXPECT_EQ(UiTestHooks::MessageBoxesShown().size(), 1u);
}

namespace {

std::vector<std::string> g_Calls;

struct RecordingKernel : PlayKernel {
    int RestartPreview(int code) override
    {
        g_Calls.push_back("restart " + std::to_string(code));
        return 0;
    }
};

struct ProbeKeeper : IOverlayKeeper {
    HRESULT answer = S_OK;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE IsEnabled(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Enable() override { g_Calls.push_back("enable"); return answer; }
    HRESULT STDMETHODCALLTYPE Disable() override { g_Calls.push_back("disable"); return answer; }
};

}  // namespace

// The preview outputs are closed (9999) before the keeper switches and opened
// again (9998) after it, whatever it answers; only success moves the flag.
TEST(AppCommands, KeeperSwitchesWithThePreviewOutputsClosed)
{
    RecordingKernel kernel;
    ProbeKeeper keeper;
    struct Case { bool enable; HRESULT answer; int8_t flagBefore, flagAfter; const char* call; };
    const Case cases[] = {
        {true, S_OK, 0, 1, "enable"},
        {false, S_OK, 1, 0, "disable"},
        {true, E_FAIL, 0, 0, "enable"},
        {false, 1, 1, 1, "disable"},
    };
    for (const Case& c : cases) {
        g_Calls.clear();
        keeper.answer = c.answer;
        g_AppConfig.m_MainConfig.iOverlayKeeperActive = c.flagBefore;
        EXPECT_EQ(SwitchOverlayKeeper(&keeper, &kernel, c.enable), c.answer);
        EXPECT_EQ(g_Calls, (std::vector<std::string>{"restart 9999", c.call, "restart 9998"}));
        EXPECT_EQ(g_AppConfig.m_MainConfig.iOverlayKeeperActive, c.flagAfter) << c.call << " " << c.answer;
    }
    g_Calls.clear();
    EXPECT_EQ(SwitchOverlayKeeper(&keeper, nullptr, true), -1);
    EXPECT_EQ(SwitchOverlayKeeper(nullptr, &kernel, true), -1);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(REOPEN_CLOSE_ONLY, 9999);
    EXPECT_EQ(REOPEN_WITHOUT_CLOSE, 9998);
}

// The file and the format a confirmed name gives.
TEST(AppCommands, StillExportPathAndFormat)
{
    struct Case { const char* chosen; const char* written; int format; };
    const Case cases[] = {
        {"C:\\Show\\Graphics\\shot", "C:\\SHOW\\GRAPHICS\\SHOT.Bmp", 0},
        {"C:\\Show\\Graphics\\shot.jpg", "C:\\SHOW\\GRAPHICS\\SHOT.JPG", 1},
        {"C:\\Show\\Graphics\\shot.Gif", "C:\\SHOW\\GRAPHICS\\SHOT.GIF", 2},
        {"C:\\Show\\Graphics\\shot.tiff", "C:\\SHOW\\GRAPHICS\\SHOT.TIFF", 3},
        {"C:\\Show\\Graphics\\shot.png", "C:\\SHOW\\GRAPHICS\\SHOT.PNG", 0},
        // A folder's name counts for the format, never as the file's extension.
        {"C:\\Show\\Stills.jpg\\shot", "C:\\SHOW\\STILLS.JPG\\SHOT.Bmp", 1},
        {"C:\\Show\\my.photos\\shot", "C:\\SHOW\\MY.PHOTOS\\SHOT.Bmp", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StillExportPath(c.chosen), c.written) << c.chosen;
        EXPECT_EQ(StillExportFormat(StillExportPath(c.chosen)), c.format) << c.chosen;
    }
}
