/*
 * Computes each wipe as a grey map, pixel by pixel, and saves it as a 24-bit BMP; a picture that
 * cannot be allocated or saved is left out of the count and the rest go on.
 */
#include "sources/WipePictures.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <string>

// The position in this list is the case number in Level, so the order must match; a name added at
// the end gets the default bands.
const char* const kWipePictureNames[] = {"Horizontal", "Vertical", "Diagonal", "Circle", "Box", "Clock", "Blinds"};
const int kWipePictureCount = int(sizeof(kWipePictureNames) / sizeof(kWipePictureNames[0]));

namespace {

// The level (0..1) at which the point (x, y in 0..1, y downwards) is revealed.
double Level(int wipe, double x, double y) {
    const double pi = 3.14159265358979323846;
    switch (wipe) {
    case 0: return x;
    case 1: return y;
    case 2: return (x + y) / 2;
    case 3: return std::min(1.0, std::hypot(x - 0.5, y - 0.5) / std::hypot(0.5, 0.5));
    case 4: return std::max(std::abs(x - 0.5), std::abs(y - 0.5)) * 2;
    // Runs clockwise from the bottom: left of the centre gives 0.25, above it 0.5, right of it
    // 0.75.
    case 5: return (std::atan2(x - 0.5, 0.5 - y) + pi) / (2 * pi);
    // Eight equal bands, each going from 0 towards 1: x = 0.3 gives 0.4.
    default: return std::fmod(x * 8, 1.0);
    }
}

} // namespace

int WriteWipePictures(const char* hostFolder, int width, int height) {
    if (!hostFolder || width < 1 || height < 1) return 0;
    int written = 0;
    for (int w = 0; w < kWipePictureCount; ++w) {
        FIBITMAP* image = FreeImage_Allocate(width, height, 24);
        if (!image) continue;
        for (int row = 0; row < height; ++row) {
            BYTE* line = FreeImage_GetScanLine(image, row);   // row 0 is the bottom line
            double y = 1.0 - (row + 0.5) / height;
            for (int col = 0; col < width; ++col) {
                BYTE v = BYTE(std::lround(std::clamp(Level(w, (col + 0.5) / width, y), 0.0, 1.0) * 255));
                line[3 * col] = line[3 * col + 1] = line[3 * col + 2] = v;
            }
        }
        std::string path = std::string(hostFolder) + "/" + kWipePictureNames[w] + ".bmp";
        if (FreeImage_Save(FIF_BMP, image, path.c_str(), 0)) ++written;
        FreeImage_Unload(image);
    }
    return written;
}
