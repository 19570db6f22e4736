/*
 * Turns a fixed table of video formats into newly allocated mode records and appends them to the
 * caller's list, each carrying the device's name and id.
 */
#include "plugins/devices/DeviceModes.h"

#include <cstring>

namespace {

struct ModeSpec {
    const char* name;
    int width;
    int height;
    int fieldOrder;      // 0 progressive, 1 upper field first, 2 lower field first
    double duration;     // 100-ns units
};

const ModeSpec kModes[] = {
    {"PAL 720x576 25i", 720, 576, 1, 400000.0},
    {"NTSC 720x480 29.97i", 720, 480, 2, 333666.6667},
    {"HD 1280x720 50p", 1280, 720, 0, 200000.0},
    {"HD 1280x720 59.94p", 1280, 720, 0, 166833.3333},
    {"HD 1920x1080 25i", 1920, 1080, 1, 400000.0},
    {"HD 1920x1080 25p", 1920, 1080, 0, 400000.0},
    {"HD 1920x1080 29.97p", 1920, 1080, 0, 333666.6667},
};

void PutText(char* field, size_t width, const char* text)
{
    // Clearing the whole field and then copying at most width - 1 characters keeps the text
    // zero-terminated even when it has to be cut.
    std::memset(field, 0, width);
    std::strncpy(field, text, width - 1);
}

}  // namespace

void FillDeviceModes(CDeviceModeList* list, const char* deviceName, int32_t deviceId)
{
    // Without a list nothing is allocated.
    if (!list) return;
    for (const ModeSpec& spec : kModes) {
        auto* mode = new CDeviceMode;
        PutText(mode->modeName, sizeof(mode->modeName), spec.name);
        PutText(mode->deviceName, sizeof(mode->deviceName), deviceName);
        mode->deviceId = deviceId;
        mode->width = spec.width;
        mode->height = spec.height;
        mode->fieldOrder = spec.fieldOrder;
        // The three duration fields get the same value: 400000 units of 100 ns are 40 ms, or 25
        // frames per second.
        mode->frameDuration = spec.duration;
        mode->frameDuration2 = spec.duration;
        mode->frameDuration3 = spec.duration;
        list->Add(mode);
    }
}
