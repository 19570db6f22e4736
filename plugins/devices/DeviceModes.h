#pragma once
// The video modes the output plug-ins offer.

#include <cstdint>

#include "model/DeviceModeList.h"

// Appends the usual PAL, NTSC, 720p and 1080p modes to the list, named for the device.
void FillDeviceModes(CDeviceModeList* list, const char* deviceName, int32_t deviceId);
