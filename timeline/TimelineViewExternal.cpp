// The editor view's commands that reach outside the program: the round trip
// with the external multicam tool and the alignment of angles by timecode,
// offline clips restored and clips opened in the desktop's application, the
// media caches refreshed, and the export commands.

#include "timeline/TimelineView.h"

#include "app/MainFrm.h"
#include "app/ResourceText.h"
#include "app/ToolRunningDialog.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipRestoreDialog.h"
#include "editing/ExportCommands.h"
#include "editing/MulticamRoundTrip.h"
#include "editing/OfflineClips.h"
#include "kernel/AppPlayKernel.h"
#include "model/FileUtils.h"
#include "model/Project.h"
#include "monitor/ThumbnailServer.h"
#include "monitor/VUMeterView.h"
#include "monitor/WaveFormServer.h"
#include "res/EditDeleteIds.h"
#include "res/ExternalToolsIds.h"
#include "timeline/EditState.h"

#include <cstdio>
#include <string>

namespace {

// The wait cursor for the whole of a command.
class WaitCursor {
public:
    // The application counts these calls, so commands that nest their wait cursors do not end each
    // other's early.
    WaitCursor() { AfxGetApp()->DoWaitCursor(1); }
    // Runs on every way out of the scope, so an early return cannot leave the wait cursor on.
    ~WaitCursor() { AfxGetApp()->DoWaitCursor(-1); }
};

void RefreshMeters()
{
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
}

// Calls the system's message box directly because the caption comes from the resources. Returns
// the button pressed, which OnOpenWithExternalApp compares with IDYES.
int ShowMessage(CWnd* owner, const CString& text, UINT captionId, UINT type)
{
    CString caption;
    caption.LoadString(captionId);
    return ::MessageBox(owner->GetSafeHwnd(), text, caption, type);
}

void WarnTooFewAngles(CWnd* owner)
{
    CString text;
    text.LoadString(IDS_SELECT_MULTIPLE_LEVELS);
    ShowMessage(owner, text, IDS_WARNING_DOTS, MB_OK | MB_ICONWARNING);
}

// The save dialog of the playout export; false on Cancel. One function, so
// the program's own file dialog can take its place in one spot.
bool AskPlayoutFileName(CWnd* owner, const char* folder, std::string* chosen)
{
    CString title;
    title.LoadString(IDS_EXPORT_TO_AIRVANE);
    // The filter is a description and a pattern parted by a bar, and the list ends with two bars.
    const std::string filter = std::string(static_cast<const char*>(title)) + "|*" + kPlayoutExtension + "||";
    // The dialog shows its starting pattern from this buffer and writes the choice back into it,
    // so it must live until DoModal has returned, and nMaxFile must match its size.
    char file[200] = {};
    std::snprintf(file, sizeof file, "*%s", kPlayoutExtension);
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), owner);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrFile = file;
    dialog.m_ofn.nMaxFile = sizeof file;
    if (dialog.DoModal() != IDOK)
        return false;
    *chosen = static_cast<const char*>(dialog.GetPathName());
    return true;
}

} // namespace

// The round trip with the external multicam tool.

void CTimelineView::OnRunExternalMulticam()
{
    CComponentList selected;
    GetSelectedComponents(&selected, FALSE);
    if (!g_pProject)
        return;
    // One angle gives nothing to switch between, so the tool is not started for fewer than two.
    if (CountAngles(&selected, false) < 2) {
        WarnTooFewAngles(this);
        return;
    }
    const int code = RunExternalMulticamTool(&selected);
    (void)code;   // the result is already in the project when it counted
    // Done whatever the code was: the view reads the timeline again first, and the kernel and the
    // meters are told afterwards.
    ReloadTimeline(TRUE);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    RefreshMeters();
    RemoveInvalidComponents();
    RefreshView();
}

