#include "model/Project.h"

#include "model/FileUtils.h"
#include "model/FolderTree.h"
#include "model/ProjectFileList.h"
#include "model/ProjectSaveStage.h"
#include "model/RecordFiles.h"
#include "model/RecordIO.h"
#include "model/RecordText.h"
#include "model/SaveJournal.h"

#include "platform/win32/Path.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <optional>

namespace {

// Keeps the working directory of the caller whatever path the save or load
// takes out of a function.
class CurrentDirKeeper {
public:
    CurrentDirKeeper()
    {
        m_Directory[0] = '\0';
        m_Saved = SaveCurrentDir(m_Directory, &m_Drive) == 0;
        SetCurrentDirToDataFolder();   // a relative project path names a file there
    }
    ~CurrentDirKeeper()
    {
        if (m_Saved)
            RestoreCurrentDir(m_Directory, m_Drive);
    }
    CurrentDirKeeper(const CurrentDirKeeper&) = delete;
    CurrentDirKeeper& operator=(const CurrentDirKeeper&) = delete;

private:
    char m_Directory[MAX_PATH];
    int32_t m_Drive = 0;
    bool m_Saved = false;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The project lies where its file was found: the stored root becomes the
// folder holding the project folder, whatever was stored. A root too long
// for its field is left empty rather than cut.
void ReRoot(CProjectHeader& header, const std::string& projectFolder)
{
    const std::string root = FolderOfPath(projectFolder.substr(0, projectFolder.size() - 1));
    const std::string stored = RECORD_TEXT(header.rootPath);
    if (!stored.empty() && MapToHostPath(stored.c_str()) == MapToHostPath(root.c_str()))
        return;   // the same folder, kept as it was written
    SetRecordText(header.rootPath, sizeof header.rootPath, root.size() < sizeof header.rootPath ? root.c_str() : "");
}

// A stored media path inside the folder the project was saved in is read
// inside the folder it lies in now, when the result fits its field. Both are
// compared as host paths, whichever form each was written in.
void RebasePath(char* field, size_t width, const std::string& savedHostFolder, const std::string& folder)
{
    const std::string stored = GetRecordText(field, width);
    if (stored.empty())
        return;
    const std::string host = MapToHostPath(stored.c_str());
    if (host.size() <= savedHostFolder.size() || host.compare(0, savedHostFolder.size(), savedHostFolder) != 0)
        return;
    std::string moved = folder + host.substr(savedHostFolder.size());
    std::replace(moved.begin(), moved.end(), '/', '\\');
    if (moved.size() < width)
        SetRecordText(field, width, moved.c_str());
}

void RebaseClips(CComponentList& clips, const std::string& savedHostFolder, const std::string& folder)
{
    for (int32_t i = 0; i < clips.GetCount(); ++i) {
        CComponent* clip = clips.GetAt(i);
        RebasePath(clip->mediaPath, sizeof clip->mediaPath, savedHostFolder, folder);
    }
}

void RebaseMedia(CTimelineList& timelines, CRepositoryList& repositories, const std::string& savedFolder,
                 const std::string& folder)
{
    if (savedFolder.empty())
        return;
    std::string savedHostFolder = MapToHostPath(savedFolder.c_str());
    if (savedHostFolder == MapToHostPath(folder.c_str()))
        return;
    if (savedHostFolder.empty() || savedHostFolder.back() != '/')
        savedHostFolder += '/';
    for (int32_t t = 0; t < timelines.GetCount(); ++t) {
        CTimeline* timeline = timelines.GetAt(t);
        for (int32_t k = 0; k < timeline->m_Tracks.GetCount(); ++k)
            RebaseClips(timeline->m_Tracks.GetAt(k)->m_Components, savedHostFolder, folder);
    }
    for (int32_t r = 0; r < repositories.GetCount(); ++r)
        RebaseClips(repositories.GetAt(r)->m_Components, savedHostFolder, folder);
}

// The project file in full and in the system's form (backslashes, a host
// path in its drive form), so every path built from it and every message
// naming one has one form: a relative path names a file in the current
// folder, which a load or save sets to the data folder.
std::string WholePath(const char* path)
{
    if (path[0] == '/')
        return HostToStoredPath(path);
    if (!IsRelativePath(path)) {
        std::string whole = path;
        std::replace(whole.begin(), whole.end(), '/', '\\');
        return whole;
    }
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    std::string folder = current;
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += '\\';
    std::string whole = folder + path;
    std::replace(whole.begin(), whole.end(), '/', '\\');
    return whole;
}

int WriteNameEntries(FILE* stream, const std::vector<std::string>& names)
{
    CProjectFileList list;
    for (const std::string& name : names)
        list.Add(new CProjectFileData(name.c_str()));
    return list.Write(stream);
}

// Reads count name entries at the stream's position; the count comes from
// the file, so it is held against what the file can hold first.
int ReadNameEntries(FILE* stream, uint32_t count, std::vector<std::string>* names)
{
    if (!CountFitsInStream(stream, count, kProjectFileEntryBytes))
        return -1;
    CProjectFileList list;
    if (list.Read(stream, static_cast<int32_t>(count)) != 0)
        return -1;
    *names = list.GetNames();
    return 0;
}

// Tells the user what a load had to mend before it could read the project.
void ReportRecovery(const char* path, int recovery, const std::vector<std::string>& files)
{
    if (recovery == SAVE_CONSISTENT)
        return;
    std::string text;
    if (recovery == SAVE_COMPLETED)
        text = "The last save of the project " + std::string(path)
            + " was interrupted before all its files were in place.\r\nIt was completed from the files it had "
              "written:";
    else if (recovery == SAVE_RESTORED)
        text = "The last save of the project " + std::string(path)
            + " was interrupted and could not be completed.\r\nThe save before it was restored from the backups:";
    else if (recovery == SAVE_JOURNAL_VOID)
        text = "The save journal of the project " + std::string(path)
            + " names files that are not the project's own; it was ignored and nothing was changed for it:";
    else
        text = "The files of the project " + std::string(path)
            + " come from two different saves and could not be brought back to one save:";
    for (const std::string& file : files)
        text += "\r\n" + file;
    MessageBoxA(nullptr, text.c_str(), "Project recovered", MB_OK | MB_ICONWARNING);
}

} // namespace

bool CProject::HasSaveablePath() const
{
    std::string name = RECORD_TEXT(m_Header.projectName);
    std::string root = RECORD_TEXT(m_Header.rootPath);
    return (!m_FilePath.empty() || !root.empty()) && IsSafeFileBaseName(name.c_str());
}

int CProject::SaveProject(const char* path, int32_t /*reserved*/)
{
    // A closed project (or one whose load failed) has no name and no root:
    // saving it would write an empty project over a good one.
    if (path == nullptr || path[0] == '\0' || !HasSaveablePath())
        return -1;
    // Only a relative path needs the data folder as the current one; an
    // autosave on its worker must leave the process's current folder alone.
    std::optional<CurrentDirKeeper> keepDir;
    if (IsRelativePath(path) || (m_FilePath.empty() && IsRelativePath(RECORD_TEXT(m_Header.rootPath).c_str())))
        keepDir.emplace();
    CreateFolders();

    m_Header.size = kProjectHeaderSize;
    SetRecordText(m_Header.extension, sizeof m_Header.extension, ".mul");

    CProjectSaveStage stage;
    int result = 0;
    {
        CLightLockHolder holdTimelines(m_Timelines.m_OuterLock);
        CLightLockHolder holdRepositories(m_Repositories.m_OuterLock);
        std::vector<std::string> timelineNames;
        std::vector<std::string> repositoryNames;
        for (int32_t i = 0; i < m_Timelines.GetCount(); ++i)
            timelineNames.push_back(RECORD_TEXT(m_Timelines.GetAt(i)->name));
        for (int32_t i = 0; i < m_Repositories.GetCount(); ++i)
            repositoryNames.push_back(RECORD_TEXT(m_Repositories.GetAt(i)->name));
        m_Header.timelineCount = static_cast<uint32_t>(timelineNames.size());
        m_Header.repositoryCount = static_cast<uint32_t>(repositoryNames.size());

        char timelineFolder[MAX_PATH];
        char repositoryFolder[MAX_PATH];
        if (GetTimelineFolder(timelineFolder) != 0 || GetRepositoryFolder(repositoryFolder) != 0)
            return -1;
        for (int32_t i = 0; i < m_Timelines.GetCount() && result == 0; ++i) {
            CTimeline* timeline = m_Timelines.GetAt(i);
            char file[MAX_PATH];
            if (BuildRecordFilePath(timelineFolder, timeline->name, nullptr, ".Qdt", file) != 0)
                result = -1;
            else
                result = stage.Write(file, true, [timeline](FILE* s) { return timeline->Write(s); });
        }
        for (int32_t i = 0; i < m_Repositories.GetCount() && result == 0; ++i) {
            CRepository* repository = m_Repositories.GetAt(i);
            char file[MAX_PATH];
            if (BuildRecordFilePath(repositoryFolder, repository->name, nullptr, ".Qdr", file) != 0)
                result = -1;
            else
                result = stage.Write(file, true, [repository](FILE* s) { return repository->Write(s); });
        }
        if (result == 0)
            result = stage.Write(path, m_Modified != 0, [&](FILE* s) {
                if (WriteFileRange(0, kProjectHeaderSize, &m_Header, s) != kProjectHeaderSize)
                    return -1;
                if (WriteNameEntries(s, timelineNames) != 0 || WriteNameEntries(s, repositoryNames) != 0)
                    return -1;
                for (const CDeviceMode& mode : m_DeviceModes)
                    if (mode.Write(s) != 0)
                        return -1;
                return 0;
            });
    }
    if (result != 0 || CommitJournaledSave(stage, path, true) != 0)
        return -1;
    m_Modified = 0;
    m_SavedTimelineOrder = m_Timelines.m_ChangeCounter;
    return 0;
}

int CProject::LoadProject(const char* path, int8_t loadContents)
{
    CloseProject();
    if (path == nullptr || path[0] == '\0')
        return -1;
    CurrentDirKeeper keepDir;
    // The project folder is the folder of the file given, always: a stored
    // root never leads the load, nor the saves after it, anywhere else.
    const std::string filePath = WholePath(path);
    const std::string folder = FolderOfPath(filePath);
    std::string savedFolder;
    // An interrupted save is mended first: it may be the project file itself
    // that is put back.
    std::vector<std::string> mended;
    const int recovery = RecoverInterruptedSave(path, &mended);
    ReportRecovery(path, recovery, mended);
    // Read only: a missing project must not leave an empty file behind.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return -1;
    FILE* stream = OpenDataFile(path, 1);
    if (stream == nullptr)
        return -1;

    CProjectHeader header;
    memset(static_cast<void*>(&header), 0, sizeof header);
    CTimelineList timelines;
    CRepositoryList repositories;
    CDeviceMode modes[kProjectDeviceModeCount];
    int result = -1;
    try {
        uint32_t storedSize = 0;
        if (ReadFileRange(0, sizeof storedSize, &storedSize, stream) == sizeof storedSize && storedSize != 0
            && storedSize <= kProjectHeaderSize
            && ReadFileRange(0, storedSize, &header, stream) == static_cast<int64_t>(storedSize)) {
            const std::string storedRoot = RECORD_TEXT(header.rootPath);
            const std::string storedName = RECORD_TEXT(header.projectName);
            if (!storedRoot.empty() && IsSafeFileBaseName(storedName.c_str()))
                savedFolder = storedRoot + storedName + "\\";
            ReRoot(header, folder);
            result = 0;
        }
        if (result == 0 && loadContents == 1) {
            std::vector<std::string> timelineNames;
            std::vector<std::string> repositoryNames;
            if (ReadNameEntries(stream, header.timelineCount, &timelineNames) != 0
                || ReadNameEntries(stream, header.repositoryCount, &repositoryNames) != 0) {
                result = -1;
            } else {
                char timelineFolder[MAX_PATH];
                char repositoryFolder[MAX_PATH];
                if (CFolderTree::GetSubFolder(folder.c_str(), PROJECT_FOLDER_TIMELINE, timelineFolder) != 0
                    || CFolderTree::GetSubFolder(folder.c_str(), PROJECT_FOLDER_REPOSITORY, repositoryFolder) != 0) {
                    result = -1;
                } else {
                    LoadTimelineFiles(&timelines, timelineNames, timelineFolder, nullptr);
                    LoadRepositoryFiles(&repositories, repositoryNames, repositoryFolder, nullptr);
                    RebaseMedia(timelines, repositories, savedFolder, folder);
                    header.timelineCount = static_cast<uint32_t>(timelines.GetCount());
                    header.repositoryCount = static_cast<uint32_t>(repositories.GetCount());
                    // An exchange file holds only the output mode: the others
                    // keep their defaults.
                    for (CDeviceMode& mode : modes) {
                        CDeviceMode read;
                        if (read.Read(stream) != 0)
                            break;
                        static_cast<CDeviceModeData&>(mode) = static_cast<const CDeviceModeData&>(read);
                    }
                }
            }
        }
    } catch (const std::exception&) {
        result = -1;
    }
    CloseDataFile(stream);
    // Every folder of the project must be reachable whole, or none is used.
    char longest[MAX_PATH];
    if (result != 0 || filePath.size() >= MAX_PATH
        || CFolderTree::GetSubFolder(folder.c_str(), PROJECT_FOLDER_REPOSITORY, longest) != 0)
        return -1;

    m_FilePath = filePath;
    memcpy(static_cast<void*>(&m_Header), &header, sizeof header);
    if (loadContents == 1) {
        {
            CLightLockHolder hold(m_Timelines.m_OuterLock);
            m_Timelines.SwapItems(timelines);
        }
        {
            CLightLockHolder hold(m_Repositories.m_OuterLock);
            m_Repositories.SwapItems(repositories);
        }
        for (int32_t i = 0; i < kProjectDeviceModeCount; ++i)
            static_cast<CDeviceModeData&>(m_DeviceModes[i]) = static_cast<const CDeviceModeData&>(modes[i]);
    }
    m_SavedTimelineOrder = m_Timelines.m_ChangeCounter;
    CreateFolders();
    return 0;
}

int CProject::CloseProject()
{
    ClearUndo();
    ClearRedo();
    {
        CLightLockHolder hold(m_Timelines.m_OuterLock);
        m_Timelines.RemoveAll();
    }
    {
        CLightLockHolder hold(m_Repositories.m_OuterLock);
        m_Repositories.RemoveAll();
    }
    memset(static_cast<void*>(&m_Header), 0, sizeof m_Header);
    m_FilePath.clear();
    m_SavedTimelineOrder = m_Timelines.m_ChangeCounter;
    return 0;
}
