#pragma once
// The application: start-up, opening projects, saving and the exit codes the
// calling editing suite reads ("Save And Exit" 128, or 129 with the angles
// merged into one track; 0 when the user leaves without saving).

#include "model/LightLock.h"
#include "model/Project.h"
#include "model/ProjectWinPlacementFile.h"
#include "monitor/ThumbnailServer.h"
#include "monitor/WaveFormServer.h"
#include "platform/ui/Mfc.h"

#include <memory>
#include <string>
#include <vector>

class AppPlayKernel;

extern int g_ExitCode;
extern HACCEL g_hMainAccel;
extern int g_ScreenSaverWasActive;

// g_DefaultFrameRate from a frame duration in 100-ns units; 0 changes nothing.
void SetDefaultFrameRate(double frameDuration);
// 128, or 129 when the setting iMulticamMode is on.
int ExitCodeForMulticamMode();
// 0 for the first instance; -1 (after the message) when one already runs.
int CheckSingleInstance(const char* mutexName, const char* message);
// Lets go of the single-instance lock (every way out of the program).
void ReleaseSingleInstance();
// The project path on the command line: the parts joined, one pair of
// surrounding quotes removed, outer blanks trimmed.
std::string ProjectPathFromCommandLine(const char* text);

class CTessaroApp : public CWinApp {
public:
    CTessaroApp();
    ~CTessaroApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The four ways of opening; 0 when a project was opened, -1 otherwise.
    int OpenProjectFromCommandLine(const char* text);
    int OpenMostRecentProject();
    void OnOpenRecentFile(UINT id);
    void OnFileNew();
    void WarnVirtualClips();

    // Layouts, default preset, project, version and settings. 0, or -1 after
    // telling the user that the project could not be saved.
    int SaveAll();
    // Saves the project file; 0, or -1 after telling the user.
    int SaveProjectChecked();
    void OnSaveAndExit();
    void OnAppExit();

    CProject* GetProject() const { return m_pProject.get(); }
    AppPlayKernel* GetKernel() const { return m_pKernel; }
    ThumbnailServer& Thumbnails() { return m_ThumbnailServer; }
    WaveFormServer& WaveForms() { return m_WaveFormServer; }

    CLightLock m_PresetsLock;
    std::vector<CWinPlacementFile*> m_Presets;

protected:
    DECLARE_MESSAGE_MAP()

private:
    enum class OpenWay { CommandLine, MostRecent, RecentFile, New };
    int OpenProject(const char* path, OpenWay way);
    // Loads into a fresh project; on success the kernel is shut down and the
    // fresh project takes the old one's place. The old one stays on failure.
    int LoadIntoFreshProject(const char* path);
    void ShowChildFrames();
    void InitKernelForProject();
    bool AskToKeepUnsavedChanges();
    void StoreLayouts();
    void WriteDefaultPreset();
    void ShutDown();

    std::unique_ptr<CProject> m_pProject;
    AppPlayKernel* m_pKernel = nullptr;
    ThumbnailServer m_ThumbnailServer;
    WaveFormServer m_WaveFormServer;
    bool m_ShutDown = false;
    bool m_ConverterStarted = false;
    bool m_ScreenSaverSet = false;
};
