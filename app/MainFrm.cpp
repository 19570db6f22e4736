/*
 * Builds the main frame with its bars, the hidden settings dialog, the warning box and the device
 * manager, and takes them down again. OnCreate makes each of these three global objects only while
 * its pointer is null, and the code that deletes one clears its pointer, so teardown can run
 * twice. Key messages pass PreTranslateMessage before a shortcut can fire, and a timer drives the
 * automatic saving. Closing runs from OnClose through ConfirmClose, which settles g_ExitCode, to
 * the quit message and DestroyOwnedWindows; OnDestroy and the destructor do the rest.
 */
#include "app/MainFrm.h"

#include "app/CameraKeys.h"
#include "app/SetupMainDialog.h"
#include "app/TessaroApp.h"
#include "app/WarningDialog.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "model/FileUtils.h"
#include "model/Project.h"
#include "monitor/RepositoryPanel.h"
#include "platform/win32/Path.h"
#include "platform/win32/Process.h"
#include "res/resource.h"
#include "res/RepositoryIds.h"

CStatusBar g_StatusBar;

namespace {

constexpr UINT_PTR kAutoSaveTimerId = 0x5A17;

// The position here is the pane number used with SetPaneText: OnCreate blanks panes 1 to 3, and
// OnUpdateFrameTitle writes the device name into pane 3.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_BACKUP, ID_INDICATOR_SAVE, ID_INDICATOR_DEVICE};

void OpenFolderWithShell(const std::string& folder)
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.lpVerb = "open";
    info.lpFile = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    ::ShellExecuteExA(&info);
}

// Keys typed into a text field are the field's: no shortcut of the frame fires.
bool FocusTakesText(const MSG* msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR)
        return false;
    HWND focus = ::GetFocus();
    if (!focus)
        return false;
    // The focused control itself says what input it wants, so no list of window classes is needed.
    // Edit controls answer with DLGC_HASSETSEL; other controls that take characters answer with
    // DLGC_WANTCHARS.
    const LRESULT code = ::SendMessageA(focus, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
    return (code & (DLGC_HASSETSEL | DLGC_WANTCHARS)) != 0;
}

}  // namespace

std::function<void(const std::string&)> CMainFrame::s_OpenFolder = OpenFolderWithShell;

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_COMMAND(ID_HELP, OnHelp)
    ON_COMMAND(ID_HELP_INDEX, OnHelpNothing)
    ON_COMMAND(ID_CONTEXT_HELP, OnHelpNothing)
    ON_COMMAND(ID_DEFAULT_HELP, OnHelpNothing)
    ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
    ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTileHorz)
    ON_COMMAND(ID_WINDOW_REPOSITORY, OnWindowRepository)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_BACKUP, OnUpdateIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SAVE, OnUpdateIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_DEVICE, OnUpdateIndicator)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    ReleaseDeviceManager();
    delete g_pWarningDialog;
    g_pWarningDialog = nullptr;
    if (m_Menu.m_hMenu)
        m_Menu.DestroyMenu();
}

// Does nothing when there is no manager, so it may be called before the destructor calls it again.
// The global is cleared before the delete, so code that runs during the manager's destruction
// finds a null pointer and not a half-destroyed object.
void CMainFrame::ReleaseDeviceManager()
{
    if (DeviceManager* manager = g_pDeviceManager) {
        manager->ReleaseAll();
        g_pDeviceManager = nullptr;
        delete manager;
    }
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style |= WS_HSCROLL | WS_SYSMENU;
    return TRUE;
}

// Returning -1 makes the creation of the window fail. The bars can fail that way; the dialogs and
// the device manager come after them, so none of those is made for a frame whose bars could not be
// built.
int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (m_Menu.LoadMenu(IDR_MAINFRAME)) {
        SetMenu(nullptr);
        SetMenu(&m_Menu);
    }
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;

    // The toolbar is created as a child of the frame first and then handed to the rebar as a band,
    // so it must exist before AddBar.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() & ~CBRS_HIDE_INPLACE);
    m_wndToolBar.SetImageLists(26, IDB_TOOLBAR_NORMAL, IDB_TOOLBAR_HOT, IDB_TOOLBAR_DISABLED, RGB(255, 0, 255));
    m_wndToolBar.SetPadding(3, 0);

    if (!m_wndReBar.Create(this, RBS_BANDBORDERS,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP |
                               CBRS_BORDER_BOTTOM,
                           AFX_IDW_REBAR) ||
        !m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, RBBS_FIXEDBMP | RBBS_GRIPPERALWAYS))
        return -1;
    m_wndReBar.SetBarStyle(m_wndReBar.GetBarStyle() & ~CBRS_HIDE_INPLACE);

    if (!g_StatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_STATUS_BAR) ||
        !g_StatusBar.SetIndicators(kIndicators, 4))
        return -1;
    for (int pane = 1; pane <= 3; ++pane)
        g_StatusBar.SetPaneText(pane, " ");

    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    SetIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME), TRUE);

    // A dialog that already exists is kept, with the owner it was created with.
    if (!g_pSetupMainDialog) {
        g_pSetupMainDialog = new SetupMainDialog(this);
        g_pSetupMainDialog->CreateHidden(0);
        g_pSetupMainDialog->Hide();
    }
    if (!g_pDeviceManager) {
        g_pDeviceManager = new DeviceManager;
        g_pDeviceManager->Initialize();
    }
    SetTimer(kAutoSaveTimerId, kAutoSaveTickMs, nullptr);
    if (g_pWarningDialog)
        return 0;
    // While the first frame is still being created the application may have no main window yet;
    // this frame then serves as owner.
    CWnd* owner = AfxGetMainWnd() ? AfxGetMainWnd() : this;
    g_pWarningDialog = new WarningDialog(owner);
    g_pWarningDialog->SetMessageText("Prova");
    g_pWarningDialog->CreateHidden(owner);
    g_pWarningDialog->Hide();
    return 0;
}

