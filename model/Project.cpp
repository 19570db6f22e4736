/*
 * Holds the state of the open project and answers where its files lie. Paths come from m_FilePath
 * when it is set and otherwise from the root path and project name in the header, and the folder
 * getters all go through GetFolder for that choice. Saving can work on a snapshot: CopyForSave
 * fills a second project, and MarkSavedAt later clears the modified state only if nothing was
 * edited in the meantime. IsModified combines the edit counter with the change counter of the
 * timeline list.
 */
#include "model/Project.h"

#include "model/FileUtils.h"
#include "model/FolderTree.h"
#include "model/RecordText.h"

#include <cstring>

CProject* g_pProject = nullptr;

CProject::CProject()
{
    m_Header.SetDefaults();
    ResetDeviceModes();
}

CProject::~CProject()
{
    CloseProject();
}

void CProject::ResetDeviceModes()
{
    // The cast limits the assignment to the data part, so whatever else a CDeviceMode holds is
    // left alone.
    for (CDeviceMode& mode : m_DeviceModes)
        static_cast<CDeviceModeData&>(mode) = CDeviceModeData();
}

CDeviceMode* CProject::GetDeviceMode(int32_t index)
{
    if (index < 0 || index >= kProjectDeviceModeCount)
        return nullptr;
    // The pointer leads into the project itself, so changes made through it take effect there, and
    // it must not outlive the project.
    return &m_DeviceModes[index];
}

bool CProject::IsModified() const
{
    // Changes to the timeline list do not have to touch m_Modified: they show as a counter that
    // differs from the value noted at the last save.
    return m_Modified != 0 || m_Timelines.m_ChangeCounter != m_SavedTimelineOrder;
}

void CProject::CopyForSave(CProject* into) const
{
    if (into == nullptr || into == this)
        return;
    // The target is emptied first, so nothing of its earlier contents mixes with the copy.
    into->CloseProject();
    memcpy(static_cast<void*>(&into->m_Header), &m_Header, sizeof m_Header);
    {
        // Each list is copied with both sides locked, and the locks are released before the next
        // list is taken.
        CLightLockHolder hold(m_Timelines.m_OuterLock);
        CLightLockHolder holdInto(into->m_Timelines.m_OuterLock);
        into->m_Timelines.CopyItemsFrom(m_Timelines);
    }
    {
        CLightLockHolder hold(m_Repositories.m_OuterLock);
        CLightLockHolder holdInto(into->m_Repositories.m_OuterLock);
        into->m_Repositories.CopyItemsFrom(m_Repositories);
    }
    for (int32_t i = 0; i < kProjectDeviceModeCount; ++i)
        static_cast<CDeviceModeData&>(into->m_DeviceModes[i]) = static_cast<const CDeviceModeData&>(m_DeviceModes[i]);
    into->m_FilePath = m_FilePath;
    // The copy carries the edit counter of this moment, which can later be given to MarkSavedAt.
    into->m_Modified = m_Modified;
}

void CProject::MarkSavedAt(int32_t modified, int32_t timelineOrder)
{
    // The arguments are the counters as they stood when the snapshot was taken. If it was taken at
    // 3 and an edit made it 4 during the save, the project stays modified, because the file lacks
    // that edit.
    if (m_Modified != modified)
        return;
    m_Modified = 0;
    m_SavedTimelineOrder = timelineOrder;
}

int CProject::GetFolder(int32_t folder, char* out) const
{
    if (out == nullptr)
        return -1;
    // An opened file decides the folder, so a project that was moved on disk is found where it
    // lies now, even if its header still names the old root.
    if (!m_FilePath.empty())
        return CFolderTree::GetSubFolder(FolderOfPath(m_FilePath).c_str(), static_cast<ProjectFolder>(folder), out);
    std::string root = RECORD_TEXT(m_Header.rootPath);
    std::string name = RECORD_TEXT(m_Header.projectName);
    return CFolderTree::GetFolder(root.c_str(), name.c_str(), static_cast<ProjectFolder>(folder), out);
}

int CProject::GetProjectFolder(char* out) const { return GetFolder(PROJECT_FOLDER, out); }
int CProject::GetMediaFolder(char* out) const { return GetFolder(PROJECT_FOLDER_MEDIA, out); }
int CProject::GetAvInFolder(char* out) const { return GetFolder(PROJECT_FOLDER_AV_IN, out); }
int CProject::GetAvFolder(char* out) const { return GetFolder(PROJECT_FOLDER_AV, out); }
int CProject::GetAudioFolder(char* out) const { return GetFolder(PROJECT_FOLDER_AUDIO, out); }
int CProject::GetGraphicsFolder(char* out) const { return GetFolder(PROJECT_FOLDER_GRAPHICS, out); }
int CProject::GetMiscFolder(char* out) const { return GetFolder(PROJECT_FOLDER_MISC, out); }
int CProject::GetDatabaseFolder(char* out) const { return GetFolder(PROJECT_FOLDER_DATABASE, out); }
int CProject::GetRepositoryFolder(char* out) const { return GetFolder(PROJECT_FOLDER_REPOSITORY, out); }
int CProject::GetTimelineFolder(char* out) const { return GetFolder(PROJECT_FOLDER_TIMELINE, out); }
int CProject::GetVersionsFolder(char* out) const { return GetFolder(PROJECT_FOLDER_VERSIONS, out); }
int CProject::GetTmpFolder(char* out) const { return GetFolder(PROJECT_FOLDER_TMP, out); }
int CProject::GetWaveFormFolder(char* out) const { return GetFolder(PROJECT_FOLDER_WAVEFORM, out); }

int CProject::GetProjectFilePath(char* out) const
{
    if (out == nullptr)
        return -1;
    if (!m_FilePath.empty())
        return JoinPath(out, MAX_PATH, m_FilePath.c_str());
    std::string root = RECORD_TEXT(m_Header.rootPath);
    std::string name = RECORD_TEXT(m_Header.projectName);
    return CFolderTree::GetProjectFilePath(root.c_str(), name.c_str(), out);
}

int CProject::GetProjectFileName(char* out) const
{
    if (out == nullptr)
        return -1;
    std::string name = RECORD_TEXT(m_Header.projectName);
    return CFolderTree::GetProjectFileName(name.c_str(), out);
}

int CProject::GetRootPath(char* out) const
{
    if (out == nullptr)
        return -1;
    // The caller's buffer must hold MAX_PATH bytes, as no size is passed in.
    SetRecordText(out, MAX_PATH, RECORD_TEXT(m_Header.rootPath).c_str());
    return 0;
}

int CProject::CreateFolders() const
{
    // The same choice as in GetFolder, so the folders are created where the getters will look for
    // them.
    if (!m_FilePath.empty())
        return CFolderTree::CreateSubFolders(FolderOfPath(m_FilePath).c_str());
    std::string root = RECORD_TEXT(m_Header.rootPath);
    std::string name = RECORD_TEXT(m_Header.projectName);
    return CFolderTree::CreateFolders(root.c_str(), name.c_str());
}

int CProject::SetWindowPlacement(int32_t index, const int32_t leftRight[2], const int32_t topBottom[2], int32_t flag)
{
    if (index < 0 || index >= kWinPlacementCount || leftRight == nullptr || topBottom == nullptr)
        return -1;
    // The pairs are stored flat, as left, right, top, bottom and then the flag, which is not the
    // usual left, top, right, bottom order of a Windows rectangle.
    CWinPlacementEntry entry{leftRight[0], leftRight[1], topBottom[0], topBottom[1], flag};
    memcpy(&m_Header.placements[index], &entry, sizeof entry);
    return 0;
}
