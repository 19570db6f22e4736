// CDC: text output and measurement through Qt's font engine.

#include "platform/ui/Dc.h"
#include "platform/ui/UiText.h"
#include "platform/ui/DcPixels.h"
#include "platform/ui/DcShapedText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

using namespace uidc;

namespace {

// Qt's font classes need a running QGuiApplication. The public methods test this before they build
// any QFontMetrics, and without one they fall back to fixed sizes or skip drawing.
bool HaveFonts() { return QGuiApplication::instance() != nullptr; }

// A handle that is unset or not a font falls back to the stock GUI font. FontOf and DrawRun use
// the result unchecked, so that stock object has to exist.
UiGdiObject* FontObjectOf(HDC dc)
{
    if (UiGdiObject* f = uigdi::Lookup(dc->s.font, UiGdiObject::Font))
        return f;
    return uigdi::Lookup(GetStockObject(DEFAULT_GUI_FONT));
}

QFont FontOf(HDC dc) { return FontObjectOf(dc)->font; }

// A negative count means the text runs to its terminating zero; null gives an empty string.
QString ToQ(const char* text, int count)
{
    if (!text)
        return QString();
    if (count < 0)
        count = (int)strlen(text);
    return UiToQString(text, count);
}

// '&' marks a mnemonic in DrawText unless DT_NOPREFIX; "&&" is one '&'.
QString StripPrefix(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        // "Save && E&xit" becomes "Save & Exit": the pair yields one '&' and skips its second
        // half, a single '&' is dropped, even at the very end.
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// topLeft is in device coordinates, already converted by the caller. A clipRect narrows the
// painter's clip and does not replace it.
void DrawRun(HDC dc, QPoint topLeft, const QString& text, const QRect* clipRect)
{
    UiGdiObject* fontObject = FontObjectOf(dc);
    const QFont font = fontObject->font;
    const QFontMetrics fm(font);
    UiShapedText shaped;
    const bool isShaped = UiShapeText(fontObject, text, &shaped);
    const COLORREF fg = dc->s.textColor, bk = dc->s.bkColor;
    const bool opaque = dc->s.bkMode == OPAQUE;
    // Measuring lays the text out as drawing it does: only a background needs it.
    const QRect box = opaque ? QRect(topLeft, QSize(fm.horizontalAdvance(text), fm.height())) : QRect();
    Paint(dc, false, [&](QPainter& p) {
        if (clipRect)
            p.setClipRect(*clipRect, Qt::IntersectClip);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (opaque)
            p.fillRect(box, QColor(ToRgb(bk)));
        p.setPen(QColor(ToRgb(fg)));
        // Qt places text by its baseline, so the ascent is added to the top edge.
        const QPoint baseline(topLeft.x(), topLeft.y() + fm.ascent());
        // Shaped runs are positioned from their own top. With a top of 20, a font ascent of 10 and
        // a shaped ascent of 11 they are drawn from 19, which puts their baseline at 30, as for
        // plain text.
        if (isShaped) {
            for (const QGlyphRun& run : shaped.runs)
                p.drawGlyphRun(QPointF(baseline.x(), baseline.y() - shaped.ascent), run);
            return;
        }
        p.setFont(font);
        p.drawText(baseline, text);
    });
}

}  // namespace

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    if (!DcIsValid(m_hDC) || !text)
        return FALSE;
    if (!HaveFonts())
        return TRUE;
    const QString s = ToQ(text, count);
    const QFontMetrics fm(FontOf(m_hDC));
    QPoint d = ToDevice(m_hDC->s, x, y);
    const UINT align = m_hDC->s.textAlign;
    // TA_CENTER (6) contains the TA_RIGHT bit (2), so it is compared whole and tested first. Text
    // 50 wide anchored at 100 starts at 75 when centred and at 50 when right aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        d.rx() -= fm.horizontalAdvance(s) / 2;
    else if (align & TA_RIGHT)
        d.rx() -= fm.horizontalAdvance(s);
    // TA_BASELINE (24) likewise contains TA_BOTTOM (8) and has to be tested before it.
    if ((align & TA_BASELINE) == TA_BASELINE)
        d.ry() -= fm.ascent();
    else if (align & TA_BOTTOM)
        d.ry() -= fm.height();
    DrawRun(m_hDC, d, s, nullptr);
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, (const char*)text, text.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int*)
{
    if (!DcIsValid(m_hDC))
        return FALSE;
    // The fill comes before the test for text, so a call with null text or a zero count still
    // paints the rectangle.
    if (rect && (options & ETO_OPAQUE)) {
        const COLORREF bk = m_hDC->s.bkColor;
        FillSolidRect(rect, bk);
    }
    if (!text || !count || !HaveFonts())
        return TRUE;
    // A count of 0xFFFFFFFF turns into -1 here, which ToQ takes as zero-terminated text.
    const QString s = ToQ(text, (int)count);
    const QRect clip = rect ? ToDeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom) : QRect();
    DrawRun(m_hDC, ToDevice(m_hDC->s, x, y), s, (rect && (options & ETO_CLIPPED)) ? &clip : nullptr);
    return TRUE;
}

