/*
 * Splits each frame into mid and side, tilts each one around a single one-pole pivot in opposite
 * directions, and rebuilds left and right from the results. Above the pivot each signal is its
 * input minus its low-pass, and below the pivot it is the low-pass itself, so the two parts sum
 * back to the input. The two low-pass states pass through ForEachStereoFrame and are stored back
 * afterwards, so the tilt runs on across buffers.
 */
#include "addons/eq/ms_color_eq.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/mid_side.h"
#include "addons/kit/stereo_frames.h"
#include "engine/decibels.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <array>

namespace
{

constexpr AddonIdentity kMSColorEQIdentity{
    "ms_color_eq", "MS Color EQ", "Shapes tone differently in the mid and side image.",
    "Best for refining width tone after the main match is complete.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 2> kMSColorEQTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"pivot_hz", "Pivot", kAddonParamContinuous, 600.0, 4000.0, 1800.0, 10.0, "Hz"},
}};

} // namespace

MSColorEQ::MSColorEQ() : AddonBase(kMSColorEQIdentity, kMSColorEQTable)
{
}

// Opposite tilts around one pivot: the mid up to 3 dB brighter, the side up
// to 2 dB darker, which brings the centre forward and softens the edges.
void MSColorEQ::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = context.sampleRate;
    const double k = OnePoleCoefficient(ClampToRange(Value(PivotHz), 600.0, 4000.0), fs);
    // At amount 1 the mid gains 1.5 dB above the pivot and loses 1.5 dB below it, and the side
    // does the opposite by 1 dB; at amount 0.5 each step halves.
    const double midHigh = DbToGain(1.5 * a);
    const double midLow = DbToGain(-1.5 * a);
    const double sideHigh = DbToGain(-a);
    const double sideLow = DbToGain(a);
    // The mid's and the side's low-passes, [0] and [1].
    using LowPasses = std::array<double, 2>;
    const LowPasses low = ForEachStereoFrame(
        buffer.samples, context.progress, LowPasses{m_midLowState, m_sideLowState},
        [k, midHigh, midLow, sideHigh, sideLow](LowPasses& state, double& left, double& right)
        {
            const double mid = MidOf(left, right);
            const double side = SideOf(left, right);
            const double yMid = OnePoleLowPassStep(state[0], mid, k);
            const double ySide = OnePoleLowPassStep(state[1], side, k);
            // With both gains at 1 this returns mid exactly, because the low-pass only splits the
            // signal and does not colour it.
            const double newMid = (mid - yMid) * midHigh + yMid * midLow;
            const double newSide = (side - ySide) * sideHigh + ySide * sideLow;
            left = newMid + newSide;
            right = newMid - newSide;
        });
    m_midLowState = low[0];
    m_sideLowState = low[1];
}
