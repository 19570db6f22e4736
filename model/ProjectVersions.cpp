/*
 * Keeps snapshots of a project as folders below its Versions folder and deletes the files of a
 * snapshot or of a project folder. SaveVersion collects source and destination pairs, writes them
 * all through one CProjectSaveStage, and after the commit removes leftovers of an earlier snapshot
 * with the same name. DeleteVersionFiles turns a checked name into a folder and passes it to
 * DeleteProjectFiles. Copying, pruning and deleting share the three pattern tables below, so a
 * pattern added there changes all of them.
 */
#include "model/Project.h"

#include "model/FileEntryObjList.h"
#include "model/FileUtils.h"
#include "model/ProjectSaveStage.h"
#include "model/RecordText.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The project file itself is kept with the other files of a snapshot, or a
// version could never be opened again.
const char* const kProjectFilePatterns[] = {"*.qdpj", "*.mul", "*.bk*"};
// The backups (*.bk*) stand in all three tables because they lie beside the files they belong to,
// so each folder is scanned for its own.
const char* const kRepositoryFilePatterns[] = {"*.qdr", "*.bk*"};
const char* const kTimelineFilePatterns[] = {"*.qdt", "*.bk*"};

bool FolderExists(const std::string& folder)
{
    // The attribute call also succeeds for a plain file, so the directory bit has to be tested as
    // well.
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string WithoutTrailingSeparator(std::string folder)
{
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

// One file to copy, as two full paths. SaveVersion also uses it for the files already in a
// snapshot, and then reads only source.
struct VersionCopy {
    std::string source;
    std::string destination;
};

// The files of source (a folder ending in a backslash) that match the
// patterns, each with its path in target.
template <size_t N>
void AddMatchingFiles(const std::string& source, const std::string& target, const char* const (&patterns)[N],
                      std::vector<VersionCopy>* copies)
{
    for (const char* pattern : patterns) {
        FileEntryObjList files;
        // The scan gets the folder without its final backslash, while the destination is made by
        // plain joining, so target has to end in one.
        files.ScanFolder(WithoutTrailingSeparator(source).c_str(), pattern, SCAN_FILES, 0);
        for (int32_t i = 0; i < files.GetCount(); ++i) {
            const FileEntryObj* entry = files.GetAt(i);
            copies->push_back({GetRecordText(entry->m_FullPath, sizeof entry->m_FullPath),
                               target + GetRecordText(entry->m_Name, sizeof entry->m_Name)});
        }
    }
}

// The whole content of a file into a stream, every write checked.
int CopyInto(FILE* out, const std::string& source)
{
    FILE* in = OpenDataFile(source.c_str(), 1);
    if (in == nullptr)
        return -1;
    // Copying in 64 KB pieces keeps the memory use the same for a file of any size. The caller
    // owns out, so only in is closed here.
    char chunk[65536];
    int result = 0;
    for (size_t n; result == 0 && (n = fread(chunk, 1, sizeof chunk, in)) > 0;)
        if (fwrite(chunk, 1, n, out) != n)
            result = -1;
    // fread gives 0 at the end of the file and on a read error alike. Without this test a
    // half-read source would pass as a complete copy.
    if (ferror(in))
        result = -1;
    CloseDataFile(in);
    return result;
}

// Windows file names ignore case, so "Song.qdt" and "song.QDT" count as one file when leftovers
// are looked for.
bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string FileNameOf(const std::string& path) { return path.substr(FolderOfPath(path).size()); }

template <size_t N>
void DeleteMatchingFiles(const std::string& folder, const char* const (&patterns)[N])
{
    for (const char* pattern : patterns) {
        FileEntryObjList files;
        files.ScanFolder(WithoutTrailingSeparator(folder).c_str(), pattern, SCAN_FILES, 0);
        // The scan has finished before the first delete, so removing files does not disturb the
        // list. A file that cannot be deleted is passed over and the rest are still tried.
        for (int32_t i = 0; i < files.GetCount(); ++i)
            DeleteFileA(files.GetAt(i)->m_FullPath);
    }
}

} // namespace

// Gives the lowest free number, not the highest plus one: with Version1 and Version3 present the
// answer is 2. It only looks and reserves nothing, so the number holds until somebody creates that
// folder.
int32_t CProject::GetNextVersionNumber() const
{
    char versions[MAX_PATH];
    if (GetVersionsFolder(versions) != 0)
        return 1;
    for (int32_t number = 1; number < INT32_MAX; ++number) {
        char name[32];
        snprintf(name, sizeof name, "Version%d", number);
        if (!FolderExists(std::string(versions) + name))
            return number;
    }
    return INT32_MAX;
}

// Copies the project's files as they are on disk into the folder named by the header's version
// name. Saving again under the same name replaces that snapshot. Returns 0, or -1 when the name, a
// folder, a copy or the commit fails.
int CProject::SaveVersion()
{
    std::string name = RECORD_TEXT(m_Header.versionName);
    if (name.empty()) {
        char numbered[32];
        snprintf(numbered, sizeof numbered, "Version%d", GetNextVersionNumber());
        // The generated name is put back into the header, so a later save with the same header
        // goes to the same folder instead of taking a new number.
        SetRecordText(m_Header.versionName, sizeof m_Header.versionName, numbered);
        name = numbered;
    }
    // The name comes from the project file: it must stay inside Versions.
    if (!IsSafeFileBaseName(name.c_str()))
        return -1;
    char versions[MAX_PATH];
    char projectFolder[MAX_PATH];
    char repositoryFolder[MAX_PATH];
    char timelineFolder[MAX_PATH];
    if (GetVersionsFolder(versions) != 0 || GetProjectFolder(projectFolder) != 0
        || GetRepositoryFolder(repositoryFolder) != 0 || GetTimelineFolder(timelineFolder) != 0)
        return -1;
    std::string target = std::string(versions) + name + "\\";
    // The longest subfolder, Database\Repository\, adds 20 characters, and the margin of 32 covers
    // it. With MAX_PATH at 260 a target of 227 characters passes and one of 228 is refused, before
    // any folder is made.
    if (target.size() + 32 >= MAX_PATH)
        return -1;
    // CreateDirectoryA makes one level per call, so parents come before children. The results are
    // ignored because the call also fails for a folder that already exists, which is normal when a
    // version is saved again.
    CreateDirectoryA(versions, nullptr);
    CreateDirectoryA(target.c_str(), nullptr);
    CreateDirectoryA((target + "Database\\").c_str(), nullptr);
    CreateDirectoryA((target + "Database\\Repository\\").c_str(), nullptr);
    CreateDirectoryA((target + "Database\\Timeline\\").c_str(), nullptr);
    std::vector<VersionCopy> copies;
    AddMatchingFiles(projectFolder, target, kProjectFilePatterns, &copies);
    AddMatchingFiles(repositoryFolder, target + "Database\\Repository\\", kRepositoryFilePatterns, &copies);
    AddMatchingFiles(timelineFolder, target + "Database\\Timeline\\", kTimelineFilePatterns, &copies);

    // Written like every other file of the project: each beside its place,
    // checked and synced, and put in place only when all were written, so a
    // full disk leaves the version before as it was.
    CProjectSaveStage stage;
    for (const VersionCopy& copy : copies)
        if (stage.Write(copy.destination.c_str(), false, [&](FILE* out) { return CopyInto(out, copy.source); }) != 0)
            return -1;   // the stage's destructor deletes what it wrote
    if (stage.Commit() != 0)
        return -1;
    // Files of the version before that this one no longer has.
    std::vector<VersionCopy> before;
    // This scan runs after the commit, so it finds the new files along with the old ones, and each
    // has to be compared with the copies. Only the source paths of this list are used.
    AddMatchingFiles(target, target, kProjectFilePatterns, &before);
    AddMatchingFiles(target + "Database\\Repository\\", target, kRepositoryFilePatterns, &before);
    AddMatchingFiles(target + "Database\\Timeline\\", target, kTimelineFilePatterns, &before);
    for (const VersionCopy& old : before) {
        bool kept = false;
        // Name and folder must both match. A backup of the same name can lie in both Repository
        // and Timeline, and comparing names alone would keep a stale one because of its namesake.
        for (const VersionCopy& copy : copies)
            kept |= SameName(FileNameOf(copy.destination), FileNameOf(old.source))
                && SameName(FolderOfPath(copy.destination), FolderOfPath(old.source));
        if (!kept)
            DeleteFileA(old.source.c_str());
    }
    return 0;
}

// The name is checked before it becomes part of a path, so it cannot point the delete at another
// folder. A version whose folder does not exist counts as deleted and gives 0.
int CProject::DeleteVersionFiles(const char* name, int8_t removeFolders)
{
    if (name == nullptr || !IsSafeFileBaseName(name))
        return -1;
    char versions[MAX_PATH];
    if (GetVersionsFolder(versions) != 0)
        return -1;
    std::string folder = std::string(versions) + name + "\\";
    if (FolderExists(folder))
        DeleteProjectFiles(folder.c_str(), removeFolders);
    return 0;
}

// Deletes only files that match the pattern tables. The result is 0 even if single files or
// folders could not be removed; -1 means a null or empty folder.
int CProject::DeleteProjectFiles(const char* folder, int8_t removeFolders)
{
    if (folder == nullptr)
        return -1;
    std::string base = folder;
    if (base.empty())
        return -1;
    if (base.back() != '\\' && base.back() != '/')
        base += "\\";
    if (!FolderExists(base))
        return 0;
    DeleteMatchingFiles(base, kProjectFilePatterns);
    std::string repositories = base + "Database\\Repository\\";
    DeleteMatchingFiles(repositories, kRepositoryFilePatterns);
    if (removeFolders)
        RemoveDirectoryA(repositories.c_str());
    std::string timelines = base + "Database\\Timeline\\";
    DeleteMatchingFiles(timelines, kTimelineFilePatterns);
    // RemoveDirectoryA removes only empty folders, so the order runs from the inside out:
    // Repository, Timeline, Database, then the base. A folder that still holds some other file
    // stays, and so do its parents.
    if (removeFolders) {
        RemoveDirectoryA(timelines.c_str());
        RemoveDirectoryA((base + "Database\\").c_str());
        RemoveDirectoryA(base.c_str());
    }
    return 0;
}