// Returns the code from the round trip, or -1 without a project or when the round trip set none.
// Failures are reported here, so the caller need not look at the result.
int CTimelineView::RunExternalMulticamTool(CComponentList* selection)
{
    WaitCursor wait;
    if (!g_pProject)
        return -1;
    char programFolder[MAX_PATH] = {};
    GetProgramFolder(programFolder);
    // The output devices are free for the tool while it runs.
    if (g_pPlayKernel)
        g_pPlayKernel->SuspendOutput();
    int code = -1;
    // The round trip calls the lambda with the tool's process, and the modal box keeps the user
    // out of this view until the tool is done.
    const int outcome = RunMulticamRoundTrip(
        g_pProject, &m_Timeline, selection, programFolder, MulticamStateFolder(),
        [this](HANDLE process) { WaitForToolInModalBox(process, this); }, &code);
    // Resumed before any message is shown and for every outcome, so a failed start does not leave
    // the outputs suspended while a box waits for an answer.
    if (g_pPlayKernel)
        g_pPlayKernel->ResumeOutput();

    // Only the failures listed here are told to the user; any other outcome passes silently
    // through the default.
    switch (outcome) {
    case ROUND_TRIP_TOOL_MISSING: {
        const std::string tool = std::string(programFolder) + "\\" + kExternalMulticamTool;
        ShowMessage(this, LoadStringWith(IDS_FILE_NOT_FOUND, tool.c_str()), IDS_ERROR_CAPTION, MB_OK | MB_ICONSTOP);
        break;
    }
    // Both mean the exchange could not be prepared, so they share one text.
    case ROUND_TRIP_SET_ASIDE_FAILED:
    case ROUND_TRIP_WRITE_FAILED: {
        CString text;
        text.LoadString(IDS_EXCHANGE_NOT_WRITTEN);
        ShowMessage(this, text, IDS_ERROR_CAPTION, MB_OK | MB_ICONSTOP);
        break;
    }
    case ROUND_TRIP_START_FAILED: {
        CString text;
        text.LoadString(IDS_TOOL_NOT_STARTED);
        ShowMessage(this, text, IDS_ERROR_CAPTION, MB_OK | MB_ICONSTOP);
        break;
    }
    case ROUND_TRIP_PUT_BACK_FAILED: {
        CString text;
        text.LoadString(IDS_EXCHANGE_NOT_PUT_BACK);
        ShowMessage(this, text, IDS_ERROR_CAPTION, MB_OK | MB_ICONSTOP);
        break;
    }
    default: break;
    }
    return code;
}

