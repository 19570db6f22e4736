#pragma once
// The object a device plug-in hands out from InitSystemDevices; it lists the
// plug-in's devices and may look for new ones.

#include "kernel/MixDevice.h"

class MixDeviceEnumerator {
public:
    virtual ~MixDeviceEnumerator() = default;
    virtual int GetDevices(MixDeviceList* list) = 0;                // appends its devices
    virtual int GetDevicesEx(MixDeviceList* list, int flags) = 0;   // called with -1
    virtual int CanRescan() { return 0; }                           // non-zero: yes
    virtual int Rescan() { return -1; }                             // >= 0: done
};

// The two exports of every plug-in, with C linkage.
extern "C" {
typedef int (*InitSystemDevicesFn)(MixDeviceEnumerator** out, int flags);
typedef int (*ReleaseSystemDevicesFn)(MixDeviceEnumerator** enumerator);
}

#define MIXDEV_INIT_EXPORT "InitSystemDevices"
#define MIXDEV_RELEASE_EXPORT "ReleaseSystemDevices"
