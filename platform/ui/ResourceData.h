#pragma once
// The tables the resource compiler makes from the resource scripts. Plain
// data, so generated sources need nothing but this header.

#include <cstddef>
#include <cstdint>

struct UiDialogItemRes {
    const char* className;   // "Button", "Static", "Edit", "ComboBox", "ListBox", "ScrollBar", or a control class name
    const char* text;
    int id;
    int x, y, cx, cy;        // dialog units
    uint32_t style;
    uint32_t exStyle;
};

struct UiDialogRes {
    int id;
    int x, y, cx, cy;        // dialog units
    uint32_t style;
    uint32_t exStyle;
    const char* caption;
    const char* fontFace;
    int fontSize;            // points; 0 for the default
    int menuId;
    const UiDialogItemRes* items;
    int itemCount;
};

struct UiMenuItemRes {
    int depth;               // 0 for the bar (or the popup's own items), +1 inside each POPUP
    uint32_t flags;          // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_HELP...
    int id;
    const char* text;
};

struct UiMenuRes {
    int id;
    const UiMenuItemRes* items;
    int count;
};

struct UiStringRes {
    int id;
    const char* text;
};

struct UiAccelRes {
    uint8_t fVirt;
    uint16_t key;
    uint16_t cmd;
};

struct UiAccelTableRes {
    int id;
    const UiAccelRes* entries;
    int count;
};

enum UiImageKind { UiImage_Bitmap = 2, UiImage_Cursor = 1, UiImage_Icon = 3 };

struct UiImageRes {
    int id;
    int kind;
    const unsigned char* data;   // the picture file's bytes (PNG or BMP)
    size_t size;
    int hotX, hotY;              // cursors
};

struct UiToolbarRes {
    int id;
    int buttonWidth, buttonHeight;
    const int* buttons;          // command ids, 0 for separators
    int count;
};

enum UiLanguage { UiLanguage_English = 0, UiLanguage_Italian = 1 };

struct UiResourceTable {
    int language;
    const UiDialogRes* dialogs;
    int dialogCount;
    const UiMenuRes* menus;
    int menuCount;
    const UiStringRes* strings;
    int stringCount;
    const UiAccelTableRes* accelerators;
    int acceleratorCount;
    const UiImageRes* images;
    int imageCount;
    const UiToolbarRes* toolbars;
    int toolbarCount;
};
