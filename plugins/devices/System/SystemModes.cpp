/*
 * Describes the output's picture and sound as DirectShow media types. Each fill function clears
 * the structure, sets its fixed fields and hands a format header to SetFormatBlock, which copies
 * it to task memory that the type then owns; a failed allocation comes back as -1.
 */
#include "plugins/devices/System/SystemModes.h"

#include <cstdlib>
#include <cstring>

#include "model/DeviceMode.h"
#include "platform/com/TaskMemory.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"
#include "plugins/devices/System/FrameRate.h"

namespace {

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

// An unset or oversized width gets the default. The limit, shared with the height, also bounds a
// picture to 8192 x 8192 x 4 = 268435456 bytes, within 32 bits.
int ModeWidth(const CDeviceModeData& mode)
{
    const int width = mode.width;
    return width > 0 && width <= 8192 ? width : 720;
}

int ModeHeight(const CDeviceModeData& mode)
{
    // The sign of the height is dropped: -1080 counts as 1080.
    const int height = std::abs(int(mode.height));
    return height > 0 && height <= 8192 ? height : 576;
}

int FillVideoMediaType(AM_MEDIA_TYPE* type, const CDeviceModeData& mode)
{
    if (!type) return -1;
    const int width = ModeWidth(mode);
    const int height = ModeHeight(mode);
    // The old contents are overwritten, not freed, so the type must not come in owning a format
    // block.
    std::memset(static_cast<void*>(type), 0, sizeof(*type));
    type->majortype = MEDIATYPE_Video;
    type->subtype = MEDIASUBTYPE_ARGB32;
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = ULONG(width) * ULONG(height) * 4;

    VIDEOINFOHEADER info;
    std::memset(&info, 0, sizeof info);
    info.rcSource = {0, 0, width, height};
    info.rcTarget = info.rcSource;
    // Going through the fraction evens out a rounded duration: 333667 becomes 333666.67 and is
    // rounded to 333667 again below.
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
    // 48000 x 4 = 192000 bytes a second.
    wave.nAvgBytesPerSec = SYSTEM_SAMPLE_RATE * SYSTEM_BYTES_PER_SAMPLE_FRAME;
    wave.nBlockAlign = SYSTEM_BYTES_PER_SAMPLE_FRAME;
    wave.wBitsPerSample = 16;
    SetFormatBlock(type, FORMAT_WaveFormatEx, &wave, sizeof wave);
    return type->pbFormat ? 0 : -1;
}
