#pragma once
// The layer's narrow strings are UTF-8: window texts, resources, file names
// and the program's own literals. Qt draws them as Unicode. Bytes that are
// not UTF-8 (text from an older file) are read as Latin-1 rather than lost.

#include "platform/ui/Utf8.h"

#include <QString>

QString UiToQString(const char* text, int count = -1);
inline QString UiToQString(const std::string& text) { return UiToQString(text.data(), (int)text.size()); }
std::string UiFromQString(const QString& text);
