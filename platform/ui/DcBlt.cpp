// CDC: copying pictures between DCs with raster operations.

#include "platform/ui/Bitmap.h"
#include "platform/ui/Brush.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcPixels.h"

#include <algorithm>

using namespace uidc;

namespace {

// The source pixels of a DC's rectangle (device units), copied out so that a
// copy within one picture reads what was there before.
QImage GrabSource(HDC src, const QRect& r)
{
    // At least one pixel each way, so that an empty rectangle still yields a usable image.
    QImage out(std::max(1, r.width()), std::max(1, r.height()), QImage::Format_RGB32);
    // What lies outside the source picture stays opaque black. The clip of the source DC plays no
    // part in reading.
    out.fill(0xFF000000);
    DcWithImage(src, [&](QImage& image, QPoint offset, const QRegion&) {
        const QRect from = r.translated(offset);
        const QRect valid = from.intersected(image.rect());
        if (valid.isEmpty())
            return;
        const uchar* in = image.constBits();
        uchar* to = out.bits();
        for (int y = valid.top(); y <= valid.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(in + y * image.bytesPerLine()) + valid.left();
            // Keeps the pixels in place when the rectangle starts outside the picture: if from
            // starts at -3 and valid at 0, the first pixel copied goes to column 3.
            auto* dst = reinterpret_cast<QRgb*>(to + (y - from.top()) * out.bytesPerLine()) + valid.left() - from.left();
            std::copy_n(line, valid.width(), dst);
        }
    });
    return out;
}

// An operation not listed counts as using the source, which matches the default in Combine, where
// it acts as a plain copy.
bool UsesSource(DWORD rop)
{
    return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

uint32_t Combine(DWORD rop, uint32_t s, uint32_t d, uint32_t p)
{
    uint32_t r;
    switch (rop) {
    case SRCCOPY: r = s; break;
    case SRCPAINT: r = s | d; break;
    case SRCAND: r = s & d; break;
    case SRCINVERT: r = s ^ d; break;
    case SRCERASE: r = s & ~d; break;
    case NOTSRCCOPY: r = ~s; break;
    case NOTSRCERASE: r = ~(s | d); break;
    case MERGEPAINT: r = ~s | d; break;
    case PATCOPY: r = p; break;
    case PATINVERT: r = p ^ d; break;
    case DSTINVERT: r = ~d; break;
    case BLACKNESS: r = 0; break;
    case WHITENESS: r = 0xFFFFFF; break;
    default: r = s; break;
    }
    // Inverting and XOR also hit the alpha byte: two opaque pixels under SRCINVERT give alpha 0.
    // It is therefore forced back to opaque.
    return (r & 0x00FFFFFFu) | 0xFF000000u;
}

// Takes target in device units. Pixel (0, 0) of source belongs to its top left corner, and source
// must be 32-bit and at least as large as target, because its rows are read without a check. With
// transparent set, pixels of the key colour are skipped.
void Put(HDC dst, const QRect& target, const QImage* source, DWORD rop, bool transparent = false, QRgb key = 0)
{
    // The brush takes part as one solid colour, or as black if none is found.
    QRgb pattern = 0xFF000000;
    if (UiGdiObject* b = uigdi::Lookup(dst->s.brush, UiGdiObject::Brush))
        pattern = ToRgb(b->color);
    DcWithImage(dst, [&](QImage& image, QPoint offset, const QRegion& clip) {
        uchar* bits = nullptr;
        const uchar* from = source ? source->constBits() : nullptr;
        // The rectangles of a QRegion do not overlap, so each pixel is combined once. With
        // SRCINVERT or DSTINVERT a second pass would undo the first.
        for (const QRect& part : clip) {
            // Device units within the picture: the pixels of the part the target covers.
            const QRect area = part.intersected(target).translated(offset).intersected(image.rect());
            if (area.isEmpty())
                continue;
            // bits() can make a deep copy of a shared image, so it is called once, and only when
            // something is visible.
            if (!bits)
                bits = image.bits();
            for (int py = area.top(); py <= area.bottom(); ++py) {
                auto* line = reinterpret_cast<QRgb*>(bits + py * image.bytesPerLine());
                const int y = py - offset.y();
                const QRgb* src =
                    from ? reinterpret_cast<const QRgb*>(from + (y - target.top()) * source->bytesPerLine()) : nullptr;
                // With offset 4 and target.left() 10 the shift is 14, so image pixel 14 reads
                // source column 0.
                const int shift = offset.x() + target.left();   // px minus the source's x
                if (src && rop == SRCCOPY && !transparent) {
                    for (int px = area.left(); px <= area.right(); ++px)
                        line[px] = src[px - shift] | 0xFF000000u;
                    continue;
                }
                for (int px = area.left(); px <= area.right(); ++px) {
                    const QRgb s = src ? src[px - shift] : 0;
                    // Only the 24 colour bits are compared, so alpha cannot prevent a match.
                    if (transparent && (s & 0xFFFFFF) == (key & 0xFFFFFF))
                        continue;
                    line[px] = Combine(rop, s, line[px], pattern);
                }
            }
        }
    });
}

}  // namespace

BOOL CDC::BitBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, DWORD rop)
{
    if (!DcIsValid(m_hDC))
        return FALSE;
    const QRect target = ToDeviceRect(m_hDC->s, x, y, x + cx, y + cy);
    if (target.isEmpty())
        return TRUE;
    // Tested before src is looked at, so operations without a source work with a null src, as
    // PatBlt passes it.
    if (!UsesSource(rop)) {
        Put(m_hDC, target, nullptr, rop);
        return TRUE;
    }
    if (!src || !DcIsValid(src->m_hDC))
        return FALSE;
    const QPoint s0 = ToDevice(src->m_hDC->s, sx, sy);
    // The size comes from the target in device units, so nothing is scaled here even if the two
    // DCs map differently.
    const QImage pixels = GrabSource(src->m_hDC, QRect(s0, target.size()));
    Put(m_hDC, target, &pixels, rop);
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, DWORD rop)
{
    if (!DcIsValid(m_hDC))
        return FALSE;
    if (!UsesSource(rop))
        return BitBlt(x, y, cx, cy, nullptr, 0, 0, rop);
    if (!src || !DcIsValid(src->m_hDC) || scx == 0 || scy == 0)
        return FALSE;
    const QRect target = ToDeviceRect(m_hDC->s, x, y, x + cx, y + cy);
    const QRect from = ToDeviceRect(src->m_hDC->s, sx, sy, sx + scx, sy + scy);
    if (target.isEmpty() || from.isEmpty())
        return TRUE;
    QImage pixels = GrabSource(src->m_hDC, from);
    // A non-empty rectangle carries no direction, so mirroring is read from the signs. A width of
    // -10 against 10 mirrors; two negative widths cancel out.
    const bool mirrorX = (cx < 0) != (scx < 0), mirrorY = (cy < 0) != (scy < 0);
    if (mirrorX || mirrorY)
        pixels = pixels.mirrored(mirrorX, mirrorY);
    pixels = pixels.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Put(m_hDC, target, &pixels, rop);
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int cx, int cy, DWORD rop) { return BitBlt(x, y, cx, cy, nullptr, 0, 0, rop); }

