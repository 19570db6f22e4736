#pragma once
// The thumbnail service's placeholder pictures drawn into a source's picture:
// the offline clip's stands in for media that is missing, a title's or a
// closed live input's for what cannot be shown.

#include <cstdint>

class CImageConverter;

// Placeholder index of the thumbnail service scaled into target, a bottom-up
// ARGB picture of width x height (width * 4 bytes a line). False, with target
// untouched, without the service, its picture or a converter.
bool DrawPlaceholderPicture(CImageConverter* converter, int index, uint8_t* target, int width, int height);
