#pragma once
#include <cmath>
#include <cstdint>

// A double from a file may be anything: its integer part, held within int64
// (a NaN gives 0), so no conversion is undefined.
inline int64_t SaturatingInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}
