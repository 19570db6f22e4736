/*
 * Makes the drawing objects on first request and hands out the same ones afterwards; they live in
 * static storage, so callers select them but must not delete them.
 */
#include "timeline/ItemFonts.h"

#include <map>
#include <memory>
#include <tuple>

namespace {
struct FontSpec {
    int height;
    const char* face;
};
// In the order of ItemFont, whose values index this table.
const FontSpec kFonts[ITEM_FONT_COUNT] = {{16, "Arial"}, {10, "Arial"}, {11, "Small Fonts"}, {10, "Small Fonts"},
                                          {14, "Arial"}, {10, ""},      {16, "ARIAL"},       {13, "ARIAL"}};
}

CFont* GetItemFont(ItemFont which)
{
    static CFont fonts[ITEM_FONT_COUNT];
    CFont& font = fonts[which];
    // Creation waits for the first use, and a failed one is tried again at the next call.
    if (!font.GetSafeHandle())
        font.CreateFont(kFonts[which].height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kFonts[which].face);
    return &font;
}

CPen* GetItemPen(int style, int width, COLORREF color)
{
    static std::map<std::tuple<int, int, COLORREF>, std::unique_ptr<CPen>> pens;
    // The lookup adds an empty slot for a new key, which is filled below.
    auto& pen = pens[{style, width, color}];
    if (!pen)
        pen = std::make_unique<CPen>(style, width, color);
    return pen.get();
}

CBrush* GetItemBrush(COLORREF color)
{
    static std::map<COLORREF, std::unique_ptr<CBrush>> brushes;
    auto& brush = brushes[color];
    if (!brush)
        brush = std::make_unique<CBrush>(color);
    return brush.get();
}
