/*
 * Turns wide file names into host paths through one process-wide hook guarded by a mutex, or else
 * through the default mapping.
 */
#include "platform/dshow/HostPath.h"

#include <mutex>

#include "platform/win32/Path.h"

namespace dshow {

namespace {
std::mutex g_mapperLock;
std::function<std::string(const std::string&)>& Mapper() {
    static std::function<std::string(const std::string&)> mapper;
    return mapper;
}
} // namespace

std::string HostPath(LPCOLESTR path) {
    std::string narrow = NarrowText(path);
    {
        std::lock_guard<std::mutex> guard(g_mapperLock);
        // The hook runs with the mutex held, so it must not call HostPath or SetHostPathMapper
        // itself.
        if (Mapper()) return Mapper()(narrow);
    }
    return MapToHostPath(narrow.c_str());
}

void SetHostPathMapper(std::function<std::string(const std::string&)> mapper) {
    std::lock_guard<std::mutex> guard(g_mapperLock);
    Mapper() = std::move(mapper);
}

} // namespace dshow
