#pragma once
// Clip times in whole frames of the current frame rate, as the edit tests
// compare them.

#include "model/Timecode.h"

#include <cstdint>

inline int64_t EditFrameOf(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms);
    return tc.GetFrames();
}

inline double EditMsOf(int64_t frames)
{
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frames));
    return tc.GetMilliseconds();
}
