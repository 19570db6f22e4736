#pragma once
// Line operations on 32-bit pictures for interlaced media: a full picture
// built from one field, in a new picture or in place.

#include <cstdint>

// field 1 keeps the even lines and averages the odd ones from their
// neighbours; field 0 keeps the odd lines. Nothing for a null picture or a
// zero stride, width or line count.
void InterpolateField(const uint8_t* source, uint8_t* target, int strideBytes, int width, int lines, int field);
// In place: odd 0 copies each even line over the odd line below it, any other
// value each odd line over the even line above it.
void DuplicateField(uint8_t* picture, int strideBytes, int dwordsPerLine, int lines, int odd);
