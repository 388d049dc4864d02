/*
 * Implements the transient shaper on the shared ShapeTransients loop. process turns amount, attack
 * and sustain into two slopes. A gain law built from the transient index of the fast and slow peak
 * followers then scales each frame, clamped between 0.35 and 2.5, before the wet/dry mix.
 */
#include "addons/dynamics/transient_shaper.h"

#include "addons/dynamics/transient_gain_loop.h"
#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/transient_index.h"

#include <array>

namespace
{

constexpr AddonIdentity kTransientShaperIdentity{
    "transient_shaper", "Transient Shaper", "Reshapes transient attack and sustain after matching.",
    "Best for dialing punch or tail without broad EQ or compression.", ChainPostMatchDynamics};

constexpr std::array<AddonParamDef, 4> kTransientShaperTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"attack", "Attack", kAddonParamContinuous, -1.0, 1.0, 0.5, 0.01, ""},
    {"sustain", "Sustain", kAddonParamContinuous, -1.0, 1.0, 0.0, 0.01, ""},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

constexpr TransientFollowerTimes kTransientShaperTimes{
    .fastAttackMs = 0.25, .fastReleaseMs = 18.0, .slowAttackMs = 12.0, .slowReleaseMs = 180.0};
constexpr double kTransientShaperIndexOffset = 0.1;
constexpr double kTransientShaperLowestGain = 0.35;
constexpr double kTransientShaperHighestGain = 2.5;

} // namespace

TransientShaper::TransientShaper() : AddonBase(kTransientShaperIdentity, kTransientShaperTable)
{
}

// The attack control scales the transient index and the sustain control its
// mirror image (the slow level over the fast one, the same size with the
// opposite sign): a positive attack raises attacks and lowers decays, a
// positive sustain does the reverse.
void TransientShaper::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double amount = ClampToRange(Value(Amount), 0.0, 1.0);
    // A zero amount would make both slopes 0 and every gain exactly 1, so the call returns before
    // doing any work.
    if (amount <= 0.0 || !IsWholeStereoBuffer(buffer) || buffer.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    // The slopes scale with amount: for example, amount 0.5 and attack 0.5 give 1.6 * 0.5 * 0.5 =
    // 0.4.
    const double attackSlope = 1.6 * amount * Value(Attack);
    const double sustainSlope = 1.1 * amount * Value(Sustain);
    ShapeTransients(
        buffer.samples, buffer.sampleRate,
        {.times = kTransientShaperTimes, .mix = ClampToRange(Value(Mix), 0.0, 1.0)},
        [attackSlope, sustainSlope](double fast, double slow)
        {
            const double attack = TransientIndex(fast, slow, kTransientShaperIndexOffset);
            // Since sustain is the negated index, the gain equals 1 + (attackSlope - sustainSlope)
            // * index. With slopes 0.4 and 0 and an index of 0.5, the gain is 1.2, well inside the
            // clamp.
            const double sustain = -attack;
            return ClampToRange(1.0 + attackSlope * attack + sustainSlope * sustain,
                                kTransientShaperLowestGain, kTransientShaperHighestGain);
        },
        context.progress);
}