// Splits the text into lines, shortens them if asked, then either measures them (DT_CALCRECT) or
// draws them through DrawRun. The result is the height of the lines together, not the bottom of
// the last one drawn.
int CDC::DrawText(const char* text, int count, RECT* rect, UINT format)
{
    if (!DcIsValid(m_hDC) || !rect)
        return 0;
    QString s = ToQ(text, count);
    if (!(format & DT_NOPREFIX))
        s = StripPrefix(s);
    if (!HaveFonts()) {
        // Without a font engine there is nothing to measure with: a fixed cell.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + 7 * (int)s.size();
            rect->bottom = rect->top + 13;
        }
        return 13;
    }
    const QFont font = FontOf(m_hDC);
    const QFontMetrics fm(font);
    const QRect box = ToDeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom);

    QStringList lines;
    if (format & DT_SINGLELINE) {
        // Line breaks become spaces, so "\r\n" leaves two of them.
        QString one = s;
        one.replace('\r', ' ').replace('\n', ' ');
        lines << one;
    } else {
        // Empty text still splits into one empty paragraph and so counts as one line high.
        const QStringList paragraphs = s.split('\n');
        for (QString para : paragraphs) {
            para.remove('\r');
            // A box without width cannot guide wrapping, so the paragraph stays whole.
            if (!(format & DT_WORDBREAK) || box.width() <= 0) {
                lines << para;
                continue;
            }
            QString line;
            for (const QString& word : para.split(' ')) {
                const QString tryLine = line.isEmpty() ? word : line + ' ' + word;
                // Words are added while they fit. In a box of 50 with a space of 4, words of 30
                // and 15 share a line (49), and a next word of 20 would make 73 and starts a new
                // one. A word wider than the box is not split.
                if (!line.isEmpty() && fm.horizontalAdvance(tryLine) > box.width()) {
                    lines << line;
                    line = word;
                } else {
                    line = tryLine;
                }
            }
            lines << line;
        }
    }
    // This comes before measuring, so DT_CALCRECT reports the width of the shortened lines.
    if (format & DT_END_ELLIPSIS) {
        for (auto& l : lines)
            if (fm.horizontalAdvance(l) > box.width())
                l = fm.elidedText(l, Qt::ElideRight, std::max(0, box.width()));
    }
    const int lineHeight = fm.height();
    const int total = lineHeight * (int)lines.size();
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines)
            widest = std::max(widest, fm.horizontalAdvance(l));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = box.top();
    // Vertical placement applies to single lines only. A line of 13 in a box of 30 starts 8 below
    // the top; one taller than the box starts above it.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = box.top() + (box.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = box.top() + box.height() - lineHeight;
    }
    const QRect clip = box;
    for (const auto& l : lines) {
        int x = box.left();
        if (format & DT_CENTER)
            x = box.left() + (box.width() - fm.horizontalAdvance(l)) / 2;
        else if (format & DT_RIGHT)
            x = box.left() + box.width() - fm.horizontalAdvance(l);
        DrawRun(m_hDC, QPoint(x, y), l, (format & DT_NOCLIP) ? nullptr : &clip);
        y += lineHeight;
    }
    return total;
}

int CDC::DrawText(const CString& text, RECT* rect, UINT format)
{
    return DrawText((const char*)text, text.GetLength(), rect, format);
}

// Counts '&' as an ordinary character, unlike DrawText, which strips prefixes first.
CSize CDC::GetTextExtent(const char* text, int count) const
{
    if (!DcIsValid(m_hDC) || !text)
        return CSize(0, 0);
    const QString s = ToQ(text, count);
    if (!HaveFonts())
        return CSize(7 * (int)s.size(), 13);
    const QFontMetrics fm(FontOf(m_hDC));
    return CSize(fm.horizontalAdvance(s), fm.height());
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent((const char*)text, text.GetLength()); }

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!DcIsValid(m_hDC) || !tm)
        return FALSE;
    // These fixed numbers agree with the 7 by 13 cell of DrawText and GetTextExtent; ascent 10 and
    // descent 3 add up to the height.
    if (!HaveFonts()) {
        *tm = TEXTMETRIC{13, 10, 3, 2, 0, 7, 14, 400};
        return TRUE;
    }
    const QFont font = FontOf(m_hDC);
    const QFontMetrics fm(font);
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The part of the line height beyond the font's pixel size: 16 for a 13 pixel font gives 3. It
    // is held at zero when the line is the smaller.
    tm->tmInternalLeading = std::max(0, fm.height() - font.pixelSize());
    tm->tmExternalLeading = fm.leading();
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = font.weight();
    return TRUE;
}
