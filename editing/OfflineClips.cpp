/*
 * Finds media files again for clips that lost them, gathers offline clips, opens a media file in
 * another program and lists the distinct paths in use. RestoreVirtualClips tries a clip's own
 * path, then its file name in the last used folder, and only then asks; the answered folder serves
 * the following clips and is kept in the registry for the next run. Result lists receive new clip
 * objects, not the pointers of the source list.
 */
#include "editing/OfflineClips.h"

#include "editing/OfflineMedia.h"
#include "model/FileUtils.h"
#include "model/RecordText.h"
#include "model/RegistryHelper.h"
#include "platform/win32/Path.h"

#include <cstdlib>
#include <cstring>

namespace {

// One helper serves the whole process; its base key is set again on each call.
CRegistryHelper& RestoreRegistry()
{
    static CRegistryHelper helper;
    helper.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return helper;
}

// The length is bounded by the field, so a path that fills it without a closing zero is not read
// past its end.
std::string PathOf(const CComponent& clip)
{
    return std::string(clip.mediaPath, strnlen(clip.mediaPath, sizeof clip.mediaPath));
}

// A path without a separator is returned whole; one that ends with a separator gives an empty
// name.
std::string FileNameOf(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

CComponent* CopyOf(const CComponent& clip)
{
    auto* copy = new CComponent;
    *copy = clip;
    return copy;
}

// A path that names an existing file (not a folder) and fits the clip's field.
bool UsablePath(const std::string& path, const CComponent& clip)
{
    // A path as long as the field is refused too, since the closing zero needs a byte.
    if (path.empty() || path.size() >= sizeof clip.mediaPath || !FileExists(path.c_str()))
        return false;
    const DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

std::string JoinFolderAndName(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + "\\" + name;
}

// Until a folder has been stored, the fallback is HOME in its stored form, or a lone backslash
// when HOME is unset or empty.
std::string ReadLastRestoreFolder()
{
    const char* home = std::getenv("HOME");
    CString fallback = home != nullptr && *home != 0 ? HostToStoredPath(home).c_str() : "\\";
    CString folder;
    RestoreRegistry().GetString("Tessaro", kLastRestoreFolderValue, fallback, folder);
    return std::string(static_cast<const char*>(folder));
}

bool StoreLastRestoreFolder(const std::string& folder)
{
    return RestoreRegistry().SetString("Tessaro", kLastRestoreFolderValue, folder.c_str());
}

// Answers -1 for a null list, IDOK when the walk ends, or the answer that stopped it. On such a
// stop, clips already added stay in restored and repaired paths stay in the candidates. The
// candidates remain locked while ask runs.
int RestoreVirtualClips(CComponentList* candidates, CComponentList* restored, const RestoreAsk& ask)
{
    if (candidates == nullptr || restored == nullptr)
        return -1;
    std::string folder = ReadLastRestoreFolder();
    int result = IDOK;
    CLightLockHolder hold(candidates->m_OuterLock);
    bool skipAll = false;
    for (int32_t i = 0; i < candidates->GetCount() && !skipAll; ++i) {
        CComponent* clip = candidates->GetAt(i);
        const std::string path = PathOf(*clip);
        // A clip without a media path has nothing to look for and does not reach restored.
        if (path.empty())
            continue;
        if (UsablePath(path, *clip)) {
            restored->Add(CopyOf(*clip));
            continue;
        }
        const std::string name = FileNameOf(path);
        if (const std::string found = JoinFolderAndName(folder, name); UsablePath(found, *clip)) {
            // The candidate itself is repaired before it is copied, so both lists carry the new
            // path.
            SetRecordText(clip->mediaPath, sizeof clip->mediaPath, found.c_str());
            restored->Add(CopyOf(*clip));
            continue;
        }
        // Made once per clip, outside the loop, so a retry shows the folder and name as last
        // answered.
        RestoreQuestion question;
        question.currentPath = path;
        question.folder = folder;
        question.name = name;
        for (;;) {
            // Without a callback the first clip that needs a question ends the walk as a cancel.
            const int answer = ask ? ask(&question) : IDCANCEL;
            if (answer != IDOK)
                return answer;
            // Adopted even when the file is not found there. After an answer of "D:\Footage", a
            // later clip "E:\Old\b.mov" whose file is gone is tried as "D:\Footage\b.mov" before
            // anyone is asked.
            folder = question.folder;
            StoreLastRestoreFolder(folder);
            const std::string typed = JoinFolderAndName(question.folder, question.name);
            if (UsablePath(typed, *clip)) {
                SetRecordText(clip->mediaPath, sizeof clip->mediaPath, typed.c_str());
                restored->Add(CopyOf(*clip));
                // The found clip still counts; the choice only ends the walk, and clips after it
                // are not examined.
                skipAll = question.choice == RESTORE_SKIP_ALL;
                break;
            }
            if (question.choice == RESTORE_RETRY)
                continue;
            // Any choice but retry leaves this clip out of restored.
            skipAll = question.choice == RESTORE_SKIP_ALL;
            break;
        }
    }
    return result;
}

// The offline flags are refreshed first, since the selection below relies on them. Entries already
// in offline stay and are sorted along with the new ones.
void CollectOfflineClips(CComponentList* clips, CComponentList* offline)
{
    if (clips == nullptr || offline == nullptr)
        return;
    MarkOfflineComponents(clips);
    {
        CLightLockHolder hold(clips->m_OuterLock);
        for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i)
            if (clip->offline != 0)
                offline->Add(CopyOf(*clip));
    }
    CLightLockHolder hold(offline->m_OuterLock);
    offline->Sort(0, 0);
}

// The path is checked before confirm is called, so nobody is asked about a missing file or a
// folder. Without a callback the answer is a refusal to open.
int OpenMediaExternally(const char* mediaPath, const std::function<bool(const std::string&)>& confirm,
                        HANDLE* process)
{
    if (process != nullptr)
        *process = nullptr;
    const std::string path = mediaPath != nullptr ? mediaPath : "";
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EXTERNAL_OPEN_NO_FILE;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EXTERNAL_OPEN_REFUSED;
    if (!confirm || !confirm(path))
        return EXTERNAL_OPEN_DECLINED;
    SHELLEXECUTEINFO info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    // Asks the shell to hand back a process handle, which then has to be closed by someone; it can
    // be null even after a successful start.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = path.c_str();
    info.nShow = 1;   // shown normally
    if (!ShellExecuteEx(&info))
        return GetLastError() == ERROR_ACCESS_DENIED ? EXTERNAL_OPEN_REFUSED : EXTERNAL_OPEN_FAILED;
    // The caller takes over the handle when it passed a place for it; otherwise it is closed here
    // so that it does not leak.
    if (process != nullptr)
        *process = info.hProcess;
    else if (info.hProcess != nullptr)
        CloseHandle(info.hProcess);
    return EXTERNAL_OPEN_STARTED;
}

// Keeps the order of first appearance: a, b, a gives a, b. The comparison is exact, so paths that
// differ only in case are both listed, and clips without a path share one empty entry.
std::vector<std::string> DistinctMediaPaths(CComponentList* clips, int32_t type)
{
    std::vector<std::string> paths;
    if (clips == nullptr)
        return paths;
    CLightLockHolder hold(clips->m_OuterLock);
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i) {
        if (clip->type != type)
            continue;
        const std::string path = PathOf(*clip);
        bool seen = false;
        for (const std::string& earlier : paths)
            seen = seen || earlier == path;
        if (!seen)
            paths.push_back(path);
    }
    return paths;
}
