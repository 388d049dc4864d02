#pragma once

#include <algorithm>
#include <cmath>

// Where value lies between minValue and maxValue, from 0 to 1, as a control
// shows it; values outside the range sit at its ends. A NaN value, and every
// value of a range narrower than 1e-12, sits at the bottom.
inline double PositionInRange(double value, double minValue, double maxValue)
{
    const double range = maxValue - minValue;
    if (!(range > 1e-12) || std::isnan(value))
    {
        return 0.0;
    }
    return std::clamp((value - minValue) / range, 0.0, 1.0);
}
