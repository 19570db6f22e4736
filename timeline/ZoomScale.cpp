/*
 * Turns a zoom level and fine percent into pixels per frame, and converts between milliseconds and
 * frames at the default rate.
 */
#include "timeline/ZoomScale.h"

#include "model/Timecode.h"

#include <algorithm>

double TimelineFrameRate() { return g_DefaultFrameRate > 0 ? g_DefaultFrameRate : 25.0; }

int64_t FrameOfMs(double ms)
{
    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    tc.SetMilliseconds(ms);
    return tc.GetFrames();
}

double MsOfFrame(double frame) { return frame * 1000.0 / TimelineFrameRate(); }

ZoomScale ComputeZoomScale(int level, int percent)
{
    struct Row {
        float seconds;  // 0: one frame a unit
        int k;
    };
    static const Row table[16] = {{30, 5}, {12, 4}, {10, 8}, {1, 2}, {1, 4}, {1, 10}, {1, 20}, {1, 40},
                                  {0, 2},  {0, 3},  {0, 4},  {0, 5}, {0, 5}, {0, 10}, {0, 20}, {0, 40}};
    ZoomScale s{};
    s.level = std::clamp(level, 1, 16);
    s.percent = std::clamp(percent, 0, 100);
    const float stretch = static_cast<float>(s.percent) / 100.0f + 1.0f;
    const float rate = static_cast<float>(TimelineFrameRate());
    const Row& row = table[s.level - 1];
    s.framesPerUnit = row.seconds > 0 ? rate * row.seconds : 1.0f;
    // Cut to whole pixels before the division, so neighbouring percents can give the same scale.
    // Level 4 at 50 percent and 25 frames per second: 1.5 * 2 = 3 pixels for 25 frames, or 0.12 a
    // frame.
    s.pixelsPerUnit = static_cast<int>(stretch * static_cast<float>(row.k));
    s.pixelsPerFrame = static_cast<float>(s.pixelsPerUnit) / s.framesPerUnit;
    return s;
}
