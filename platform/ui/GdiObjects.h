#pragma once
// What stands behind an HGDIOBJ: a pen, brush, font, bitmap or region, kept in a
// table so that a deleted or foreign handle is refused instead of followed.
// Internal to platform/ui.

#include "platform/ui/GdiTypes.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <memory>
#include <mutex>

struct UiTextShapes;

struct UiGdiObject {
    enum Kind { Pen, Brush, Font, Bitmap, Region };
    Kind kind;
    bool stock = false;

    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF color = 0;          // pen or brush colour
    int brushStyle = BS_SOLID;

    LOGFONT logFont{};
    QFont font;
    std::shared_ptr<UiTextShapes> shapes;   // fonts: the texts laid out in it (DcShapedText)

    QImage image;                // bitmaps: RGB32, top-down
    std::recursive_mutex imageLock;

    QRegion region;              // regions, in device units

    explicit UiGdiObject(Kind k) : kind(k) {}
};

namespace uigdi {
HGDIOBJ Create(UiGdiObject::Kind kind);
UiGdiObject* Lookup(HGDIOBJ h);           // null for a deleted or unknown handle
UiGdiObject* Lookup(HGDIOBJ h, UiGdiObject::Kind kind);
bool Delete(HGDIOBJ h);                   // stock objects are never deleted
HGDIOBJ Stock(int which);
QFont MakeQFont(const LOGFONT& lf);
HFONT CreateFontFrom(const LOGFONT& lf);
}  // namespace uigdi

