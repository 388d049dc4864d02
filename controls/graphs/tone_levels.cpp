/*
 * Measures the level of each tone band in a Hann-windowed, resampled window around the cursor, and
 * turns source and processed levels into a curve for the tone graph. ToneBandLevels averages power
 * over log-spaced probe frequencies in each band, then blends each inner band with its neighbours.
 * ToneCurveOf takes processed minus source when processed audio exists, or the source levels
 * alone, and picks a display scale.
 */
#include "controls/graphs/tone_levels.h"

#include "controls/graphs/window_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{

struct Band
{
    double lowHz;
    double highHz;
};
constexpr std::array<Band, kToneBands> kBands = {
    {{30, 120}, {120, 800}, {800, 4000}, {4000, 16000}}};

constexpr std::size_t kToneFewestPoints = 128;
constexpr std::size_t kToneMostPoints = 2048;
constexpr std::size_t kToneProbesPerBand = 6;
constexpr double kToneLowestProbeHz = 20;

} // namespace

ToneLevels ToneBandLevels(const AudioBuffer& audio, double cursorSec, double windowSec)
{
    ToneLevels levels{};
    if (audio.sampleRate <= 0 || audio.samples.size() < 2)
    {
        return levels;
    }
    const ResampledWindow window = HannResample(
        audio, WindowAroundCursor(audio, cursorSec, windowSec), kToneFewestPoints, kToneMostPoints);
    for (std::size_t band = 0; band < kToneBands; ++band)
    {
        const double lo = std::max(kToneLowestProbeHz, kBands[band].lowHz);
        // A band reaching past what the window can probe is cut short; a band left with nothing
        // stays at 0.
        const double hi = std::min(kBands[band].highHz, window.HighestProbeHz());
        if (lo >= hi)
        {
            continue;
        }
        double power = 0.0;
        for (const double hz : LogSpacedProbes(lo, hi, kToneProbesPerBand))
        {
            power += std::norm(SingleBin(window.points, hz, window.rate));
        }
        // The mean power over the probes; the 1e-12 floor keeps a silent band at -120 dB instead
        // of minus infinity.
        levels[band] = 10 * std::log10(power / kToneProbesPerBand + 1e-12);
    }
    const ToneLevels raw = levels;
    for (std::size_t band = 1; band + 1 < kToneBands; ++band)
    {
        levels[band] = 0.22 * raw[band - 1] + 0.56 * raw[band] + 0.22 * raw[band + 1];
    }
    return levels;
}

ToneCurve ToneCurveOf(const AudioBuffer& source, const AudioBuffer& processed, double cursorSec,
                      double windowSec)
{
    ToneCurve curve;
    curve.delta = processed.FrameCount() >= 1;
    const ToneLevels sourceLevels = ToneBandLevels(source, cursorSec, windowSec);
    if (curve.delta)
    {
        const ToneLevels processedLevels = ToneBandLevels(processed, cursorSec, windowSec);
        for (std::size_t band = 0; band < kToneBands; ++band)
        {
            curve.values[band] = std::clamp(processedLevels[band] - sourceLevels[band], -6.0, 6.0);
        }
    }
    else
    {
        for (std::size_t band = 0; band < kToneBands; ++band)
        {
            curve.values[band] = std::clamp(sourceLevels[band], -60.0, 12.0);
        }
    }
    double largest = 0.0;
    for (const double value : curve.values)
    {
        largest = std::max(largest, std::fabs(value));
    }
    // When the largest value is 0.2 dB or less, a fixed 2 dB (delta) or 12 dB (profile) scale is
    // used instead.
    curve.scaleDb = largest > 0.2 ? largest : (curve.delta ? 2.0 : 12.0);
    return curve;
}
