#pragma once
#include "model/RepositoryList.h"
#include "model/TimelineList.h"

#include <cstdint>
#include <string>
#include <vector>

// The timeline (".Qdt") and repository (".Qdr") files of a project's folders.
// The project's own operations stand on these.

// folder (ending in a backslash) + name + ext (".Qdt" when null or empty);
// -1 when the name is not a plain file name or the path does not fit.
int BuildRecordFilePath(const char* folder, const char* name, const char* ext,
                        const char* defaultExt, char* out);

// The name with every character that could lead a path out of its folder
// replaced by "_" and cut to 200 characters; fallback when nothing usable
// is left ("", ".", "..").
std::string MakeSafeRecordName(const std::string& name, const std::string& fallback);

// Saves every timeline (repository) as its own file with the backup rotation;
// -1 when any one could not be saved (the others are still saved, and each
// failed file keeps its previous content).
int SaveTimelineFiles(CTimelineList* list, const char* folder, const char* ext);
int SaveRepositoryFiles(CRepositoryList* list, const char* folder, const char* ext);

enum : int32_t {
    RECORD_FILE_OK = 0,
    RECORD_FILE_FAILED = -1,       // unsafe name, unreadable or damaged file
    RECORD_FILE_MISSING = -2,
};

// Reads one file into out; RECORD_FILE_*.
int LoadTimelineFile(const char* folder, const char* name, const char* ext, CTimeline* out);
int LoadRepositoryFile(const char* folder, const char* name, const char* ext, CRepository* out);

// Replaces the list by the named timelines; a missing file is reported with
// "File: %s Not Found!" and skipped (repositories: skipped without a message).
// A file that cannot be read at all is reported by name and left out, and
// moved aside (name + ".unreadable") so no save overwrites it. A stored name
// that is no safe file name is replaced by one derived from it, with a
// message. 0; -1 for null.
int LoadTimelineFiles(CTimelineList* list, const std::vector<std::string>& names,
                      const char* folder, const char* ext);
int LoadRepositoryFiles(CRepositoryList* list, const std::vector<std::string>& names,
                        const char* folder, const char* ext);

// The first "Timeline%d" ("Replay%d" for kind 20) without a file in folder.
int MakeNewTimelineName(const char* folder, char* out, int32_t kind);
// folder + the path's base name + ".Qdt", with "_N" added until free;
// 1 when a number was added, 0 when not, -1 for null.
int MakeUniqueTimelineFileName(const char* folder, char* path);
// Whether a timeline of the list has the path's base name (case ignored).
bool TimelineNameExists(const CTimelineList* list, const char* path);
// Deletes folder + name + ".Qdt", ".Bk1" and ".Bk2"; -1 for an unsafe name.
int DeleteTimelineFiles(const char* folder, const char* name);
