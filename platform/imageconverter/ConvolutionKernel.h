#pragma once

// Size and anchor of a convolution kernel, as {columns, rows} and {x, y}.
struct ConvKernelSize {
    int width;
    int height;
};

struct ConvAnchor {
    int x;
    int y;
};
