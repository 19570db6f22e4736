// Saving: "Save And Exit", and the layouts, preset, version and settings
// that go with it.

#include "app/AppPaths.h"
#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "app/ProjectMessages.h"
#include "app/TessaroApp.h"
#include "app/WinPresets.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/FileUtils.h"
#include "platform/win32/Path.h"
#include "res/resource.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

// A frame's normal rectangle in the MDI area, into its slot when it is visible and not empty.
void StoreFrameLayout(CProject& project, CWnd* frame, int slot)
{
    if (!frame || !frame->m_hWnd || !frame->IsWindowVisible())
        return;
    RECT r;
    frame->GetWindowRect(&r);
    if (CWnd* area = frame->GetParent())
        area->ScreenToClient(&r);
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0)
        return;
    const int32_t leftRight[2] = {r.left, r.right};
    const int32_t topBottom[2] = {r.top, r.bottom};
    project.SetWindowPlacement(slot, leftRight, topBottom, 0);
}

void ShowSaveTime()
{
    if (!g_StatusBar.m_hWnd)
        return;
    CString label;
    label.LoadString(IDS_PROJECT_SAVED_AT);
    int h = -1, m = -1, s = -1;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now != (std::time_t)-1 && localtime_r(&now, &local)) {
        h = local.tm_hour;
        m = local.tm_min;
        s = local.tm_sec;
    }
    CString text;
    text.Format(" %s%02d:%02d:%02d", (const char*)label, h, m, s);
    g_StatusBar.SetPaneText(2, text);
}

}  // namespace

void CTessaroApp::StoreLayouts()
{
    StoreFrameLayout(*m_pProject, g_pTimelineFrame, LAYOUT_SLOT_TIMELINE);
    StoreFrameLayout(*m_pProject, g_pPreviewTrimFrame, LAYOUT_SLOT_TRIM);
    StoreFrameLayout(*m_pProject, g_pPreviewMulticamFrame, LAYOUT_SLOT_MULTICAM);
    StoreFrameLayout(*m_pProject, g_pVUMeterFrame, LAYOUT_SLOT_VUMETER);
}

// "default.Prst" beside the program: the layouts of the project, as a preset.
void CTessaroApp::WriteDefaultPreset()
{
    const std::string path = ProgramFolderFile("default.Prst");
    WritePresetFile(MapToHostPath(path.c_str()), m_pProject->m_Header.placements);
}

void CTessaroApp::OnAutoSaveTimer()
{
    if (!m_pProject || m_ShutDown)
        return;
    switch (m_AutoSave.Tick(*m_pProject, ::GetTickCount())) {
    case CAutoSave::Outcome::Saved:
        m_AutoSaveFailureTold = false;
        ShowSaveTime();
        break;
    case CAutoSave::Outcome::Failed:
        if (!m_AutoSaveFailureTold && g_StatusBar.m_hWnd) {
            CString text;
            text.LoadString(IDS_AUTOSAVE_FAILED);
            g_StatusBar.SetPaneText(2, text);
        }
        m_AutoSaveFailureTold = true;
        break;
    case CAutoSave::Outcome::None:
        break;
    }
}

int CTessaroApp::SaveProjectChecked()
{
    m_AutoSave.Wait();
    char path[MAX_PATH] = {};
    const bool named = m_pProject->GetProjectFilePath(path) == 0;
    errno = 0;
    if (named && m_pProject->SaveProject(path, 0) == 0) {
        m_pProject->m_Modified = 0;
        return 0;
    }
    // The error the failed write left, before anything else can change it.
    const int error = errno;
    CString format;
    format.LoadString(IDS_PROJECT_NOT_SAVED);
    CString text;
    text.Format(format, MapToHostPath(path).c_str(), SaveFailureReason(path, error).c_str());
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return -1;
}

int CTessaroApp::SaveAll()
{
    StoreLayouts();
    WriteDefaultPreset();
    if (SaveProjectChecked() != 0)
        return -1;
    if (m_pProject->SaveVersion() != 0)
        AfxMessageBox(IDS_VERSION_NOT_SAVED, MB_OK | MB_ICONWARNING);
    ShowSaveTime();

    g_AppConfig.SetMainConfigPath(ProgramFolderFile(kMainConfigFileName).c_str());
    g_AppConfig.m_UseFile = 0;
    char folder[MAX_PATH] = {};
    m_pProject->GetProjectFolder(folder);
    g_AppConfig.SetProjectConfigPath(FileInFolder(folder, kProjectConfigFileName).c_str());
    g_AppConfig.Save();
    return 0;
}

// The suite imports the timeline only after this exit code: a project that
// was not written keeps the program running.
void CTessaroApp::OnSaveAndExit()
{
    // Nothing to save: the caller is told so with the exit code that imports nothing.
    if (!HasProject()) {
        if (m_pKernel)
            m_pKernel->Stop();
        ::PostQuitMessage(0);
        return;
    }
    if (SaveAll() != 0)
        return;
    if (m_pKernel)
        m_pKernel->Stop();
    ::PostQuitMessage(ExitCodeForMulticamMode());
}
