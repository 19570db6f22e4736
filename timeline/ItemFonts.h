#pragma once
// The fonts the track windows and clip items draw with, made once on the UI
// thread: a paint of thousands of clips must not create fonts per clip.

#include "platform/ui/Mfc.h"

enum ItemFont {
    ITEM_FONT_LABEL,        // "Arial" 16
    ITEM_FONT_LABEL_SMALL,  // "Arial" 10
    ITEM_FONT_MOVIE,        // "Small Fonts" 11
    ITEM_FONT_MOVIE_SMALL,  // "Small Fonts" 10
    ITEM_FONT_COMPACT,      // "Arial" 14
    ITEM_FONT_MARKER,       // default face 10
    ITEM_FONT_HEADER,       // "ARIAL" 16
    ITEM_FONT_HEADER_TC,    // "ARIAL" 13
    ITEM_FONT_COUNT
};

CFont* GetItemFont(ItemFont which);

// Pens and brushes by style and colour, kept like the fonts: a paint of
// thousands of clips selects them instead of making and freeing them.
CPen* GetItemPen(int style, int width, COLORREF color);
CBrush* GetItemBrush(COLORREF color);
