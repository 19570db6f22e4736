#pragma once
// Inside the layer: the part of a named mutex that other processes see. Three
// lock files per name in the user's runtime folder: a guard that makes
// "create or join" atomic, a presence file every holder keeps a shared lock on
// (so the first creator can tell it is first), and the owner file whose
// exclusive lock is the mutex itself.

#include <memory>
#include <string>

namespace win32 {

class CrossProcessLock {
public:
    // Null when the files cannot be made, or, without create, when no process
    // has the name. existed tells whether another process had it already.
    static std::unique_ptr<CrossProcessLock> Open(const std::string& name, bool create, bool* existed);
    ~CrossProcessLock();
    CrossProcessLock(const CrossProcessLock&) = delete;
    CrossProcessLock& operator=(const CrossProcessLock&) = delete;

    bool TryLockOwner();
    void UnlockOwner();
    bool OwnerLocked() const { return m_ownerLocked; }

    // The lock files' path without suffix, for a name.
    static std::string BasePath(const std::string& name);

private:
    CrossProcessLock() = default;
    int m_presence = -1;
    int m_owner = -1;
    bool m_ownerLocked = false;
};

}  // namespace win32
