/*
 * Plain records that carry one script from the parser to the writer. RcScript is the root and its
 * vectors hold everything by value, so copying a record copies its content. Numbers start at 0,
 * and a part the script leaves out keeps that value.
 */
#pragma once
// What a resource script says, as the compiler reads it.

#include <cstdint>
#include <string>
#include <vector>

struct RcControl {
    std::string className;
    std::string text;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
};

struct RcDialog {
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    // Tells STYLE 0 from no STYLE line, as only the latter gets default styles.
    bool styleGiven = false;
    std::string caption;
    std::string fontFace;
    int fontSize = 0;
    int menuId = 0;
    std::vector<RcControl> controls;
};

struct RcMenuItem {
    // Items form a flat list: a popup comes before its items, which have depth one higher.
    int depth = 0;
    uint32_t flags = 0;
    int id = 0;
    std::string text;
};

struct RcMenu {
    int id = 0;
    std::vector<RcMenuItem> items;
};

struct RcAccel {
    uint8_t fVirt = 0;
    uint16_t key = 0;
    uint16_t cmd = 0;
};

struct RcAccelTable {
    int id = 0;
    std::vector<RcAccel> entries;
};

struct RcImage {
    int id = 0;
    int kind = 0;                 // 1 cursor, 2 bitmap, 3 icon (as ResourceData.h)
    std::vector<unsigned char> bytes;
    int hotX = 0, hotY = 0;
};

struct RcToolbar {
    int id = 0;
    int cx = 0, cy = 0;
    std::vector<int> buttons;
};

struct RcScript {
    int language = 0;             // 0 English, 1 Italian
    std::vector<RcDialog> dialogs;
    std::vector<RcMenu> menus;
    std::vector<std::pair<int, std::string>> strings;
    std::vector<RcAccelTable> accelerators;
    std::vector<RcImage> images;
    std::vector<RcToolbar> toolbars;
};
