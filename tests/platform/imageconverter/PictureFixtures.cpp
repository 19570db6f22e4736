/*
 * Builds the synthetic pictures the tests feed to the converter and measures how far two pictures
 * differ. Comparisons take the worst channel of the worst pixel, so one wrong pixel cannot be
 * averaged away.
 */
#include "PictureFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Alpha counts as a channel like the others.
int MaxChannelDiff(uint32_t a, uint32_t b) {
    int m = 0;
    for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(Channel(a, s) - Channel(b, s)));
    return m;
}

int MaxDiff(const Picture& a, const Picture& b) {
    int m = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) m = std::max(m, MaxChannelDiff(a.pixels[i], b.pixels[i]));
    return m;
}

Picture Checkerboard(int w, int h, int cell, uint32_t a, uint32_t b) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.At(x, y) = ((x / cell + y / cell) & 1) ? b : a;
    return p;
}

Picture ColourRamp(int w, int h) {
    Picture p(w, h);
    // The std::max guards keep a picture one pixel wide or high from dividing by zero. Red runs
    // from 40 to 210 across.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.At(x, y) = Argb(255, 40 + 170 * x / std::max(1, w - 1), 40 + 170 * y / std::max(1, h - 1),
                              200 - 150 * (x + y) / std::max(1, w + h - 2));
    return p;
}

Picture TestCard(int w, int h) {
    Picture p = ColourRamp(w, h);
    const uint32_t bars[] = {0xFFFFFFFFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFF00FFu, 0xFFFF0000u, 0xFF0000FFu};
    // The bars fill the first fifth of the memory rows. At width 320, x = 319 gives 2233 / 320 =
    // 6, the last bar.
    for (int y = 0; y < h / 5; ++y)
        for (int x = 0; x < w; ++x) p.At(x, y) = bars[x * 7 / w];
    double cx = w * 0.5, cy = h * 0.55, r = h * 0.28;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x - cx, y - cy);
            if (d < r) p.At(x, y) = ((x / 12 + y / 12) & 1) ? 0xFFF0F0F0u : 0xFF202020u;
            // Comes after the disc, so the white ring covers its edge.
            if (std::fabs(d - r) < 2.0) p.At(x, y) = 0xFFFFFFFFu;
        }
    return p;
}

// Kept apart so FreeImage's own Win32-style names never meet ours.
bool WritePngFile(const uint32_t* pixels, int width, int height, const char* path);

std::string SavePng(const Picture& p, const std::string& name) {
    const char* dir = std::getenv("TESSARO_TEST_WORK");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name;
    WritePngFile(p.Data(), p.width, p.height, path.c_str());
    return path;
}
