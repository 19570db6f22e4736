#include "platform/win32/CrossProcessLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

// In a shared folder such as /tmp another user could plant the file; only
// our own regular file is used.
int OpenLockFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int FlockRetry(int fd, int op) {
    int rc;
    do rc = ::flock(fd, op);
    while (rc != 0 && errno == EINTR);
    return rc;
}

std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    return "/tmp";
}

}  // namespace

std::string CrossProcessLock::BasePath(const std::string& name) {
    // The name is the user's text: only safe characters reach the file name,
    // and a hash of the whole name keeps names apart that clean to the same.
    std::string clean;
    for (char c : name) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        clean += safe ? c : '_';
        if (clean.size() >= 64) break;
    }
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "-%u-%016llx", static_cast<unsigned>(::getuid()),
                  static_cast<unsigned long long>(hash));
    return RuntimeFolder() + "/tessaro-mutex-" + clean + suffix;
}

std::unique_ptr<CrossProcessLock> CrossProcessLock::Open(const std::string& name, bool create, bool* existed) {
    if (existed) *existed = false;
    const std::string base = BasePath(name);
    int guard = OpenLockFile(base + ".guard");
    if (guard < 0) return nullptr;
    FlockRetry(guard, LOCK_EX);

    std::unique_ptr<CrossProcessLock> lock(new CrossProcessLock);
    lock->m_presence = OpenLockFile(base + ".presence");
    lock->m_owner = OpenLockFile(base + ".owner");
    bool ok = lock->m_presence >= 0 && lock->m_owner >= 0;
    if (ok) {
        // Under the guard nobody else holds the presence file exclusively, so
        // an exclusive try tells whether any process holds the name.
        bool first = FlockRetry(lock->m_presence, LOCK_EX | LOCK_NB) == 0;
        if (existed) *existed = !first;
        if (first && !create) ok = false;
        else ok = FlockRetry(lock->m_presence, LOCK_SH) == 0;
    }
    FlockRetry(guard, LOCK_UN);
    ::close(guard);
    if (!ok) return nullptr;
    return lock;
}

CrossProcessLock::~CrossProcessLock() {
    if (m_owner >= 0) ::close(m_owner);
    if (m_presence >= 0) ::close(m_presence);
}

bool CrossProcessLock::TryLockOwner() {
    if (m_ownerLocked) return true;
    m_ownerLocked = FlockRetry(m_owner, LOCK_EX | LOCK_NB) == 0;
    return m_ownerLocked;
}

void CrossProcessLock::UnlockOwner() {
    if (!m_ownerLocked) return;
    FlockRetry(m_owner, LOCK_UN);
    m_ownerLocked = false;
}

}  // namespace win32
