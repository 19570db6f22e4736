#pragma once
#include "model/ProjectHeader.h"

#include <cstddef>
#include <cstdio>

#pragma pack(push, 1)
// The record of a window preset: a name (written zero) and the ten window
// placements of the project header, raw, with no size word.
struct CWinPlacementFile {
    // 0 when at least one byte was transferred at the stream's position.
    int Write(FILE* stream) const;
    int Read(FILE* stream);

    char name[260];
    CWinPlacementEntry placements[kWinPlacementCount];
};
#pragma pack(pop)
static_assert(sizeof(CWinPlacementFile) == 460);
static_assert(offsetof(CWinPlacementFile, placements) == 260);
