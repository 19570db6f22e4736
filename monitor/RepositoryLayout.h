#pragma once
// The repository panel's column layout as the repository keeps it at the
// head of its carried block, and the texts of its grid. A block that does
// not hold a sound layout gives the default one: a damaged file never sets
// a column beyond the grid.

#include "model/Repository.h"

#include <cstdint>
#include <string>

constexpr int kRepositoryColumns = 20;

struct RepositoryLayout {
    uint8_t grid = 0;                       // 1 grid, 0 tiles
    int32_t columnCount = kRepositoryColumns;
    int32_t widths[kRepositoryColumns];
    uint8_t order[kRepositoryColumns];
    uint8_t visible[kRepositoryColumns];
    RepositoryLayout();
};

// The layout stored in the repository, or the default one (keeping a sound
// grid flag) when none is stored or the stored one is out of bounds.
RepositoryLayout ReadRepositoryLayout(const CRepository& repository);
void WriteRepositoryLayout(CRepository* repository, const RepositoryLayout& layout);

// Clip types with a grid row (video, audio, effect, image, title, live) and with a tile.
bool HasGridRow(int32_t type);
bool HasTile(int32_t type);
int CountGridRows(const CComponentList& clips);

// The header of a grid column, and the text of a clip's cell in it.
const char* RepositoryColumnHeader(int column);
std::string RepositoryCellText(const CComponent& clip, int column);
