/*
 * Tests a header's sample rate against the supported range and words the refusal of one outside
 * it.
 */
#include "engine/io/source_rate.h"

bool IsSupportedSourceRate(int64_t rateHz)
{
    // Both bounds are inclusive, so 1000 and 768000 pass and 999 fails.
    return rateHz >= kMinSourceRateHz && rateHz <= kMaxSourceRateHz;
}

std::string SourceRateRangeText(int64_t rateHz)
{
    return std::to_string(rateHz) + " Hz (" + std::to_string(kMinSourceRateHz) + " to " +
           std::to_string(kMaxSourceRateHz) + " Hz is supported)";
}
