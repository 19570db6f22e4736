#pragma once
// Pixel helpers shared by the drawing sources of CDC. Internal.

#include "platform/ui/DcEngine.h"

#include <QImage>
#include <QPainter>

namespace uidc {

inline QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ToColorRef(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }

// Binary raster operation of SetROP2 on the colour bits (alpha stays opaque).
// The mode minus one is a truth table indexed by pen bit * 2 + destination bit.
inline uint32_t ApplyRop2(int mode, uint32_t pen, uint32_t dst)
{
    const uint32_t t = (uint32_t)(mode - 1) & 0xF;
    uint32_t r = 0;
    if (t & 1) r |= ~pen & ~dst;
    if (t & 2) r |= ~pen & dst;
    if (t & 4) r |= pen & ~dst;
    if (t & 8) r |= pen & dst;
    return (r & 0x00FFFFFFu) | 0xFF000000u;
}

inline QPoint ToDevice(const UiDcState& s, int x, int y)
{
    if (s.mapMode == MM_TEXT)
        return QPoint(x - s.windowOrg.x + s.viewportOrg.x, y - s.windowOrg.y + s.viewportOrg.y);
    const int wx = s.windowExt.cx ? s.windowExt.cx : 1, wy = s.windowExt.cy ? s.windowExt.cy : 1;
    return QPoint((int)((int64_t)(x - s.windowOrg.x) * s.viewportExt.cx / wx + s.viewportOrg.x),
                  (int)((int64_t)(y - s.windowOrg.y) * s.viewportExt.cy / wy + s.viewportOrg.y));
}

inline QPoint ToLogical(const UiDcState& s, int x, int y)
{
    if (s.mapMode == MM_TEXT)
        return QPoint(x - s.viewportOrg.x + s.windowOrg.x, y - s.viewportOrg.y + s.windowOrg.y);
    const int vx = s.viewportExt.cx ? s.viewportExt.cx : 1, vy = s.viewportExt.cy ? s.viewportExt.cy : 1;
    return QPoint((int)((int64_t)(x - s.viewportOrg.x) * s.windowExt.cx / vx + s.windowOrg.x),
                  (int)((int64_t)(y - s.viewportOrg.y) * s.windowExt.cy / vy + s.windowOrg.y));
}

// A rectangle in logical units to device units, normalised.
inline QRect ToDeviceRect(const UiDcState& s, int l, int t, int r, int b)
{
    const QPoint a = ToDevice(s, l, t), c = ToDevice(s, r, b);
    return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                 QSize(std::abs(c.x() - a.x()), std::abs(c.y() - a.y())));
}

// The composition mode that makes QPainter do a ROP2 mode; false for modes
// that draw nothing.
bool CompositionFor(int rop2, QPainter::CompositionMode* mode, bool* forceBlack, bool* forceWhite);

// Sets up a painter on the DC's picture (clip, offset, raster mode) and runs fn
// with it; fn draws in device pixels.
bool Paint(HDC dc, bool useRop, const std::function<void(QPainter&)>& fn);

// Writes one pixel with the DC's ROP2, inside the clip. x, y are device pixels.
struct PixelWriter {
    QImage* image;
    QPoint offset;
    QRect bounds;
    const QRegion* clip;
    bool simpleClip;
    int rop;
    void Put(int x, int y, COLORREF colour) const;
};

}  // namespace uidc
