#pragma once
// A grid of small pictures written as one PNG, for looking at effects.

#include <cstdint>
#include <string>
#include <vector>

class ContactSheet {
public:
    ContactSheet(int cellWidth, int cellHeight, int columns, int cells);
    // Places a bottom-up BGRA picture of the cell size into cell i.
    void Put(int i, const uint8_t* bgra);
    bool Save(const std::string& path) const;

private:
    int m_CellWidth, m_CellHeight, m_Columns, m_Rows;
    std::vector<uint8_t> m_Pixels;   // BGR, bottom-up
};
