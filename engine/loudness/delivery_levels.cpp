#include "engine/loudness/delivery_levels.h"

#include "engine/decibels.h"
#include "engine/dsp/oversampler.h"
#include "engine/io/pcm_sample.h"
#include "engine/loudness/loudness.h"
#include "engine/stages/limiter_input.h"

#include <algorithm>
#include <cmath>

namespace
{

// Four times is what the loudness standard asks of a true-peak meter at 48 kHz,
// read through the limiters' own filter: a file the limiter held under its
// ceiling reads under it here too.
constexpr int kTruePeakFactor = 4;

// One code under +1.0 at 16 bits: a 24-bit or lossy file reaches it only by
// being clamped or cut flat, never by music that stays under full scale.
constexpr double kFullScale = 1.0 - 1.0 / kPcm16FullScale;

} // namespace

DeliveryLevels MeasureDeliveryLevels(const AudioBuffer& buffer)
{
    DeliveryLevels levels;
    const LoudnessStats loudness = MeasureLoudness(buffer);
    levels.hasIntegratedLufs = loudness.hasIntegratedLufs;
    levels.integratedLufs = loudness.integratedLufs;
    levels.fullScaleSamples =
        size_t(std::count_if(buffer.samples.begin(), buffer.samples.end(),
                             [](double x) { return std::fabs(x) >= kFullScale; }));
    double peak = 0.0;
    if (buffer.sampleRate > 0 && !buffer.samples.empty())
    {
        const Oversampler oversampler(TruePeakConfig(kTruePeakFactor));
        const std::vector<double> bounds = OversampledBlockPeakBounds(buffer, oversampler);
        peak = bounds.empty() ? 0.0 : *std::max_element(bounds.begin(), bounds.end());
    }
    levels.truePeakDbtp = GainToDb(peak, 0.0);
    return levels;
}
