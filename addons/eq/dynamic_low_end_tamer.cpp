#include "addons/eq/dynamic_low_end_tamer.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"
#include "engine/decibels.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{

constexpr AddonIdentity kDynamicLowEndTamerIdentity{
    "dynamic_low_end_tamer", "Dynamic Low End Tamer",
    "Controls unstable low-end bloom before the matcher sees it.",
    "Use on boomy or inconsistent bass-heavy sources.", ChainPreMatch};

constexpr std::array<AddonParamDef, 2> kDynamicLowEndTamerTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.6, 0.01, ""},
    {"crossover_hz", "Crossover", kAddonParamContinuous, 60.0, 250.0, 140.0, 1.0, "Hz"},
}};

constexpr double kDynamicLowEndTamerMaxCutDb = 5.0;
constexpr double kCutPerDbOver = 0.6;

} // namespace

DynamicLowEndTamer::DynamicLowEndTamer()
    : AddonBase(kDynamicLowEndTamerIdentity, kDynamicLowEndTamerTable)
{
}

// Only the one-pole's low band is turned down, and only while its level stands
// over the threshold; what lies above the crossover passes as it came. Every
// whole frame is processed, and a trailing odd value is left as it is.
void DynamicLowEndTamer::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || buffer.samples.size() < 2 || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = context.sampleRate;
    const double k = OnePoleCoefficient(ClampToRange(Value(CrossoverHz), 60.0, 250.0), fs);
    const double attack = TimeCoefficient(8.0, fs);
    const double release = TimeCoefficient(140.0, fs);
    const double thresholdDb = (1.0 - a) * 4.0 - 18.0;
    const double deepestCutDb = -kDynamicLowEndTamerMaxCutDb * a;

    std::vector<double>& x = buffer.samples;
    // The left and right low-passes and the follower.
    const std::array<double, 3> kept = ForEachStereoFrame(
        x, context.progress, std::array<double, 3>{m_lowPass[0], m_lowPass[1], m_envelope},
        [k, attack, release, thresholdDb, deepestCutDb](std::array<double, 3>& state, double& left,
                                                        double& right)
        {
            const double yL = OnePoleLowPassStep(state[0], left, k);
            const double yR = OnePoleLowPassStep(state[1], right, k);
            FollowLevel(state[2], StereoRmsLevel(yL, yR), attack, release);
            const double overDb = DecibelLevel(state[2]) - thresholdDb;
            if (overDb > 0.0)
            {
                // (x - y) + G y written as x + (G - 1) y: the high band is not
                // rounded on its way through
                const double g = DbToGain(std::max(deepestCutDb, -kCutPerDbOver * overDb));
                left += (g - 1.0) * yL;
                right += (g - 1.0) * yR;
            }
        });
    m_lowPass = {kept[0], kept[1]};
    m_envelope = kept[2];
}
