#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// A page turning over. Pairs hold the value for the first and the second
// field; the drawing reads the pairs, the light, the aspect and the back colour.
struct PageCurlParams {
    int32_t reserved00;
    int32_t softness;
    int32_t scaleFlag;       // non-zero: the pairs differ per field
    int32_t invert;
    int32_t light;           // 0..100: shading of the curl
    float aspect;
    float reserved18;
    float backRed;           // colour of the back of the page, 0..1
    float backGreen;
    float backBlue;
    uint8_t reserved28[8];
    double progress[2];      // 0 flat .. 1 turned away
    double radius[2];        // curl radius in tenths of the picture height
    double angle[2];         // direction of the turn in hundredths of a radian
    double shadow[2];        // strength of the shadow the page casts
    double shadowRepeat[2];  // a second copy of the shadow values (not read)
    double width;
    double height;
};
#pragma pack(pop)
static_assert(sizeof(PageCurlParams) == 144);
static_assert(offsetof(PageCurlParams, backRed) == 28);
static_assert(offsetof(PageCurlParams, progress) == 48);
static_assert(offsetof(PageCurlParams, angle) == 80);
static_assert(offsetof(PageCurlParams, width) == 128);
