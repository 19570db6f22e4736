/*
 * Answers the Win32 registry calls from one in-memory key tree that is backed by a text file. The
 * first call that needs the tree loads it, and each successful change writes the complete tree
 * back before the call returns. A key handle is a number that leads to a path, and the path is
 * walked from the top again on each use, so no handle points into the tree. One mutex covers the
 * tree, the handle table and the file access; the internal helpers expect their caller to hold it.
 */
#include "platform/win32/Registry.h"

#include "platform/win32/RegistryStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

using win32::RegistryKey;
using win32::RegistryValue;

// A file larger than this is not a settings store.
constexpr size_t kMaxStoreBytes = 64u * 1024 * 1024;

// A handle keeps names instead of a node pointer, because a key can be deleted while handles to it
// are open. Such a handle then reports a missing key, and works again if a key is created at the
// same path.
struct OpenKey {
    std::vector<std::string> path;   // from the top (e.g. "HKEY_CURRENT_USER")
    unsigned generation;
};

struct Store {
    std::mutex lock;
    bool loaded = false;
    // Raised on reload; PathOf refuses handles that carry another number.
    unsigned generation = 1;
    RegistryKey root;
    std::unordered_map<uintptr_t, OpenKey> open;
    // Handle numbers start above zero, so a null key is not an open handle, and they count
    // upwards, so a closed handle does not come to name a different key.
    uintptr_t nextKey = 0x1000;
};

Store& TheStore() {
    // Allocated and not freed, so registry calls made while static objects are being destroyed
    // still find it.
    static Store* store = new Store;
    return *store;
}

