#pragma once
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// 10,000,000 / 25: the frame duration (100-ns units) of a default mode.
constexpr double kDefaultFrameDuration = 400000.0;

#pragma pack(push, 1)
// An output or live-input device and one of its video modes, as stored and as
// the device plug-ins describe their modes.
struct CDeviceModeData {
    CDeviceModeData();

    int32_t reserved000;
    int32_t reserved004;
    char text[200];
    char modeName[200];
    char deviceName[200];
    int32_t deviceId;
    int32_t width;
    int32_t height;
    int32_t reserved620;
    int32_t reserved624;
    int32_t fieldOrder;          // 0 progressive, 1 or 2 the field dominance
    int32_t reserved632;
    uint8_t modeByte;
    uint8_t renderOff;
    int32_t reserved638;
    int32_t aspectX;
    int32_t aspectY;
    int32_t reserved650;
    int32_t previewParam;        // handed to preview and monitor devices
    int32_t deviceParam;         // handed to the devices
    uint8_t previewByte;         // handed to preview devices
    uint8_t deviceSwitch;        // handed to the devices as 0 or 1
    double frameDuration;        // 100-ns units: the output frame of the kernel
    double frameDuration2;       // 100-ns units: sets the default frame rate
    double frameDuration3;       // 100-ns units
    uint8_t liveEnabled;
    uint8_t formatByte;
    uint8_t reserved690[8];
    int16_t reserved698;
    uint8_t reserved700;
};
#pragma pack(pop)
static_assert(sizeof(CDeviceModeData) == 701);
static_assert(offsetof(CDeviceModeData, modeName) == 208);
static_assert(offsetof(CDeviceModeData, deviceName) == 408);
static_assert(offsetof(CDeviceModeData, deviceId) == 608);
static_assert(offsetof(CDeviceModeData, fieldOrder) == 628);
static_assert(offsetof(CDeviceModeData, modeByte) == 636);
static_assert(offsetof(CDeviceModeData, aspectX) == 642);
static_assert(offsetof(CDeviceModeData, previewParam) == 654);
static_assert(offsetof(CDeviceModeData, deviceSwitch) == 663);
static_assert(offsetof(CDeviceModeData, frameDuration) == 664);
static_assert(offsetof(CDeviceModeData, frameDuration2) == 672);
static_assert(offsetof(CDeviceModeData, frameDuration3) == 680);
static_assert(offsetof(CDeviceModeData, liveEnabled) == 688);
static_assert(offsetof(CDeviceModeData, formatByte) == 689);
static_assert(offsetof(CDeviceModeData, reserved700) == 700);

class CDeviceMode : public CDeviceModeData, public CObject {
public:
    CDeviceMode() = default;

    int Write(FILE* stream) const;
    int Read(FILE* stream);
    bool IsSameFormat(const CDeviceMode* other) const;
};

// A frame duration as a double: 0, and any value that is not a usable frame
// duration (negative, not finite, faster than 1000 or slower than 1 frame per
// second), gives the default 400000.0.
double SnapFrameDuration(double frameDuration);
