/*
 * Maps timelines and repositories to files named after them, and finds free names for new ones.
 * The public load and save functions are thin wrappers that give the templates SaveAll, LoadOne
 * and LoadAll a record type and a default extension. Paths for records come from
 * BuildRecordFilePath, which refuses names that could leave the folder. LoadAll also has to deal
 * with bad input: it sets unreadable files aside with KeepAside and renames records through
 * SafeNameFor. Saving and loading whole lists hold the list's outer lock throughout.
 */
#include "model/RecordFiles.h"

#include "model/FileUtils.h"
#include "model/RecordText.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* ExtensionOr(const char* ext, const char* fallback)
{
    return ext != nullptr && ext[0] != 0 ? ext : fallback;
}

// The base name of a path: no folder, no extension.
std::string BaseNameOf(const char* path)
{
    char name[MAX_PATH];
    ExtractFileName(path, name);
    StripExtension(name);
    return name;
}

// Record is named by the caller and List is deduced. One failed record sets the result to -1 but
// does not end the loop, so the others still reach the disk.
template <class Record, class List>
int SaveAll(List* list, const char* folder, const char* ext, const char* defaultExt)
{
    if (list == nullptr || folder == nullptr)
        return -1;
    CLightLockHolder hold(list->m_OuterLock);
    int result = 0;
    for (int32_t i = 0, n = list->GetCount(); i < n; ++i) {
        Record* record = list->GetAt(i);
        if (record == nullptr)
            continue;
        char path[MAX_PATH];
        const std::string name = RECORD_TEXT(record->name);
        // The path is built first, and a name that gives no valid path skips the write.
        if (BuildRecordFilePath(folder, name.c_str(), ext, defaultExt, path) != 0 || record->WriteFile(path) != 0)
            result = -1;
    }
    return result;
}

// Keeps a missing file apart from a damaged one, so the caller can treat the two differently. The
// existence test has to come before ReadFile, whose failure is reported as RECORD_FILE_FAILED.
template <class Record>
int LoadOne(const char* folder, const char* name, const char* ext, const char* defaultExt, Record* out)
{
    if (out == nullptr)
        return RECORD_FILE_FAILED;
    char path[MAX_PATH];
    if (BuildRecordFilePath(folder, name, ext, defaultExt, path) != 0)
        return RECORD_FILE_FAILED;
    if (!FileExists(path))
        return RECORD_FILE_MISSING;
    return out->ReadFile(path) == 0 ? RECORD_FILE_OK : RECORD_FILE_FAILED;
}

// A file that cannot be read is moved aside under a name no save uses, so
// that nothing overwrites it; the answer is that name, or empty when it
// could not be moved.
std::string KeepAside(const char* path)
{
    for (int number = 1; number < 1000; ++number) {
        char aside[MAX_PATH];
        // The first try has no number and the second starts at 2: "A.Qdt.unreadable", then
        // "A.Qdt.unreadable2". A name too long for the buffer ends the search, as later ones are
        // no shorter.
        const int n = number == 1 ? snprintf(aside, sizeof aside, "%s.unreadable", path)
                                  : snprintf(aside, sizeof aside, "%s.unreadable%d", path, number);
        if (n < 0 || n >= static_cast<int>(sizeof aside))
            return {};
        // With flags 0 the move does not replace an existing file, so an earlier kept file
        // survives even if it appears between the test and the move.
        if (GetFileAttributesA(aside) == INVALID_FILE_ATTRIBUTES)
            return MoveFileExA(path, aside, 0) ? std::string(aside) : std::string();
    }
    return {};
}

