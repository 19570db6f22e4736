/*
 * Lists folders by Windows wildcard patterns. FindFirstFileA splits the pattern into folder and
 * name, reads the whole folder, keeps the matching names, sorts them and stores their descriptions
 * in a FindObject behind a handle. FindNextFileA then walks that stored list, so files made or
 * deleted after the first call do not change a listing under way. FindClose gives the handle back.
 */
#include "platform/win32/File.h"

#include "platform/win32/FileError.h"
#include "platform/win32/KernelObject.h"
#include "platform/win32/Path.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Matches the whole name. For "a*b" on "acbb" the star first takes nothing, then "c"; the "b" now
// matches but the pattern ends too early, so the star takes "cb" and the last "b" ends both.
bool MatchFrom(const char* p, const char* n) {
    // Iterative '*' matching with one backtrack point: linear enough for file names.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '?' || (*p && *p != '*' && std::tolower(static_cast<unsigned char>(*p)) ==
                                                   std::tolower(static_cast<unsigned char>(*n)))) {
            ++p;
            ++n;
        } else if (*p == '*') {
            star = p++;
            resume = n;
        } else if (star) {
            // A mismatch after a star: the star takes one more character and the pattern restarts
            // just behind it.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // Pattern text left over means the name was too short: "a?" does not match "a".
    return *p == 0;
}

FILETIME ToFileTime(const timespec& t) {
    constexpr int64_t kEpochOffset = 11644473600LL;
    // FILETIME counts steps of 100 ns from 1601, timespec counts from 1970, and the offset is the
    // seconds between them. Zero seconds and 250 ns become 116444736000000002.
    uint64_t value = static_cast<uint64_t>(t.tv_sec + kEpochOffset) * 10000000ULL + static_cast<uint64_t>(t.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// The finished listing and the index of the entry that the next FindNextFileA call hands out.
class FindObject : public win32::KernelObject {
public:
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

bool Describe(const std::string& folder, const std::string& name, WIN32_FIND_DATAA& data) {
    // The name and its terminator must fit in cFileName; a longer one is left out of the listing
    // rather than cut.
    if (name.size() >= MAX_PATH) return false;
    const std::string host = folder == "/" ? "/" + name : folder + "/" + name;
    struct stat st;
    // stat follows links. For a link whose target is missing lstat describes the link itself, so
    // it is still listed.
    if (::stat(host.c_str(), &st) != 0 && ::lstat(host.c_str(), &st) != 0) return false;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = win32::HostFileAttributes(host, name.c_str(), st);
    // stat gives no creation time, so the inode's change time fills the field. It also moves when
    // permissions or the name change.
    data.ftCreationTime = ToFileTime(st.st_ctim);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    // 5368709120 bytes are stored as high 1 and low 1073741824.
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

bool MatchesWildcard(const char* pattern, const char* name) {
    if (!pattern || !name) return false;
    if (MatchFrom(pattern, name)) return true;
    size_t length = std::strlen(pattern);
    bool nameHasDot = std::strchr(name, '.') != nullptr;
    // "x.*" also matches "x", and "*." matches names without an extension.
    if (length >= 2 && std::strcmp(pattern + length - 2, ".*") == 0 && !nameHasDot)
        return MatchFrom(std::string(pattern, length - 2).c_str(), name);
    // "*." on "README" fails the plain match for want of a dot; without its last character the
    // pattern is "*", which matches.
    if (length >= 1 && pattern[length - 1] == '.' && !nameHasDot)
        return MatchFrom(std::string(pattern, length - 1).c_str(), name);
    return false;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !*pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string text(pattern);
    size_t cut = text.find_last_of("\\/");
    // The separator stays with the folder, so "\*.txt" gives "\" and not an empty folder.
    std::string folderPart = cut == std::string::npos ? std::string(".") : text.substr(0, cut + 1);
    if (cut == std::string::npos && text.size() >= 2 && text[1] == ':') {
        folderPart.assign(1, text[0]);   // "C:*.txt" lists the root of C
        folderPart += ":\\";
        text.erase(0, 2);
        cut = std::string::npos;
    }
    std::string namePattern = cut == std::string::npos ? text : text.substr(cut + 1);
    // A pattern that ends in a separator names a folder but no entries.
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = MapToHostPath(folderPart.c_str());
    if (folder.empty()) folder.assign(1, '/');

    auto find = std::make_shared<FindObject>();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir))
        if (MatchesWildcard(namePattern.c_str(), entry->d_name)) names.push_back(entry->d_name);
    ::closedir(dir);
    // Listed in name order without regard to case, as a Windows volume lists them.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int c = strcasecmp(a.c_str(), b.c_str());
        // Names that differ only in case fall back to byte order, so the order does not depend on
        // how the folder was read.
        return c != 0 ? c < 0 : a < b;
    });
    for (const std::string& name : names) {
        WIN32_FIND_DATAA entry;
        if (Describe(folder, name, entry)) find->entries.push_back(entry);
    }
    // Checked after Describe, since a file may vanish between the reading of the folder and the
    // stat.
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = find->entries[0];
    // Entry 0 has just been handed out.
    find->next = 1;
    return win32::AddHandle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
    auto find = win32::LookUp<FindObject>(handle);
    if (!find || !data) {
        SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The normal end of a listing; data is left as it was.
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    // Checks the kind first, so that a file or mutex handle passed here is not closed.
    if (!win32::LookUp<FindObject>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
