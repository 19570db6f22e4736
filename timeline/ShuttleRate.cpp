/*
 * Reads the rate from a table; sizes past 10 stay at 32, -6 gives -4.
 */
#include "timeline/ShuttleRate.h"

double ShuttleStepToRate(int step)
{
    static const double kRates[] = {0, 0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 24, 32};
    const int magnitude = step < 0 ? -step : step;
    const double rate = magnitude >= 10 ? 32 : kRates[magnitude];
    return step < 0 ? -rate : rate;
}
