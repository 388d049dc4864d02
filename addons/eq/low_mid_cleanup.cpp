/*
 * Applies a low-mid cut bell to both channels. The depth follows the amount and reaches -3 dB at
 * full amount, and the bell states persist in the members between calls.
 */
#include "addons/eq/low_mid_cleanup.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/state_variable_bell.h"
#include "engine/decibels.h"

namespace
{

constexpr AddonIdentity kLowMidCleanupIdentity{
    "low_mid_cleanup", "Low Mid Cleanup", "Gently clears mud in the low-mid range.",
    "Use when the master feels boxy, cloudy, or overfilled around 200 to 400 Hz.",
    ChainPostMatchTone};

constexpr std::array<AddonParamDef, 2> kLowMidCleanupTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.6, 0.01, ""},
    {"target_hz", "Frequency", kAddonParamContinuous, 180.0, 450.0, 280.0, 1.0, "Hz"},
}};

constexpr double kLowMidCleanupDamping = 0.7;
constexpr double kLowMidCleanupMaxCutDb = -3.0;

} // namespace

LowMidCleanup::LowMidCleanup() : AddonBase(kLowMidCleanupIdentity, kLowMidCleanupTable)
{
}

void LowMidCleanup::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const StateVariableCoefficients c = StateVariableCoefficientsFor(
        ClampToRange(Value(TargetHz), 180.0, 450.0), kLowMidCleanupDamping, context.sampleRate);
    // The depth scales in dB with the amount: the default 0.6 gives -1.8 dB, a gain of about 0.81.
    // The target is clamped to 180 to 450 Hz before the coefficients are made.
    StereoBellInPlace(buffer.samples, m_bellStates, c, DbToGain(kLowMidCleanupMaxCutDb * a),
                      context.progress);
}
