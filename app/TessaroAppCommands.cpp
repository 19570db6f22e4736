// The application's command map: the last stop of the command route. It
// shows and restores the child windows, switches the zoom tool and the
// overlay keeper, restarts the preview, exports stills, and hands the
// timeline's own commands to the timeline frame.

#include "app/AboutDlg.h"
#include "app/ChildFrames.h"
#include "app/CursorSet.h"
#include "app/TessaroApp.h"
#include "kernel/AppPlayKernel.h"
#include "res/resource.h"
#include "res/TimelineFilesIds.h"
#include "timeline/EditState.h"

#include <algorithm>

namespace {

// The edit state of the zoom tool (the editor view zooms on a click while it is set).
constexpr int kZoomToolEditState = 10;

void RestoreChildFrame(CWnd* frame)
{
    if (!AfxGetMainWnd() || !frame || !frame->m_hWnd)
        return;
    frame->ShowWindow(SW_RESTORE);
    frame->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTessaroApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_COMMAND(ID_FILE_CLOSE, OnCloseProject)
    ON_COMMAND(ID_CLOSE_PROJECT, OnCloseProject)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnImportTimeline)
    ON_COMMAND(ID_OPEN_PROJECT, OnImportTimeline)
    ON_COMMAND(ID_FILE_IMPORT, OnImportTimeline)
    ON_COMMAND(ID_FILE_SAVE, OnExportTimeline)
    ON_COMMAND(ID_SAVE_PROJECT, OnExportTimeline)
    ON_COMMAND(ID_FILE_EXPORT, OnExportTimeline)
    ON_COMMAND(ID_TIMELINE_EXPORT, OnExportTimeline)
    ON_COMMAND_RANGE(ID_TIMELINE_IMPORT, ID_TIMELINE_IMPORT, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TIMELINE_FILE_OPEN, ID_TIMELINE_FILE_OPEN, OnTimelineCommand)
    // The timeline list commands of the Timeline menu.
    ON_COMMAND_RANGE(ID_TIMELINE_FILE_CLOSE, ID_TIMELINE_FILE_CLOSE, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TIMELINE_FILE_DELETE, ID_TIMELINE_DUPLICATE, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TAB_FIRST_POSITION, ID_TAB_FIRST_POSITION, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TAB_MOVE_LEFT, ID_TAB_MOVE_LEFT, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TAB_MOVE_RIGHT, ID_TAB_MOVE_RIGHT, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TAB_LAST_POSITION, ID_TAB_LAST_POSITION, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TIMELINE_INFO, ID_TIMELINE_INFO, OnTimelineCommand)
    // Movie output and the export formats.
    ON_COMMAND_RANGE(ID_MOVIE_OUTPUT, ID_MOVIE_OUTPUT, OnTimelineCommand)
    // Print to tape and batch recapture act on the active timeline.
    ON_COMMAND_RANGE(ID_PRINT_TO_TAPE, ID_PRINT_TO_TAPE, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_BATCH_RECAPTURE, ID_BATCH_RECAPTURE, OnTimelineCommand)
    ON_COMMAND_RANGE(33171, 33173, OnTimelineCommand)
    ON_COMMAND_RANGE(33175, 33175, OnTimelineCommand)
    ON_COMMAND_RANGE(33339, 33339, OnTimelineCommand)
    ON_COMMAND_RANGE(33342, 33342, OnTimelineCommand)
    ON_COMMAND_RANGE(33344, 33344, OnTimelineCommand)
    ON_COMMAND_RANGE(33346, 33346, OnTimelineCommand)
    ON_COMMAND_RANGE(33412, 33412, OnTimelineCommand)
    ON_COMMAND_RANGE(33414, 33418, OnTimelineCommand)
    // The external multicam tool, the alignment by timecode and the playout export.
    ON_COMMAND_RANGE(33516, 33517, OnTimelineCommand)
    ON_COMMAND_RANGE(33671, 33671, OnTimelineCommand)
    // The Timeline menu's play, tool and movie-range commands.
    ON_COMMAND_RANGE(33507, 33507, OnTimelineCommand)
    ON_COMMAND_RANGE(33693, 33693, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TIMELINE_GROUP_MOVE_TOOL, ID_TIMELINE_GROUP_MOVE_TOOL, OnTimelineCommand)
    ON_COMMAND_RANGE(32894, 32894, OnTimelineCommand)
    ON_COMMAND_RANGE(32897, 32898, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TIMELINE2_SET_MOVIE_IN, ID_TIMELINE2_SET_MOVIE_OUT, OnTimelineCommand)
    ON_COMMAND_RANGE(33361, 33361, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_TIMELINE2_CLIP_VOLUME_CHANGED, ID_TIMELINE2_CLIP_VOLUME_CHANGED, OnTimelineCommand)
    ON_COMMAND_RANGE(ID_MULTICAM_SEL_CAM1, ID_MULTICAM_SEL_CAM9, OnTimelineCommand)
    // Undo and redo belong to the timeline window even while another child is active.
    ON_COMMAND_RANGE(ID_EDIT_UNDO, ID_EDIT_REDO, OnTimelineCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_UNDO, ID_EDIT_REDO, OnUpdateTimelineCommand)
    ON_COMMAND(ID_SAVE_AND_EXIT, OnSaveAndExit)
    ON_COMMAND(ID_RESTORE_PROJECT_BACKUP, OnRestoreProjectBackup)
    ON_UPDATE_COMMAND_UI(ID_RESTORE_PROJECT_BACKUP, OnUpdateRestoreProjectBackup)
    ON_COMMAND(ID_WINDOW_PRESETS, OnWindowPresets)
    ON_COMMAND(ID_RESTORE_CURRENT_PRESET, OnRestoreCurrentPreset)
    ON_COMMAND_RANGE(ID_RESTORE_PRESET_FIRST, ID_RESTORE_PRESET_LAST, OnRestorePreset)
    ON_COMMAND_RANGE(ID_DELETE_PRESET_FIRST, ID_DELETE_PRESET_LAST, OnDeletePreset)
    ON_COMMAND(ID_SAVE_PRESET_AS, OnSavePresetAs)
    ON_COMMAND(ID_SET_DEFAULT_PRESET, OnSetDefaultPreset)
    ON_COMMAND(ID_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_CUSTOMIZED_FOLDERS, OnCustomizedFolders)
    ON_COMMAND(ID_TIMELINE_DEVICE_SETTINGS, OnOutputDeviceSettings)
    ON_COMMAND(ID_LIVE_SETTINGS, OnLiveDeviceSettings)
    // The variable-speed trim it would arm is not in this program yet.
    ON_COMMAND_RANGE(ID_TOOLBAR_TEST2, ID_TOOLBAR_TEST2, OnUnavailableCommand)
    ON_UPDATE_COMMAND_UI(ID_TOOLBAR_TEST2, OnUpdateUnavailable)
    ON_COMMAND(ID_ZOOM_TOOL, OnZoomTool)
    ON_COMMAND(ID_VUMETER_WINDOW, OnShowVUMeterWindow)
    ON_COMMAND(ID_PREVIEW_WINDOW, OnShowPreviewWindow)
    ON_COMMAND(ID_TIMELINE_WINDOW, OnShowTimelineWindow)
    ON_COMMAND(ID_MULTICAM_WINDOW, OnShowMulticamWindow)
    ON_COMMAND(ID_LOG_WINDOW, OnShowLogWindow)
    ON_COMMAND(ID_PLAYER_RESTART_PREVIEW, OnRestartPreview)
    ON_COMMAND(ID_PLAYER_ENABLE_OVR_KEEPER, OnEnableOverlayKeeper)
    ON_COMMAND(ID_PLAYER_DISABLE_OVR_KEEPER, OnDisableOverlayKeeper)
    ON_COMMAND_RANGE(ID_STILL_EXPORT_BMP, ID_STILL_EXPORT_BMP, OnExportStill)
    ON_COMMAND_RANGE(ID_STILL_EXPORT_GIF, ID_STILL_EXPORT_TIF, OnExportStill)
    ON_COMMAND_RANGE(32784, 32784, OnIgnoredCommand)
    ON_COMMAND_RANGE(32787, 32787, OnIgnoredCommand)
    ON_COMMAND_RANGE(32791, 32793, OnIgnoredCommand)
    ON_COMMAND_RANGE(ID_TOOLBAR_TEST1, ID_TOOLBAR_TEST1, OnIgnoredCommand)
    ON_COMMAND_RANGE(ID_TOOLBAR_TEST3, ID_TOOLBAR_TEST5, OnIgnoredCommand)
    ON_COMMAND_RANGE(32910, 32915, OnIgnoredCommand)
    ON_COMMAND_RANGE(32918, 32918, OnIgnoredCommand)
    ON_COMMAND_RANGE(ID_APPLICATION_AUTOSAVE, ID_APPLICATION_AUTOSAVE, OnIgnoredCommand)
    ON_COMMAND_RANGE(ID_TIMELINE2_REPOSITORY_START_MOVE_BEGIN, ID_TIMELINE2_REPOSITORY_START_MOVE_BEGIN,
                     OnIgnoredCommand)
    ON_COMMAND_RANGE(42770, 42770, OnIgnoredCommand)
    // The clip commands the tab view passes on show the editor view's state
    // whichever child frame is active.
    ON_UPDATE_COMMAND_UI_RANGE(32811, 32813, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI_RANGE(32905, 32906, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI_RANGE(32910, 32913, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI(32918, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI(42769, OnUpdateTimelineCommand)
    // What works on a project's files is disabled while none is open.
    ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_OPEN_PROJECT, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_FILE_IMPORT, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_SAVE_PROJECT, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_EXPORT, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_CLOSE_PROJECT, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_ZOOM_TOOL, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI(ID_STILL_EXPORT_BMP, OnUpdateNeedsProject)
    ON_UPDATE_COMMAND_UI_RANGE(ID_STILL_EXPORT_GIF, ID_STILL_EXPORT_TIF, OnUpdateNeedsProject)
    // The export formats show the chosen one.
    ON_UPDATE_COMMAND_UI_RANGE(33171, 33173, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI(33175, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI(33339, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI(33342, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI(33344, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI(33346, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI(33412, OnUpdateTimelineCommand)
    ON_UPDATE_COMMAND_UI_RANGE(33414, 33418, OnUpdateTimelineCommand)
END_MESSAGE_MAP()

bool CTessaroApp::HasProject() const { return m_ProjectOpen; }

void CTessaroApp::OnUpdateNeedsProject(CCmdUI* ui) { ui->Enable(HasProject() ? TRUE : FALSE); }

void CTessaroApp::SendToTimelineFrame(UINT id)
{
    if (!g_pTimelineFrame || !g_pTimelineFrame->m_hWnd)
        return;
    if (std::find(m_CommandsToTimeline.begin(), m_CommandsToTimeline.end(), id) != m_CommandsToTimeline.end())
        return;
    m_CommandsToTimeline.push_back(id);
    g_pTimelineFrame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    m_CommandsToTimeline.erase(std::find(m_CommandsToTimeline.begin(), m_CommandsToTimeline.end(), id));
}

void CTessaroApp::OnTimelineCommand(UINT id) { SendToTimelineFrame(id); }

// The child frame's route ends at its own window, so this does not come back here.
void CTessaroApp::OnUpdateTimelineCommand(CCmdUI* ui)
{
    const bool answered = g_pTimelineFrame && g_pTimelineFrame->m_hWnd &&
                          g_pTimelineFrame->OnCmdMsg(ui->m_nID, (int)CN_UPDATE_COMMAND_UI, ui, nullptr);
    if (!answered)
        ui->Enable(FALSE);
}

void CTessaroApp::OnImportTimeline()
{
    BeginWaitCursor();
    SendToTimelineFrame(ID_TIMELINE_IMPORT);
    EndWaitCursor();
}

void CTessaroApp::OnExportTimeline() { SendToTimelineFrame(ID_TIMELINE_EXPORT); }

void CTessaroApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CTessaroApp::OnCloseProject()
{
    if (m_pKernel)
        m_pKernel->Stop();
}

void CTessaroApp::OnZoomTool()
{
    if (g_EditState.load() == kZoomToolEditState) {
        g_EditState = 0;
        ::SetCursor(g_hArrowCursor);
    } else {
        g_EditState = kZoomToolEditState;
        ::SetCursor(g_hZoomCursor);
    }
}

void CTessaroApp::OnShowVUMeterWindow() { RestoreChildFrame(g_pVUMeterFrame); }
void CTessaroApp::OnShowPreviewWindow() { RestoreChildFrame(g_pPreviewTrimFrame); }
void CTessaroApp::OnShowTimelineWindow() { RestoreChildFrame(g_pTimelineFrame); }
void CTessaroApp::OnShowMulticamWindow() { RestoreChildFrame(g_pPreviewMulticamFrame); }

// This program has no log window.
void CTessaroApp::OnShowLogWindow() {}

// The output threads present into the preview devices: they rest while the
// devices close and open again.
void CTessaroApp::OnRestartPreview()
{
    if (!m_pKernel)
        return;
    m_pKernel->SuspendOutput();
    m_pKernel->RestartPreview(0);
    m_pKernel->ResumeOutput();
}

void CTessaroApp::OnExportStill(UINT id)
{
    switch (id) {
    case ID_STILL_EXPORT_GIF: ExportStillFrame(".gif"); break;
    case ID_STILL_EXPORT_JPG: ExportStillFrame(".jpg"); break;
    case ID_STILL_EXPORT_TIF: ExportStillFrame(".tif"); break;
    default: ExportStillFrame(".bmp"); break;
    }
}

void CTessaroApp::OnIgnoredCommand(UINT) {}

void CTessaroApp::OnUnavailableCommand(UINT) {}

void CTessaroApp::OnUpdateUnavailable(CCmdUI* ui) { ui->Enable(FALSE); }
