#pragma once
// A decoded picture handed on as the decoder made it, unconverted: the planes
// of a libavutil pixel format, rows top-down, with the part of it an output
// frame shows. Whoever shows it converts it once, to the size it is shown at.
// Plain data: it travels to the device plug-ins behind a MediaBuffer whose
// format is PICFMT_PLANAR.

#include <cstdint>

struct PlanarPicture {
    int32_t pixelFormat = -1;          // an AVPixelFormat
    int32_t width = 0, height = 0;
    uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t linesize[4] = {0, 0, 0, 0};
    // The part of the picture the frame shows, in its top-down pixels (the
    // whole picture unless a scaled clip's aspect correction cuts it).
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
