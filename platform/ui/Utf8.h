#pragma once
// UTF-8, the encoding of the layer's narrow strings (and of the resource
// tables the compiler writes): checks and conversions without Qt.

#include <cstddef>
#include <cstdint>
#include <string>

bool UiIsUtf8(const char* text, size_t count);
// The UTF-8 bytes of one character.
std::string UiUtf8Of(uint32_t codePoint);
// Byte positions of the character boundaries after and before pos.
int UiNextCharPos(const std::string& text, int pos);
int UiPrevCharPos(const std::string& text, int pos);
