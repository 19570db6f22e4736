#include "kernel/LibraryLoader.h"

#include <dlfcn.h>

#include "kernel/MixDeviceEnumerator.h"

LibraryLoader::~LibraryLoader()
{
    Release();
}

bool LibraryLoader::Load()
{
    // Local binding keeps two plug-ins' private symbols apart.
    module_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) {
        const char* why = dlerror();
        error_ = why ? why : "cannot load";
    }
    return module_ != nullptr;
}

void* LibraryLoader::Symbol(const char* name) const
{
    return module_ ? dlsym(module_, name) : nullptr;
}

void LibraryLoader::Release()
{
    if (!module_) return;
    // A plug-in that handed out no enumerator may still hold what its
    // InitSystemDevices made, so it is told to release all the same.
    auto release = reinterpret_cast<ReleaseSystemDevicesFn>(Symbol(MIXDEV_RELEASE_EXPORT));
    MixDeviceEnumerator* handed = enumerator;
    enumerator = nullptr;
    if (release) {
        try {
            release(&handed);
        } catch (...) {
            // The library goes anyway; its devices are already out of every list.
        }
    }
    dlclose(module_);
    module_ = nullptr;
}