// The mode cannot be changed; scaling here takes whole pixels without blending.
int CDC::SetStretchBltMode(int) { return COLORONCOLOR; }

BOOL CDC::TransparentBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, COLORREF key)
{
    if (!DcIsValid(m_hDC) || !src || !DcIsValid(src->m_hDC))
        return FALSE;
    const QRect target = ToDeviceRect(m_hDC->s, x, y, x + cx, y + cy);
    const QRect from = ToDeviceRect(src->m_hDC->s, sx, sy, sx + scx, sy + scy);
    if (target.isEmpty() || from.isEmpty())
        return TRUE;
    // Fast scaling invents no new colours. Smooth scaling would mix the key into its neighbours,
    // and those pixels would no longer match it and would stay as a fringe.
    QImage pixels = GrabSource(src->m_hDC, from).scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Put(m_hDC, target, &pixels, SRCCOPY, true, ToRgb(key));
    return TRUE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush*)
{
    if (!bitmap || !DcIsValid(m_hDC))
        return FALSE;
    UiGdiObject* b = uigdi::Lookup(bitmap->m_hObject, UiGdiObject::Bitmap);
    if (!b)
        return FALSE;
    QImage pixels;
    {
        std::lock_guard<std::recursive_mutex> guard(b->imageLock);
        // A zero in size means the full extent of the bitmap on that axis. Size counts pixels and
        // is not mapped; only pt is. The lock covers just this copy, so drawing runs without it.
        pixels = b->image.copy(0, 0, size.cx ? size.cx : b->image.width(), size.cy ? size.cy : b->image.height());
    }
    if (flags & DSS_DISABLED)
        pixels = pixels.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    const QPoint d = ToDevice(m_hDC->s, pt.x, pt.y);
    Put(m_hDC, QRect(d, pixels.size()), &pixels, SRCCOPY);
    return TRUE;
}
