#pragma once
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
// A marker on a clip or on the timeline ruler, as stored.
struct CMarkerPointData {
    int64_t time;            // ms
    int32_t number;
    char name[32];
    uint8_t chapter;         // drawn in the chapter-marker colour
    uint8_t reserved2D[19];
};
#pragma pack(pop)
static_assert(sizeof(CMarkerPointData) == 64);
static_assert(offsetof(CMarkerPointData, name) == 0x0C);
static_assert(offsetof(CMarkerPointData, chapter) == 0x2C);

class CMarkerPoint : public CMarkerPointData, public CObject {
public:
    CMarkerPoint();
    CMarkerPoint(const CMarkerPoint& other);
    CMarkerPoint& operator=(const CMarkerPoint& other);

    int Write(FILE* stream) const;
    int Read(FILE* stream);

    uint8_t selected = 0;    // editor state, never saved
};
