#pragma once
// Wide strings of the COM interfaces and the host's UTF-8 text.

#include "platform/com/ComTypes.h"

#include <string>

// UTF-8 of a wide string (empty for null).
std::string NarrowText(LPCOLESTR text);
// The wide string of UTF-8 text.
std::wstring WideText(const std::string& text);
