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
        if (BuildRecordFilePath(folder, name.c_str(), ext, defaultExt, path) != 0 || record->WriteFile(path) != 0)
            result = -1;
    }
    return result;
}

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

template <class Record, class List>
int LoadAll(List* list, const std::vector<std::string>& names, const char* folder, const char* ext,
            const char* defaultExt, bool reportMissing)
{
    if (list == nullptr)
        return -1;
    CLightLockHolder hold(list->m_OuterLock);
    list->RemoveAll();
    for (const std::string& name : names) {
        auto record = std::make_unique<Record>();
        SetRecordText(record->name, sizeof record->name, name.c_str());
        const int result = LoadOne(folder, name.c_str(), ext, defaultExt, record.get());
        if (result == RECORD_FILE_MISSING && reportMissing) {
            char path[MAX_PATH];
            BuildRecordFilePath(folder, name.c_str(), ext, defaultExt, path);
            char text[MAX_PATH + 32];
            snprintf(text, sizeof text, "File: %s Not Found!", path);
            MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
        }
        // A record whose file is missing or damaged is left out: saved back
        // it would overwrite the file with an empty one.
        if (result == RECORD_FILE_OK)
            list->Add(record.release());
    }
    return 0;
}

} // namespace

int BuildRecordFilePath(const char* folder, const char* name, const char* ext, const char* defaultExt, char* out)
{
    if (out == nullptr)
        return -1;
    out[0] = 0;
    if (folder == nullptr || !IsSafeFileBaseName(name))
        return -1;
    const char* extension = ExtensionOr(ext, defaultExt != nullptr ? defaultExt : "");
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
    return LoadAll<CTimeline>(list, names, folder, ext, ".Qdt", true);
}

int LoadRepositoryFiles(CRepositoryList* list, const std::vector<std::string>& names, const char* folder, const char* ext)
{
    return LoadAll<CRepository>(list, names, folder, ext, ".Qdr", false);
}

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
        if (BuildRecordFilePath(folder, name, ext, ext, path) != 0)
            return -1;
        DeleteFileA(path);
    }
    return 0;
}
