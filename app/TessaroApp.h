#pragma once
// The application: start-up, opening projects, saving and the exit codes the
// calling editing suite reads ("Save And Exit" 128, or 129 with the angles
// merged into one track; 0 when the user leaves without saving).

#include "app/AutoSave.h"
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
class PlayKernel;
struct IOverlayKeeper;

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
// Switches the keeper with the preview outputs closed around the call (the
// kernel's RestartPreview 9999, then 9998); on success the setting's
// overlay-keeper flag follows. Answers the keeper's result, -1 without
// kernel or keeper.
int SwitchOverlayKeeper(IOverlayKeeper* keeper, PlayKernel* kernel, bool enable);
// The still export's choices for a path the user confirmed: the path to
// write, in capitals (".Bmp" added when the file's name has no extension),
// and the format (1 JPEG, 2 GIF, 3 TIFF, else 0 BMP) from the whole path.
std::string StillExportPath(const std::string& chosen);
int StillExportFormat(const std::string& path);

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
    // Whether a project file is open (not the empty project of a start
    // without one, or of a failed open).
    bool HasProject() const;
    void OnSaveAndExit();
    // The main frame's autosave tick: saves a project with unsaved changes
    // on a worker, the result shown in the status bar.
    void OnAutoSaveTimer();
    void OnAppExit();

    // The backup chooser for a project file (TessaroAppRestore.cpp): the
    // backup picked, after a question, takes the project file's place and
    // the project is opened again from it. 0 when restored and opened, 1
    // when the user cancelled, -1 after telling the user why not.
    int RestoreProjectFromBackup(const char* projectPath);
    void OnRestoreProjectBackup();
    void OnUpdateRestoreProjectBackup(CCmdUI* ui);

    // The commands no window of the route took (TessaroAppCommands.cpp).
    void OnAppAbout();
    void OnCloseProject();
    void OnImportTimeline();
    void OnExportTimeline();
    void OnTimelineCommand(UINT id);
    // Asks the timeline frame for the state of its command, whichever child is active.
    void OnUpdateTimelineCommand(CCmdUI* ui);
    void OnZoomTool();
    void OnShowVUMeterWindow();
    void OnShowPreviewWindow();
    void OnShowTimelineWindow();
    void OnShowMulticamWindow();
    void OnShowLogWindow();
    void OnRestartPreview();
    void OnEnableOverlayKeeper();
    void OnDisableOverlayKeeper();
    void OnExportStill(UINT id);
    void OnIgnoredCommand(UINT id);
    void OnUnavailableCommand(UINT id);
    // The settings and device dialogs (TessaroAppDevices.cpp).
    void OnPreferences();
    void OnCustomizedFolders();
    void OnOutputDeviceSettings();
    void OnLiveDeviceSettings();
    // Starts the kernel with the five modes (output, live 1 to 4) and, once
    // it runs, makes them the project's; on failure the old modes run again
    // and the project keeps them. 0, or -1 after telling the user.
    int ApplyDeviceModes(const CDeviceMode* modes);
    // Window presets (WinPresets.cpp).
    void RemoveAllPresets();
    int LoadPresetList();
    void OnWindowPresets();
    void OnRestoreCurrentPreset();
    void OnRestorePreset(UINT id);
    void OnDeletePreset(UINT id);
    void OnSavePresetAs();
    void OnSetDefaultPreset();
    void OnUpdateUnavailable(CCmdUI* ui);
    void OnUpdateNeedsProject(CCmdUI* ui);
    // Writes the frame on show as an image file the user names; -1 without
    // thumbnail server or extension, else 0.
    int ExportStillFrame(const char* extension);
    IOverlayKeeper* GetOverlayKeeper() const { return m_pOverlayKeeper; }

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
    void FocusTimeline();
    int ReportOpenFailure(const char* path, UINT messageId, OpenWay way);
    void StoreLayouts();
    int InitKernelWithModes(CDeviceMode* modes);
    void WriteDefaultPreset();
    void ShutDown();

    std::unique_ptr<CProject> m_pProject;
    CAutoSave m_AutoSave;   // after the project: ends its worker first
    bool m_AutoSaveFailureTold = false;
    AppPlayKernel* m_pKernel = nullptr;
    ThumbnailServer m_ThumbnailServer;
    WaveFormServer m_WaveFormServer;
    // Sends a command to the timeline frame; one already on its way there is
    // not sent again, since the frame's route ends here.
    void SendToTimelineFrame(UINT id);
    void SwitchOverlayKeeper(bool enable);

    bool m_ShutDown = false;
    bool m_ProjectOpen = false;   // a project file was read into m_pProject
    IOverlayKeeper* m_pOverlayKeeper = nullptr;
    std::vector<UINT> m_CommandsToTimeline;
    bool m_ConverterStarted = false;
    bool m_ScreenSaverSet = false;
};
