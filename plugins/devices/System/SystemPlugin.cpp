// The two exports of the system output plug-in, and what tests read of it.

#include "kernel/MixDeviceEnumerator.h"
#include "plugins/devices/System/SystemOutput.h"
#include "plugins/devices/System/WindowOutputs.h"

namespace {

class SystemEnumerator : public MixDeviceEnumerator {
public:
    int GetDevices(MixDeviceList* list) override
    {
        if (!list) return -1;
        for (MixDevice* device : {static_cast<MixDevice*>(&main_), static_cast<MixDevice*>(&preview_),
                                  static_cast<MixDevice*>(&previewAudio_), static_cast<MixDevice*>(&altPreview_),
                                  static_cast<MixDevice*>(&multicam_)})
            list->push_back(device);
        return 0;
    }
    // Every device is already listed by GetDevices.
    int GetDevicesEx(MixDeviceList* list, int flags) override { return list ? 0 : -1; }

    SystemOutput main_;
    PreviewOutput preview_{"System Preview", MIXDEV_ROLE_PREVIEW, 1};
    PreviewAudioOutput previewAudio_{"System Preview Audio", 1};
    PreviewOutput altPreview_{"System Alternate Preview", MIXDEV_ROLE_ALT_PREVIEW, 2};
    MulticamOutput multicam_{"System Multicam", 3};
};

SystemEnumerator* g_enumerator = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitSystemDevices(MixDeviceEnumerator** out, int flags)
{
    if (!out) return -1;
    auto* enumerator = new SystemEnumerator;
    g_enumerator = enumerator;
    *out = enumerator;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int ReleaseSystemDevices(MixDeviceEnumerator** enumerator)
{
    if (!enumerator) return -1;
    if (*enumerator == g_enumerator) g_enumerator = nullptr;
    delete *enumerator;
    *enumerator = nullptr;
    return 0;
}

// What the main output has done since its last start; -1 for a device that is not it.
extern "C" __attribute__((visibility("default"))) int SystemOutput_GetCounters(MixDevice* device,
                                                                               SystemOutputCounters* counters)
{
    if (!g_enumerator || device != &g_enumerator->main_ || !counters) return -1;
    *counters = g_enumerator->main_.Counters();
    return 0;
}

// The picture window a window output draws into, null when it shows none.
extern "C" __attribute__((visibility("default"))) HWND SystemOutput_PictureWindow(MixDevice* device)
{
    if (!g_enumerator) return nullptr;
    if (device == &g_enumerator->preview_) return g_enumerator->preview_.PictureWindow();
    if (device == &g_enumerator->altPreview_) return g_enumerator->altPreview_.PictureWindow();
    if (device == &g_enumerator->multicam_) return g_enumerator->multicam_.PictureWindow();
    return nullptr;
}
