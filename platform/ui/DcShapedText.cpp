/*
 * Lays a text out as one line in a font object's font and keeps the glyph runs and ascent in a map
 * hanging on that object, so a repeated text is copied from the map. UiShapeText first turns away
 * texts LaidOutAsDrawn rejects, then searches under the lock, lays out without it, and locks again
 * to store.
 */
#include "platform/ui/DcShapedText.h"
#include "platform/ui/GdiObjects.h"

#include <QGuiApplication>
#include <QHash>
#include <QTextLayout>
#include <mutex>

struct UiTextShapes {
    QHash<QString, UiShapedText> texts;
};

namespace {
std::mutex g_shapesLock;
// Enough for every label of a large timeline; past it the font starts afresh.
constexpr qsizetype kMostTexts = 16384;

bool LaidOutAsDrawn(const QFont& font, const QString& text)
{
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar(0x7F))
            return false;
    return true;
}
}  // namespace

bool UiShapeText(UiGdiObject* object, const QString& text, UiShapedText* out)
{
    if (!object || text.isEmpty() || !LaidOutAsDrawn(object->font, text))
        return false;
    {
        std::lock_guard<std::mutex> guard(g_shapesLock);
        if (!object->shapes)
            object->shapes = std::make_shared<UiTextShapes>();
        auto it = object->shapes->texts.constFind(text);
        if (it != object->shapes->texts.constEnd()) {
            *out = it.value();
            return true;
        }
    }
    // Done outside the lock so other threads are not held up; two may shape the same text, and the
    // later insert replaces the earlier.
    QTextLayout layout(text, object->font);
    QTextOption option;
    // Just one line is created, so wrapping must not split the text.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(QGuiApplication::layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return false;
    UiShapedText shaped;
    shaped.runs = layout.glyphRuns();
    shaped.ascent = line.ascent();
    std::lock_guard<std::mutex> guard(g_shapesLock);
    if (object->shapes->texts.size() >= kMostTexts)
        object->shapes->texts.clear();
    object->shapes->texts.insert(text, shaped);
    *out = shaped;
    return true;
}
