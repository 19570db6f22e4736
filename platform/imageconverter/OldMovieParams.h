#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Settings of the old-film look; amounts are 0..100 unless said otherwise.
struct OldMovieParams {
    uint8_t toneOn;          // sepia toning
    uint8_t pad01[3];
    int32_t toneAmount;      // how far the colours go to the tone
    int32_t toneWarmth;      // 0 grey, 100 deep brown
    uint8_t scratchesOn;
    uint8_t scratchesLight;  // 0 dark scratches, else light ones
    uint8_t pad0E[2];
    int32_t scratchDensity;
    uint8_t dustOn;
    uint8_t pad15[3];
    int32_t dustAmount;
    uint8_t vignetteOn;
    uint8_t pad1D[3];
    int32_t vignetteSize;      // 0 covers the whole picture, 100 only the corners
    int32_t vignetteDarkness;  // 0..255
    int32_t vignetteSoftness;
    int32_t grain;             // film grain, applied whenever above 0
    uint8_t flickerOn;
    uint8_t pad31[3];
    int32_t flickerAmount;
    int32_t flickerRate;       // 0 slow drift, 100 a new level every frame
    int32_t fadeLevel;         // 0..255: how washed out the picture is
    int32_t hairChance;        // chance of a hair across the gate per frame
    uint8_t jitterOn;          // the picture shakes up and down
    uint8_t pad45[3];
    int32_t jitterAmount;
    int32_t reserved4C;
};
#pragma pack(pop)
static_assert(sizeof(OldMovieParams) == 80);
static_assert(offsetof(OldMovieParams, scratchesLight) == 13);
static_assert(offsetof(OldMovieParams, vignetteDarkness) == 36);
static_assert(offsetof(OldMovieParams, flickerOn) == 48);
static_assert(offsetof(OldMovieParams, jitterAmount) == 72);