// The stored name with every character that could lead a path out of its
// folder replaced; numbered until no other record of the list and no other
// file of the folder has it.
template <class List>
std::string SafeNameFor(const std::string& stored, const std::string& fileName, const List* list,
                        const char* folder, const char* ext, const char* defaultExt, const char* loadedPath)
{
    const std::string base = MakeSafeRecordName(stored, fileName);
    // The first try is the bare name, then _1, _2 and so on up to _999. A stored "a\b" becomes
    // "a_b", or "a_b_1" if that is taken.
    for (int number = 0; number < 1000; ++number) {
        const std::string name = number == 0 ? base : base + "_" + std::to_string(number);
        bool taken = false;
        // The list holds just the records loaded so far; the one being named is added afterwards
        // and cannot clash with itself.
        for (int32_t i = 0, n = list->GetCount(); i < n && !taken; ++i)
            taken = strcasecmp(RECORD_TEXT(list->GetAt(i)->name).c_str(), name.c_str()) == 0;
        char path[MAX_PATH];
        if (taken || BuildRecordFilePath(folder, name.c_str(), ext, defaultExt, path) != 0)
            continue;
        // The file the record was read from does not count as taken, since the record may keep its
        // own file.
        if (!FileExists(path) || strcasecmp(path, loadedPath) == 0)
            return name;
    }
    // The name the file was loaded under has already given a valid path, so it serves as the last
    // resort.
    return fileName;
}

// Fills the list in the order of names. Problems with single files are shown to the user and do
// not change the result, so 0 does not mean that every name was loaded.
template <class Record, class List>
int LoadAll(List* list, const std::vector<std::string>& names, const char* folder, const char* ext,
            const char* defaultExt, bool reportMissing, const char* kind)
{
    if (list == nullptr)
        return -1;
    CLightLockHolder hold(list->m_OuterLock);
    // The old records go before anything is read, so an empty names list leaves an empty list.
    list->RemoveAll();
    for (const std::string& name : names) {
        auto record = std::make_unique<Record>();
        SetRecordText(record->name, sizeof record->name, name.c_str());
        char path[MAX_PATH];
        std::string text;
        if (BuildRecordFilePath(folder, name.c_str(), ext, defaultExt, path) != 0) {
            text = std::string(kind) + " \"" + name + "\" cannot be loaded: its name is not a valid file name.";
        } else if (!FileExists(path)) {
            if (reportMissing)
                text = std::string("File: ") + path + " Not Found!";
        } else if (record->ReadFile(path) != 0) {
            // Left out: saved back it would overwrite the file with an empty one.
            const std::string aside = KeepAside(path);
            text = std::string(kind) + " \"" + name + "\" could not be read from " + path
                + ".\r\nThe project opens without it; "
                + (aside.empty() ? std::string("its file was left as it is.") : "its file was kept as " + aside + ".");
        } else {
            // The name inside the file can differ from the one it was opened by, so it needs its
            // own check before a later save builds a path from it.
            const std::string stored = RECORD_TEXT(record->name);
            if (!IsSafeFileBaseName(stored.c_str())) {
                const std::string safe = SafeNameFor(stored, name, list, folder, ext, defaultExt, path);
                SetRecordText(record->name, sizeof record->name, safe.c_str());
                text = std::string(kind) + " \"" + stored + "\" of " + path
                    + " has a name that is not a valid file name.\r\nIt was renamed \"" + safe + "\".";
            }
            // The list takes over the record here. On the other branches the unique_ptr still owns
            // it and frees it at the end of the pass.
            list->Add(record.release());
        }
        if (!text.empty())
            MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    }
    return 0;
}

} // namespace

std::string MakeSafeRecordName(const std::string& name, const std::string& fallback)
{
    std::string base = name;
    for (char& c : base)
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (base.size() > 200)
        base.resize(200);
    // Replacing characters does not cure names such as "..", so the result is checked again. The
    // fallback is returned unchecked and must be valid already.
    return IsSafeFileBaseName(base.c_str()) ? base : fallback;
}

// out needs room for MAX_PATH characters. It is emptied first, so a refused name leaves an empty
// text there and not an old path.
int BuildRecordFilePath(const char* folder, const char* name, const char* ext, const char* defaultExt, char* out)
{
    if (out == nullptr)
        return -1;
    out[0] = 0;
    if (folder == nullptr || !IsSafeFileBaseName(name))
        return -1;
    const char* extension = ExtensionOr(ext, defaultExt != nullptr ? defaultExt : "");
    // The extension is joined to the path too, so a separator in it could lead out of the folder
    // just as one in the name could.
    if (strchr(extension, '\\') != nullptr || strchr(extension, '/') != nullptr)
        return -1;
    return JoinPath(out, MAX_PATH, folder, name, extension);
}

