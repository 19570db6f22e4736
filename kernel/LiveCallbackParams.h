#pragma once
// The registration record a live source hands to a live-input device through
// the device manager. The source builds it on its stack for one call; a
// device that keeps the registration copies the fields it needs.

#include <cstdint>

#include "platform/afx/Afx.h"

struct AM_MEDIA_TYPE;
struct IMediaSample;

// Called on the device's capture thread with each sample; returns 0.
using LiveSampleCallback = int (*)(IMediaSample* sample, int value, void* source);

class LiveCallbackParams : public CObject {
public:
    ~LiveCallbackParams() override = default;

    int32_t notWritten = 0;
    int32_t reserved08 = 0;
    int32_t reserved0C = 0;
    void* source = nullptr;                 // passed back as the callback's third argument
    AM_MEDIA_TYPE* mediaType = nullptr;     // describes the samples; null when unregistering
    int32_t liveIndex = 0;                  // 0 to 3
    int32_t reserved1C = 0;
    int32_t reserved20 = 0;
    LiveSampleCallback callback = nullptr;
};
