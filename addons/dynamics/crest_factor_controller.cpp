/*
 * Steers the balance between attacks and sustained level of a whole stereo buffer with a signed
 * amount. The constructor registers the identity and the two-row parameter table. process turns
 * the amount into a slope and a constant lift, then hands ShapeTransients a per-frame gain law
 * built from the fast and slow follower levels.
 */
#include "addons/dynamics/crest_factor_controller.h"

#include "addons/dynamics/transient_gain_loop.h"
#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/transient_index.h"

#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kCrestFactorControllerIdentity{
    "crest_factor_controller", "Crest Factor Controller",
    "Pushes the master toward more punch or more density by steering peak-to-body balance.",
    "Use when a master feels too poky or too flat and needs a broadband punch-versus-density "
    "adjustment.",
    ChainPostMatchDynamics};

constexpr std::array<AddonParamDef, 2> kCrestFactorControllerTable{{
    {"amount", "Amount", kAddonParamContinuous, -1.0, 1.0, 0.0, 0.01, ""},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

constexpr TransientFollowerTimes kCrestFactorControllerTimes{
    .fastAttackMs = 0.35, .fastReleaseMs = 18.0, .slowAttackMs = 16.0, .slowReleaseMs = 220.0};
constexpr double kCrestFactorControllerIndexOffset = 0.05;
// Gains are clamped to 0.55..1.75, so no frame is cut by more than about 5.2 dB or raised by more
// than about 4.9 dB.
constexpr double kCrestFactorControllerLowestGain = 0.55;
constexpr double kCrestFactorControllerHighestGain = 1.75;

} // namespace

CrestFactorController::CrestFactorController()
    : AddonBase(kCrestFactorControllerIdentity, kCrestFactorControllerTable)
{
}

// A positive amount steers towards punch: attacks up, decays down. A negative
// one steers towards density: attacks down, decays up, and the whole track
// lifted by 0.18 per unit of amount, so steady material comes out louder.
void CrestFactorController::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double amount = ClampToRange(Value(Amount), -1.0, 1.0);
    const double mix = ClampToRange(Value(Mix), 0.0, 1.0);
    // Amounts within 1e-6 of zero count as off, so the buffer comes back unchanged, just as it
    // does at mix 0 or when the buffer fails the stereo and rate checks.
    if (std::fabs(amount) < 1e-6 || mix <= 0.0 || !IsWholeStereoBuffer(buffer) ||
        buffer.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    // Example: amount 0.5 gives slope 0.475 and lift 0. Amount -0.5 gives slope -0.375 and lift
    // 0.09, so a frame whose index is 0 gets a gain of 1.09.
    const double slope = amount >= 0.0 ? 0.95 * amount : 0.75 * amount;
    const double lift = amount >= 0.0 ? 0.0 : -0.18 * amount;
    ShapeTransients(
        buffer.samples, buffer.sampleRate, {.times = kCrestFactorControllerTimes, .mix = mix},
        [slope, lift](double fast, double slow)
        {
            return ClampToRange(
                1.0 + slope * TransientIndex(fast, slow, kCrestFactorControllerIndexOffset) + lift,
                kCrestFactorControllerLowestGain, kCrestFactorControllerHighestGain);
        },
        context.progress);
}
