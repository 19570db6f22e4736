/*
 * Carries out the state and shape calls of Graphics by way of Qt. The state setters check a value
 * and store it in the Graphics, and nothing reaches a painter until the next drawing call reads
 * it. A shape call checks its pen or brush and its sizes, then hands a lambda to Paint, which
 * locks what is read and written, builds the QPainter, applies the stored modes and transforms
 * through SetUp and runs the lambda. The target is either an image's own picture or the picture
 * behind a DC, and only the DC route adds a clip and an origin. A Graphics whose constructor
 * failed keeps that status, and Paint answers it before touching a target.
 */
#include "platform/gdiplus/GraphicsPainter.h"
#include "platform/gdiplus/PixelStore.h"

#include "platform/ui/DcEngine.h"

#include <QPen>
#include <mutex>

namespace Gdiplus {

using detail::GraphicsPainter;
using detail::ToQColor;

namespace detail {

// Qt multiplies row vectors, so the left factor applies first: world, then page. With a world
// shift of 10 and a page factor of 2, x = 3 becomes 13 and then 26; the other order would give 16.
QTransform GraphicsPainter::WorldToPage(const Graphics& g)
{
    const double* m = g.world_.Elements();
    const QTransform world(m[0], m[1], m[2], m[3], m[4], m[5]);
    const double page = double(g.pageScale_) * PixelsPerUnit(g.pageUnit_);
    return world * QTransform::fromScale(page, page);
}

namespace {

// Turns the stored modes into painter settings. Even when `transformed` is false the origin still
// applies, so only the world and page steps are left out.
void SetUp(QPainter& p, const Graphics& g, bool transformed, QPoint origin)
{
    const bool smooth = g.GetSmoothingMode() == SmoothingModeAntiAlias || g.GetSmoothingMode() == SmoothingModeHighQuality;
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.setRenderHint(QPainter::SmoothPixmapTransform, g.GetInterpolationMode() != InterpolationModeNearestNeighbor);
    const TextRenderingHint hint = g.GetTextRenderingHint();
    p.setRenderHint(QPainter::TextAntialiasing, hint != TextRenderingHintSingleBitPerPixel &&
                                                    hint != TextRenderingHintSingleBitPerPixelGridFit);
    // Source writes the colour with its alpha over whatever was there, while SourceOver blends by
    // alpha.
    p.setCompositionMode(g.GetCompositingMode() == CompositingModeSourceCopy ? QPainter::CompositionMode_Source
                                                                             : QPainter::CompositionMode_SourceOver);
    const QTransform device = QTransform::fromTranslate(origin.x(), origin.y());
    // The origin goes last because it is already in device pixels; placed earlier it would be
    // scaled or rotated with the drawing.
    p.setWorldTransform(transformed ? GraphicsPainter::WorldToPage(g) * device : device);
}

}  // namespace

// Checks the Graphics and the source before any lock is taken, then follows the image route or the
// DC route. The lambda runs before Paint returns, so callers may capture their arguments by
// reference.
Status GraphicsPainter::Paint(const Graphics& g, bool transformed, const std::function<Status(QPainter&)>& fn,
                              Image* source)
{
    if (g.status_ != Ok)
        return g.status_;
    PixelStore* from = source ? source->store_ : nullptr;
    if (source && !from)
        return InvalidParameter;
    if (g.image_) {
        PixelStore* target = g.image_->store_;
        if (!target)
            return InvalidParameter;
        // Both locks start deferred so that std::lock can take the pair without deadlock, even if
        // one thread draws A onto B while another draws B onto A.
        std::unique_lock<std::mutex> targetLock(target->lock, std::defer_lock);
        std::unique_lock<std::mutex> sourceLock;
        // An image drawn onto itself has a single mutex, and a std::mutex must not be locked twice
        // by the same thread.
        if (from && from != target) {
            sourceLock = std::unique_lock<std::mutex>(from->lock, std::defer_lock);
            std::lock(targetLock, sourceLock);
        } else {
            targetLock.lock();
        }
        // The target must have no pixel lock at all, since painting changes it. The source is only
        // read, so a read lock on it does no harm and just a write lock refuses the call.
        if (target->Locked() || (from && from->WriteLocked()))
            return WrongState;
        // Declared after the locks, so it is destroyed first and painting has ended before another
        // thread can get at the pixels.
        QPainter p(&target->image);
        if (!p.isActive())
            return GenericError;
        SetUp(p, g, transformed, QPoint(0, 0));
        return fn(p);
    }
    Status status = InvalidParameter;   // the DC is gone
    DcWithImage(g.hdc_, [&](QImage& image, QPoint offset, const QRegion& clip) {
        std::unique_lock<std::mutex> sourceLock;
        if (from) {
            sourceLock = std::unique_lock<std::mutex>(from->lock);
            if (from->WriteLocked()) {
                status = WrongState;
                return;
            }
        }
        QPainter p(&image);
        if (!p.isActive()) {
            status = GenericError;
            return;
        }
        // Must come before SetUp: the painter still has no transform here, so the region is taken
        // as device pixels. Set later, it would be moved and scaled with the drawing.
        p.setClipRegion(clip.translated(offset));
        // Logical points land relative to the DC's window and viewport origins.
        const UiDcState& s = g.hdc_->s;
        // With an offset of (5, 5), a viewport origin of (10, 0) and a window origin of (2, 0),
        // the origin is (13, 5), so logical point (2, 0) lands on pixel (15, 5).
        const QPoint origin = offset + QPoint(s.viewportOrg.x - s.windowOrg.x, s.viewportOrg.y - s.windowOrg.y);
        SetUp(p, g, transformed, origin);
        status = fn(p);
    });
    return status;
}

}  // namespace detail

namespace {

// The width is compared before any transform. Under a page factor of 4, a pen of width 1 stays one
// pixel wide while a pen of width 2 becomes 8 pixels.
QPen PenFor(const Pen& pen)
{
    QPen q(ToQColor(pen.PaintColorValue()));
    const REAL width = pen.GetWidth();
    if (width <= 1.0f) {
        // One pixel whatever the transform, with its end pixel, as the home platform draws thin lines.
        q.setWidth(0);
        q.setCapStyle(Qt::SquareCap);
    } else {
        q.setWidthF(width);
        q.setCapStyle(Qt::FlatCap);
    }
    q.setJoinStyle(Qt::MiterJoin);
    return q;
}

}  // namespace

// A failure is kept twice: status_ makes Paint refuse each later drawing, and last_ holds it for
// GetLastStatus.
Graphics::Graphics(HDC hdc) : hdc_(hdc)
{
    if (!detail::Started())
        status_ = GdiplusNotInitialized;
    else if (!hdc || !DcIsValid(hdc))
        status_ = InvalidParameter;
    last_.Keep(status_);
}

// Refuses indexed pictures as targets. The store is checked before the pixel format is asked for,
// so that question goes only to an image that has pixels.
Graphics::Graphics(Image* image) : image_(image)
{
    if (!detail::Started())
        status_ = GdiplusNotInitialized;
    else if (!image || !GraphicsPainter::Store(image) || IsIndexedPixelFormat(image->GetPixelFormat()))
        status_ = InvalidParameter;
    last_.Keep(status_);
}

Status Graphics::GetLastStatus() const
{
    return last_.Take();
}

// ---- state ----

Status Graphics::ResetTransform()
{
    return SetStatus(world_.Reset());
}

Status Graphics::SetTransform(const Matrix* matrix)
{
    if (!matrix)
        return SetStatus(InvalidParameter);
    // Success returns directly, not through SetStatus, so this path leaves the recorded status
    // alone. The other plain setters below do the same.
    world_ = *matrix;
    return Ok;
}

Status Graphics::GetTransform(Matrix* matrix) const
{
    if (!matrix)
        return SetStatus(InvalidParameter);
    *matrix = world_;
    return Ok;
}

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    return SetStatus(world_.Multiply(matrix, order));
}

