/*
 * Shapes every sample of a whole stereo buffer with a biased tanh and mixes the result with its
 * dry value in one pass. The amount scales both the drive in dB and the wet share by the same
 * factor, and the right channel takes the opposite bias.
 */
#include "addons/saturation/transformer_saturation.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/wet_dry_mix.h"
#include "engine/decibels.h"

#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kTransformerSaturationIdentity{
    "transformer_saturation", "Transformer Saturation",
    "Adds transformer-style harmonic density and edge.",
    "Useful when the result needs more weight and analog color.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 4> kTransformerSaturationTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.4, 0.01, ""},
    {"drive_db", "Drive", kAddonParamContinuous, 0.0, 10.0, 3.5, 0.1, "dB"},
    {"bias", "Bias", kAddonParamContinuous, 0.0, 1.0, 0.2, 0.01, ""},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

} // namespace

TransformerSaturation::TransformerSaturation()
    : AddonBase(kTransformerSaturationIdentity, kTransformerSaturationTable)
{
}

// The curve is not divided by the drive: the wet signal's small-signal gain
// is the drive itself, which is part of this stage's weight.
void TransformerSaturation::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer))
    {
        return;
    }
    const ScopedDenormalFlush flush;
    // The share runs from 0.35 to 1; at amount 0.4 it is 0.61, so the default 3.5 dB drive becomes
    // about 2.1 dB.
    const double share = 0.65 * a + 0.35;
    const double drive = DbToGain(share * Value(DriveDb));
    // The bias is held to at most 0.25 of full scale.
    const double bias = 0.25 * ClampToRange(Value(Bias), 0.0, 1.0);
    const double wet = ClampToRange(share * Value(Mix), 0.0, 1.0);
    // This is the curve's value at an input of 0. Subtracting it on the left and adding it on the
    // right keeps silence at 0 in both channels.
    const double offset = std::tanh(bias * drive);
    std::vector<double>& samples = buffer.samples;
    ForEachStereoFrame(samples, context.progress,
                       [bias, drive, offset, wet](double& leftSample, double& rightSample)
                       {
                           const double left = std::tanh((leftSample + bias) * drive) - offset;
                           const double right = std::tanh((rightSample - bias) * drive) + offset;
                           leftSample = MixWetDry(left, leftSample, wet);
                           rightSample = MixWetDry(right, rightSample, wet);
                       });
}