void CTimelineView::OnAlignClipsByTimecode()
{
    CComponentList selected;
    CComponentList others;
    CComponent current;
    GetSelectedComponents(&selected, FALSE);
    // TRUE gathers the clips that are not selected; these are what the moved clips are tested
    // against further down.
    GetSelectedComponents(&others, TRUE);
    const BOOL focused = GetFocusedComponent(&current);
    if (!g_pProject || !focused || current.id <= 0)
        return;
    // Fetched anew so that the undo entry pushed below starts from the project's present state.
    g_pProject->GetTimeline(&m_Timeline);
    if (CountAngles(&selected, true) < 2) {
        WarnTooFewAngles(this);
        return;
    }
    // The focused clip is the reference. The project itself is written only after both refusals
    // below have been passed, so a return there leaves it unchanged.
    const int aligned = AlignClipsToTimecode(current, &selected);
    if (aligned == ALIGN_NEGATIVE_START) {
        CString text;
        text.LoadString(IDS_ALIGN_NEGATIVE_START);
        ::MessageBox(GetSafeHwnd(), text, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // The selection is tested against the other clips only if the alignment itself reported no
    // collision.
    if (aligned == ALIGN_COLLISION || TestCollision(&selected, &others, nullptr, FALSE) != 0) {
        CString text;
        text.LoadString(IDS_OBJECT_COLLISION);
        ::MessageBox(GetSafeHwnd(), text, kObjectCollisionCaption, MB_OK | MB_ICONWARNING);
        // Cleared so that a refused alignment does not leave the next drag marked as blocked.
        g_DragContext.blocked = 0;
        return;
    }
    // The undo entry must come before UpdateComponents, or it would be pushed with the clips
    // already moved in the project.
    g_pProject->PushUndo(&m_Timeline, kAlignUndoLabel, 1);
    UpdateTrackComponents(&selected);
    g_pProject->UpdateComponents(&selected, 1);
    // The timeline is read back after the write because the transitions are then updated from the
    // new positions.
    g_pProject->GetTimeline(&m_Timeline);
    UpdateTransitions(TRUE, nullptr);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    RefreshMeters();
    RefreshView();
}

// Offline clips and the external application.

int CTimelineView::RestoreVirtualClips(CComponentList* candidates, CComponentList* restored)
{
    // The leading :: picks the free function; the bare name would find this member instead. The
    // free function does the restoring, and the lambda puts its questions to the user.
    return ::RestoreVirtualClips(candidates, restored, [this](RestoreQuestion* question) {
        ClipRestoreDialog dialog(this);
        dialog.m_CurrentPath = question->currentPath.c_str();
        dialog.m_RetryDirectory = question->folder.c_str();
        dialog.m_FileName = question->name.c_str();
        dialog.m_Action = question->choice;
        const int answer = static_cast<int>(dialog.DoModal());
        // The answers go back into the question only on OK, so Cancel leaves folder, name and
        // choice as they were asked.
        if (answer == IDOK) {
            question->folder = static_cast<const char*>(dialog.m_RetryDirectory);
            question->name = static_cast<const char*>(dialog.m_FileName);
            question->choice = dialog.m_Action;
        }
        return answer;
    });
}

// For the selection the clips are offered as they are; for the whole view both lists pass through
// CollectOfflineClips into one list. Either way the list is sorted before the questions begin.
void CTimelineView::RestoreClips(BOOL selectedOnly)
{
    if (!g_pProject)
        return;
    CComponentList candidates;
    if (selectedOnly) {
        GetSelectedComponents(&candidates, FALSE);
        candidates.Sort(0, 0);
    } else {
        // The selected clips and the others: every clip of the view.
        CComponentList selected;
        CComponentList others;
        GetSelectedComponents(&selected, FALSE);
        GetSelectedComponents(&others, TRUE);
        CollectOfflineClips(&selected, &candidates);
        CollectOfflineClips(&others, &candidates);
        candidates.Sort(0, 0);
    }
    g_pProject->PushUndo(&m_Timeline, kRestoreUndoLabel, 1);
    CComponentList restored;
    // Any answer but IDOK ends the command before the restored clips reach the tracks or the
    // project.
    if (RestoreVirtualClips(&candidates, &restored) != IDOK)
        return;
    UpdateTrackComponents(&restored);
    g_DragContext.blocked = 0;
    g_EditState = 0;
    g_pProject->UpdateComponents(&restored, 0);
    g_pProject->GetTimeline(&m_Timeline);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    // Media are reloaded once the project and the kernel know the restored clips.
    ReloadComponentMedia(&restored);
    if (g_pPlayKernel)
        g_pPlayKernel->Pause();
    RefreshMeters();
    // The offline check precedes the reload, so the view is rebuilt with its result.
    CheckOfflineMedia();
    ReloadTimeline(TRUE);
}

void CTimelineView::OnRestoreSelected() { RestoreClips(TRUE); }

void CTimelineView::OnRestoreAll() { RestoreClips(FALSE); }

void CTimelineView::OnOpenWithExternalApp()
{
    WaitCursor wait;
    CComponent current;
    if (!g_pProject || !GetFocusedComponent(&current) || current.id <= 0)
        return;
    // The length is bounded by the field, so a path that fills the whole array without a closing
    // zero is still read correctly.
    const std::string path(current.mediaPath, strnlen(current.mediaPath, sizeof current.mediaPath));
    HANDLE process = nullptr;
    // The lambda asks for consent, and only Yes lets the opening go ahead.
    const int opened = OpenMediaExternally(path.c_str(), [this](const std::string& file) {
        return ShowMessage(this, LoadStringWith(IDS_OPEN_EXTERNALLY, file.c_str()), IDS_WARNING_DOTS,
                           MB_YESNO | MB_ICONQUESTION) == IDYES;
    }, &process);
    if (opened == EXTERNAL_OPEN_DECLINED)
        return;
    if (opened == EXTERNAL_OPEN_REFUSED || opened == EXTERNAL_OPEN_NO_FILE) {
        ShowMessage(this, LoadStringWith(IDS_OPEN_EXTERNALLY_REFUSED, path.c_str()), IDS_WARNING_DOTS,
                    MB_OK | MB_ICONWARNING);
        return;
    }
    if (opened == EXTERNAL_OPEN_STARTED) {
        // The desktop's service hands the file on and returns at once: the
        // user says when the application is done with it.
        CString text;
        text.LoadString(IDS_OPEN_EXTERNALLY_WAIT);
        ShowMessage(this, text, IDS_WARNING_DOTS, MB_OK | MB_ICONINFORMATION);
    }
    // This gives up only our handle; the application itself keeps running.
    if (process != nullptr)
        CloseHandle(process);
    CComponentList clips;
    // The list gets its own heap copy, as the address of a local must not be handed to it.
    auto* copy = new CComponent;
    *copy = current;
    clips.Add(copy);
    if (g_pPlayKernel) {
        // The application may have changed the file, so the clip's sources are started again
        // before the view is redrawn.
        RestartComponentSources(&clips);
        g_pPlayKernel->Pause();
    }
    RefreshView();
}

void CTimelineView::OnUpdateCurrentStatus()
{
    CheckOfflineMedia();
    ReloadTimeline(TRUE);
}

void CTimelineView::RefreshMediaCaches(int32_t type)
{
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) <= 0)
        return;
    // The servers keep their caches by file, so paths are gathered instead of clips: three clips
    // cut from one recording need one invalidation.
    for (const std::string& path : DistinctMediaPaths(&selected, type)) {
        if (type == COMPONENT_VIDEO && g_pThumbnailServer)
            g_pThumbnailServer->InvalidateFile(path.c_str(), TRUE);
        if (type == COMPONENT_AUDIO && g_pWaveFormServer)
            g_pWaveFormServer->InvalidateFile(path.c_str(), TRUE);
    }
    UpdateTrackComponents(&selected);
}

