/*
 * Works on the mid/side form of a stereo buffer. Each frame is split into mid and side, each part
 * runs through its own state-variable bell at the target frequency with damping 1, and the two are
 * recombined into left and right. The bell states live in m_midState and m_sideState. Process
 * packs them into a pair for the frame loop and stores the pair back afterwards, so the filters
 * carry on across buffers. Nothing happens at zero amount, at a non-positive rate, or on a buffer
 * that fails the whole-stereo check.
 */
#include "addons/eq/center_focus.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/mid_side.h"
#include "addons/kit/state_variable_bell.h"
#include "addons/kit/stereo_frames.h"
#include "engine/decibels.h"

namespace
{

constexpr AddonIdentity kCenterFocusIdentity{
    "center_focus", "Center Focus", "Brings the center presence region forward after matching.",
    "Useful when vocals or snare feel recessed after tonal match.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 2> kCenterFocusTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"target_hz", "Frequency", kAddonParamContinuous, 1000.0, 5000.0, 2500.0, 10.0, "Hz"},
}};

constexpr double kCenterFocusDamping = 1.0;
constexpr double kMaxMidLiftDb = 4.0;
constexpr double kMaxSideCutDb = -1.5;

} // namespace

CenterFocus::CenterFocus() : AddonBase(kCenterFocusIdentity, kCenterFocusTable)
{
}

// The same band is lifted in the mid and lowered a little in the side, so
// what sits in the centre comes forward.
void CenterFocus::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const StateVariableCoefficients c =
        StateVariableCoefficientsFor(Value(TargetHz), kCenterFocusDamping, context.sampleRate);
    // At full amount the mid band rises by 4 dB and the side band falls by 1.5 dB. At amount 0.5
    // they move by 2 dB and 0.75 dB.
    const double midGain = DbToGain(kMaxMidLiftDb * a);
    const double sideGain = DbToGain(kMaxSideCutDb * a);
    // The mid's and the side's bells, [0] and [1].
    using Bells = std::array<StateVariableState, 2>;
    const Bells bells = ForEachStereoFrame(
        buffer.samples, context.progress, Bells{m_midState, m_sideState},
        [c, midGain, sideGain](Bells& states, double& left, double& right)
        {
            const double mid = MidOf(left, right);
            const double side = SideOf(left, right);
            const double newMid = StateVariableBellStep(states[0], mid, c, midGain);
            const double newSide = StateVariableBellStep(states[1], side, c, sideGain);
            left = newMid + newSide;
            right = newMid - newSide;
        });
    m_midState = bells[0];
    m_sideState = bells[1];
}
