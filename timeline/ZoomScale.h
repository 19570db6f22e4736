#pragma once
// The zoom table shared by the track windows and the ruler: a zoom level
// (1..16) and a fine percent (0..100) give the pixels drawn per frame.

#include <cstdint>

struct ZoomScale {
    int level;
    int percent;
    float framesPerUnit;
    int pixelsPerUnit;
    float pixelsPerFrame;
};

// Level and percent come from timeline files: both are clamped, so the
// scale is never zero.
ZoomScale ComputeZoomScale(int level, int percent);

// A timeline time (ms) as a frame number at the default rate, rounded as
// the timecode rounds (half a frame up at 0.499).
int64_t FrameOfMs(double ms);
double MsOfFrame(double frame);
// The default frame rate, 25 when none is set.
double TimelineFrameRate();
