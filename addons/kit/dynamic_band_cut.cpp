#include "addons/kit/dynamic_band_cut.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"
#include "engine/decibels.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace
{

// The high cut's shelf is made from a split of its own at the same frequency,
// maximally flat: one with less damping (as a resonant split that reads the
// level may have) would make a shelf that lifts the band just under f while it
// cuts above it.
constexpr double kShelfDamping = std::numbers::sqrt2;

} // namespace

// Under the threshold nothing is written, so the signal keeps every bit.
// The shelf is low + k sqrt(G) band + G high: the ratio of two second-order
// sections whose poles and zeros share k, at f and at f / sqrt(G), so for k
// sqrt(2) its gain falls from 1 to G without a lift on the way.
void CutBandWhenLoud(AudioBuffer& buffer, const ProcessContext& context,
                     const DynamicBandCutLaw& law, double amount, double frequencyHz,
                     DynamicBandCutState& state)
{
    const double a = ClampToRange(amount, 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0 ||
        buffer.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const StateVariableCoefficients c =
        StateVariableCoefficientsFor(frequencyHz, law.damping, context.sampleRate);
    const double attack = TimeCoefficient(law.attackMs, buffer.sampleRate);
    const double release = TimeCoefficient(law.releaseMs, buffer.sampleRate);
    const double thresholdDb = law.thresholdDb - law.thresholdPerAmountDb * a;
    const double deepestCutDb = -law.maxCutDb * a;
    const double deepestGain = DbToGain(deepestCutDb);
    // A follower this far under the threshold's level is under it in dB too,
    // whatever the rounding of the logarithm, which it is spared.
    const double surelyUnder = DbToGain(thresholdDb) * (1.0 - 1e-9);
    const bool band = law.output == BandCutOutput::Band;
    const StateVariableCoefficients shelf =
        StateVariableCoefficientsFor(frequencyHz, kShelfDamping, context.sampleRate);

    std::vector<double>& x = buffer.samples;
    state = ForEachStereoFrame(
        x, context.progress, state,
        [c, shelf, band, attack, release, surelyUnder, thresholdDb, law, deepestCutDb,
         deepestGain](DynamicBandCutState& cut, double& leftSample, double& rightSample)
        {
            const StateVariableOutputs left = StateVariableStep(cut.filters[0], leftSample, c);
            const StateVariableOutputs right = StateVariableStep(cut.filters[1], rightSample, c);
            StateVariableOutputs shelfLeft{};
            StateVariableOutputs shelfRight{};
            if (!band)
            {
                shelfLeft = StateVariableStep(cut.shelfFilters[0], leftSample, shelf);
                shelfRight = StateVariableStep(cut.shelfFilters[1], rightSample, shelf);
            }
            const double sL = band ? left.band : left.high;
            const double sR = band ? right.band : right.high;
            if (FollowLevel(cut.envelope, StereoPeakLevel(sL, sR), attack, release) <= surelyUnder)
            {
                return;
            }
            const double overDb = DecibelLevel(cut.envelope) - thresholdDb;
            if (overDb > 0.0)
            {
                const double cutDb = -law.slope * overDb;
                const double g = cutDb <= deepestCutDb ? deepestGain : DbToGain(cutDb);
                if (band)
                {
                    const double factor = BandCutFactor(g, law.damping);
                    leftSample += factor * sL;
                    rightSample += factor * sR;
                }
                else
                {
                    const double bandPart = (std::sqrt(g) - 1.0) * kShelfDamping;
                    leftSample += (g - 1.0) * shelfLeft.high + bandPart * shelfLeft.band;
                    rightSample += (g - 1.0) * shelfRight.high + bandPart * shelfRight.band;
                }
            }
        });
}
