/*
 * Finds the reason to show after a project failed to open or save by examining the file system
 * afterwards, and finds a backup to offer. Paths come in stored form and are mapped to host paths
 * for each system call.
 */
#include "app/ProjectMessages.h"

#include "platform/ui/Mfc.h"
#include "platform/win32/Path.h"
#include "res/resource.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}
}  // namespace

std::string OpenFailureReason(const char* storedPath)
{
    const std::string host = MapToHostPath(storedPath ? storedPath : "");
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0)
        return std::strerror(errno);
    // A folder is tested for on its own, since opening one for reading can succeed.
    if (S_ISDIR(st.st_mode))
        return Text(IDS_REASON_FOLDER);
    if (FILE* file = std::fopen(host.c_str(), "rb"))
        std::fclose(file);
    else
        return std::strerror(errno);
    return Text(IDS_REASON_NOT_A_PROJECT);
}

std::string SaveFailureReason(const char* storedPath, int error)
{
    if (error != 0)
        return std::strerror(error);
    // The nearest folder that exists is where the files would have gone.
    fs::path folder = fs::path(MapToHostPath(storedPath ? storedPath : "")).parent_path();
    std::error_code ec;
    // For /a/b/show.x with only /a present this stops at /a; the root is its own parent, which
    // ends the loop.
    while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0)
        return std::strerror(ENOSPC);
    if (::access(folder.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return Text(IDS_REASON_NOT_WRITTEN);
}

std::string BackupBeside(const char* storedPath)
{
    const std::string path = storedPath ? storedPath : "";
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder name, as in dir.x/show, so the file has
    // no extension to replace.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    const std::string backup = path.substr(0, dot) + ".Bk1";
    // A file that is itself the .Bk1 has no other backup to offer.
    if (strcasecmp(backup.c_str(), path.c_str()) == 0)
        return "";
    struct stat st {};
    if (::stat(MapToHostPath(backup.c_str()).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    return backup;
}
