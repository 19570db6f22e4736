/*
 * Turns a frame duration into an exact fraction and derives sample and time positions from the
 * frame number in integers.
 */
#include "plugins/devices/System/FrameRate.h"

#include <cmath>
#include <numeric>

#include "model/DeviceMode.h"

FrameRate FrameRate::FromDuration(double duration100ns)
{
    const double duration = duration100ns > 0 ? SnapFrameDuration(duration100ns) : kDefaultFrameDuration;
    const double fps = 1e7 / duration;
    const double nominal = std::round(fps * 1.001);
    // 333667 gives 29.97000 and nominal 30, so 30000/1001; 400000 gives 25 and falls through to
    // 25/1.
    if (std::fabs(fps - nominal / 1.001) < 0.0005 && std::fabs(fps - nominal) > 0.01)
        return FrameRate{int64_t(nominal) * 1000, 1001};
    const int64_t ticks = std::llround(duration);
    const int64_t common = std::gcd(int64_t(10000000), ticks);
    return FrameRate{10000000 / common, ticks / common};
}

int64_t FrameRate::SampleAt(int64_t frame, int sampleRate) const
{
    // The product is formed in 128 bits; the quotient rounds down.
    return int64_t(__int128(frame) * sampleRate * den / num);
}

int64_t FrameRate::NanosecondsAt(int64_t frame) const
{
    return int64_t(__int128(frame) * 1000000000 * den / num);
}
