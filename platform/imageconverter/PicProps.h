#pragma once
#include <cstdint>

#include "platform/win32/Win32.h"

// Pixel format codes: the first 32 bits of the media subtype of each format.
constexpr uint32_t PICFMT_ARGB32 = 0x773C9AC0u;  // B, G, R, A in memory
constexpr uint32_t PICFMT_RGB32 = 0xE436EB7Eu;   // B, G, R, unused
constexpr uint32_t PICFMT_RGB24 = 0xE436EB7Du;   // B, G, R
constexpr uint32_t PICFMT_YUY2 = 0x32595559u;    // Y0 U Y1 V
constexpr uint32_t PICFMT_UYVY = 0x59565955u;    // U Y0 V Y1
constexpr uint32_t PICFMT_YV12 = 0x32315659u;    // Y plane, V plane, U plane
constexpr uint32_t PICFMT_I420 = 0x30323449u;    // Y plane, U plane, V plane
constexpr uint32_t PICFMT_NV12 = 0x3231564Eu;    // Y plane, interleaved U V plane
// A PlanarPicture record (platform/imageconverter/PlanarPicture.h), not pixels:
// only Img_ConvertPlanes reads it; every other operation refuses it.
constexpr uint32_t PICFMT_PLANAR = 0x524E4C50u;  // "PLNR"

// Describes one picture. RGB pictures with a positive height are stored
// bottom-up (memory row 0 is the bottom line), with a negative height top-down;
// YUV pictures are always top-down. The pitch counts pixels (0: the width);
// 24-bit rows are padded to whole 32-bit words, as in bitmaps.
// The last three members are filled only by callers that pass the extended
// descriptor (the mixer's transition path); every operation works without them.
struct tagPicProps {
    uint32_t format = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    RECT rect = {0, 0, 0, 0};  // the valid area from the origin
    int fieldMode = 0;         // 0 progressive, else interlaced
    float aspect = 0.0f;       // picture aspect (width / height as shown); 0 unknown
};