// The first variable that is set and not empty wins. TESSARO_CONFIG_HOME is the folder itself,
// while "tessaro" is appended to XDG_CONFIG_HOME: "/home/u/.config" gives
// "/home/u/.config/tessaro".
std::string StoreFolder() {
    if (const char* dir = std::getenv("TESSARO_CONFIG_HOME"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/tessaro";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/tessaro";
}

std::string StorePath() { return StoreFolder() + "/registry.txt"; }

void MakeFolders(const std::string& folder) {
    // Creates each level from the top: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the
    // leading slash. Results are ignored since most levels already exist; a folder that could not
    // be made shows when Save opens its file.
    for (size_t p = 1; p <= folder.size(); ++p)
        if (p == folder.size() || folder[p] == '/') ::mkdir(folder.substr(0, p).c_str(), 0700);
}

// False means that no file could be found or opened. True with unusable set means that something
// is there but cannot be a store, which makes Load move it aside.
bool ReadWholeFile(const std::string& path, std::string& text, bool& unusable) {
    unusable = false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        // A device or pipe in the store's place would block or never end.
        unusable = true;
        return true;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    text.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
        // Checked after each block, so a huge file costs at most the limit plus one buffer of
        // memory.
        if (text.size() > kMaxStoreBytes) {
            unusable = true;
            break;
        }
    }
    std::fclose(f);
    return true;
}

void Load(Store& s) {
    // Set before reading, so a failed load is not repeated by the next call.
    s.loaded = true;
    s.root = RegistryKey();
    const std::string path = StorePath();
    std::string text;
    bool unusable = false;
    if (!ReadWholeFile(path, text, unusable)) return;   // no store yet: start empty
    // The null-byte search runs before the parser, as a text store has no such bytes.
    if (!unusable && std::memchr(text.data(), 0, text.size()) == nullptr && win32::ParseRegistry(text, s.root))
        return;
    // Drops whatever a failed parse may have put into the tree.
    s.root = RegistryKey();
    const std::string aside = path + ".damaged";
    std::fprintf(stderr, "warning: the settings store %s is damaged; it is kept as %s and the settings start empty\n",
                 path.c_str(), aside.c_str());
    // Moved out of the way because the next Save would otherwise replace it. An earlier ".damaged"
    // file is overwritten.
    std::rename(path.c_str(), aside.c_str());
}

// Writes the whole tree beside the old file and renames it over: a crash
// leaves either the old store or the new one, never half of one.
bool Save(Store& s) {
    const std::string folder = StoreFolder();
    MakeFolders(folder);
    const std::string path = StorePath();
    // The temporary file sits in the same folder, since a rename is atomic only within one file
    // system.
    const std::string temp = path + ".tmp";
    const std::string text = win32::SerializeRegistry(s.root);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from what was accepted.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the store's
    // name on an incomplete file.
    bool ok = done == text.size() && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even after an earlier failure; its own
    // error counts too.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "warning: the settings store %s could not be saved\n", path.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable. A failure here is ignored, because the
    // new store is already in place.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Null for other handles, so this also serves as the test for a predefined root, which needs no
// table entry and no closing.
const char* RootName(HKEY key) {
    if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (key == HKEY_USERS) return "HKEY_USERS";
    return nullptr;
}

// The path of a key handle; false for a handle that is not open.
bool PathOf(Store& s, HKEY key, std::vector<std::string>& path) {
    if (const char* root = RootName(key)) {
        path = {root};
        return true;
    }
    auto it = s.open.find(reinterpret_cast<uintptr_t>(key));
    if (it == s.open.end() || it->second.generation != s.generation) return false;
    path = it->second.path;
    return true;
}

// Appends the components of a subkey text; false for a component that
// cannot be a key name.
bool AppendSubKey(LPCSTR subKey, std::vector<std::string>& path) {
    // A null text means the key itself.
    if (!subKey) return true;
    std::string text(subKey);
    size_t p = 0;
    while (p <= text.size()) {
        size_t q = text.find('\\', p);
        if (q == std::string::npos) q = text.size();
        // Empty components are skipped, so "\Software\\Tessaro\" yields Software and Tessaro.
        if (q > p) {
            std::string name = text.substr(p, q - p);
            // The path includes the root name, so kMaxKeyDepth counts the levels below the root.
            // On failure the path may already have grown, and callers discard it.
            if (name.size() > win32::kMaxKeyNameLength || path.size() > win32::kMaxKeyDepth) return false;
            path.push_back(std::move(name));
        }
        p = q + 1;
    }
    return true;
}

// The pointer is good while the lock is held and the key is not removed; callers use it within one
// call and do not store it.
RegistryKey* Find(Store& s, const std::vector<std::string>& path) {
    RegistryKey* key = &s.root;
    for (const std::string& name : path) {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end()) return nullptr;
        key = &it->second;
    }
    return key;
}

// The key an open handle stands for; the caller holds the store's lock.
LONG KeyOf(Store& s, HKEY key, RegistryKey*& node) {
    std::vector<std::string> path;
    if (!PathOf(s, key, path)) return ERROR_INVALID_HANDLE;
    node = Find(s, path);
    return node ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;   // the key was deleted under the handle
}

HKEY NewHandle(Store& s, std::vector<std::string> path) {
    uintptr_t id = s.nextKey;
    s.nextKey += 4;
    s.open[id] = OpenKey{std::move(path), s.generation};
    return reinterpret_cast<HKEY>(id);
}

}  // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR keyClass, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    std::vector<std::string> path;
    if (!PathOf(s, key, path)) return ERROR_INVALID_HANDLE;
    if (!AppendSubKey(subKey, path)) return ERROR_INVALID_PARAMETER;
    bool created = false;
    RegistryKey* node = &s.root;
    // Missing levels are created on the way down. A new level has no subkeys, so once one is
    // created the rest are new too, and created also tells that the last key is new.
    for (const std::string& name : path) {
        auto it = node->subkeys.find(name);
        if (it == node->subkeys.end()) {
            it = node->subkeys.emplace(name, RegistryKey()).first;
            created = true;
        }
        node = &it->second;
    }
    if (created) {
        // The class goes to the last key alone, and an existing key keeps the one it has.
        if (keyClass) node->className = keyClass;
        if (!Save(s)) return ERROR_CANTWRITE;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(s, std::move(path));
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    std::vector<std::string> path;
    if (!PathOf(s, key, path)) return ERROR_INVALID_HANDLE;
    if (!AppendSubKey(subKey, path)) return ERROR_FILE_NOT_FOUND;
    // A root opens even when nothing has been stored under it yet; deeper paths must exist.
    if (path.size() > 1 && !Find(s, path)) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(s, std::move(path));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    // A buffer without its size could not be bounded.
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    RegistryKey* node = nullptr;
    if (LONG rc = KeyOf(s, key, node); rc != ERROR_SUCCESS) return rc;
    auto it = node->values.find(valueName ? valueName : "");
    if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
    const RegistryValue& v = it->second;
    if (type) *type = v.type;
    const DWORD size = static_cast<DWORD>(v.data.size());
    // Without a buffer this is a size query: the caller learns the length, allocates, and calls
    // again.
    if (!data) {
        if (dataSize) *dataSize = size;
        return ERROR_SUCCESS;
    }
    // Nothing is copied into a buffer that is too small. For 10 stored bytes and room for 4, the
    // size becomes 10 and the caller can retry; the type has already been set.
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, v.data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    RegistryKey* node = nullptr;
    if (LONG rc = KeyOf(s, key, node); rc != ERROR_SUCCESS) return rc;
    // Creates the value or overwrites it, type included. A null name stands for the key's unnamed
    // default value.
    RegistryValue& v = node->values[valueName ? valueName : ""];
    v.type = type;
    // The bytes are kept as given: no check against the type, and no terminator added to a string.
    v.data.assign(data, data + dataSize);
    return Save(s) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    RegistryKey* node = nullptr;
    if (LONG rc = KeyOf(s, key, node); rc != ERROR_SUCCESS) return rc;
    // Deleting a value that is not there returns before Save, so the file is left untouched.
    if (node->values.erase(valueName ? valueName : "") == 0) return ERROR_FILE_NOT_FOUND;
    return Save(s) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    std::vector<std::string> path;
    if (!PathOf(s, key, path)) return ERROR_INVALID_HANDLE;
    // A path of one component is a root, which cannot be deleted. A null subkey on a deeper handle
    // names that handle's own key.
    if (!AppendSubKey(subKey, path) || path.size() < 2) return ERROR_ACCESS_DENIED;
    std::string last = path.back();
    path.pop_back();
    RegistryKey* parent = Find(s, path);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    auto it = parent->subkeys.find(last);
    if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
    // A key with subkeys is refused, so a caller must delete a branch from its leaves upwards.
    // Values do not prevent deletion.
    if (!it->second.subkeys.empty()) return ERROR_ACCESS_DENIED;
    parent->subkeys.erase(it);
    return Save(s) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

namespace {
// On entry the size counts the terminator, on success it does not. "Drives" has 6 characters: a
// size of 6 is raised to 7 with ERROR_MORE_DATA, and a size of 7 succeeds and comes back as 6.
LONG CopyName(const std::string& name, LPSTR out, LPDWORD size) {
    if (!out || !size) return ERROR_INVALID_PARAMETER;
    if (*size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}
}  // namespace

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR, LPDWORD, LPFILETIME) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    RegistryKey* node = nullptr;
    if (LONG rc = KeyOf(s, key, node); rc != ERROR_SUCCESS) return rc;
    // Callers count up from 0 until this answer. The index is a position in the current tree and
    // not a cursor, so creating or deleting keys between calls can make an entry be skipped or
    // repeated.
    if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->subkeys.begin();
    std::advance(it, index);
    return CopyName(it->first, name, nameSize);
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) Load(s);
    RegistryKey* node = nullptr;
    if (LONG rc = KeyOf(s, key, node); rc != ERROR_SUCCESS) return rc;
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->values.begin();
    std::advance(it, index);
    // The name is copied first, so when the data buffer turns out too small the name and type are
    // already filled in and nameSize holds the name's length. A retry must set nameSize to the
    // buffer's size again.
    LONG rc = CopyName(it->first, name, nameSize);
    if (rc != ERROR_SUCCESS) return rc;
    if (type) *type = it->second.type;
    const DWORD size = static_cast<DWORD>(it->second.data.size());
    if (data) {
        if (!dataSize) return ERROR_INVALID_PARAMETER;
        if (*dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(data, it->second.data.data(), size);
    }
    if (dataSize) *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (RootName(key)) return ERROR_SUCCESS;
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // Drops the table entry and leaves the key alone. A second close of the same handle finds
    // nothing and answers ERROR_INVALID_HANDLE.
    return s.open.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void ReloadRegistryForTests() {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // Handles given out earlier become invalid, and the tree in memory is replaced by what the
    // file holds, as in a newly started process.
    ++s.generation;
    s.open.clear();
    Load(s);
}
