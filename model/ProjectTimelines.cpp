/*
 * Saves, loads and edits the project's timeline and repository lists, and refreshes the header's
 * counts after a change in list size. Saving stages the record files and commits them under the
 * project's journal; loading hands names and a folder to the record loaders. Adding, removing and
 * moving a timeline change the list under its outer lock, then raise the modified counter. The
 * naming methods forward to free functions, two of them with the resolved timeline folder.
 */
#include "model/Project.h"

#include "model/FileUtils.h"
#include "model/ProjectSaveStage.h"
#include "model/RecordFiles.h"
#include "model/RecordText.h"
#include "model/SaveJournal.h"

#include <string>

namespace {

// A folder may come with or without its final separator; one ending in either slash stays as it
// is, and an empty one stays empty.
std::string FolderWithSeparator(const char* folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += "\\";
    return path;
}

// Each record file written beside the old one; those that were written are
// put in place together, under the project's save journal. -1 when any one
// could not be saved, and that one keeps its previous content.
template <class List>
int SaveRecordFiles(List& list, const char* folder, const char* extension, const char* defaultExtension,
                    const char* projectPath)
{
    // Held to the end, commit included, so no other user of this lock can change the list while
    // its files are written and put in place.
    CLightLockHolder hold(list.m_OuterLock);
    CProjectSaveStage stage;
    int result = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        auto* item = list.GetAt(i);
        char path[MAX_PATH];
        // A failed item only marks the result and the loop goes on: if the second of three fails,
        // the first and third still go to the commit and the call returns -1.
        if (BuildRecordFilePath(folder, item->name, extension, defaultExtension, path) != 0
            || stage.Write(path, true, [item](FILE* s) { return item->Write(s); }) != 0)
            result = -1;
    }
    if (CommitJournaledSave(stage, projectPath, false) != 0)
        result = -1;
    return result;
}

} // namespace

int CProject::SaveAllTimelines(const char* extension)
{
    char folder[MAX_PATH];
    char project[MAX_PATH];
    if (GetTimelineFolder(folder) != 0 || GetProjectFilePath(project) != 0)
        return -1;
    return SaveRecordFiles(m_Timelines, folder, extension, ".Qdt", project);
}

int CProject::SaveAllRepositories(const char* extension)
{
    char folder[MAX_PATH];
    char project[MAX_PATH];
    if (GetRepositoryFolder(folder) != 0 || GetProjectFilePath(project) != 0)
        return -1;
    return SaveRecordFiles(m_Repositories, folder, extension, ".Qdr", project);
}

int CProject::LoadTimelines(const std::vector<std::string>& names, const char* folder, const char* extension)
{
    char own[MAX_PATH];
    std::string from;
    if (folder != nullptr) {
        from = FolderWithSeparator(folder);
    } else {
        if (GetTimelineFolder(own) != 0)
            return -1;
        from = own;
    }
    // The loader takes the list's outer lock itself.
    int result = LoadTimelineFiles(&m_Timelines, names, from.c_str(), extension);
    // Read back from the list instead of from names, so the header matches what was really loaded,
    // even when the loader reports a failure.
    m_Header.timelineCount = static_cast<uint32_t>(m_Timelines.GetCount());
    return result;
}

int CProject::LoadRepositories(const std::vector<std::string>& names, const char* folder, const char* extension)
{
    char own[MAX_PATH];
    std::string from;
    if (folder != nullptr) {
        from = FolderWithSeparator(folder);
    } else {
        if (GetRepositoryFolder(own) != 0)
            return -1;
        from = own;
    }
    int result = LoadRepositoryFiles(&m_Repositories, names, from.c_str(), extension);
    m_Header.repositoryCount = static_cast<uint32_t>(m_Repositories.GetCount());
    return result;
}

int CProject::AddTimeline(CTimeline* timeline)
{
    if (timeline == nullptr)
        return -1;
    {
        CLightLockHolder hold(m_Timelines.m_OuterLock);
        // The list owns the timeline from here on: removing it later deletes it, so the caller
        // must not.
        m_Timelines.Add(timeline);
        m_Header.timelineCount = static_cast<uint32_t>(m_Timelines.GetCount());
    }
    ++m_Modified;
    return 0;
}

int CProject::RemoveTimeline(const CTimeline* timeline, int8_t deleteFiles)
{
    if (timeline == nullptr)
        return -1;
    // The caller may pass the project's own timeline, which the removal
    // deletes: take what is needed of it first.
    int64_t id = timeline->id;
    std::string name = RECORD_TEXT(timeline->name);
    {
        CLightLockHolder hold(m_Timelines.m_OuterLock);
        m_Timelines.RemoveById(id);
        m_Header.timelineCount = static_cast<uint32_t>(m_Timelines.GetCount());
    }
    if (deleteFiles == 1) {
        char folder[MAX_PATH];
        // Files are deleted after the lock is released. A folder that cannot be resolved leaves
        // them on disk without failing the call.
        if (GetTimelineFolder(folder) == 0)
            DeleteTimelineFiles(folder, name.c_str());
    }
    ++m_Modified;
    return 0;
}

int CProject::MoveTimeline(int32_t from, int32_t to)
{
    {
        CLightLockHolder hold(m_Timelines.m_OuterLock);
        // Detach gives the timeline up without deleting it, so the same object can go back in. The
        // target index applies to the list already shortened by one: with A B C and from 0, a
        // target of 1 lies between B and C.
        CTimeline* timeline = m_Timelines.Detach(from);
        if (timeline == nullptr)
            return -1;
        m_Timelines.InsertAt(to, timeline);
    }
    ++m_Modified;
    return 0;
}

int CProject::MakeNewTimelineName(char* out, int32_t kind) const
{
    char folder[MAX_PATH];
    if (out == nullptr || GetTimelineFolder(folder) != 0)
        return -1;
    // The leading :: is needed: inside the class the plain name finds this method, which hides the
    // free function.
    return ::MakeNewTimelineName(folder, out, kind);
}

int CProject::MakeUniqueTimelineFileName(char* path) const
{
    char folder[MAX_PATH];
    if (path == nullptr || GetTimelineFolder(folder) != 0)
        return -1;
    return ::MakeUniqueTimelineFileName(folder, path);
}

bool CProject::TimelineNameExists(const char* path) const
{
    if (path == nullptr)
        return false;
    return ::TimelineNameExists(&m_Timelines, path);   // under the list's outer lock
}
