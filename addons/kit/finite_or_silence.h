#pragma once

#include <cmath>

// A sample as a follower or a gain path may take it: a NaN or an infinity
// reads as silence, so one bad value cannot leave a recursive state that is
// not a number for the rest of the track.
inline double FiniteOrSilence(double sample)
{
    return std::isfinite(sample) ? sample : 0.0;
}
