/*
 * Implements the tilt add-on. In each channel, a one-pole low-pass at the pivot splits every
 * sample into a low part and the remainder above it, and the two parts are scaled by opposite
 * gains in dB. The parameters are read again on each call. The two filter states start from zero
 * on every call, because ForEachStereoFrame is handed a fresh zeroed pair and its returned state
 * is dropped.
 */
#include "addons/eq/tilt_eq.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"
#include "engine/decibels.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kTiltEqIdentity{
    "tilt_eq", "Tilt EQ", "Tilts the whole tonal balance brighter or darker.",
    "Use for simple broad tone steering after the main match.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 4> kTiltEqTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"tilt", "Tilt", kAddonParamContinuous, -1.0, 1.0, 0.0, 0.01, ""},
    {"pivot_hz", "Pivot", kAddonParamContinuous, 300.0, 3000.0, 1000.0, 10.0, "Hz"},
    {"max_gain_db", "Range", kAddonParamContinuous, 1.0, 8.0, 4.0, 0.1, "dB"},
}};

} // namespace

TiltEq::TiltEq() : AddonBase(kTiltEqIdentity, kTiltEqTable)
{
}

// The lows and the highs either side of the pivot move by half the tilt each,
// in opposite directions, so the pivot keeps its level.
void TiltEq::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    // An amount of 0 or less, or a buffer without whole stereo frames, leaves the samples
    // untouched.
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer))
    {
        return;
    }
    const double t = ClampToRange(Value(Tilt), -1.0, 1.0);
    // A tilt this close to zero would give unity on both parts, which reproduces the input, so the
    // work is skipped.
    if (std::fabs(t) < 1e-9 || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = context.sampleRate;
    const double k = OnePoleCoefficient(ClampToRange(Value(PivotHz), 300.0, 3000.0), fs);
    // Example: tilt 0.5, range 4 dB and amount 0.5 give 1 dB, so the lows fall 0.5 dB and the
    // highs rise 0.5 dB.
    const double tiltDb = t * Value(MaxGainDb) * a;
    const double lowGain = DbToGain(-0.5 * tiltDb);
    const double highGain = DbToGain(0.5 * tiltDb);
    ForEachStereoFrame(
        buffer.samples, context.progress, std::array<double, 2>{},
        [k, lowGain, highGain](std::array<double, 2>& low, double& left, double& right)
        {
            const double lowLeft = OnePoleLowPassStep(low[0], left, k);
            // left - lowLeft is the part above the pivot, so with equal gains the two parts add
            // back to the input exactly.
            left = highGain * (left - lowLeft) + lowGain * lowLeft;
            const double lowRight = OnePoleLowPassStep(low[1], right, k);
            right = highGain * (right - lowRight) + lowGain * lowRight;
        });
}