int SaveTimelineFiles(CTimelineList* list, const char* folder, const char* ext)
{
    return SaveAll<CTimeline>(list, folder, ext, ".Qdt");
}

int SaveRepositoryFiles(CRepositoryList* list, const char* folder, const char* ext)
{
    return SaveAll<CRepository>(list, folder, ext, ".Qdr");
}

int LoadTimelineFile(const char* folder, const char* name, const char* ext, CTimeline* out)
{
    return LoadOne(folder, name, ext, ".Qdt", out);
}

int LoadRepositoryFile(const char* folder, const char* name, const char* ext, CRepository* out)
{
    return LoadOne(folder, name, ext, ".Qdr", out);
}

int LoadTimelineFiles(CTimelineList* list, const std::vector<std::string>& names, const char* folder, const char* ext)
{
    return LoadAll<CTimeline>(list, names, folder, ext, ".Qdt", true, "Timeline");
}

int LoadRepositoryFiles(CRepositoryList* list, const std::vector<std::string>& names, const char* folder, const char* ext)
{
    return LoadAll<CRepository>(list, names, folder, ext, ".Qdr", false, "Repository");
}

// Takes the first gap: with Timeline1 and Timeline3 on disk it gives "Timeline2". out gets the
// bare name without folder or extension, at most 14 characters and a terminator. No file is
// created, so a second call before saving gives the same name.
int MakeNewTimelineName(const char* folder, char* out, int32_t kind)
{
    if (out == nullptr || folder == nullptr)
        return -1;
    const char* format = kind == 20 ? "Replay%d" : "Timeline%d";
    for (int number = 1; number < 1000000; ++number) {
        char name[64];
        snprintf(name, sizeof name, format, number);
        char path[MAX_PATH];
        if (BuildRecordFilePath(folder, name, ".Qdt", ".Qdt", path) != 0)
            return -1;
        if (!FileExists(path)) {
            strcpy(out, name);
            return 0;
        }
    }
    return -1;
}

int MakeUniqueTimelineFileName(const char* folder, char* path)
{
    if (path == nullptr || folder == nullptr)
        return -1;
    const std::string name = BaseNameOf(path);
    char candidate[MAX_PATH];
    if (BuildRecordFilePath(folder, name.c_str(), ".Qdt", ".Qdt", candidate) != 0)
        return -1;
    if (!FileExists(candidate)) {
        strcpy(path, candidate);
        return 0;
    }
    for (int number = 1; number < 1000000; ++number) {
        char numbered[MAX_PATH];
        // The folder is joined without a separator, so it must end in a backslash.
        const int n = snprintf(numbered, sizeof numbered, "%s%s_%d%s", folder, name.c_str(), number, ".Qdt");
        if (n < 0 || n >= static_cast<int>(sizeof numbered))
            return -1;
        if (!FileExists(numbered)) {
            strcpy(path, numbered);
            return 1;
        }
    }
    return -1;
}

bool TimelineNameExists(const CTimelineList* list, const char* path)
{
    if (list == nullptr || path == nullptr)
        return false;
    const std::string name = BaseNameOf(path);
    // The lock is held until the function returns, so the answer can be out of date once the
    // caller has it.
    CLightLockHolder hold(list->m_OuterLock);
    for (int32_t i = 0, n = list->GetCount(); i < n; ++i) {
        const CTimeline* timeline = list->GetAt(i);
        if (timeline != nullptr && strcasecmp(RECORD_TEXT(timeline->name).c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

int DeleteTimelineFiles(const char* folder, const char* name)
{
    for (const char* ext : {".Qdt", ".Bk1", ".Bk2"}) {
        char path[MAX_PATH];
        // The three extensions are equally long, so a name or path that is refused is refused on
        // the first pass, before anything is deleted. A missing backup is no error.
        if (BuildRecordFilePath(folder, name, ext, ext, path) != 0)
            return -1;
        DeleteFileA(path);
    }
    return 0;
}
