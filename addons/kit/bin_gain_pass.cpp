/*
 * Runs each channel through overlapping 4096-point frames. A per-bin envelope feeds the caller's
 * law, and the resulting gains are smoothed across bins before they scale the spectrum in place.
 */
#include "addons/kit/bin_gain_pass.h"

#include "addons/kit/bin_envelope.h"
#include "addons/kit/moving_average_smooth.h"
#include "addons/kit/spectral_band.h"
#include "addons/kit/spectral_frame.h"
#include "addons/kit/spectral_process.h"

#include <algorithm>

namespace
{

constexpr std::size_t kFrameLength = 4096;

} // namespace

void RunBinGainPass(std::vector<double>& samples, double sampleRate,
                    const BinGainPassSettings& settings, const BinGainLaw& law,
                    const WorkProgress& progress)
{
    SpectralFrame frame(kFrameLength);
    const std::size_t bins = frame.BinCount();
    // The envelopes advance once per frame, so their time constants are derived per hop rather
    // than per sample.
    const BinFollowerCoefficients follower =
        BinFollowerCoefficientsFor(settings.attackMs, settings.releaseMs, sampleRate, frame.Hop());
    const SpectralBand band =
        SpectralBandLimits(settings.lowHz, settings.highHz, sampleRate, kFrameLength);
    const int radius = SmoothingRadius(settings.smoothingBins);
    std::vector<double> envelopes;
    PrepareBinEnvelopes(envelopes, bins, 0.0);
    std::vector<double> gains(bins);
    // This holds the unsmoothed gains, and it is sized only when the upward-only smoothing needs
    // it.
    std::vector<double> ownGains(settings.smoothingOnlyOpens ? bins : 0);
    // This scratch space for MovingAverageSmooth is allocated once, so the frame callback
    // allocates nothing.
    std::vector<double> prefix(bins + 1);
    // Input and output are the same vector. This works because each emitted sample lies before the
    // start of every frame still to be read.
    frame.Process(
        samples, samples,
        [&](FrameSpectrum& spectrum)
        {
            FollowBinMagnitudes(envelopes, spectrum, follower);
            for (std::size_t k = 0; k < bins; ++k)
            {
                gains[k] = band.Contains(k) ? law(envelopes[k]) : 1.0;
            }
            if (settings.smoothingOnlyOpens)
            {
                // The copy must come before smoothing, because MovingAverageSmooth rewrites gains
                // in place.
                std::copy(gains.begin(), gains.end(), ownGains.begin());
            }
            MovingAverageSmooth(gains, radius, prefix);
            if (settings.smoothingOnlyOpens)
            {
                for (std::size_t k = 0; k < bins; ++k)
                {
                    // Example: a gate opens one bin to 1 while its neighbours stay at 0, and
                    // smoothing over a radius of 1 would pull it to about a third; the max puts it
                    // back to 1.
                    gains[k] = std::max(gains[k], ownGains[k]);
                }
            }
            for (std::size_t k = 0; k < bins; ++k)
            {
                // Bins outside the band still take the make-up, since their gain is 1.
                spectrum[k] *= settings.makeup * gains[k];
            }
        },
        FrameWanted{}, progress);
}

void ProcessWithBinGains(AudioBuffer& buffer, const ProcessContext& context, double mix,
                         const BinGainPassSettings& settings, const BinGainLaw& law)
{
    ProcessEachChannelSpectrally(
        buffer, context, mix,
        [&](std::vector<double>& samples, double sampleRate, const WorkProgress& progress)
        { RunBinGainPass(samples, sampleRate, settings, law, progress); });
}
