/*
 * Maps HANDLE values to shared objects, and names to objects that are still alive. One table
 * serves the process, and its own lock guards both maps; the separate WaitLock guards the state of
 * waitable objects and their waiter lists. A lookup copies the reference under the lock, so an
 * object found stays alive after its handle is removed.
 */
#include "platform/win32/KernelObject.h"

#include <algorithm>
#include <unordered_map>

namespace win32 {

namespace {
struct HandleTable {
    std::mutex lock;
    // Ids run 0x100, 0x104 and so on. A removed id is not put back for use, so an old handle is
    // refused instead of reaching a newer object.
    uintptr_t next = 0x100;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Weak, so that a name does not keep its object alive.
    std::unordered_map<std::string, std::weak_ptr<KernelObject>> names;
};
HandleTable& Table() {
    static HandleTable* table = new HandleTable;   // outlives every static destructor
    return *table;
}
}  // namespace

std::mutex& WaitLock() {
    // Not freed either: threads that end late still lock it to abandon their mutexes.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void WaitableObject::RemoveWaiter(Waiter* waiter) {
    auto it = std::find(m_waiters.begin(), m_waiters.end(), waiter);
    if (it != m_waiters.end()) m_waiters.erase(it);
}

void WaitableObject::NotifyWaiters() {
    for (Waiter* w : m_waiters) w->wake.notify_one();
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t id = t.next;
    t.next += 4;
    t.objects.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
    // Declared before the guard and so destroyed after it: the table is unlocked by the time an
    // object's destructor runs.
    std::shared_ptr<KernelObject> last;   // destroyed outside the table's lock
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) return false;
    last = std::move(it->second);
    t.objects.erase(it);
    return true;
}

std::shared_ptr<KernelObject> FindNamedObject(const std::string& name) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.names.find(name);
    if (it == t.names.end()) return nullptr;
    auto object = it->second.lock();
    // The last reference is gone, so the name is free again and its entry is dropped.
    if (!object) t.names.erase(it);
    return object;
}

void RememberNamedObject(const std::string& name, const std::shared_ptr<KernelObject>& object) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.names[name] = object;
}

}  // namespace win32
