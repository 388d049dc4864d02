/*
 * Implements the upward expander on ExpandSmoothed. process clamps the controls, derives the lift
 * per dB from the amount and the follower coefficients from the times. It passes a curve that maps
 * each frame's followed level in dB to a lift. The shared pass smooths that lift in dB, applies it
 * to both channels and mixes it with the dry signal.
 */
#include "addons/dynamics/upward_expander.h"

#include "addons/dynamics/smoothed_expansion.h"
#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/time_coefficient.h"

#include <algorithm>
#include <array>

namespace
{

constexpr AddonIdentity kUpwardExpanderIdentity{
    "upward_expander", "Upward Expander",
    "Lifts low-level material below threshold to restore contrast without obvious compression "
    "color.",
    "Use when the master feels too flat or over-contained and needs more low-level life rather "
    "than more punch.",
    ChainPostMatchDynamics};

constexpr std::array<AddonParamDef, 6> kUpwardExpanderTable{{
    {"threshold_db", "Threshold", kAddonParamContinuous, -60.0, -12.0, -34.0, 0.1, "dB"},
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.55, 0.01, ""},
    {"attack_ms", "Attack", kAddonParamContinuous, 1.0, 100.0, 10.0, 1.0, "ms"},
    {"release_ms", "Release", kAddonParamContinuous, 20.0, 600.0, 180.0, 1.0, "ms"},
    {"max_lift_db", "Max Lift", kAddonParamContinuous, 0.0, 12.0, 6.0, 0.1, "dB"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

// dB of lift per dB under the threshold at full amount.
constexpr double kLiftPerDbAtFullAmount = 0.38;

} // namespace

UpwardExpander::UpwardExpander() : AddonBase(kUpwardExpanderIdentity, kUpwardExpanderTable)
{
}

// Material under the threshold is lifted by a share of its distance below it,
// up to the maximum lift. The lift rises in the attack time and falls back in
// the release time, smoothed in dB.
void UpwardExpander::process(AudioBuffer& buffer, const ProcessContext& context)
{
    if (!IsWholeStereoBuffer(buffer) || buffer.sampleRate <= 0)
    {
        return;
    }
    const double amount = ClampToRange(Value(Amount), 0.0, 1.0);
    const double maxLiftDb = ClampToRange(Value(MaxLiftDb), 0.0, 12.0);
    const double mix = ClampToRange(Value(Mix), 0.0, 1.0);
    // Any of these at zero leaves the signal as it is, so the work is skipped. A zero amount or
    // zero max lift gives a lift of 0 dB, and a zero mix writes back the dry values.
    if (amount <= 0.0 || maxLiftDb <= 0.0 || mix <= 0.0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double threshold = ClampToRange(Value(ThresholdDb), -60.0, -12.0);
    const double liftPerDb = kLiftPerDbAtFullAmount * amount;
    const double fs = buffer.sampleRate;
    // The floors match the table minimums of 1 ms for attack and 20 ms for release.
    const double attack = TimeCoefficient(std::max(Value(AttackMs), 1.0), fs);
    const double release = TimeCoefficient(std::max(Value(ReleaseMs), 20.0), fs);

    // GainAttack::Rising makes the smoothed lift use the attack coefficient while it grows and the
    // release coefficient while it falls back.
    ExpandSmoothed(
        buffer.samples,
        {.attack = attack, .release = release, .attackWhen = GainAttack::Rising, .mix = mix},
        [&](double levelDb) {
            // For example, with threshold -34 dB and amount 0.55 (0.209 dB per dB), a level of -54
            // dB is 20 dB under and gets 4.18 dB of lift. At -70 dB, 36 * 0.209 = 7.52 is capped
            // to the 6 dB maximum.
            return levelDb < threshold ? std::min((threshold - levelDb) * liftPerDb, maxLiftDb)
                                       : 0.0;
        },
        context.progress);
}
