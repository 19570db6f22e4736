/*
 * Backs a CRITICAL_SECTION with a heap-allocated std::recursive_mutex held in impl, so the owning
 * thread may enter again but must leave as many times.
 */
#include "platform/win32/Sync.h"

#include <mutex>

namespace {
std::recursive_mutex* Impl(LPCRITICAL_SECTION section) {
    return static_cast<std::recursive_mutex*>(section->impl);
}
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    if (section) section->impl = new std::recursive_mutex;
}
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (!section) return;
    delete Impl(section);
    // Once cleared, a repeated delete frees nothing and a later try returns FALSE.
    section->impl = nullptr;
}
void EnterCriticalSection(LPCRITICAL_SECTION section) {
    if (section && section->impl) Impl(section)->lock();
}
void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    if (section && section->impl) Impl(section)->unlock();
}
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return section && section->impl && Impl(section)->try_lock() ? TRUE : FALSE;
}
