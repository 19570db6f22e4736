/*
 * Translates stored Windows paths to host paths and back, with the drive table in the registry
 * giving each letter its folder. MapToHostPath resolves dots in the text first, then walks the
 * disk and accepts names that differ in case. HostToStoredPath goes the other way and picks the
 * drive whose folder covers most of the path. The program folder is found as a host path, and
 * GetModuleFileNameA turns it into a stored one.
 */
#include "platform/win32/Path.h"

#include "platform/win32/Registry.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Values under this key are named by drive letter and hold absolute host folders.
const char kDriveKey[] = "Software\\Tessaro\\Drives";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The host folder a drive letter stands for: its entry in the drive table when
// that is an absolute host path, else "/".
std::string DriveFolder(char letter) {
    // Stays the answer when the key or value is missing, is not a string, or does not begin with
    // "/".
    std::string folder = "/";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDriveKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return folder;
    char name[2] = {static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), 0};
    char value[PATH_MAX] = {};
    // One byte less than the zeroed buffer, so the value ends in a zero even if it was stored
    // without one.
    DWORD type = 0, size = sizeof value - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        type == REG_SZ && value[0] == '/')
        folder = value;
    RegCloseKey(key);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Runs of separators, and those at either end, give no empty parts: "\a//b\" becomes "a" and "b".
std::vector<std::string> SplitComponents(const std::string& text) {
    std::vector<std::string> parts;
    size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && IsSeparator(text[p])) ++p;
        size_t q = p;
        while (q < text.size() && !IsSeparator(text[q])) ++q;
        if (q > p) parts.push_back(text.substr(p, q - p));
        p = q;
    }
    return parts;
}

std::string CurrentHostDirectory() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return "/";
    return buffer;
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat, so a link counts as present even when its target is missing.
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without regard to case; the
// first in byte order when several do. Empty when none does.
std::string FindNoCase(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return {};
    std::string best;
    while (dirent* entry = ::readdir(dir)) {
        // A folder is read in no set order; taking the lowest name in byte order makes the choice
        // repeatable, "README" before "Readme".
        if (strcasecmp(entry->d_name, name.c_str()) == 0 && (best.empty() || best > entry->d_name))
            best = entry->d_name;
    }
    ::closedir(dir);
    return best;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

// With D at "/mnt/data" holding "docs", "D:\Docs\new.txt" becomes "/mnt/data/docs/new.txt": "Docs"
// is found as "docs", and the missing file keeps its given spelling. An empty or null path gives
// an empty string.
std::string MapToHostPath(const char* storedPath) {
    if (!storedPath || !*storedPath) return {};
    std::string text(storedPath);
    std::string base;
    std::string rest;
    if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
        base = DriveFolder(text[0]);
        rest = text.substr(2);
        // A drive-relative "C:name" is taken from that drive's root.
    } else if (IsSeparator(text[0])) {
        base = "/";
        rest = text;
    } else {
        base = "/";
        rest = text;
    }
    // Held apart from the other parts, so a ".." has nothing of the drive's folder to remove.
    std::vector<std::string> baseParts = SplitComponents(base);
    std::vector<std::string> parts;
    // A relative path may climb out of the current folder, so it starts from there.
    if (!IsSeparator(text[0]) && !(text.size() >= 2 && text[1] == ':' && IsDriveLetter(text[0])))
        parts = SplitComponents(CurrentHostDirectory());
    for (std::string& part : SplitComponents(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            // Never above the drive's folder: "C:\..\x" stays on the drive.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string host = "/";
    for (const std::string& part : baseParts) host = Join(host, part);
    bool resolving = true;
    for (const std::string& part : parts) {
        std::string exact = Join(host, part);
        if (resolving && !Exists(exact)) {
            std::string found = FindNoCase(host, part);
            if (!found.empty()) {
                // Goes on with the spelling on disk, so the next part is looked for in the real
                // folder.
                host = Join(host, found);
                continue;
            }
            resolving = false;   // nothing below a missing folder can exist
        }
        // Reached for an exact match and for parts below a missing one. The latter are added as
        // given, so the result can serve to create a new file.
        host = exact;
    }
    return host;
}

std::string HostToStoredPath(const std::string& hostPath) {
    std::vector<std::string> target =
        SplitComponents(!hostPath.empty() && hostPath[0] == '/' ? hostPath : CurrentHostDirectory() + "/" + hostPath);
    char bestLetter = 0;
    size_t bestLength = 0;
    bool cMoved = false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDriveKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            char name[64];
            DWORD nameSize = sizeof name;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // Values whose name is not a single letter are not drives.
            if (nameSize != 1 || !IsDriveLetter(name[0])) continue;
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            std::string folder = DriveFolder(letter);
            if (letter == 'C' && folder != "/") cMoved = true;
            std::vector<std::string> prefix = SplitComponents(folder);
            // The deepest folder wins, and between equals the one listed first. With C at "/" and
            // D at "/mnt/data", "/mnt/data/a" goes to D.
            if (prefix.size() > target.size() || (bestLetter && prefix.size() <= bestLength)) continue;
            // Compares whole components, so "/mnt/data2" does not count as lying in "/mnt/data".
            if (!std::equal(prefix.begin(), prefix.end(), target.begin())) continue;
            bestLetter = letter;
            bestLength = prefix.size();
        }
        RegCloseKey(key);
    }
    // C stands for "/" unless the table moves it. If it was moved and no drive covers the path,
    // the result has no letter, as in "\etc\hosts", which MapToHostPath reads from "/".
    if (!bestLetter && !cMoved) bestLetter = 'C';
    std::string stored = bestLetter ? std::string(1, bestLetter) + ":" : std::string();
    // Skips the parts the drive letter stands for: with D at "/mnt/data", two parts are dropped
    // and "/mnt/data/a/b" becomes "D:\a\b".
    for (size_t i = bestLetter ? bestLength : 0; i < target.size(); ++i) stored += "\\" + target[i];
    // The top of a drive is written "C:\", since a bare "C:" means a relative path in Windows.
    if (stored.empty() || stored.back() == ':') stored += "\\";
    return stored;
}

