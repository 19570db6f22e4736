#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imageconverter/ImageConverter.h"

// A small 32-bit picture for tests; rows are memory rows.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}

    uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    uint32_t* Data() { return pixels.data(); }
    const uint32_t* Data() const { return pixels.data(); }
    // The descriptor; topDown gives a negative height.
    tagPicProps Props(uint32_t format = PICFMT_ARGB32, bool topDown = false) const {
        return tagPicProps{format, width, topDown ? -height : height, 0};
    }
};

// ARGB from channel values.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
inline int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }
// The largest difference of any channel between two pixels.
int MaxChannelDiff(uint32_t a, uint32_t b);
// The largest channel difference over two pictures of the same size.
int MaxDiff(const Picture& a, const Picture& b);

Picture Checkerboard(int w, int h, int cell, uint32_t a, uint32_t b);
// Smooth colour ramps (every channel varies), opaque.
Picture ColourRamp(int w, int h);
// A photo-like test card: ramps, a disc and bars, for pictures a person looks at.
Picture TestCard(int w, int h);

// Writes the picture (bottom-up, as stored) as PNG into the test work folder
// and returns the path, for a person to look at.
std::string SavePng(const Picture& p, const std::string& name);