void CMainFrame::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (g_pProject) {
        const CDeviceMode* output = g_pProject->GetDeviceMode(0);
        // The extra zeroed byte ends the text even when a name fills its whole field. sizeof does
        // not read through the pointer, so this holds for a null output too; both names are then
        // empty.
        char modeName[sizeof output->modeName + 1] = {};
        char deviceName[sizeof output->deviceName + 1] = {};
        if (output) {
            memcpy(modeName, output->modeName, sizeof output->modeName);
            memcpy(deviceName, output->deviceName, sizeof output->deviceName);
        }
        CString title;
        title.LoadString(IDR_MAINFRAME);
        title += " - ";
        title += modeName;
        SetWindowText(title);
        CString pane;
        pane.Format(" Device: %s ", deviceName);
        if (g_StatusBar.m_hWnd)
            g_StatusBar.SetPaneText(3, pane);
        return;
    }
    CMDIFrameWnd::OnUpdateFrameTitle(addToTitle);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // FALSE sends the key on to the focused control and skips the base class, where the
    // accelerators are looked up.
    if (FocusTakesText(pMsg))
        return FALSE;
    // TRUE marks the message as handled, so a repeated camera key reaches neither the shortcuts
    // nor a window.
    if (IsCameraKeyRepeat(pMsg))
        return TRUE;
    return CMDIFrameWnd::PreTranslateMessage(pMsg);
}

// Sets g_ExitCode only for an answer that closes: 0 for No, the multicam mode's code for Yes.
// After Cancel or a failed save it keeps its earlier value.
int CMainFrame::ConfirmClose()
{
    CString text, caption;
    text.LoadString(IDS_CONFIRM_CLOSE);
    caption.LoadString(IDR_MAINFRAME);
    const int answer = MessageBox(text, caption, MB_ICONQUESTION | MB_YESNOCANCEL);
    if (answer == IDNO) {
        g_ExitCode = 0;
        return IDNO;
    }
    // Anything but Yes or No counts as Cancel, including the 0 that MessageBox returns when it
    // cannot be shown.
    if (answer != IDYES)
        return IDCANCEL;
    CTessaroApp* app = static_cast<CTessaroApp*>(AfxGetApp());
    if (app->SaveProjectChecked() != 0)
        return IDCANCEL;
    // The index is written into the project's temporary folder, so this needs both the server and
    // the project, and it comes only after the project itself has been saved.
    if (g_pThumbnailServer && g_pProject) {
        char tmp[MAX_PATH];
        g_pProject->GetTmpFolder(tmp);
        g_pThumbnailServer->SetFolder(tmp);
        g_pThumbnailServer->SaveIndex();
    }
    g_ExitCode = ExitCodeForMulticamMode();
    return IDYES;
}

// The program's own project is kept first, whatever the answer; the question
// is whether the calling suite imports the result.
void CMainFrame::OnClose()
{
    // The result of this save does not stop the closing; only the save behind a Yes in
    // ConfirmClose can do that.
    if (g_pProject && g_pProject->m_Modified != 0) {
        CTessaroApp* app = static_cast<CTessaroApp*>(AfxGetApp());
        app->SaveProjectChecked();
    }
    if (ConfirmClose() == IDCANCEL)
        return;
    ::PostQuitMessage(g_ExitCode);
    DestroyOwnedWindows();
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id == kAutoSaveTimerId)
        static_cast<CTessaroApp*>(AfxGetApp())->OnAutoSaveTimer();
}

void CMainFrame::OnDestroy()
{
    // The timer belongs to the window, so it is stopped while the handle still exists.
    KillTimer(kAutoSaveTimerId);
    DestroyOwnedWindows();
    CMDIFrameWnd::OnDestroy();
}

// The settings dialog and the log window are owned here once they exist.
void CMainFrame::DestroyOwnedWindows()
{
    // Reached from OnClose and again from OnDestroy; with the pointer cleared, the second delete
    // does nothing.
    delete g_pSetupMainDialog;
    g_pSetupMainDialog = nullptr;
}

void CMainFrame::OnHelp()
{
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    // The program folder is in stored form and must be mapped to a host path before the opener can
    // use it. An empty s_OpenFolder makes Help do nothing.
    if (s_OpenFolder)
        s_OpenFolder(MapToHostPath(folder));
}

// Having a handler, even an empty one, keeps these commands enabled; the framework greys a menu
// item that has none.
void CMainFrame::OnHelpNothing() {}

void CMainFrame::OnWindowCascade() { MDICascade(); }

void CMainFrame::OnWindowTileHorz() { MDITile(1 /* horizontal */); }

void CMainFrame::OnWindowRepository() { ShowRepositoryFrame(); }

// A status bar pane shows its text only while it is enabled.
void CMainFrame::OnUpdateIndicator(CCmdUI* ui) { ui->Enable(TRUE); }

// No timer is started for the elapsed-time pane in this program.
void CMainFrame::UpdateElapsedPane(UINT_PTR) {}
