#pragma once

// What a processor did to a steady sine: its level change and how far it
// turned the phase.

#include <cmath>
#include <cstddef>
#include <numbers>

struct SineResponse
{
    double gainDb;
    double lagDegrees; // 0 to 360
};

// How far the sine of `hz` that `output` holds (every `stride`-th value, frames
// `first` to `end` - 1) lags behind sin(2 pi hz n / rate), read by correlating
// it with the sine and the cosine.
inline double PhaseLagDegrees(const double* output, std::size_t stride, std::size_t first,
                              std::size_t end, double hz, int rate)
{
    double inPhase = 0.0;
    double quadrature = 0.0;
    for (std::size_t i = first; i < end; ++i)
    {
        const double angle = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        inPhase += output[stride * i] * std::sin(angle);
        quadrature += output[stride * i] * std::cos(angle);
    }
    const double lead = std::atan2(quadrature, inPhase) * 180.0 / std::numbers::pi;
    return lead <= 0.0 ? -lead : 360.0 - lead;
}
