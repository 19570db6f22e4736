/*
 * Gathers equally sized pictures on one black canvas, filled cell by cell from the top left, and
 * writes it as a PNG; the cells may be put in any order before saving.
 */
#include "tests/sources/ContactSheet.h"

#include <FreeImage.h>

#include <cstring>

namespace {
constexpr int kGap = 4;
}

ContactSheet::ContactSheet(int cellWidth, int cellHeight, int columns, int cells)
    : m_CellWidth(cellWidth), m_CellHeight(cellHeight), m_Columns(columns),
      m_Rows((cells + columns - 1) / columns),
      m_Pixels(size_t(columns * (cellWidth + kGap)) * m_Rows * (cellHeight + kGap) * 3, 0) {}

// The index must lie inside the grid, as it addresses the pixels directly. The source's alpha byte
// is dropped.
void ContactSheet::Put(int i, const uint8_t* bgra) {
    int width = m_Columns * (m_CellWidth + kGap);
    int cx = (i % m_Columns) * (m_CellWidth + kGap) + kGap / 2;
    int cy = (m_Rows - 1 - i / m_Columns) * (m_CellHeight + kGap) + kGap / 2;
    for (int y = 0; y < m_CellHeight; ++y)
        for (int x = 0; x < m_CellWidth; ++x)
            std::memcpy(&m_Pixels[(size_t(cy + y) * width + cx + x) * 3], bgra + (size_t(y) * m_CellWidth + x) * 4, 3);
}

bool ContactSheet::Save(const std::string& path) const {
    int width = m_Columns * (m_CellWidth + kGap), height = m_Rows * (m_CellHeight + kGap);
    FIBITMAP* image = FreeImage_Allocate(width, height, 24);
    if (!image) return false;
    // Copied line by line, because FreeImage pads its lines to multiples of 4 bytes and m_Pixels
    // does not.
    for (int y = 0; y < height; ++y) std::memcpy(FreeImage_GetScanLine(image, y), &m_Pixels[size_t(y) * width * 3], size_t(width) * 3);
    bool saved = FreeImage_Save(FIF_PNG, image, path.c_str(), 0);
    FreeImage_Unload(image);
    return saved;
}
