#include "app/TessaroApp.h"

#include "app/AppPaths.h"
#include "app/ChildFrames.h"
#include "app/ColorScheme.h"
#include "app/CursorSet.h"
#include "app/MainFrm.h"
#include "app/OverlayKeeper.h"
#include "app/RoundTripChild.h"
#include "app/TCImageList.h"
#include "app/WarningDialog.h"
#include "kernel/AppPlayKernel.h"
#include "monitor/MonitorViews.h"
#include "model/AppConfig.h"
#include "model/FileUtils.h"
#include "model/SystemUtils.h"
#include "model/Timecode.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/win32/Path.h"
#include "res/resource.h"

#include <malloc.h>

#include <cstring>

int g_ExitCode = 0;
HACCEL g_hMainAccel = nullptr;
int g_ScreenSaverWasActive = 0;

namespace {

HANDLE g_SingleInstanceMutex = nullptr;


}  // namespace

void SetDefaultFrameRate(double frameDuration)
{
    if (frameDuration != 0)
        g_DefaultFrameRate = 10000000.0 / frameDuration;
}

int ExitCodeForMulticamMode()
{
    return g_AppConfig.m_MainConfig.iMulticamMode == 0 ? 128 : 129;
}

int CheckSingleInstance(const char* mutexName, const char* message)
{
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, mutexName);
    const DWORD error = ::GetLastError();
    if (mutex && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
        g_SingleInstanceMutex = mutex;
        return 0;
    }
    if (mutex)
        ::CloseHandle(mutex);
    CString text = message ? CString(message) : CString();
    if (!message)
        text.LoadString(IDS_ALREADY_STARTED);
    CString caption;
    caption.LoadString(IDS_WARNING_CAPTION);
    UiMessageBox(nullptr, text, caption, MB_OK | MB_ICONSTOP);
    return -1;
}

void ReleaseSingleInstance()
{
    if (g_SingleInstanceMutex)
        ::CloseHandle(g_SingleInstanceMutex);
    g_SingleInstanceMutex = nullptr;
}

// The command map is in TessaroAppCommands.cpp.

CTessaroApp::CTessaroApp() : CWinApp(nullptr), m_pProject(std::make_unique<CProject>()) {}

CTessaroApp::~CTessaroApp()
{
    ShutDown();
    for (CWinPlacementFile* preset : m_Presets)
        delete preset;
    m_Presets.clear();
    if (g_pProject == m_pProject.get())
        g_pProject = nullptr;
}

BOOL CTessaroApp::InitInstance()
{
    // Every cut makes the kernel's threads allocate and free pictures and
    // timeline copies of several megabytes. With a fixed threshold such
    // blocks come from the system and go back to it when freed; left to
    // itself the heap raises the threshold and keeps what was freed in its
    // arenas, which grow with every cut.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    InitCommonControls();
    InitProgramFolders(1);
    // The round trip's child runs while the program that started it waits.
    if (!IsRoundTripChild() && CheckSingleInstance("Tessaro", nullptr) < 0)
        return FALSE;
    QueryScreenSize();
    LoadColorScheme(nullptr);   // a missing file leaves the built-in colours
    CWinApp::InitInstance();
    m_hInstance = AfxGetInstanceHandle();
    if (!AfxSocketInit()) {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED);
        return FALSE;
    }
    g_hMainAccel = LoadAcceleratorsById(IDR_MAINFRAME);

    g_AppConfig.SetMainConfigPath(ProgramFolderFile(kMainConfigFileName).c_str());
    g_AppConfig.m_UseFile = 0;
    g_AppConfig.SetProjectConfigPath(ProgramFolderFile(kProjectConfigFileName).c_str());
    g_AppConfig.Load();

    g_ScreenSaverWasActive = IsScreenSaverActive();
    m_ScreenSaverSet = true;
    if (g_AppConfig.m_MainConfig.iDisableScreenSaver)
        DisableScreenSaver();
    else
        EnableScreenSaver();
    // The process keeps its normal priority: raising it needs rights a desktop user does not have.

    if (!AfxOleInit()) {
        AfxMessageBox(IDS_OLE_INIT_FAILED);
        return FALSE;
    }
    LoadCursorSet();
    // The overlay keeper is the program's own class, installed with it.
    RegisterOverlayKeeperClass();

    m_pKernel = new AppPlayKernel;
    g_pPlayKernel = m_pKernel;
    g_pProject = m_pProject.get();
    g_pThumbnailServer = &m_ThumbnailServer;
    g_pWaveFormServer = &m_WaveFormServer;

    InitConverterLib();
    IsConverterGpuEnabled();
    m_ConverterStarted = true;

    char folder[MAX_PATH] = {};
    m_pProject->GetWaveFormFolder(folder);
    m_WaveFormServer.Start();
    m_WaveFormServer.SetFolder(folder);
    m_WaveFormServer.LoadIndex();
    m_pProject->GetTmpFolder(folder);
    m_ThumbnailServer.Start(720, 576);
    m_ThumbnailServer.SetFolder(folder);
    m_ThumbnailServer.LoadIndex();

    CreateTrackIconList();
    SetRegistryKey("Tessaro");
    LoadStdProfileSettings(4);

    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        m_pMainWnd = nullptr;
        delete frame;
        return FALSE;
    }
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    // The bars are placed for the maximised size before the first paint.
    frame->RecalcLayout();
    frame->UpdateWindow();

    // Before any project opens: one a round trip left rewritten is put back first.
    OfferMulticamExchangeRecovery();
    if (m_lpCmdLine && *m_lpCmdLine)
        OpenProjectFromCommandLine(m_lpCmdLine);
    else
        OpenMostRecentProject();
    return TRUE;
}

// Every way out ends here: the windows' threads, then the kernel (it uses
// the devices and the project), then the device plug-ins, then the windows,
// then the servers, then the libraries and the single-instance lock.
void CTessaroApp::ShutDown()
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    m_AutoSave.Wait();
    // The overlay keeper's window goes before the windows it keeps.
    if (m_pOverlayKeeper) {
        m_pOverlayKeeper->Release();
        m_pOverlayKeeper = nullptr;
    }
    StopMonitorThreads();
    g_pPlayKernel = nullptr;
    delete m_pKernel;
    m_pKernel = nullptr;
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) {
        frame->ReleaseDeviceManager();
        if (frame->m_hWnd)
            frame->DestroyWindow();
        delete frame;
        m_pMainWnd = nullptr;
    }
    m_WaveFormServer.Stop();
    m_ThumbnailServer.Stop();
    if (g_pWaveFormServer == &m_WaveFormServer)
        g_pWaveFormServer = nullptr;
    if (g_pThumbnailServer == &m_ThumbnailServer)
        g_pThumbnailServer = nullptr;
    ReleaseCursorSet();
    DestroyTrackIconList();
    if (m_ConverterStarted)
        ReleaseConverterLib();
    m_ConverterStarted = false;
    // Only a start-up that changed the screen saver puts it back.
    if (m_ScreenSaverSet) {
        if (g_ScreenSaverWasActive)
            EnableScreenSaver();
        else
            DisableScreenSaver();
    }
    m_ScreenSaverSet = false;
    ReleaseSingleInstance();
}

int CTessaroApp::ExitInstance()
{
    ShutDown();
    return CWinApp::ExitInstance();
}

void CTessaroApp::OnAppExit()
{
    if (m_pKernel)
        m_pKernel->Stop();
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}
