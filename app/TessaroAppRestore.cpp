// Restoring the project from one of its backups.

#include "app/ChildFrames.h"
#include "app/RestoreProjectDialog.h"
#include "app/TessaroApp.h"
#include "kernel/AppPlayKernel.h"
#include "model/FileUtils.h"
#include "model/Project.h"
#include "res/TimelineFilesIds.h"
#include "timeline/TimelinesView.h"

#include <string>

// Returns 0 once the restored project is open, 1 when the user backs out of either question, and
// -1 for an empty path or a failed restore or open.
int CTessaroApp::RestoreProjectFromBackup(const char* projectPath)
{
    if (projectPath == nullptr || projectPath[0] == 0)
        return -1;
    ProjectRestoreDialog dialog(m_pMainWnd);
    dialog.m_Path = projectPath;
    if (dialog.DoModal() != IDOK)
        return 1;
    // The dialog's path went in as the project and comes back as the chosen backup.
    const std::string backup = (const char*)dialog.m_Path;
    char name[MAX_PATH];
    ExtractFileName(backup.c_str(), name);
    CString format;
    format.LoadString(IDS_RESTORE_BACKUP_QUESTION);
    std::string question = (const char*)format;
    // The name is put in by search and not through a format call, so a percent sign in it stays
    // plain text.
    if (const size_t at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, name);
    if (AfxMessageBox(question.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 1;
    // The kernel is stopped only after both confirmations, so cancelling leaves playback alone.
    if (m_pKernel)
        m_pKernel->Stop();
    const int restored = RestoreProjectBackup(projectPath, backup.c_str());
    if (restored != 0) {
        CString text;
        // Only -2 has its own message; other failures share the general one.
        text.LoadString(restored == -2 ? IDS_RESTORE_NOT_A_PROJECT : IDS_RESTORE_BACKUP_FAILED);
        text += "\n";
        text += backup.c_str();
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (OpenProject(projectPath, OpenWay::RecentFile) != 0)
        return -1;
    // The timeline window stays from the project before: its tabs are made again.
    if (g_pTimelineFrame)
        if (CTimelinesView* tabs = g_pTimelineFrame->GetTimelinesView())
            tabs->OnUpdate(nullptr, 0, nullptr);
    return 0;
}

void CTessaroApp::OnRestoreProjectBackup()
{
    char path[MAX_PATH];
    if (m_pProject && m_pProject->GetProjectFilePath(path) == 0 && FileExists(path))
        RestoreProjectFromBackup(path);
}

void CTessaroApp::OnUpdateRestoreProjectBackup(CCmdUI* ui)
{
    // The same test as in the command itself, so the item is enabled only when choosing it would
    // lead to the dialog.
    char path[MAX_PATH];
    ui->Enable(m_pProject && m_pProject->GetProjectFilePath(path) == 0 && FileExists(path) ? TRUE : FALSE);
}
