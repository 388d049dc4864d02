#include "addons/kit/peak_rescale.h"

#include <cmath>

namespace
{

// Reading the peak and scaling are one pass over the values each.
constexpr double kPeakReadShare = 0.5;

} // namespace

bool RescaleToInputPeak(std::vector<double>& values, double inputPeak, double threshold,
                        const WorkProgress& progress)
{
    if (!(inputPeak > threshold))
    {
        return false;
    }
    const double outputPeak = ReadPeak(values, PartOfProgress(progress, 0.0, kPeakReadShare));
    if (!(outputPeak > inputPeak))
    {
        return false;
    }
    // The quotient may round up; one step down keeps the loudest value on or
    // under the input peak, and every other value with it.
    double scale = inputPeak / outputPeak;
    if (outputPeak * scale > inputPeak)
    {
        scale = std::nextafter(scale, 0.0);
    }
    RunReported(values.size(), 2 * kProgressFrames, PartOfProgress(progress, kPeakReadShare, 1.0),
                [&](std::size_t begin, std::size_t end)
                {
                    for (std::size_t i = begin; i < end; ++i)
                    {
                        values[i] *= scale;
                    }
                });
    return true;
}

double ReadPeak(const std::vector<double>& values, const WorkProgress& progress)
{
    double peak = 0.0;
    RunReported(values.size(), 2 * kProgressFrames, progress,
                [&](std::size_t begin, std::size_t end)
                {
                    for (std::size_t i = begin; i < end; ++i)
                    {
                        const double magnitude = std::fabs(values[i]);
                        if (magnitude > peak && std::isfinite(magnitude))
                        {
                            peak = magnitude;
                        }
                    }
                });
    return peak;
}
