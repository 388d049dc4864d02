#include "addons/kit/peak_rescale.h"

#include "engine/sample_gain.h"
#include "engine/stages/limiter_input.h"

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
    const double outputPeak =
        LargestMagnitude(values, PartOfProgress(progress, 0.0, kPeakReadShare));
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
    ScaleSamples(values, scale, PartOfProgress(progress, kPeakReadShare, 1.0));
    return true;
}
