#include "plugins/devices/System/SystemModes.h"

#include <cstdlib>
#include <cstring>

#include "platform/com/TaskMemory.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"
#include "plugins/devices/System/FrameRate.h"

namespace {

struct ModeEntry {
    const char* name;
    int width;
    int height;
    int fieldOrder;      // 0 progressive, 1 upper field first, 2 lower field first
    double duration;     // 100-ns units
};

const ModeEntry kModes[] = {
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
    std::memset(field, 0, width);
    std::strncpy(field, text, width - 1);
}

void SetFormatBlock(AM_MEDIA_TYPE* type, const GUID& formatType, const void* block, size_t size)
{
    type->formattype = formatType;
    type->pUnk = nullptr;
    type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
    if (!type->pbFormat) {
        type->cbFormat = 0;
        return;
    }
    std::memcpy(type->pbFormat, block, size);
    type->cbFormat = ULONG(size);
}

}  // namespace

void FillSystemModes(CDeviceModeList* list, const char* deviceName, int32_t deviceId)
{
    if (!list) return;
    for (const ModeEntry& entry : kModes) {
        auto* mode = new CDeviceMode;
        PutText(mode->modeName, sizeof(mode->modeName), entry.name);
        PutText(mode->deviceName, sizeof(mode->deviceName), deviceName);
        mode->deviceId = deviceId;
        mode->width = entry.width;
        mode->height = entry.height;
        mode->fieldOrder = entry.fieldOrder;
        mode->frameDuration = entry.duration;
        mode->frameDuration2 = entry.duration;
        mode->frameDuration3 = entry.duration;
        list->Add(mode);
    }
}

int ModeWidth(const CDeviceModeData& mode)
{
    const int width = mode.width;
    return width > 0 && width <= 8192 ? width : 720;
}

int ModeHeight(const CDeviceModeData& mode)
{
    const int height = std::abs(int(mode.height));
    return height > 0 && height <= 8192 ? height : 576;
}

int FillVideoMediaType(AM_MEDIA_TYPE* type, const CDeviceModeData& mode)
{
    if (!type) return -1;
    const int width = ModeWidth(mode);
    const int height = ModeHeight(mode);
    std::memset(static_cast<void*>(type), 0, sizeof(*type));
    type->majortype = MEDIATYPE_Video;
    type->subtype = MEDIASUBTYPE_ARGB32;
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = ULONG(width) * ULONG(height) * 4;

    VIDEOINFOHEADER info;
    std::memset(&info, 0, sizeof info);
    info.rcSource = {0, 0, width, height};
    info.rcTarget = info.rcSource;
    const double duration = FrameRate::FromDuration(mode.frameDuration).Duration100ns();
    info.AvgTimePerFrame = REFERENCE_TIME(duration + 0.5);
    info.dwBitRate = DWORD(double(type->lSampleSize) * 8 * 1e7 / duration);
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = type->lSampleSize;
    SetFormatBlock(type, FORMAT_VideoInfo, &info, sizeof info);
    return type->pbFormat ? 0 : -1;
}

int FillAudioMediaType(AM_MEDIA_TYPE* type)
{
    if (!type) return -1;
    std::memset(static_cast<void*>(type), 0, sizeof(*type));
    type->majortype = MEDIATYPE_Audio;
    type->subtype = MEDIASUBTYPE_PCM;
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = SYSTEM_BYTES_PER_SAMPLE_FRAME;

    WAVEFORMATEX wave;
    std::memset(&wave, 0, sizeof wave);
    wave.wFormatTag = 1;  // PCM
    wave.nChannels = 2;
    wave.nSamplesPerSec = SYSTEM_SAMPLE_RATE;
    wave.nAvgBytesPerSec = SYSTEM_SAMPLE_RATE * SYSTEM_BYTES_PER_SAMPLE_FRAME;
    wave.nBlockAlign = SYSTEM_BYTES_PER_SAMPLE_FRAME;
    wave.wBitsPerSample = 16;
    SetFormatBlock(type, FORMAT_WaveFormatEx, &wave, sizeof wave);
    return type->pbFormat ? 0 : -1;
}
