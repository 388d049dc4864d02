/*
 * Applies one upper-mid boost bell to both channels. Its height follows the amount up to +3.5 dB,
 * and the bell states are kept in the members between calls.
 */
#include "addons/eq/presence_lift.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/state_variable_bell.h"
#include "engine/decibels.h"

namespace
{

constexpr AddonIdentity kPresenceLiftIdentity{
    "presence_lift", "Presence Lift", "Adds broad presence in the upper mids for intelligibility.",
    "Best when vocals, snare, or lead elements need more forward focus.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 2> kPresenceLiftTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"target_hz", "Frequency", kAddonParamContinuous, 2000.0, 5000.0, 3200.0, 10.0, "Hz"},
}};

constexpr double kPresenceLiftDamping = 0.9;
constexpr double kPresenceLiftMaxLiftDb = 3.5;

} // namespace

PresenceLift::PresenceLift() : AddonBase(kPresenceLiftIdentity, kPresenceLiftTable)
{
}

void PresenceLift::process(AudioBuffer& buffer, const ProcessContext& context)
{
    // A zero amount returns before any filtering, so the bell states stay as they were.
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const StateVariableCoefficients c = StateVariableCoefficientsFor(
        ClampToRange(Value(TargetHz), 2000.0, 5000.0), kPresenceLiftDamping, context.sampleRate);
    // The height scales in dB: the default amount 0.5 gives +1.75 dB, a gain of about 1.22. The
    // frequency is clamped to 2000 to 5000 Hz first.
    StereoBellInPlace(buffer.samples, m_bellStates, c, DbToGain(kPresenceLiftMaxLiftDb * a),
                      context.progress);
}