// The shift is in world units and the page step comes after it: with a page factor of 2, an
// appended shift of 10 moves the drawing 20 pixels.
Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return SetStatus(world_.Translate(dx, dy, order));
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return SetStatus(world_.Scale(sx, sy, order));
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order)
{
    return SetStatus(world_.Rotate(angle, order));
}

Status Graphics::SetPageUnit(Unit unit)
{
    // A factor of 0 marks a unit with no pixel size; stored, it would make WorldToPage squash the
    // whole drawing into one point.
    if (unit == UnitWorld || detail::PixelsPerUnit(unit) == 0.0)
        return SetStatus(InvalidParameter);
    pageUnit_ = unit;
    return Ok;
}

Status Graphics::SetPageScale(REAL scale)
{
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0))
        return SetStatus(InvalidParameter);
    pageScale_ = scale;
    return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint)
{
    if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
        return SetStatus(InvalidParameter);
    textHint_ = hint;
    return Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode)
{
    if (mode != CompositingModeSourceOver && mode != CompositingModeSourceCopy)
        return SetStatus(InvalidParameter);
    compositing_ = mode;
    return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    // Of the modes let through here, SetUp smooths edges for AntiAlias and HighQuality; the rest
    // are accepted but draw with hard edges.
    if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias)
        return SetStatus(InvalidParameter);
    smoothing_ = mode;
    return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    // SetUp distinguishes just NearestNeighbor, which turns smooth scaling off; each other
    // accepted mode scales smoothly.
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return SetStatus(InvalidParameter);
    interpolation_ = mode;
    return Ok;
}

