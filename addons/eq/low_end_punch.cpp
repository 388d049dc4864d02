/*
 * Adds a fixed punch curve to the low end after matching. Each channel passes through a boost bell
 * at the chosen frequency and then a cut bell above it, and the result is blended with the dry
 * signal by the amount. The four bell states are packed into one array for ForEachStereoFrame and
 * unpacked into the members afterwards, so the filters run on from buffer to buffer.
 */
#include "addons/eq/low_end_punch.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/state_variable_bell.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/wet_dry_mix.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr AddonIdentity kLowEndPunchIdentity{
    "low_end_punch", "Low End Punch", "Adds focused low-frequency impact after matching.",
    "Use when kick and bass need more punch without broad boom.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 2> kLowEndPunchTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"boost_hz", "Frequency", kAddonParamContinuous, 30.0, 100.0, 60.0, 1.0, "Hz"},
}};

// A narrow +9 dB bell on the kick, and a wider -6 dB one 140 Hz above it so
// the lift stays punch and does not spread into boom.
constexpr double kBoostDamping = 0.5;
constexpr double kCutDamping = 0.9;
constexpr double kCutOffsetHz = 140.0;
constexpr double kCutHighestHz = 300.0;

} // namespace

LowEndPunch::LowEndPunch() : AddonBase(kLowEndPunchIdentity, kLowEndPunchTable)
{
}

// The bells are fixed; the amount is only the share of the filtered signal.
void LowEndPunch::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = context.sampleRate;
    const double boostHz = Value(BoostHz);
    const StateVariableCoefficients boost =
        StateVariableCoefficientsFor(boostHz, kBoostDamping, fs);
    // The cut sits 140 Hz above the boost but no higher than 300 Hz: 60 Hz gives 200 Hz and 100 Hz
    // gives 240 Hz, and only a boost over 160 Hz would reach the cap.
    const StateVariableCoefficients cut = StateVariableCoefficientsFor(
        std::min(kCutHighestHz, boostHz + kCutOffsetHz), kCutDamping, fs);
    // 10^0.45 is +9 dB, about 2.82 times, and 10^-0.3 is -6 dB, about 0.50 times.
    const double boostGain = std::pow(10.0, 0.45);
    const double cutGain = std::pow(10.0, -0.3);
    // Each channel's boost and then cut bell.
    using Bells = std::array<StateVariableState, 4>;
    const Bells bells = ForEachStereoFrame(
        buffer.samples, context.progress,
        Bells{m_boostStates[0], m_cutStates[0], m_boostStates[1], m_cutStates[1]},
        [boost, boostGain, cut, cutGain, a](Bells& states, double& left, double& right)
        {
            for (size_t channel = 0; channel < 2; ++channel)
            {
                double& x = channel == 0 ? left : right;
                const double boosted =
                    StateVariableBellStep(states[2 * channel], x, boost, boostGain);
                const double shaped =
                    StateVariableBellStep(states[2 * channel + 1], boosted, cut, cutGain);
                x = MixWetDry(shaped, x, a);
            }
        });
    // Slots 0 and 2 are the left and right boost states and slots 1 and 3 the cuts, the order in
    // which they were packed.
    m_boostStates = {bells[0], bells[2]};
    m_cutStates = {bells[1], bells[3]};
}
