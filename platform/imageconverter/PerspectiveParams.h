#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// A picture placed in space about the target centre. Pairs hold the value for
// the first and for the second field. The drawing reads the pairs, the aspect
// and the transparency; the other members travel with the record.
struct PerspectiveParams {
    int32_t softness;
    int32_t scaleFlag;       // non-zero: the pairs differ per field
    int32_t reserved08;
    int32_t mode;
    float aspect;            // picture aspect of the target (width / height as shown)
    uint8_t pad14[4];
    double tiltX[2];         // perspective coefficient per pixel along x
    double tiltY[2];         // and along y
    double rotation[2];      // radians
    double shiftX[2];        // thousandths of the target width
    double shiftY[2];        // thousandths of the target height
    double zoom[2];          // 1 is the original size
    double scaleX[2];        // extra horizontal scale
    double scaleY[2];        // extra vertical scale
    double transparency[2];  // 0 opaque .. 1 invisible
    double width;            // reference rectangle
    double height;
    uint8_t reservedB8[144];
};
#pragma pack(pop)
static_assert(sizeof(PerspectiveParams) == 328);
static_assert(offsetof(PerspectiveParams, tiltX) == 24);
static_assert(offsetof(PerspectiveParams, zoom) == 104);
static_assert(offsetof(PerspectiveParams, transparency) == 152);
static_assert(offsetof(PerspectiveParams, height) == 176);
