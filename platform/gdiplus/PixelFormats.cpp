/*
 * Maps pixel formats to QImage layouts and converts pixels between the four layouts in use, next
 * to small helpers for units and paths. ConvertRow carries the pixels: ReadPixel turns each into
 * plain 0xAARRGGBB and WritePixel stores that in the target layout, so a layout needs one reader
 * and one writer rather than a converter for each pair. A new layout therefore has to be added to
 * both, and to BytesPerPixel if it isn't four bytes wide.
 */
#include "platform/gdiplus/PixelStore.h"

#include "platform/com/WideText.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstring>

namespace Gdiplus::detail {

QImage::Format ImageFormatFor(PixelFormat format)
{
    switch (format) {
    case PixelFormat32bppARGB: return QImage::Format_ARGB32;
    case PixelFormat32bppPARGB: return QImage::Format_ARGB32_Premultiplied;
    case PixelFormat32bppRGB: return QImage::Format_RGB32;
    // The 24-bit format lies in memory as blue, green, red, which is Qt's BGR888 and not its
    // RGB888.
    case PixelFormat24bppRGB: return QImage::Format_BGR888;
    default: return QImage::Format_Invalid;
    }
}

QImage::Format StorageFormatFor(PixelFormat format)
{
    const QImage::Format exact = ImageFormatFor(format);
    if (exact != QImage::Format_Invalid)
        return exact;
    // Indexed, 16-bit and deeper formats land here and are widened or narrowed to 8 bits a
    // channel.
    return IsAlphaPixelFormat(format) ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

int BytesPerPixel(QImage::Format format)
{
    return format == QImage::Format_BGR888 ? 3 : 4;
}

ARGB ReadPixel(QImage::Format format, const uint8_t* p)
{
    switch (format) {
    case QImage::Format_BGR888:
        return 0xFF000000u | (ARGB(p[2]) << 16) | (ARGB(p[1]) << 8) | p[0];
    case QImage::Format_RGB32:
        return 0xFF000000u | (ARGB(p[2]) << 16) | (ARGB(p[1]) << 8) | p[0];
    case QImage::Format_ARGB32_Premultiplied: {
        const unsigned a = p[3];
        // Avoids dividing by zero; a fully transparent premultiplied pixel has no colour left to
        // recover.
        if (a == 0)
            return 0;
        // Adding a / 2 rounds to nearest: c = 64 at alpha 128 gives 16384 / 128 = 128. The cap
        // catches components larger than their alpha, which would pass 255.
        auto un = [a](unsigned c) { return ARGB(std::min(255u, (c * 255 + a / 2) / a)); };
        return (ARGB(a) << 24) | (un(p[2]) << 16) | (un(p[1]) << 8) | un(p[0]);
    }
    default:
        return (ARGB(p[3]) << 24) | (ARGB(p[2]) << 16) | (ARGB(p[1]) << 8) | p[0];
    }
}

void WritePixel(QImage::Format format, uint8_t* p, ARGB c)
{
    const uint8_t a = uint8_t(c >> 24), r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
    switch (format) {
    case QImage::Format_BGR888:
        p[0] = b, p[1] = g, p[2] = r;
        return;
    case QImage::Format_RGB32:
        p[0] = b, p[1] = g, p[2] = r, p[3] = 0xFF;
        return;
    case QImage::Format_ARGB32_Premultiplied: {
        // Rounded likewise: 255 at alpha 128 gives 32767 / 255 = 128, and at alpha 255 the value
        // stays as it is.
        auto pre = [a](unsigned v) { return uint8_t((v * a + 127) / 255); };
        p[0] = pre(b), p[1] = pre(g), p[2] = pre(r), p[3] = a;
        return;
    }
    default:
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
        return;
    }
}

void ConvertRow(QImage::Format from, const uint8_t* source, QImage::Format to, uint8_t* target, int count)
{
    const int inStep = BytesPerPixel(from), outStep = BytesPerPixel(to);
    // Besides being quicker, the plain copy keeps premultiplied pixels exact, which a trip through
    // ReadPixel and WritePixel may not. The two rows must not overlap.
    if (from == to) {
        std::memcpy(target, source, size_t(count) * size_t(inStep));
        return;
    }
    for (int i = 0; i < count; ++i)
        WritePixel(to, target + size_t(i) * outStep, ReadPixel(from, source + size_t(i) * inStep));
}

double PixelsPerUnit(Unit unit)
{
    // Twelve points make 16 pixels. Font::Init takes the 0 of the default branch as a unit without
    // a fixed size.
    switch (unit) {
    case UnitDisplay:
    case UnitPixel: return 1.0;
    case UnitPoint: return 96.0 / 72.0;
    case UnitInch: return 96.0;
    case UnitDocument: return 96.0 / 300.0;
    case UnitMillimeter: return 96.0 / 25.4;
    default: return 0.0;
    }
}

std::string HostPath(const WCHAR* storedPath)
{
    return MapToHostPath(NarrowText(storedPath).c_str());
}

}  // namespace Gdiplus::detail