// Tries the environment variable, then the folder of the running program if it can be written to,
// then a folder for user data. The first is returned without a check that it exists.
std::string GetProgramFolderHostPath() {
    if (const char* dir = std::getenv("TESSARO_PROGRAM_DIR"); dir && *dir) {
        std::string folder = dir;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    char exe[PATH_MAX] = {};
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string folder(exe, static_cast<size_t>(n));
        // "/opt/x/app" becomes "/opt/x"; for "/app" the slash itself is kept.
        folder.erase(folder.rfind('/') == 0 ? 1 : folder.rfind('/'));
        if (::access(folder.c_str(), W_OK) == 0) return folder;
    }
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) data = xdg;
    else data = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.local/share";
    std::string folder = data + "/tessaro";
    // Makes the folders from the top down, one at each slash. Those already there just make mkdir
    // fail, which is ignored.
    for (size_t p = 1; p <= folder.size(); ++p)
        if (p == folder.size() || folder[p] == '/') ::mkdir(folder.substr(0, p).c_str(), 0755);
    return folder;
}

namespace {
// The one module this layer knows by handle: the program itself.
const HMODULE kProgramModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    // Null asks for the program itself; a module asked for by name is reported as not found.
    if (!moduleName) return kProgramModule;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (module && module != kProgramModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    char exe[PATH_MAX] = {};
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string name = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("tessaro");
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is kept.
    name = name.substr(name.rfind('/') + 1);
    std::string stored = HostToStoredPath(GetProgramFolderHostPath() + "/" + name);
    // The terminator needs room too: 10 characters need a size of 11.
    if (stored.size() + 1 > size) {
        // Cut and terminated, as Windows does from XP on.
        std::memcpy(fileName, stored.data(), size - 1);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        // The full size tells the caller that the name was cut; on success the count is smaller,
        // as it leaves out the terminator.
        return size;
    }
    std::memcpy(fileName, stored.c_str(), stored.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(stored.size());
}
