#pragma once
// The video modes the null output offers.

#include "model/DeviceModeList.h"

// Appends the usual PAL, NTSC, 720p and 1080p modes to the list.
void FillNullModes(CDeviceModeList* list);
