// Opening a project: from the command line, the most recent one, a recent
// file or "new".

#include "app/AppPaths.h"
#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "app/ProjectMessages.h"
#include "app/RestoreProjectDialog.h"
#include "app/TessaroApp.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/FileUtils.h"
#include "monitor/MonitorViews.h"
#include "platform/ui/RecentFileList.h"
#include "platform/win32/Path.h"
#include "res/TimelineFilesIds.h"
#include "res/resource.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// The user's own data folder: where the program may always write.
std::string UserDataFolder()
{
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else
        data = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.local/share";
    return data + "/tessaro";
}

bool IsRegularFile(const char* storedPath)
{
    struct stat st {};
    return ::stat(MapToHostPath(storedPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

double OutputFrameDuration(const CProject& project)
{
    double duration = 0;
    const CDeviceModeData& mode = project.m_DeviceModes[0];
    memcpy(&duration, &mode.frameDuration, sizeof duration);
    return duration;
}

// The timeline the timeline window shows first: the saved active tab, when it exists.
int32_t ActiveTimelineIndex(const CProject& project)
{
    int32_t active = 0;
    memcpy(&active, &project.m_Header.activeTab, sizeof active);
    const int32_t count = project.m_Timelines.GetCount();
    return active >= 0 && active < count ? active : 0;
}

// The wait cursor while the routine runs.
class WaitCursor {
public:
    WaitCursor() { AfxGetApp()->DoWaitCursor(1); }
    ~WaitCursor() { AfxGetApp()->DoWaitCursor(-1); }
};

}  // namespace

std::string ProjectPathFromCommandLine(const char* text)
{
    std::string path = text ? text : "";
    const size_t first = path.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    path = path.substr(first, path.find_last_not_of(" \t") - first + 1);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    return path;
}

int CTessaroApp::LoadIntoFreshProject(const char* path)
{
    auto fresh = std::make_unique<CProject>();
    if (fresh->LoadProject(path, 1) != 0)
        return -1;
    // The kernel's threads read the project: they end before it is replaced.
    if (m_pKernel)
        m_pKernel->Shutdown();
    m_AutoSave.Abandon();
    g_pProject = fresh.get();
    m_pProject.swap(fresh);
    m_ProjectOpen = true;
    return 0;
}

bool CTessaroApp::AskToKeepUnsavedChanges()
{
    if (!m_pProject || m_pProject->m_Modified == 0)
        return true;
    const int answer = AfxMessageBox(IDS_DISCARD_CHANGES, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return SaveProjectChecked() == 0;
    return true;
}

void CTessaroApp::ShowChildFrames()
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame)
        return;
    if (!g_pPreviewTrimFrame)
        frame->CreateNewChild(RUNTIME_CLASS(CPreviewTrimFrame), IDR_CHILDFRAME);
    if (g_pPreviewTrimFrame)
        g_pPreviewTrimFrame->RestoreLayout(0);
    if (!g_pPreviewMulticamFrame)
        frame->CreateNewChild(RUNTIME_CLASS(CPreviewMulticamFrame), IDR_CHILDFRAME);
    if (g_pPreviewMulticamFrame)
        g_pPreviewMulticamFrame->RestoreLayout(0);
    if (!g_pVUMeterFrame)
        frame->CreateNewChild(RUNTIME_CLASS(CVUMeterFrame), IDR_CHILDFRAME);
    if (g_pVUMeterFrame)
        g_pVUMeterFrame->RestoreLayout(0);
    if (!g_pTimelineFrame)
        frame->CreateNewChild(RUNTIME_CLASS(CTimelineFrame), IDR_CHILDFRAME);
    if (g_pTimelineFrame)
        g_pTimelineFrame->RestorePlacement(0);
}

// Space and the camera keys work from the first press after a project
// opens: the focus starts in the timeline, where the frame's accelerators and
// the tab's transport keys reach it.
void CTessaroApp::FocusTimeline()
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame || !g_pTimelineFrame || !g_pTimelineFrame->m_hWnd)
        return;
    frame->MDIActivate(g_pTimelineFrame);
    g_pTimelineFrame->SetFocus();
}

void CTessaroApp::InitKernelForProject()
{
    if (!m_pKernel)
        return;
    CProject& project = *m_pProject;
    const int32_t layers = project.m_Timelines.GetCount() > 0 ? project.CountVideoTracks(ActiveTimelineIndex(project)) : 0;
    m_pKernel->SetVideoLayerCount(layers);
    // Copies: the kernel takes its own, and the project's stay untouched.
    CDeviceMode modes[kProjectDeviceModeCount];
    for (int32_t i = 0; i < kProjectDeviceModeCount; ++i)
        memcpy(static_cast<CDeviceModeData*>(&modes[i]), static_cast<const CDeviceModeData*>(&project.m_DeviceModes[i]),
               sizeof(CDeviceModeData));
    m_pKernel->Init(&modes[0], &modes[1], &modes[2], &modes[3], &modes[4]);
}

