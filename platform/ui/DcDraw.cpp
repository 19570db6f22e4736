// CDC: lines, shapes, fills and gradients.

#include "platform/ui/Brush.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcPixels.h"
#include "platform/ui/Rgn.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace uidc;

namespace {

// Dash patterns of the styled cosmetic pens, in pixels: on, off, on, off...
const std::vector<int>& DashesOf(int style)
{
    // The empty list means no pattern: its period sums to zero, which ThinLine takes as a solid
    // line. It is also the answer for PS_NULL, so callers have to filter that style out first.
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    }
    return solid;
}

struct PenInfo {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

// A pen handle that does not resolve leaves the defaults in place, so the caller draws with a
// solid black one-pixel pen.
PenInfo PenOf(HDC dc)
{
    PenInfo p;
    if (UiGdiObject* o = uigdi::Lookup(dc->s.pen, UiGdiObject::Pen)) {
        p.style = o->penStyle;
        p.width = o->penWidth;
        p.colour = o->color;
    }
    return p;
}

// On false, *colour is left unwritten, so callers read it only after a true answer.
bool BrushOf(HDC dc, COLORREF* colour)
{
    UiGdiObject* o = uigdi::Lookup(dc->s.brush, UiGdiObject::Brush);
    if (!o || o->brushStyle == BS_NULL)
        return false;
    *colour = o->color;
    return true;
}

// Where along the dash pattern the next pixel of a styled line falls; kept
// per DC so a rectangle or polyline continues its pattern round the corners.
thread_local int t_dashPos = 0;

// The caller fetches bits once for a whole fill, since QImage::bits() may detach a shared image.
// The step is counted in bytes because rows can be padded.
QRgb* Line(QImage& image, uchar* bits, int y) { return reinterpret_cast<QRgb*>(bits + y * image.bytesPerLine()); }

void FillDevice(HDC dc, const QRect& r, COLORREF colour, bool useRop);

// A solid line along a row or a column, from a up to b with b left out, written
// span by span within each rectangle of the clip.
void StraightLine(HDC dc, QPoint a, QPoint b, COLORREF colour)
{
    // Both corners of a QRect built from points are inclusive, so b is dropped by moving one step
    // back towards a. From x=2 to x=6 this covers 2..5; from 6 to 2 it covers 3..6.
    const QRect span = a.y() == b.y() ? QRect(QPoint(a.x() < b.x() ? a.x() : b.x() + 1, a.y()),
                                               QPoint(a.x() < b.x() ? b.x() - 1 : a.x(), a.y()))
                                      : QRect(QPoint(a.x(), a.y() < b.y() ? a.y() : b.y() + 1),
                                              QPoint(a.x(), a.y() < b.y() ? b.y() - 1 : a.y()));
    FillDevice(dc, span, colour, true);
}

// A one-pixel line in device pixels from a to b, the last pixel left out.
void ThinLine(HDC dc, QPoint a, QPoint b, const PenInfo& pen)
{
    const auto& dashes = DashesOf(pen.style);
    int period = 0;
    for (int d : dashes)
        period += d;
    // An undashed line along an axis needs no stepping and goes out as one rectangle. Dashed lines
    // stay in the loop below, which counts every pixel for the pattern.
    if (!period && a != b && (a.x() == b.x() || a.y() == b.y())) {
        StraightLine(dc, a, b, pen.colour);
        return;
    }
    const bool opaqueGaps = dc->s.bkMode == OPAQUE;
    const COLORREF bk = dc->s.bkColor;
    DcWithImage(dc, [&](QImage& image, QPoint offset, const QRegion& clip) {
        PixelWriter w{&image, offset, image.rect(), &clip, false, dc->s.rop2};
        // A clip of at most one rectangle equals its bounding box, so bounds can carry it whole,
        // once shifted into image coordinates.
        w.simpleClip = clip.rectCount() <= 1;
        if (w.simpleClip)
            w.bounds = clip.boundingRect().translated(offset).intersected(image.rect());
        int x = a.x(), y = a.y();
        // Bresenham stepping with dy kept negative, so one error term serves all directions. From
        // (0,0) to (4,2), dx=4, dy=-2 and err starts at 2; the pixels are (0,0), (1,1), (2,1),
        // (3,2), and the loop stops on reaching (4,2).
        const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
        const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
        int err = dx + dy;
        while (x != b.x() || y != b.y()) {
            bool on = true;
            if (period) {
                // Walks the pattern to the entry holding this pixel; even entries are drawn, odd
                // ones are gaps. With {18, 6} the period is 24, so position 20 leaves 2 in entry
                // 1, a gap. The remainder keeps the walk inside the list.
                int pos = t_dashPos % period, i = 0;
                while (pos >= dashes[(size_t)i]) {
                    pos -= dashes[(size_t)i];
                    ++i;
                }
                on = (i % 2) == 0;
                ++t_dashPos;
            }
            if (on)
                w.Put(x, y, pen.colour);
            else if (opaqueGaps)
                w.Put(x, y, bk);
            // Taken once before either step, since both tests must see the same error; a diagonal
            // move passes both.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    });
}

void WideLine(HDC dc, QPoint a, QPoint b, const PenInfo& pen)
{
    // Each segment is a separate drawLine, so it is the round caps that close the corners between
    // the segments of a polyline or polygon.
    Paint(dc, true, [&](QPainter& p) {
        QPen qp(QColor(ToRgb(pen.colour)));
        qp.setWidth(pen.width);
        qp.setCapStyle(Qt::RoundCap);
        qp.setJoinStyle(Qt::RoundJoin);
        p.setPen(qp);
        p.drawLine(a, b);
    });
}

void Segment(HDC dc, QPoint a, QPoint b, const PenInfo& pen)
{
    // This test has to come first: ThinLine would find no dash pattern for PS_NULL and draw it as
    // a solid line. Further on, a styled pen is drawn one pixel wide whatever its width.
    if (pen.style == PS_NULL)
        return;
    if (pen.width <= 1 || pen.style != PS_SOLID)
        ThinLine(dc, a, b, pen);
    else
        WideLine(dc, a, b, pen);
}

// Takes device pixels before the picture offset. With useRop false, or in copy mode, rows are
// simply overwritten; otherwise each pixel is combined with what is already there.
void FillDevice(HDC dc, const QRect& r, COLORREF colour, bool useRop)
{
    // Callers rely on this to swallow sizes that shrank to zero or below, such as the interior of
    // a one-pixel rectangle.
    if (r.isEmpty())
        return;
    if (!useRop || dc->s.rop2 == R2_COPYPEN) {
        DcWithImage(dc, [&](QImage& image, QPoint offset, const QRegion& clip) {
            const QRgb c = ToRgb(colour);
            uchar* bits = nullptr;
            for (const QRect& part : clip) {
                // The clip and r share device coordinates, so they meet before the offset is
                // added. The last cut, to the picture, keeps the raw row writes inside its memory.
                const QRect area = part.intersected(r).translated(offset).intersected(image.rect());
                if (area.isEmpty())
                    continue;
                // Fetched only once something is known to be visible, so a fully clipped fill does
                // not detach a shared image.
                if (!bits)
                    bits = image.bits();
                for (int y = area.top(); y <= area.bottom(); ++y)
                    std::fill_n(Line(image, bits, y) + area.left(), area.width(), c);
            }
        });
        return;
    }
    const int rop = dc->s.rop2;
    DcWithImage(dc, [&](QImage& image, QPoint offset, const QRegion& clip) {
        const QRgb c = ToRgb(colour);
        uchar* bits = nullptr;
        for (const QRect& part : clip) {
            const QRect area = part.intersected(r).translated(offset).intersected(image.rect());
            if (area.isEmpty())
                continue;
            if (!bits)
                bits = image.bits();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                QRgb* line = Line(image, bits, y);
                for (int x = area.left(); x <= area.right(); ++x)
                    line[x] = ApplyRop2(rop, c, line[x]);
            }
        }
    });
}

}  // namespace

CPoint CDC::MoveTo(int x, int y)
{
    if (!DcIsValid(m_hDC))
        return CPoint(0, 0);
    CPoint old(m_hDC->s.pos.x, m_hDC->s.pos.y);
    m_hDC->s.pos = {x, y};
    // A new starting point restarts the dash pattern. LineTo leaves the counter alone, so a chain
    // of calls runs the pattern on.
    t_dashPos = 0;
    return old;
}

CPoint CDC::GetCurrentPosition() const
{
    return DcIsValid(m_hDC) ? CPoint(m_hDC->s.pos.x, m_hDC->s.pos.y) : CPoint(0, 0);
}

BOOL CDC::LineTo(int x, int y)
{
    if (!DcIsValid(m_hDC))
        return FALSE;
    UiDcState& s = m_hDC->s;
    // The position is stored in logical units and mapped on each call, so a change of origin or
    // extent between two calls also moves the start of the next line.
    const QPoint a = ToDevice(s, s.pos.x, s.pos.y), b = ToDevice(s, x, y);
    Segment(m_hDC, a, b, PenOf(m_hDC));
    s.pos = {x, y};
    return TRUE;
}

// Neither reads nor moves the current position. Thin segments leave out their last pixel, so a
// joint is plotted once, by the segment that starts there, which matters for raster modes such as
// XOR.
BOOL CDC::Polyline(const POINT* pts, int count)
{
    if (!DcIsValid(m_hDC) || !pts || count < 2)
        return FALSE;
    const PenInfo pen = PenOf(m_hDC);
    t_dashPos = 0;
    for (int i = 1; i < count; ++i)
        Segment(m_hDC, ToDevice(m_hDC->s, pts[i - 1].x, pts[i - 1].y), ToDevice(m_hDC->s, pts[i].x, pts[i].y), pen);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* pts, int count)
{
    if (!DcIsValid(m_hDC) || !pts || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << ToDevice(m_hDC->s, pts[i].x, pts[i].y);
    COLORREF fill;
    // The fill goes down before the outline, so the pen covers the edge pixels the fill touched.
    if (BrushOf(m_hDC, &fill)) {
        Paint(m_hDC, true, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(ToRgb(fill)));
            p.drawPolygon(poly);
        });
    }
    const PenInfo pen = PenOf(m_hDC);
    t_dashPos = 0;
    // The modulo closes the figure: with three points the segments run 0-1, 1-2 and 2-0.
    for (int i = 0; i < count; ++i)
        Segment(m_hDC, poly[i], poly[(i + 1) % count], pen);
    return TRUE;
}

BOOL CDC::Rectangle(int l, int t, int r, int b)
{
    if (!DcIsValid(m_hDC))
        return FALSE;
    // The right and bottom edges are exclusive: 10 to 20 gives a width of 10 and a last column of
    // 19.
    const QRect d = ToDeviceRect(m_hDC->s, l, t, r, b);
    const PenInfo pen = PenOf(m_hDC);
    COLORREF fill;
    const bool hasFill = BrushOf(m_hDC, &fill);
    if (pen.style == PS_NULL) {
        // Without a pen GDI fills one pixel less to the right and below.
        if (hasFill)
            FillDevice(m_hDC, QRect(d.left(), d.top(), d.width() - 1, d.height() - 1), fill, true);
        return TRUE;
    }
    if (d.width() < 1 || d.height() < 1)
        return TRUE;
    // The interior keeps one pixel clear of the edge, so a thin outline and the fill never share a
    // pixel and raster modes act once on each. A 10 by 5 rectangle gets an 8 by 3 interior.
    if (hasFill)
        FillDevice(m_hDC, QRect(d.left() + 1, d.top() + 1, d.width() - 2, d.height() - 2), fill, true);
    if (pen.width <= 1 || pen.style != PS_SOLID) {
        const int x0 = d.left(), y0 = d.top(), x1 = d.left() + d.width() - 1, y1 = d.top() + d.height() - 1;
        t_dashPos = 0;
        // With a single row or column the four sides would retrace the same pixels, and XOR would
        // wipe them out. One line is drawn instead, aimed one pixel further because ThinLine omits
        // its end: a row over 10..19 is drawn towards 20.
        if (x0 == x1 || y0 == y1) {
            ThinLine(m_hDC, QPoint(x0, y0), QPoint(x1 + (x0 == x1 ? 0 : 1), y1 + (y0 == y1 ? 0 : 1)), pen);
            return TRUE;
        }
        // The sides run round in one direction, each leaving its end corner to the next, so every
        // corner is plotted once and the dash count carries on.
        ThinLine(m_hDC, QPoint(x0, y0), QPoint(x1, y0), pen);
        ThinLine(m_hDC, QPoint(x1, y0), QPoint(x1, y1), pen);
        ThinLine(m_hDC, QPoint(x1, y1), QPoint(x0, y1), pen);
        ThinLine(m_hDC, QPoint(x0, y1), QPoint(x0, y0), pen);
        return TRUE;
    }
    // Wide pens are centred on the outline, as GDI draws them.
    const int w = pen.width, in = w / 2, out = (w - 1) / 2;
    // A width of 3 gives in=1 and out=1: outer grows by 1 and inner shrinks by 2, leaving 3
    // pixels. A width of 2 gives in=1 and out=0, so the band is the edge pixel and the one inside
    // it.
    const QRect outer = d.adjusted(-out, -out, out, out);
    const QRect inner = d.adjusted(in + 1, in + 1, -(in + 1), -(in + 1));
    // The rectangles of a region do not overlap, so each band pixel goes through the raster mode
    // once. If inner is empty, the band is the whole outer rectangle.
    QRegion band = QRegion(outer).subtracted(QRegion(inner));
    for (const QRect& part : band)
        FillDevice(m_hDC, part, pen.colour, true);
    return TRUE;
}

BOOL CDC::Rectangle(const RECT* r) { return r && Rectangle(r->left, r->top, r->right, r->bottom); }

BOOL CDC::RoundRect(int l, int t, int r, int b, int ex, int ey)
{
    if (!DcIsValid(m_hDC))
        return FALSE;
    const QRect d = ToDeviceRect(m_hDC->s, l, t, r, b);
    const PenInfo pen = PenOf(m_hDC);
    COLORREF fill;
    const bool hasFill = BrushOf(m_hDC, &fill);
    Paint(m_hDC, true, [&](QPainter& p) {
        if (pen.style == PS_NULL)
            p.setPen(Qt::NoPen);
        else
            p.setPen(QPen(QColor(ToRgb(pen.colour)), pen.width));
        p.setBrush(hasFill ? QBrush(QColor(ToRgb(fill))) : Qt::NoBrush);
        // QPainter's outline reaches one pixel beyond the rectangle's width and height, hence the
        // cut at the right and bottom. ex and ey are full corner diameters while Qt takes radii,
        // so 10 becomes 5.
        p.drawRoundedRect(d.adjusted(0, 0, -1, -1), ex / 2.0, ey / 2.0);
    });
    return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    if (!DcIsValid(m_hDC))
        return FALSE;
    const QRect d = ToDeviceRect(m_hDC->s, l, t, r, b);
    const PenInfo pen = PenOf(m_hDC);
    COLORREF fill;
    const bool hasFill = BrushOf(m_hDC, &fill);
    Paint(m_hDC, true, [&](QPainter& p) {
        if (pen.style == PS_NULL)
            p.setPen(Qt::NoPen);
        else
            p.setPen(QPen(QColor(ToRgb(pen.colour)), pen.width));
        p.setBrush(hasFill ? QBrush(QColor(ToRgb(fill))) : Qt::NoBrush);
        // The cut by one makes up for QPainter's outline ending one pixel beyond the given size,
        // so a one-pixel pen stays within d.
        p.drawEllipse(d.adjusted(0, 0, -1, -1));
    });
    return TRUE;
}

BOOL CDC::Ellipse(const RECT* r) { return r && Ellipse(r->left, r->top, r->right, r->bottom); }

void CDC::FillRect(const RECT* r, CBrush* brush)
{
    if (!DcIsValid(m_hDC) || !r || !brush)
        return;
    UiGdiObject* b = uigdi::Lookup(brush->m_hObject, UiGdiObject::Brush);
    if (!b || b->brushStyle == BS_NULL)
        return;
    // The raster mode is passed over here: the brush colour replaces the pixels whatever SetROP2
    // chose.
    FillDevice(m_hDC, ToDeviceRect(m_hDC->s, r->left, r->top, r->right, r->bottom), b->color, false);
}

// The changed background colour outlives the call, even when the rectangle is empty or clipped
// away. Later opaque dash gaps in ThinLine pick it up.
void CDC::FillSolidRect(const RECT* r, COLORREF colour)
{
    if (!DcIsValid(m_hDC) || !r)
        return;
    m_hDC->s.bkColor = colour & 0xFFFFFF;   // as the ExtTextOut it stands for leaves it
    FillDevice(m_hDC, ToDeviceRect(m_hDC->s, r->left, r->top, r->right, r->bottom), colour, false);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    // A negative size puts the right edge left of x, which ToDeviceRect puts back in order: x=10
    // with cx=-3 fills 7..9.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, colour);
}

void CDC::FrameRect(const RECT* r, CBrush* brush)
{
    if (!DcIsValid(m_hDC) || !r || !brush)
        return;
    UiGdiObject* b = uigdi::Lookup(brush->m_hObject, UiGdiObject::Brush);
    if (!b || b->brushStyle == BS_NULL)
        return;
    const QRect d = ToDeviceRect(m_hDC->s, r->left, r->top, r->right, r->bottom);
    if (d.isEmpty())
        return;
    // The frame is one device pixel thick inside the rectangle, whatever the mapping. At a width
    // or height of 2 or less nothing is left to subtract, and the rectangle is filled whole.
    QRegion band = QRegion(d).subtracted(QRegion(d.adjusted(1, 1, -1, -1)));
    for (const QRect& part : band)
        FillDevice(m_hDC, part, b->color, false);
}

void CDC::InvertRect(const RECT* r)
{
    if (!DcIsValid(m_hDC) || !r)
        return;
    // FillDevice reads the mode from the DC, so it is swapped for the call and put back after.
    // R2_NOT is 6, and 6-1=5 selects both "not destination" terms in ApplyRop2, so the pen colour
    // has no effect and a second call restores the picture.
    const int saved = m_hDC->s.rop2;
    m_hDC->s.rop2 = R2_NOT;
    FillDevice(m_hDC, ToDeviceRect(m_hDC->s, r->left, r->top, r->right, r->bottom), 0, true);
    m_hDC->s.rop2 = saved;
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The light sides stop one short, leaving the top right and bottom left corners to the dark
    // ones. With cx=10 the top covers x to x+8 and the right side takes x+9. The DC's background
    // colour ends up as bottomRight.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::DrawFocusRect(const RECT* r)
{
    if (!DcIsValid(m_hDC) || !r)
        return;
    // Dotted and XOR, so drawing it twice takes it away.
    const QRect d = ToDeviceRect(m_hDC->s, r->left, r->top, r->right, r->bottom);
    DcWithImage(m_hDC, [&](QImage& image, QPoint offset, const QRegion& clip) {
        PixelWriter w{&image, offset, image.rect(), &clip, false, R2_XORPEN};
        for (int x = d.left(); x < d.left() + d.width(); ++x) {
            // Dots are counted from the rectangle's own corner, so a second call with the same
            // rectangle hits the same pixels.
            if ((x - d.left()) % 2 == 0) {
                w.Put(x, d.top(), RGB(255, 255, 255));
                w.Put(x, d.top() + d.height() - 1, RGB(255, 255, 255));
            }
        }
        // The first and last rows are left out because the loop above has done them; a corner
        // XORed twice would vanish.
        for (int y = d.top() + 1; y < d.top() + d.height() - 1; ++y) {
            if ((y - d.top()) % 2 == 0) {
                w.Put(d.left(), y, RGB(255, 255, 255));
                w.Put(d.left() + d.width() - 1, y, RGB(255, 255, 255));
            }
        }
    });
}

void CDC::DrawEdge(RECT* r, UINT edge, UINT flags)
{
    if (!r)
        return;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), face = GetSysColor(COLOR_3DLIGHT);
    // Draws one ring and then moves the flagged sides of the caller's rectangle inward, so the
    // next ring lands inside it. Bottom and right come last and take the corners they share with
    // top and left.
    auto ring = [&](COLORREF tl, COLORREF br) {
        if (flags & BF_TOP) FillSolidRect(r->left, r->top, r->right - r->left, 1, tl);
        if (flags & BF_LEFT) FillSolidRect(r->left, r->top, 1, r->bottom - r->top, tl);
        if (flags & BF_BOTTOM) FillSolidRect(r->left, r->bottom - 1, r->right - r->left, 1, br);
        if (flags & BF_RIGHT) FillSolidRect(r->right - 1, r->top, 1, r->bottom - r->top, br);
        if (flags & BF_TOP) ++r->top;
        if (flags & BF_LEFT) ++r->left;
        if (flags & BF_BOTTOM) --r->bottom;
        if (flags & BF_RIGHT) --r->right;
    };
    // Outer must precede inner, since each ring shrinks r. A raised edge with both rings on all
    // sides turns 0,0,20,10 into 2,2,18,8, which is what the caller gets back as the interior.
    if (edge & BDR_RAISEDOUTER) ring(face, dark);
    else if (edge & BDR_SUNKENOUTER) ring(shadow, light);
    if (edge & BDR_RAISEDINNER) ring(light, shadow);
    else if (edge & BDR_SUNKENINNER) ring(dark, face);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    if (!DcIsValid(m_hDC) || !region || !brush)
        return FALSE;
    // Both handles must resolve before anything is painted. An empty region paints nothing and
    // still answers TRUE.
    UiGdiObject* r = uigdi::Lookup(region->m_hObject, UiGdiObject::Region);
    UiGdiObject* b = uigdi::Lookup(brush->m_hObject, UiGdiObject::Brush);
    if (!r || !b)
        return FALSE;
    for (const QRect& part : r->region)
        FillDevice(m_hDC, part, b->color, false);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    if (!DcIsValid(m_hDC))
        return CLR_INVALID;
    const QPoint d = ToDevice(m_hDC->s, x, y);
    FillDevice(m_hDC, QRect(d.x(), d.y(), 1, 1), colour, false);
    return colour & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!DcIsValid(m_hDC))
        return CLR_INVALID;
    const QPoint d = ToDevice(m_hDC->s, x, y);
    // Stays the answer when the DC has no picture or the point lies outside the clip or the image.
    COLORREF result = CLR_INVALID;
    DcWithImage(m_hDC, [&](QImage& image, QPoint offset, const QRegion& clip) {
        const QPoint p = d + offset;
        // The clip is in device coordinates and the image in picture coordinates, so each test
        // takes its own form of the point.
        if (clip.contains(d) && image.rect().contains(p))
            result = ToColorRef(image.pixel(p));
    });
    return result;
}

