/*
 * Draws and measures text with Qt's fonts. Draw and Measure go through the same checks, the same
 * QFont and the same Layout, which is what keeps a measured box in step with where the text is
 * painted. Draw does its layout inside Paint, on a painter that carries the world and page
 * transforms. Measure needs no painter and takes no lock, and its box is in world units, before
 * those transforms.
 */
#include "platform/gdiplus/GraphicsPainter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>
#include <cwchar>

namespace Gdiplus {

using detail::GraphicsPainter;

namespace {

// Qt's font classes need a QGuiApplication. With no application, or just a QCoreApplication, the
// cast gives null and CheckText refuses the call.
bool HaveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QFont QtFont(const Font& font, TextRenderingHint hint)
{
    FontFamily family;
    font.GetFamily(&family);
    QFont q(QString::fromStdString(family.HostFace()));
    // Qt ignores a pixel size below 1, so the rounded size is raised to at least 1: 12.5 gives 13,
    // and 0.3 rounds to 0 and then becomes 1.
    q.setPixelSize(std::max(1, int(std::lround(font.EmSizeInPixels()))));
    // The style is a set of bits, so bold, italic, underline and strikeout combine freely.
    const INT style = font.GetStyle();
    q.setBold(style & FontStyleBold);
    q.setItalic(style & FontStyleItalic);
    q.setUnderline(style & FontStyleUnderline);
    q.setStrikeOut(style & FontStyleStrikeout);
    // The same two hints switch off TextAntialiasing in SetUp; the two tests must agree, or the
    // font and the painter would ask for different edges.
    const bool aliased = hint == TextRenderingHintSingleBitPerPixel || hint == TextRenderingHintSingleBitPerPixelGridFit;
    q.setStyleStrategy(aliased ? QFont::NoAntialias : QFont::PreferAntialias);
    return q;
}

// Any value other than Center or Far falls back to left or top. Wrapping is not decided here;
// Layout adds it for bounded text.
int AlignmentFlags(const StringFormat& f)
{
    int flags = 0;
    switch (f.GetAlignment()) {
    case StringAlignmentCenter: flags |= Qt::AlignHCenter; break;
    case StringAlignmentFar: flags |= Qt::AlignRight; break;
    default: flags |= Qt::AlignLeft; break;
    }
    switch (f.GetLineAlignment()) {
    case StringAlignmentCenter: flags |= Qt::AlignVCenter; break;
    case StringAlignmentFar: flags |= Qt::AlignBottom; break;
    default: flags |= Qt::AlignTop; break;
    }
    return flags;
}

// Where text goes: a box around an origin point, or the layout rectangle,
// and the text itself, cut with an ellipsis where the format asks.
struct TextLayout {
    // In world units: the text's own size when placed at a point, otherwise the layout rectangle
    // as given.
    QRectF box;
    QString text;
    int flags = 0;
    // Stays false for text placed at a point, which has no rectangle to be cut against.
    bool clip = false;
};

TextLayout Layout(const QString& text, const QFont& font, const RectF* layoutRect, const PointF& origin,
                  const StringFormat& format)
{
    TextLayout l;
    l.text = text;
    l.flags = AlignmentFlags(format);
    const QFontMetricsF metrics(font);
    // A rectangle with no width or no height does not bound the text; its corner then serves as
    // the origin point.
    const bool bounded = layoutRect && layoutRect->Width > 0 && layoutRect->Height > 0;
    if (!bounded) {
        const PointF at = layoutRect ? PointF(layoutRect->X, layoutRect->Y) : origin;
        // Line breaks in the text count, so the size spans all its lines.
        const QSizeF size = metrics.size(0, text);
        qreal x = at.X, y = at.Y;
        // Alignment places the box around the point. For text 40 wide at x = 100, Center starts it
        // at 80 and Far at 60; the vertical case works the same way.
        if (format.GetAlignment() == StringAlignmentCenter)
            x -= size.width() / 2;
        else if (format.GetAlignment() == StringAlignmentFar)
            x -= size.width();
        if (format.GetLineAlignment() == StringAlignmentCenter)
            y -= size.height() / 2;
        else if (format.GetLineAlignment() == StringAlignmentFar)
            y -= size.height();
        // The box fits the text exactly, so the alignment flags do not shift it a second time;
        // they only line up shorter lines within it.
        l.box = QRectF(x, y, size.width(), size.height());
        return l;
    }
    l.box = QRectF(layoutRect->X, layoutRect->Y, layoutRect->Width, layoutRect->Height);
    const bool noWrap = format.GetFormatFlags() & StringFormatFlagsNoWrap;
    if (!noWrap)
        l.flags |= Qt::TextWordWrap;
    l.clip = !(format.GetFormatFlags() & StringFormatFlagsNoClip);
    const StringTrimming trim = format.GetTrimming();
    // Only unwrapped text is shortened. Word and character trimming both cut at the end, and path
    // trimming cuts in the middle so that both ends stay readable.
    if (noWrap && (trim == StringTrimmingEllipsisCharacter || trim == StringTrimmingEllipsisWord ||
                   trim == StringTrimmingEllipsisPath))
        l.text = metrics.elidedText(text, trim == StringTrimmingEllipsisPath ? Qt::ElideMiddle : Qt::ElideRight,
                                    l.box.width());
    return l;
}

// A length of -1 stands for text that ends in a null; anything lower is refused. The application
// check has to pass before Layout builds font metrics.
Status CheckText(const WCHAR* string, INT length, const Font* font)
{
    if (!string || !font || length < -1)
        return InvalidParameter;
    if (!font->IsAvailable())
        return InvalidParameter;
    if (!HaveGuiApplication())
        return WrongState;
    return Ok;
}

QString TextOf(const WCHAR* string, INT length)
{
    // Only a negative length looks for the terminator. Otherwise exactly that many characters are
    // read, so the caller's buffer must hold them, and 0 gives empty text.
    const size_t n = length < 0 ? std::wcslen(string) : size_t(length);
    return QString::fromWCharArray(string, qsizetype(n));
}

Status Draw(const Graphics& g, const WCHAR* string, INT length, const Font* font, const RectF* layoutRect,
            const PointF& origin, const StringFormat* format, const Brush* brush)
{
    if (!brush)
        return InvalidParameter;
    if (Status s = CheckText(string, length, font); s != Ok)
        return s;
    // The default format is only borrowed and read here, never freed.
    const StringFormat& f = format ? *format : *StringFormat::GenericDefault();
    return GraphicsPainter::Paint(g, true, [&](QPainter& p) {
        const QFont qfont = QtFont(*font, GraphicsPainter::TextHint(g));
        const TextLayout l = Layout(TextOf(string, length), qfont, layoutRect, origin, f);
        p.setFont(qfont);
        p.setPen(detail::ToQColor(brush->PaintColor()));
        // Intersecting keeps the clip that Paint set for a DC; replacing it would let text spill
        // outside the DC's visible region.
        if (l.clip)
            p.setClipRect(l.box, Qt::IntersectClip);
        p.drawText(l.box, l.flags, l.text);
        return Ok;
    });
}

Status Measure(const Graphics& g, const WCHAR* string, INT length, const Font* font, const RectF* layoutRect,
               const PointF& origin, const StringFormat* format, RectF* box)
{
    if (!box)
        return InvalidParameter;
    // Paint would normally report a failed Graphics; as it is not used here, the status is asked
    // for directly. On any failure the caller's box is left unwritten.
    if (Status s = GraphicsPainter::Usable(g); s != Ok)
        return s;
    if (Status s = CheckText(string, length, font); s != Ok)
        return s;
    const StringFormat& f = format ? *format : *StringFormat::GenericDefault();
    const QFont qfont = QtFont(*font, GraphicsPainter::TextHint(g));
    const TextLayout l = Layout(TextOf(string, length), qfont, layoutRect, origin, f);
    QRectF used = l.box;
    // The same test as in Layout. For bounded text the box is the whole rectangle, so the area
    // really used is worked out from the wrapped or shortened text.
    if (layoutRect && layoutRect->Width > 0 && layoutRect->Height > 0) {
        used = QFontMetricsF(qfont).boundingRect(l.box, l.flags, l.text);
        // Wrapped text can be taller than its rectangle; when drawing would clip it, the part
        // outside is not counted.
        if (l.clip)
            used = used.intersected(l.box);
    }
    *box = RectF(REAL(used.x()), REAL(used.y()), REAL(used.width()), REAL(used.height()));
    return Ok;
}

}  // namespace

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                            const Brush* brush)
{
    return SetStatus(Draw(*this, string, length, font, nullptr, origin, nullptr, brush));
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush)
{
    return SetStatus(Draw(*this, string, length, font, nullptr, origin, format, brush));
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                            const StringFormat* format, const Brush* brush)
{
    // The empty origin is never used, because Layout takes the rectangle's corner even when the
    // rectangle has no size.
    return SetStatus(Draw(*this, string, length, font, &layoutRect, PointF(), format, brush));
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                               RectF* boundingBox) const
{
    return SetStatus(Measure(*this, string, length, font, nullptr, origin, nullptr, boundingBox));
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                               const StringFormat* format, RectF* boundingBox) const
{
    return SetStatus(Measure(*this, string, length, font, &layoutRect, PointF(), format, boundingBox));
}

}  // namespace Gdiplus
