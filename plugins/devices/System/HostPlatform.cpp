/*
 * Compares the load address of the module holding the function with this code's own; a failed
 * lookup gives false.
 */
#include "plugins/devices/System/HostPlatform.h"

#include <dlfcn.h>

bool IsHostFunction(const void* function)
{
    Dl_info theirs{}, ours{};
    if (!dladdr(function, &theirs) || !dladdr(reinterpret_cast<const void*>(&IsHostFunction), &ours)) return false;
    return theirs.dli_fbase != ours.dli_fbase;
}