BOOL CDC::GradientFill(TRIVERTEX* v, ULONG count, void* mesh, ULONG meshCount, ULONG mode)
{
    if (!DcIsValid(m_hDC) || !v || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
        // Indices are checked one rectangle at a time, so a bad one ends the call with the earlier
        // rectangles already painted.
        if (rects[i].UpperLeft >= count || rects[i].LowerRight >= count)
            return FALSE;
        const TRIVERTEX a = v[rects[i].UpperLeft], b = v[rects[i].LowerRight];
        const QRect d = ToDeviceRect(m_hDC->s, a.x, a.y, b.x, b.y);
        const bool horizontal = mode == GRADIENT_FILL_RECT_H;
        // Which vertex is the start follows the coordinates, not the order given.
        const bool swap = horizontal ? a.x > b.x : a.y > b.y;
        const TRIVERTEX& s0 = swap ? b : a;
        const TRIVERTEX& s1 = swap ? a : b;
        const int steps = horizontal ? d.width() : d.height();
        if (steps <= 0 || d.isEmpty())
            continue;
        DcWithImage(m_hDC, [&](QImage& image, QPoint offset, const QRegion& clip) {
            auto channel = [&](int c0, int c1, int k) {
                // Both ends are exact: the first line has the start colour, the last the end colour.
                const int span = steps > 1 ? steps - 1 : 1;
                // The 16-bit channels are cut to 8 bits and mixed, with span / 2 added for
                // rounding. From 0 to 255 over 5 lines, span is 4 and the middle line gives (0*2 +
                // 255*2 + 2) / 4 = 128.
                return ((c0 >> 8) * (span - k) + (c1 >> 8) * k + span / 2) / span;
            };
            for (const QRect& part : clip.intersected(QRegion(d))) {
                for (int y = part.top(); y <= part.bottom(); ++y) {
                    const int py = y + offset.y();
                    if (py < 0 || py >= image.height())
                        continue;
                    auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
                    for (int x = part.left(); x <= part.right(); ++x) {
                        const int px = x + offset.x();
                        if (px < 0 || px >= image.width())
                            continue;
                        // Counted from the full rectangle rather than the clipped part, so
                        // repainting a strip gives the same colours as painting it all.
                        const int k = horizontal ? x - d.left() : y - d.top();
                        line[px] = qRgb(channel(s0.Red, s1.Red, k), channel(s0.Green, s1.Green, k),
                                        channel(s0.Blue, s1.Blue, k));
                    }
                }
            }
        });
    }
    return TRUE;
}
