#pragma once
// Offline clips given their media again from another folder, clips opened in
// the desktop's application for their media, and the media caches of clips
// made to read their files again.

#include "model/ComponentList.h"

#include <functional>
#include <string>
#include <vector>

constexpr const char* kRestoreUndoLabel = "Restore Virtual Clip";
constexpr const char* kLastRestoreFolderValue = "lastVirtualClipPath";

enum : int32_t {
    RESTORE_RETRY = 0,
    RESTORE_SKIP_THIS = 1,
    RESTORE_SKIP_ALL = 2,
};

// folder + name with one separator between them.
std::string JoinFolderAndName(const std::string& folder, const std::string& name);
// The last restore folder; the user's home folder when none is stored.
std::string ReadLastRestoreFolder();
bool StoreLastRestoreFolder(const std::string& folder);

// The dialog's part of a restore: shown with the clip's path, the folder, the
// file name and the choice; answers IDOK (folder, name and choice then hold
// what the user confirmed) or the dialog's other result.
struct RestoreQuestion {
    std::string currentPath;
    std::string folder;
    std::string name;
    int32_t choice = RESTORE_RETRY;
};
using RestoreAsk = std::function<int(RestoreQuestion*)>;

// Walks the candidates in order: a clip whose file exists is restored as it
// is, one whose file is in the last restore folder gets that path, and for
// the others the user is asked (again while Retry names no file). restored
// receives copies of the clips with a valid path. Answers IDOK when the run
// ended normally, the dialog's result when it was cancelled, -1 for a
// missing list.
int RestoreVirtualClips(CComponentList* candidates, CComponentList* restored, const RestoreAsk& ask);

// Appends copies of the listed clips that are offline (their media file is
// missing) and sorts the whole list by media path.
void CollectOfflineClips(CComponentList* clips, CComponentList* offline);

enum : int32_t {
    EXTERNAL_OPEN_STARTED = 0,
    EXTERNAL_OPEN_NO_FILE = 1,      // no media path, or no such file
    EXTERNAL_OPEN_REFUSED = 2,      // a program or a folder: never started
    EXTERNAL_OPEN_DECLINED = 3,     // the user answered No
    EXTERNAL_OPEN_FAILED = 4,       // the desktop's URL service did not start
};

// Hands an existing, non-executable media file to the desktop's URL service
// once confirm (asked with the path) says yes. *process receives the
// opener's handle when it started (the caller closes it).
int OpenMediaExternally(const char* mediaPath, const std::function<bool(const std::string&)>& confirm,
                        HANDLE* process);

// The distinct media paths (exact comparison, first come first) of the
// listed clips of one type.
std::vector<std::string> DistinctMediaPaths(CComponentList* clips, int32_t type);
