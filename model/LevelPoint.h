#pragma once
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum : uint8_t {
    LEVEL_POINT_PLAIN = 0,
    LEVEL_POINT_START_ANCHOR = 1,
    LEVEL_POINT_END_ANCHOR = 2,
};
enum : uint8_t {
    LEVEL_PIN_NONE = 0,
    LEVEL_PIN_FADE_IN = 1,
    LEVEL_PIN_FADE_OUT = 2,
};

#pragma pack(push, 1)
// One point of a level envelope or of an effect's key curve, as stored.
struct CLevelPointData {
    int64_t time;            // ms on the curve's own axis
    int32_t reserved08;
    float value;             // a level, or a key value
    uint8_t reserved10;
    uint8_t kind;            // LEVEL_POINT_*
    uint8_t pin;             // LEVEL_PIN_*: which fade the point belongs to
    uint8_t fadeTag;         // 1 from the editor's fades, 0 from the audio dissolve
    uint8_t reserved14[8];
    uint8_t reserved1C[8];
    int16_t reserved24;
};
#pragma pack(pop)
static_assert(sizeof(CLevelPointData) == 38);
static_assert(offsetof(CLevelPointData, value) == 0x0C);
static_assert(offsetof(CLevelPointData, kind) == 0x11);
static_assert(offsetof(CLevelPointData, fadeTag) == 0x13);
static_assert(offsetof(CLevelPointData, reserved24) == 0x24);

class CLevelPoint : public CLevelPointData, public CObject {
public:
    CLevelPoint();
    CLevelPoint(const CLevelPoint& other);
    CLevelPoint& operator=(const CLevelPoint& other);

    int Write(FILE* stream) const;
    int Read(FILE* stream);

    uint8_t selected = 0;    // editor state, never saved
};
