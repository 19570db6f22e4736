/*
 * Draws one image into a Graphics. The DrawImage overloads boil down to a destination in world
 * units and a source rectangle in the image's pixels, and all of them end in DrawScaled. That
 * function passes the image to Paint as the source, so its pixels stay locked while the lambda
 * reads them. It draws straight from the picture when it can, and from a temporary copy when
 * colours are adjusted or the image is its own target.
 */
#include "platform/gdiplus/GraphicsPainter.h"
#include "platform/gdiplus/PixelStore.h"

namespace Gdiplus {

using detail::GraphicsPainter;

namespace {

Status DrawScaled(const Graphics& g, Image* image, const QRectF& dest, QRectF source,
                  const ImageAttributes* attributes)
{
    detail::PixelStore* store = GraphicsPainter::Store(image);
    if (!store)
        return InvalidParameter;
    // An empty or NaN source is an error, whereas a destination of zero size below is a success
    // that draws nothing.
    if (!(source.width() > 0) || !(source.height() > 0))
        return InvalidParameter;
    if (dest.width() == 0 || dest.height() == 0)
        return Ok;
    return GraphicsPainter::Paint(
        g, true,
        [&](QPainter& p) {
            // A reference taken inside the lambda, so the picture is looked at only after Paint
            // holds its lock.
            const QImage& pixels = store->image;
            // Rounds outwards to whole pixels, then trims to the picture: a source from 0.5 to 2.5
            // covers columns 0 to 2. A source wholly outside the picture leaves nothing and
            // answers Ok.
            const QRect covered = source.toAlignedRect().intersected(pixels.rect());
            if (covered.isEmpty())
                return Ok;
            const bool adjust = attributes && attributes->AdjustsBitmaps();
            // Compares addresses, which works because Paint opens its painter on the store's own
            // QImage when the target is an image.
            const bool self = p.device() == &store->image;
            if (!adjust && !self) {
                p.drawImage(dest, pixels, source);
                return Ok;
            }
            // A copy of the part drawn: adjusted, or taken before the picture draws over itself.
            QImage part = pixels.copy(covered).convertToFormat(QImage::Format_ARGB32);
            if (part.isNull())
                return OutOfMemory;
            // Format_ARGB32 keeps each pixel as one 32-bit word with unmultiplied alpha, so a scan
            // line can be passed as a row of ARGB values. Adjusting comes before scaling, so the
            // caller's picture is untouched and scaling blends adjusted colours.
            if (adjust)
                for (int y = 0; y < part.height(); ++y)
                    attributes->AdjustBitmapPixels(reinterpret_cast<ARGB*>(part.scanLine(y)), size_t(part.width()));
            // The copy starts at the covered corner, so the source shifts with it: a source x of
            // 10.5 with covered starting at 10 becomes 0.5, keeping the fraction.
            p.drawImage(dest, part, source.translated(-covered.topLeft()));
            return Ok;
        },
        image);
}

// The store check also catches a null image before its size is read.
Status DrawWhole(const Graphics& g, Image* image, const QRectF& dest)
{
    if (!GraphicsPainter::Store(image))
        return InvalidParameter;
    return DrawScaled(g, image, dest, QRectF(0, 0, image->GetWidth(), image->GetHeight()), nullptr);
}

}  // namespace

Status Graphics::DrawImage(Image* image, REAL x, REAL y)
{
    if (!GraphicsPainter::Store(image))
        return SetStatus(InvalidParameter);
    // One image pixel becomes one world unit, so the page unit, page scale and world transform
    // still change the size on the target.
    return SetStatus(DrawWhole(*this, image, QRectF(x, y, image->GetWidth(), image->GetHeight())));
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    return DrawImage(image, REAL(x), REAL(y));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height)
{
    return SetStatus(DrawWhole(*this, image, QRectF(x, y, width, height)));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    return DrawImage(image, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status Graphics::DrawImage(Image* image, const Rect& r)
{
    return DrawImage(image, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height));
}

Status Graphics::DrawImage(Image* image, const RectF& r)
{
    return DrawImage(image, r.X, r.Y, r.Width, r.Height);
}

Status Graphics::DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                           Unit srcUnit, const ImageAttributes* imageAttributes, DrawImageAbort, void*)
{
    const double unit = detail::PixelsPerUnit(srcUnit);
    if (unit == 0.0)
        return SetStatus(InvalidParameter);
    // Only the source is converted here: at 2 pixels per unit, x = 10 and width 20 become 20 and
    // 40. The destination stays in world units for the painter's transform.
    const QRectF source(srcx * unit, srcy * unit, srcwidth * unit, srcheight * unit);
    const QRectF dest(destRect.X, destRect.Y, destRect.Width, destRect.Height);
    return SetStatus(DrawScaled(*this, image, dest, source, imageAttributes));
}

Status Graphics::DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                           Unit srcUnit, const ImageAttributes* imageAttributes, DrawImageAbort callback,
                           void* callbackData)
{
    return DrawImage(image, RectF(REAL(destRect.X), REAL(destRect.Y), REAL(destRect.Width), REAL(destRect.Height)),
                     REAL(srcx), REAL(srcy), REAL(srcwidth), REAL(srcheight), srcUnit, imageAttributes, callback,
                     callbackData);
}

}  // namespace Gdiplus