void CTimelineView::OnRefreshThumbnails() { RefreshMediaCaches(COMPONENT_VIDEO); }

void CTimelineView::OnRefreshWaveforms() { RefreshMediaCaches(COMPONENT_AUDIO); }

// The export commands.

int CTimelineView::ExportTimeline(const char* /*format*/)
{
    WaitCursor wait;
    // No renderer is part of this program: the chosen format is only remembered.
    return g_pProject ? 0 : -1;
}

void CTimelineView::OnExportFormat(UINT id)
{
    const ExportFormat* format = FindExportFormat(id);
    if (format == nullptr)
        return;
    // Stored before the export call, so the choice is remembered whatever that call returns.
    StoreExportFormat(format->storedValue);
    ExportTimeline(format->formatName);
}

void CTimelineView::OnUpdateExportFormat(CCmdUI* ui)
{
    const ExportFormat* format = FindExportFormat(ui->m_nID);
    ui->Enable(format != nullptr);
    // Compared with the stored value, so the check mark follows the last chosen format. An id
    // without a format is disabled and unchecked.
    ui->SetCheck(format != nullptr && format->storedValue == ReadExportFormat() ? 1 : 0);
}

void CTimelineView::OnExportMovieRangeToAirvane()
{
    if (!g_pProject)
        return;
    ReloadTimeline(TRUE);
    RefreshView();
    // A file dialog can change the process's current directory, so it is noted here and put back
    // at the end.
    char folderBefore[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof folderBefore, folderBefore);
    char timelineFolder[MAX_PATH] = {};
    g_pProject->GetTimelineFolder(timelineFolder);
    std::string chosen;
    if (AskPlayoutFileName(this, timelineFolder, &chosen)) {
        const std::string path = PlayoutFileName(chosen.c_str());
        const int written = WritePlayoutFile(m_Timeline, path);
        if (written == PLAYOUT_WRITTEN) {
            Invalidate();
            SYSTEMTIME now;
            GetLocalTime(&now);
            CString exported;
            exported.LoadString(IDS_EXPORTED_TO_AIRVANE);
            char clock[32];
            // Fixed two-digit fields give eight characters, such as 09:05:03, well within the
            // buffer.
            std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
            if (g_StatusBar.m_hWnd)
                g_StatusBar.SetPaneText(1, CString(" ") + exported + clock);
        } else {
            // A path that is too long gets its own text, since the user can cure that by choosing
            // another folder; other failures share the general one.
            const UINT textId = written == PLAYOUT_PATH_TOO_LONG ? IDS_PLAYOUT_PATH_TOO_LONG : IDS_PLAYOUT_NOT_WRITTEN;
            ShowMessage(this, LoadStringWith(textId, path.c_str()), IDS_ERROR_CAPTION, MB_OK | MB_ICONSTOP);
        }
    }
    // Empty if the directory could not be read above, and then there is nothing to go back to.
    if (folderBefore[0])
        ::SetCurrentDirectoryA(folderBefore);
}
