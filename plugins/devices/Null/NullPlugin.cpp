// The two exports of the null output plug-in, and its stepping control.

#include "kernel/MixDeviceEnumerator.h"
#include "plugins/devices/Null/NullDevice.h"

namespace {

class NullEnumerator : public MixDeviceEnumerator {
public:
    int GetDevices(MixDeviceList* list) override
    {
        if (!list) return -1;
        list->push_back(&device_);
        return 0;
    }
    // Every device is already listed by GetDevices.
    int GetDevicesEx(MixDeviceList* list, int flags) override { return list ? 0 : -1; }

private:
    NullDevice device_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitSystemDevices(MixDeviceEnumerator** out, int flags)
{
    if (!out) return -1;
    *out = new NullEnumerator;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int ReleaseSystemDevices(MixDeviceEnumerator** enumerator)
{
    if (!enumerator) return -1;
    delete *enumerator;
    *enumerator = nullptr;
    return 0;
}

// Stepping mode (TESSARO_NULL_DEVICE_STEPPING=1): runs frames more video and
// audio callbacks on every started null device and answers the video frames
// run within timeoutMs. Tests reach it with dlsym on the loaded plug-in.
extern "C" __attribute__((visibility("default"))) int NullDevice_Step(int frames, int timeoutMs)
{
    return NullDevice::StepAll(frames, timeoutMs);
}

// Stepping mode: copies the last video (video non-zero) or audio buffer the
// host filled on the started null output; answers its size, -1 without one.
extern "C" __attribute__((visibility("default"))) int NullDevice_CopyLast(int video, void* out, int bytes)
{
    return NullDevice::CopyLastOfFirst(video != 0, out, bytes);
}
