#pragma once
// The media types that describe the system outputs' pictures and sound.

#include <cstdint>

struct AM_MEDIA_TYPE;
struct CDeviceModeData;

constexpr int SYSTEM_SAMPLE_RATE = 48000;
constexpr int SYSTEM_BYTES_PER_SAMPLE_FRAME = 4;  // 16-bit stereo

// ARGB32 bottom-up at the mode's size (720 x 576 when unset); 0, or -1 for a null type.
int FillVideoMediaType(AM_MEDIA_TYPE* type, const CDeviceModeData& mode);
// 48 kHz 16-bit stereo PCM.
int FillAudioMediaType(AM_MEDIA_TYPE* type);

// The picture size of a mode, with the default for an unset one.
int ModeWidth(const CDeviceModeData& mode);
int ModeHeight(const CDeviceModeData& mode);
