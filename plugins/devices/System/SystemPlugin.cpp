// The two exports of the system output plug-in, and what tests read of it.

#include "kernel/MixDeviceEnumerator.h"
#include "plugins/devices/System/AlsaOutput.h"

#include <memory>
#include <string>
#include <vector>
#include "plugins/devices/System/SystemOutput.h"
#include "plugins/devices/System/WindowOutputs.h"

namespace {

// The first card's output ids; the window output's.
constexpr int32_t kCardOutputFirstId = 20;
constexpr int32_t kWindowOutputId = 6;

// The sound system lists every card several times over (front, surround,
// mixing and digital variants of one card); each card is offered once.
bool IsChannelVariant(const std::string& card)
{
    for (const char* prefix : {"front:", "rear:", "center_lfe:", "side:", "surround", "iec958:", "dmix:", "dsnoop:",
                               "usbstream:", "hw:", "plughw:"})
        if (card.rfind(prefix, 0) == 0) return true;
    return false;
}

class SystemEnumerator : public MixDeviceEnumerator {
public:
    // The main output (the card of its settings), one output for each further
    // card the sound system lists, and the output that shows its pictures in
    // the program's windows only.
    SystemEnumerator()
    {
        int32_t nextId = kCardOutputFirstId;
        for (const std::string& card : ListAlsaPlaybackDevices()) {
            if (card == "default" || IsChannelVariant(card)) continue;
            const std::string label = "System Output " + card;
            cards_.push_back(std::make_unique<SystemOutput>(label.c_str(), nextId++, card, MIXDEV_MEDIA_BOTH));
        }
    }

    int GetDevices(MixDeviceList* list) override
    {
        if (!list) return -1;
        list->push_back(&main_);
        for (const auto& card : cards_) list->push_back(card.get());
        list->push_back(&windowOutput_);
        for (MixDevice* device : {static_cast<MixDevice*>(&preview_), static_cast<MixDevice*>(&previewAudio_),
                                  static_cast<MixDevice*>(&altPreview_), static_cast<MixDevice*>(&multicam_)})
            list->push_back(device);
        return 0;
    }
    // Every device is already listed by GetDevices.
    int GetDevicesEx(MixDeviceList* list, int flags) override { return list ? 0 : -1; }

    SystemOutput main_;
    std::vector<std::unique_ptr<SystemOutput>> cards_;
    SystemOutput windowOutput_{"System Window Output", kWindowOutputId, std::string(), MIXDEV_MEDIA_VIDEO};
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
