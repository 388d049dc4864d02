/*
 * Blends a processed span into its dry input in place, value by value, through the scalar
 * MixWetDry.
 */
#include "addons/kit/wet_dry_mix.h"

#include "addons/kit/clamp_range.h"

#include <algorithm>

void MixWetDry(std::span<double> wetToOut, std::span<const double> dry, double mix,
               const WorkProgress& progress)
{
    const double m = ClampToRange(mix, 0.0, 1.0);
    const size_t count = std::min(wetToOut.size(), dry.size());
    // Steps over single values, two per stereo frame, so 2 * kProgressFrames reports as often as
    // the header's kProgressFrames frames.
    ForEachReported(count, 2 * kProgressFrames, progress,
                    [out = wetToOut.data(), in = dry.data(), m](std::size_t i)
                    { out[i] = MixWetDry(out[i], in[i], m); });
}
