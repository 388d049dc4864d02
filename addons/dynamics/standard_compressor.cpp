/*
 * Wires the standard compressor's six controls to CompressSoftKnee. process clamps threshold,
 * ratio and mix, and turns attack and release times into follower coefficients at the buffer's
 * rate. It converts make-up from dB to a linear gain, then hands the whole buffer to the shared
 * soft-knee loop with an RMS level reading.
 */
#include "addons/dynamics/standard_compressor.h"

#include "addons/dynamics/soft_knee_compression.h"
#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/time_coefficient.h"
#include "engine/decibels.h"

#include <algorithm>
#include <array>

namespace
{

constexpr AddonIdentity kStandardCompressorIdentity{
    "standard_compressor", "Standard Compressor",
    "Straightforward stereo-linked compression with explicit threshold and ratio controls.",
    "Use when you want a normal compressor workflow instead of a vintage macro-style one.",
    ChainPostMatchDynamics};

// Rows run in the same order as the Param enum in the header, whose names process passes to Value.
constexpr std::array<AddonParamDef, 6> kStandardCompressorTable{{
    {"threshold_db", "Threshold", kAddonParamContinuous, -36.0, 0.0, -18.0, 0.1, "dB"},
    {"ratio", "Ratio", kAddonParamContinuous, 1.0, 20.0, 3.0, 0.1, ":1"},
    {"attack_ms", "Attack", kAddonParamContinuous, 1.0, 100.0, 15.0, 1.0, "ms"},
    {"release_ms", "Release", kAddonParamContinuous, 10.0, 500.0, 120.0, 1.0, "ms"},
    {"makeup_db", "Makeup", kAddonParamContinuous, -6.0, 12.0, 0.0, 0.1, "dB"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

} // namespace

StandardCompressor::StandardCompressor()
    : AddonBase(kStandardCompressorIdentity, kStandardCompressorTable)
{
}

// There is no early return on the mix: at mix 0 the gain mix writes every value
// back exactly as it came in.
void StandardCompressor::process(AudioBuffer& buffer, const ProcessContext& context)
{
    // Buffers that are not whole stereo, or that have no positive sample rate, leave the call with
    // their samples unchanged.
    if (!IsWholeStereoBuffer(buffer) || buffer.sampleRate <= 0)
    {
        return;
    }
    // Lives until process returns, so the flush covers the whole compression loop below.
    const ScopedDenormalFlush flush;
    const double fs = buffer.sampleRate;
    // The floors repeat the table minimums, 1 ms for attack and 10 ms for release, so a value
    // under range still gives the shortest listed time.
    const double attack = TimeCoefficient(std::max(Value(AttackMs), 1.0), fs);
    const double release = TimeCoefficient(std::max(Value(ReleaseMs), 10.0), fs);
    // Out-of-range controls are pulled back before use: a ratio of 25 becomes 20 and a threshold
    // of -40 dB becomes -36 dB, while the defaults -18 dB and 3:1 pass unchanged.
    CompressSoftKnee(buffer.samples,
                     {.level = FrameLevel::Rms,
                      .attack = attack,
                      .release = release,
                      .thresholdDb = ClampToRange(Value(ThresholdDb), -36.0, 0.0),
                      .ratio = ClampToRange(Value(Ratio), 1.0, 20.0),
                      .makeup = DbToGain(Value(MakeupDb)),
                      .mix = ClampToRange(Value(Mix), 0.0, 1.0)},
                     context.progress);
}
