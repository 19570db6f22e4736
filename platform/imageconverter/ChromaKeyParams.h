#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Settings of one chroma-key pass. Colours are packed as 0x00BBGGRR.
struct VM_CHROMA_KEY3 {
    int32_t mode;           // 1 key colour A, 2 RGB range A..B, 3 luma range, 4 hue range
    int32_t version;        // 1
    uint32_t keyColorA;
    uint32_t keyColorB;
    int32_t tolerance;      // 0..255: distance fully keyed out
    int32_t softness;       // 0..100: width of the soft edge beyond the tolerance
    int32_t spillSuppress;  // 0..100: how much key colour is taken out of kept pixels
    int32_t redBalance;     // -100..100: colour balance of the kept picture
    int32_t greenBalance;
    int32_t blueBalance;
    int32_t matteGain;      // -100..100: negative keeps more, positive removes more
    uint8_t reserved44[540];
    int32_t edgeShrink;     // 0..16: pixels the matte is eroded by
    int32_t showMatte;      // non-zero: output the matte as grey for setting up
    int32_t reserved592;
    int32_t invertKey;      // non-zero: keep the key colour, remove the rest
};
#pragma pack(pop)
static_assert(sizeof(VM_CHROMA_KEY3) == 600);
static_assert(offsetof(VM_CHROMA_KEY3, matteGain) == 40);
static_assert(offsetof(VM_CHROMA_KEY3, edgeShrink) == 584);
static_assert(offsetof(VM_CHROMA_KEY3, invertKey) == 596);
