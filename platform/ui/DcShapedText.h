#pragma once
// The glyph runs of texts drawn in a font, kept with the font object: laying a
// text out is most of drawing it, and a timeline draws the same few labels on
// thousands of clips. Internal to platform/ui.

#include <QGlyphRun>
#include <QList>
#include <QString>

struct UiGdiObject;

struct UiShapedText {
    QList<QGlyphRun> runs;
    qreal ascent = 0;   // of the laid-out line: its baseline lies this far below the runs' origin
};

// The text laid out in the font object's font as QPainter::drawText lays it
// out; false where drawText must lay it out itself (decorated fonts, tabs and
// other control characters).
bool UiShapeText(UiGdiObject* font, const QString& text, UiShapedText* out);
