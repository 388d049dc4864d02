#include "engine/stages/correction_bound.h"

#include "engine/decibels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

namespace
{

// A mastering equaliser's bands reach about 12 dB: a tone match that asks
// for more is asking for content the track does not have, and would raise
// its noise instead.
constexpr double kLargestMidBoostDb = 12.0;

// A width tool on a mastering chain lifts the side by up to about 9 dB (a
// width near 280 %) to open a narrow mix; further out the mix falls apart in
// mono, and its reverb tails and noise come forward. Less than that holds back
// real mixes that the reference is wider than (on finished music 6 dB left
// more tracks outside their aims than no bound at all).
constexpr double kLargestSideBoostDb = 9.0;

// In every band where a mix has an image its side lies within about 30 dB of
// its mid, even under a mono bass or on near-mono material. A side 40 dB or
// more under the mid is what a mono recording picked up on its way (the
// interface's noise, dither, rounding, a channel's DC offset): it has no image
// to restore, and raising it only makes hiss or a constant offset.
constexpr double kSideNoiseDepthDb = 40.0;

// Nothing below hearing is worth raising, only DC and rumble that eat the
// headroom. Bins 0 and 1 are never raised whatever the FFT size: the smoothing
// keeps bin 1 as measured, unlike its neighbours, and the windowed filter
// passes half of it into DC.
constexpr double kLowestRaisedHz = 20.0;
constexpr std::size_t kFirstRaisedBin = 2;

// Caps ratio[k] at the largest boost where raisable(k), and at 1 elsewhere
// and below hearing; a NaN ratio reads as its cap.
void CapBoosts(std::vector<double>& ratio, double largestBoostDb, int sampleRate, int fftSize,
               const std::function<bool(std::size_t)>& raisable)
{
    const double largestBoost = DbToGain(largestBoostDb);
    const double binHz = fftSize > 0 ? static_cast<double>(sampleRate) / fftSize : 0.0;
    for (std::size_t k = 0; k < ratio.size(); ++k)
    {
        const bool audible =
            k >= kFirstRaisedBin && static_cast<double>(k) * binHz >= kLowestRaisedHz;
        const double cap = audible && raisable(k) ? largestBoost : 1.0;
        if (!(ratio[k] <= cap))
        {
            ratio[k] = cap;
        }
    }
}

} // namespace

void BoundMidCorrection(std::vector<double>& ratio, int sampleRate, int fftSize)
{
    CapBoosts(ratio, kLargestMidBoostDb, sampleRate, fftSize, [](std::size_t) { return true; });
}

void BoundSideCorrection(std::vector<double>& ratio, const std::vector<double>& trackSide,
                         const std::vector<double>& trackMid, int sampleRate, int fftSize)
{
    const double noiseDepth = DbToGain(-kSideNoiseDepthDb);
    CapBoosts(ratio, kLargestSideBoostDb, sampleRate, fftSize,
              [&](std::size_t k)
              {
                  return k < trackSide.size() && k < trackMid.size() &&
                         !(trackSide[k] < trackMid[k] * noiseDepth);
              });
}
