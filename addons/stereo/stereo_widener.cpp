/*
 * Widens the stereo image by raising the side signal above a low corner, while the side below it
 * and the mid pass as they are. process reads Amount and LowHz. For each frame it splits left and
 * right into mid and side, and splits the side with a one-pole low-pass whose state starts at 0 on
 * every pass. It then scales only the high remainder and rebuilds left and right.
 */
#include "addons/stereo/stereo_widener.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/mid_side.h"
#include "addons/kit/stereo_frames.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <array>

namespace
{

constexpr AddonIdentity kStereoWidenerIdentity{
    "stereo_widener", "Stereo Widener",
    "Expands high-frequency stereo width while protecting the low end.",
    "Use when the match feels narrow and the center remains stable.", ChainStereoImage};

constexpr std::array<AddonParamDef, 2> kStereoWidenerTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"low_hz", "Low Protect", kAddonParamContinuous, 60.0, 400.0, 160.0, 1.0, "Hz"},
}};

// The side above the protect corner grows by up to this factor at full amount.
constexpr double kMaxHighSideGrowth = 1.25;

} // namespace

StereoWidener::StereoWidener() : AddonBase(kStereoWidenerIdentity, kStereoWidenerTable)
{
}

// There is no mix: the amount alone sets how far the high side grows.
void StereoWidener::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    const double fs = context.sampleRate;
    // Zero amount, a buffer that fails IsWholeStereoBuffer, or a non-positive rate leaves the
    // samples as they are.
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || fs <= 0.0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    // The corner stays between 20 Hz and 0.475 times the rate, below Nyquist.
    const double k = OnePoleCoefficient(ClampToRange(Value(LowHz), 20.0, 0.475 * fs), fs);
    // The default amount of 0.5 gives 1 + 1.25 × 0.5 = 1.625.
    const double highGain = 1.0 + kMaxHighSideGrowth * a;
    ForEachStereoFrame(buffer.samples, context.progress, 0.0,
                       [k, highGain](double& lowState, double& left, double& right)
                       {
                           const double mid = MidOf(left, right);
                           const double side = SideOf(left, right);
                           const double lowSide = OnePoleLowPassStep(lowState, side, k);
                           const double newSide = (side - lowSide) * highGain + lowSide;
                           left = mid + newSide;
                           right = mid - newSide;
                       });
}
