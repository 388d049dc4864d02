#include "addons/prelimiter/phase_rotator.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/wet_dry_mix.h"
#include "addons/prelimiter/first_order_all_pass.h"

#include <array>

namespace
{

constexpr AddonIdentity kPhaseRotatorIdentity{
    "phase_rotator", "Phase Rotator",
    "Rotates broadband phase to smooth asymmetric peaks before the limiter reacts to them.",
    "Use when sharp asymmetric peaks make final limiting work harder than the ear suggests they "
    "should.",
    ChainPreLimiter};

constexpr std::array<AddonParamDef, 3> kPhaseRotatorTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.6, 0.01, ""},
    {"frequency_hz", "Focus", kAddonParamContinuous, 40.0, 400.0, 120.0, 1.0, "Hz"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

// The second section turns its phase higher up, where its coefficient is this
// share of the first one's; both stay clear of the unit circle.
constexpr double kSecondSectionShare = 0.55;
constexpr double kLargestCoefficient = 0.98;

// The coefficient of a section whose corner lies 1/amount times as high (on
// the prewarped scale) as the corner of fullCoefficient: still a first-order
// all-pass for every amount, turning the identity's way (corner at Nyquist) as
// amount falls to 0. At the full section's corner the lag is 2 atan(amount),
// a quarter turn at amount 1.
double PartialTurn(double fullCoefficient, double amount)
{
    const double q = (1.0 - fullCoefficient) / (1.0 + fullCoefficient);
    return (amount - q) / (amount + q);
}

// The two all-pass sections of one channel, the second fed by the first.
struct Rotation
{
    FirstOrderAllPass first;
    FirstOrderAllPass second;

    double Step(double x, double c1, double c2) { return second.Step(first.Step(x, c1), c2); }
};

} // namespace

PhaseRotator::PhaseRotator() : AddonBase(kPhaseRotatorIdentity, kPhaseRotatorTable)
{
}

// A lopsided peak is made of partials that happen to line up; turning their
// phases by different amounts spreads them, so the peak falls while every
// partial keeps its level. Amount sets how far the phase turns, so that the
// rotated signal is an all-pass at every amount: blending it with the dry one
// by amount would cancel partials where the two stand near a half turn apart.
// Mix alone blends rotated and dry.
void PhaseRotator::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double fs = context.sampleRate;
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    const double m = ClampToRange(Value(Mix), 0.0, 1.0);
    if (!IsWholeStereoBuffer(buffer) || fs <= 0.0 || a <= 0.0 || m <= 0.0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double c = AllPassCoefficient(ClampToRange(Value(FrequencyHz), 40.0, 400.0), fs);
    const double c1 = PartialTurn(ClampToRange(c, -kLargestCoefficient, kLargestCoefficient), a);
    const double c2 = PartialTurn(
        ClampToRange(kSecondSectionShare * c, -kLargestCoefficient, kLargestCoefficient), a);
    ForEachStereoFrame(buffer.samples, context.progress, std::array<Rotation, 2>{},
                       [c1, c2, m](std::array<Rotation, 2>& channels, double& left, double& right)
                       {
                           left = MixWetDry(channels[0].Step(left, c1, c2), left, m);
                           right = MixWetDry(channels[1].Step(right, c1, c2), right, m);
                       });
}
