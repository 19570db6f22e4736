#include "platform/com/ClassRegistry.h"

#include <mutex>
#include <set>
#include <unordered_map>

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<GUID, ComClassFactory> factories;
    std::set<GUID> notInstalled;
};

// Built on first use so that registrations from static initialisers find it.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

thread_local int t_initCount = 0;

} // namespace

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// Objects here are free-threaded, so the apartment model is only counted, as
// Windows does: the first call answers S_OK, nested ones S_FALSE.
HRESULT CoInitializeEx(void*, DWORD) { return t_initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    if (t_initCount > 0) --t_initCount;
}

void CoRegisterClassFactoryFunction(REFCLSID rclsid, ComClassFactory factory) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.factories[rclsid] = std::move(factory);
}

void CoMarkClassNotInstalled(REFCLSID rclsid, bool notInstalled) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (notInstalled)
        r.notInstalled.insert(rclsid);
    else
        r.notInstalled.erase(rclsid);
}

void CoClearNotInstalledMarks() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.notInstalled.clear();
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    ComClassFactory factory;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.notInstalled.count(rclsid)) return REGDB_E_CLASSNOTREG;
        auto it = r.factories.find(rclsid);
        if (it == r.factories.end()) return REGDB_E_CLASSNOTREG;
        factory = it->second;
    }
    IUnknown* object = nullptr;
    try {
        object = factory();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (!object) return E_OUTOFMEMORY;
    // Hold the object while asking for the interface, so a refused id frees it.
    object->AddRef();
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}