// ---- shapes ----

Status Graphics::Clear(const Color& color)
{
    return SetStatus(GraphicsPainter::Paint(*this, false, [&](QPainter& p) {
        // Overrides the stored compositing mode, so clearing with a transparent colour erases the
        // picture instead of leaving it unchanged.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Drops the DC origin that SetUp applied, so the rectangle starts at the picture's own
        // corner. The DC's clip survives this and still limits what is cleared.
        p.resetTransform();
        p.fillRect(QRect(QPoint(0, 0), p.device() ? QSize(p.device()->width(), p.device()->height()) : QSize()),
                   ToQColor(color.GetValue()));
        return Ok;
    }));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    if (!brush)
        return SetStatus(InvalidParameter);
    // An empty, negative or NaN size counts as nothing to do and answers Ok without reaching
    // Paint.
    if (!(width > 0) || !(height > 0))
        return Ok;
    return SetStatus(GraphicsPainter::Paint(*this, true, [&](QPainter& p) {
        p.fillRect(QRectF(x, y, width, height), ToQColor(brush->PaintColor()));
        return Ok;
    }));
}

// REAL is a float, exact for whole numbers up to 16777216; larger coordinates may be rounded.
Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(brush, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& r)
{
    return FillRectangle(brush, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height));
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& r)
{
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    if (!pen)
        return SetStatus(InvalidParameter);
    // Unlike a fill, a zero width or height goes on to be drawn, since an outline with no area is
    // still a line.
    if (width < 0 || height < 0)
        return Ok;
    return SetStatus(GraphicsPainter::Paint(*this, true, [&](QPainter& p) {
        p.setPen(PenFor(*pen));
        p.setBrush(Qt::NoBrush);
        // The outline includes both edges: without antialiasing, a width of 10 under a one-pixel
        // pen touches 11 columns.
        p.drawRect(QRectF(x, y, width, height));
        return Ok;
    }));
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(pen, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& r)
{
    return DrawRectangle(pen, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height));
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& r)
{
    return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height);
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (!pen)
        return SetStatus(InvalidParameter);
    return SetStatus(GraphicsPainter::Paint(*this, true, [&](QPainter& p) {
        p.setPen(PenFor(*pen));
        p.drawLine(QLineF(x1, y1, x2, y2));
        return Ok;
    }));
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
}

Status Graphics::DrawLine(const Pen* pen, const Point& from, const Point& to)
{
    return DrawLine(pen, REAL(from.X), REAL(from.Y), REAL(to.X), REAL(to.Y));
}

Status Graphics::DrawLine(const Pen* pen, const PointF& from, const PointF& to)
{
    return DrawLine(pen, from.X, from.Y, to.X, to.Y);
}

}  // namespace Gdiplus
