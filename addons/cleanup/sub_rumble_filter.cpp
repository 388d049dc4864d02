#include "addons/cleanup/sub_rumble_filter.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"

namespace
{

constexpr AddonIdentity kSubRumbleFilterIdentity{
    "sub_rumble_filter", "Sub Rumble Filter", "Removes subsonic rumble before the matching stages.",
    "Use on recordings with excess very-low-frequency energy or handling noise.", ChainPreMatch};

constexpr std::array<AddonParamDef, 2> kSubRumbleFilterTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
    {"cutoff_hz", "Cutoff", kAddonParamContinuous, 10.0, 60.0, 25.0, 1.0, "Hz"},
}};

// Q = 1: a second-order high-pass at 0 dB on its corner, falling 12 dB per
// octave below it. Its slight resonance lifts the bass over the corner by at
// most 1.25 dB, half an octave up (0.9 dB an octave up, 0.26 dB two), so the
// low end keeps its weight while the rumble under it goes.
constexpr double kSubRumbleFilterDamping = 1.0;

} // namespace

SubRumbleFilter::SubRumbleFilter() : AddonBase(kSubRumbleFilterIdentity, kSubRumbleFilterTable)
{
}

void SubRumbleFilter::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const StateVariableCoefficients c =
        StateVariableCoefficientsFor(Value(CutoffHz), kSubRumbleFilterDamping, context.sampleRate);
    m_states = ForEachStereoFrame(
        buffer.samples, context.progress, m_states,
        [c, a](std::array<StateVariableState, 2>& states, double& left, double& right)
        {
            left = StateVariableStep(states[0], left, c).high * a + left * (1.0 - a);
            right = StateVariableStep(states[1], right, c).high * a + right * (1.0 - a);
        });
}
