/*
 * Gives a plain bass, mid and high gain control. Two one-pole low-passes per channel split the
 * signal at a low corner and a high corner, each band is scaled by its own gain, and the three
 * bands are summed back. The low-pass states start from zero on each call and are not stored
 * afterwards.
 */
#include "addons/eq/three_band_eq.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"
#include "engine/decibels.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kThreeBandEqIdentity{
    "three_band_eq", "3-Band EQ",
    "Broad bass, mid, and high EQ for obvious post-match tonal moves.",
    "Use when you want a simple clearly audible tone control after the match.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 3> kThreeBandEqTable{{
    {"low_gain_db", "Bass", kAddonParamContinuous, -12.0, 12.0, 0.0, 0.1, "dB"},
    {"mid_gain_db", "Mid", kAddonParamContinuous, -12.0, 12.0, 0.0, 0.1, "dB"},
    {"high_gain_db", "High", kAddonParamContinuous, -12.0, 12.0, 0.0, 0.1, "dB"},
}};

constexpr double kNoGainDb = 1e-9;

} // namespace

ThreeBandEq::ThreeBandEq() : AddonBase(kThreeBandEqIdentity, kThreeBandEqTable)
{
}

// Two one-pole low-passes cut each channel into low, mid and high bands that
// add up to the input, so equal gains scale it and nothing else changes.
void ThreeBandEq::process(AudioBuffer& buffer, const ProcessContext& context)
{
    if (!IsWholeStereoBuffer(buffer))
    {
        return;
    }
    // If all three gains are within 1e-9 dB of zero, every gain is 1 and the bands would sum back
    // to the input, so the buffer is left as it is.
    if (std::fabs(Value(LowGainDb)) < kNoGainDb && std::fabs(Value(MidGainDb)) < kNoGainDb &&
        std::fabs(Value(HighGainDb)) < kNoGainDb)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    // A zero or negative rate is raised to 1 before the coefficients are made.
    const double fs = std::max(context.sampleRate, 1);
    const double lowCorner = ClampToRange(m_lowCrossoverHz, 80.0, 800.0);
    // The high corner stays at least 200 Hz above the low one: a low corner of 800 Hz puts it at
    // 1000 Hz or more.
    const double highCorner = ClampToRange(m_highCrossoverHz, lowCorner + 200.0, 8000.0);
    const double kLow = OnePoleCoefficient(lowCorner, fs);
    const double kHigh = OnePoleCoefficient(highCorner, fs);
    const double gl = DbToGain(Value(LowGainDb));
    const double gm = DbToGain(Value(MidGainDb));
    const double gh = DbToGain(Value(HighGainDb));
    // Each channel's two low-passes: at the low corner, then the high.
    using LowPasses = std::array<double, 4>;
    ForEachStereoFrame(buffer.samples, context.progress, LowPasses{},
                       [kLow, kHigh, gl, gm, gh](LowPasses& state, double& left, double& right)
                       {
                           for (size_t channel = 0; channel < 2; ++channel)
                           {
                               double& x = channel == 0 ? left : right;
                               const double yl = OnePoleLowPassStep(state[2 * channel], x, kLow);
                               const double yh =
                                   OnePoleLowPassStep(state[2 * channel + 1], x, kHigh);
                               // yl is the low band, yh - yl the mid band and x - yh the high
                               // band. With 0 dB on all three the line gives x back, and +6 dB on
                               // the bass alone roughly doubles yl.
                               x = gl * yl + gm * (yh - yl) + gh * (x - yh);
                           }
                       });
}
