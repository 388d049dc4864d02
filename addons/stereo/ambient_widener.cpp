/*
 * Widens the top end by rewriting only the side channel. The side is split at a one-pole
 * crossover. The high part then gets a delayed copy of itself, minus a share of its present value,
 * added back and scaled by amount, so the band decorrelates instead of just growing louder.
 * RewriteSide walks the frames, carries the low-pass state and blends the new side with the dry by
 * the mix. The delay line is made fresh on each call.
 */
#include "addons/stereo/ambient_widener.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/held_start_delay.h"
#include "addons/kit/side_rewrite.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kAmbientWidenerIdentity{
    "ambient_widener", "Ambient Widener",
    "Adds decorrelated high-band side bloom for a wider ambient feel without brute-force side "
    "gain.",
    "Use when the top-end image feels too dry or flat and you want more halo and spaciousness "
    "than a normal widener.",
    ChainStereoImage};

constexpr std::array<AddonParamDef, 4> kAmbientWidenerTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.45, 0.01, ""},
    {"crossover_hz", "Crossover", kAddonParamContinuous, 1200.0, 7000.0, 2200.0, 10.0, "Hz"},
    {"decorrelation_ms", "Decorrelation", kAddonParamContinuous, 1.0, 20.0, 8.0, 0.1, "ms"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

// The delayed high side less a little of the present one: a comb that
// decorrelates the band instead of just raising it.
constexpr double kAmbientWidenerPresentShare = 0.38;
// The scale of the decorrelated difference at full amount.
constexpr double kBloomGain = 0.85;

} // namespace

AmbientWidener::AmbientWidener() : AddonBase(kAmbientWidenerIdentity, kAmbientWidenerTable)
{
}

void AmbientWidener::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double fs = context.sampleRate;
    // The buffer is left untouched when it is not whole stereo or the rate is not positive, and
    // likewise below for zero amount or mix.
    if (!IsWholeStereoBuffer(buffer) || fs <= 0.0)
    {
        return;
    }
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    const double m = ClampToRange(Value(Mix), 0.0, 1.0);
    if (a <= 0.0 || m <= 0.0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double crossover = ClampToRange(Value(CrossoverHz), 1200.0, 7000.0);
    // The crossover is clamped twice: first to the parameter's range, then to 120 Hz up to
    // 0.46·fs. At 8000 Hz, for example, the corner cannot pass 3680 Hz, which keeps it below
    // Nyquist.
    const double k = OnePoleCoefficient(ClampToRange(crossover, 120.0, 0.46 * fs), fs);
    // The delay length comes from the decorrelation time, the rate and the frame count, which is
    // half the interleaved sample count.
    HeldStartDelay delayedHigh(
        HeldStartDelay::Frames(Value(DecorrelationMs), fs, buffer.samples.size() / 2));
    RewriteSide(
        buffer.samples, m, 0.0,
        [k, a, &delayedHigh](double& lowState, double, double side)
        {
            const double lowSide = OnePoleLowPassStep(lowState, side, k);
            const double highSide = side - lowSide;
            // For a steady high side of 1 with the delay already filled, diff is 1 - 0.38 = 0.62.
            // At full amount this adds 0.85 × 0.62 ≈ 0.53 to the side.
            const double diff = delayedHigh.Step(highSide) - kAmbientWidenerPresentShare * highSide;
            // highSide plus lowSide is the original side, so only the bloom term changes it.
            return highSide + lowSide + kBloomGain * a * diff;
        },
        context.progress);
}