int CTessaroApp::OpenProject(const char* path, OpenWay way)
{
    WaitCursor wait;
    // The monitor windows' threads read the kernel and the project: they
    // rest while the kernel goes down and comes up again.
    MonitorThreadsHold monitorThreads;
    if (m_pKernel)
        m_pKernel->Stop();
    char savedDir[MAX_PATH] = {};
    int32_t savedDrive = 0;
    const bool keepsFolder = way != OpenWay::New;
    if (keepsFolder)
        SaveCurrentDir(savedDir, &savedDrive);

    const bool emptyEntry = way == OpenWay::MostRecent && (!path || !*path);
    int loaded = 0;
    if (!emptyEntry)
        loaded = LoadIntoFreshProject(path);

    // The servers follow the project in place (the old one when the load failed).
    char folder[MAX_PATH] = {};
    m_pProject->GetWaveFormFolder(folder);
    m_WaveFormServer.SetFolder(folder);
    m_WaveFormServer.LoadIndex();
    m_pProject->GetTmpFolder(folder);
    m_ThumbnailServer.SetFolder(folder);
    m_ThumbnailServer.LoadIndex();

    if (loaded != 0) {
        if (keepsFolder)
            RestoreCurrentDir(savedDir, savedDrive);
        monitorThreads.Release();
        return ReportOpenFailure(path, AFX_IDP_FAILED_TO_OPEN_DOC, way);
    }
    if (!emptyEntry) {
        m_pProject->GetProjectFolder(folder);
        g_AppConfig.SetProjectConfigPath(FileInFolder(folder, kProjectConfigFileName).c_str());
        g_AppConfig.LoadProjectConfig();
    }
    // Before the windows take their geometry, the frame rate is the output's.
    SetDefaultFrameRate(OutputFrameDuration(*m_pProject));

    ShowChildFrames();
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
        frame->OnUpdateFrameTitle(TRUE);
    InitKernelForProject();
    monitorThreads.Release();
    FocusTimeline();

    if (way == OpenWay::CommandLine && g_StatusBar.m_hWnd) {
        g_StatusBar.SetPaneText(1, " ");
        g_StatusBar.SetPaneText(2, " ");
    }
    if (keepsFolder)
        RestoreCurrentDir(savedDir, savedDrive);
    if ((way == OpenWay::RecentFile || way == OpenWay::New) && m_pRecentFileList) {
        m_pRecentFileList->Add(path);
        m_pRecentFileList->WriteList();
    }
    if (way != OpenWay::New)
        WarnVirtualClips();
    return 0;
}

// Only an existing project file is opened: a path that names nothing, or a
// folder, gets a message and nothing is made there.
int CTessaroApp::OpenProjectFromCommandLine(const char* text)
{
    const std::string path = ProjectPathFromCommandLine(text);
    if (path.empty())
        return OpenMostRecentProject();
    if (!IsRegularFile(path.c_str()))
        return ReportOpenFailure(path.c_str(), IDS_PROJECT_FILE_MISSING, OpenWay::CommandLine);
    return OpenProject(path.c_str(), OpenWay::CommandLine);
}

// The message names the file and the reason. A backup beside the file is
// offered in its place: the previous save of the same project. Taken, it is
// restored under the project's own name (the damaged file kept as a backup in
// turn), so later saves never write into a backup's name; File, Restore
// Backup chooses among all the backups.
int CTessaroApp::ReportOpenFailure(const char* path, UINT messageId, OpenWay way)
{
    CString message;
    message.LoadString(messageId);
    message += "\n\n";
    message += MapToHostPath(path ? path : "").c_str();
    message += "\n";
    message += OpenFailureReason(path).c_str();
    message += ".";
    const std::string backup = way == OpenWay::New ? std::string() : BackupBeside(path);
    if (backup.empty()) {
        AfxMessageBox(message, MB_OK | MB_ICONSTOP);
        return -1;
    }
    CString format;
    format.LoadString(IDS_OPEN_PROJECT_BACKUP);
    CString offer;
    offer.Format(format, MapToHostPath(backup.c_str()).c_str());
    message += "\n\n";
    message += offer;
    if (AfxMessageBox(message, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    const int restored = FileExists(path) ? RestoreProjectBackup(path, backup.c_str())
                                          : CopyFileChunked(path, backup.c_str());
    if (restored != 0) {
        CString text;
        text.LoadString(IDS_RESTORE_BACKUP_FAILED);
        text += "\n";
        text += MapToHostPath(backup.c_str()).c_str();
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return -1;
    }
    return OpenProject(path, way);
}

int CTessaroApp::OpenMostRecentProject()
{
    if (!m_pRecentFileList)
        return -1;
    const CString first = m_pRecentFileList->GetSize() > 0 ? (*m_pRecentFileList)[0] : CString();
    return OpenProject(first, OpenWay::MostRecent);
}

void CTessaroApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList)
        return;
    const int index = int(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetSize())
        return;
    const CString path = (*m_pRecentFileList)[index];
    if (path.IsEmpty() || !AskToKeepUnsavedChanges())
        return;
    OpenProject(path, OpenWay::RecentFile);
}

void CTessaroApp::OnFileNew()
{
    if (!AskToKeepUnsavedChanges())
        return;
    const std::string path = HostToStoredPath(UserDataFolder() + "/MultiCamTmp.Qdpj");
    OpenProject(path.c_str(), OpenWay::New);
}

void CTessaroApp::WarnVirtualClips()
{
    if (!g_AppConfig.m_MainConfig.isShowVirtualClipWarning || m_pProject->CountVirtualClips() <= 0)
        return;
    CString text;
    text.LoadString(IDS_VIRTUAL_CLIPS_FOUND);
    UiMessageBox(nullptr, text, "Warning", MB_OK | MB_ICONSTOP);
}
