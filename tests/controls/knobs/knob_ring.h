#pragma once

#include "controls/knobs/knob_geometry.h"
#include "platform/win32/win_types.h"

#include <cmath>
#include <numbers>

// The pixel in the middle of a knob's scale ring at `angle` degrees.
inline POINT OnRing(const KnobGeometry& g, double angle)
{
    const double radians = angle * std::numbers::pi / 180;
    const double r = g.radius - g.ringInset;
    return {static_cast<LONG>(std::lround(g.centerX + r * std::cos(radians))),
            static_cast<LONG>(std::lround(g.centerY + r * std::sin(radians)))};
}
