/*
 * Converts between byte strings and QString; null text gives a null QString, and a negative count
 * means measure up to the terminator.
 */
#include "platform/ui/UiText.h"

#include <cstring>

QString UiToQString(const char* text, int count)
{
    if (!text)
        return QString();
    if (count < 0)
        count = (int)strlen(text);
    if (UiIsUtf8(text, (size_t)count))
        return QString::fromUtf8(text, count);
    return QString::fromLatin1(text, count);
}

std::string UiFromQString(const QString& text) { return text.toStdString(); }

