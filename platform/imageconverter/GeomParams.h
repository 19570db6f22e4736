#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// A picture in picture: size, place, crop and frame, per field.
struct GeomParams {
    int32_t reserved00;
    int32_t reserved04;
    float aspect;
    float transparency;      // percent: 0 opaque, 100 invisible
    int32_t fieldMode;
    uint8_t pad14[4];
    double width;            // reference rectangle
    double height;
    int32_t borderWidth;     // pixels of the frame around the picture
    int32_t shadowOffset;    // pixels of the drop shadow below and right; 0 none
    double size[2];          // percent of the target (100 fills it)
    float posX1, posY1;      // centre in percent of the target, first field
    float posX2, posY2;      // second field
    float cropX1, cropY1;    // percent cut from each side, first field
    float cropX2, cropY2;
    float colour1[3];        // frame colour R, G, B in percent, first field
    float colour2[3];
};
#pragma pack(pop)
static_assert(sizeof(GeomParams) == 120);
static_assert(offsetof(GeomParams, width) == 24);
static_assert(offsetof(GeomParams, borderWidth) == 40);
static_assert(offsetof(GeomParams, size) == 48);
static_assert(offsetof(GeomParams, cropX1) == 80);
static_assert(offsetof(GeomParams, colour1) == 96);
static_assert(offsetof(GeomParams, colour2) == 108);
