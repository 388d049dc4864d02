/*
 * Brightens a stereo buffer by saturating only what a one-pole low-pass takes away and adding that
 * on top of the whole signal. Left and right each pass through their own low-pass, whose states
 * come in from m_lowState and are written back there, so the filter carries on across calls.
 * Amount scales the drive, the share of harmonics added and the wet share together.
 */
#include "addons/saturation/exciter.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/wet_dry_mix.h"
#include "engine/decibels.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kExciterIdentity{
    "exciter", "Exciter", "Generates harmonic brightness in the upper bands.",
    "Use carefully on dull sources that need sparkle without EQ.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 4> kExciterTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.4, 0.01, ""},
    {"drive_db", "Drive", kAddonParamContinuous, 0.0, 12.0, 5.0, 0.1, "dB"},
    {"focus_hz", "Focus", kAddonParamContinuous, 1500.0, 12000.0, 4500.0, 10.0, "Hz"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

} // namespace

Exciter::Exciter() : AddonBase(kExciterIdentity, kExciterTable)
{
}

// The dry signal stays whole in the wet path; only the high band x - y is
// driven into tanh and added, so the lows gain no harmonics.
void Exciter::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = context.sampleRate;
    const double k = OnePoleCoefficient(ClampToRange(Value(FocusHz), 1500.0, 12000.0), fs);
    // The drive in dB runs from 40 % of DriveDb near amount 0 to all of it at amount 1; at the
    // defaults, amount 0.4 and 5 dB, it is 0.64 × 5 = 3.2 dB.
    const double drive = DbToGain((0.6 * a + 0.4) * Value(DriveDb));
    const double harmonicShare = 0.65 * a;
    // At amount 0.4 and mix 1 the wet share is 0.65 × 0.4 + 0.35 = 0.61.
    const double wet = ClampToRange((0.65 * a + 0.35) * Value(Mix), 0.0, 1.0);
    // The states left after the last frame replace m_lowState for the next call.
    m_lowState = ForEachStereoFrame(
        buffer.samples, context.progress, m_lowState,
        [k, harmonicShare, drive, wet](std::array<double, 2>& lowState, double& left, double& right)
        {
            for (size_t channel = 0; channel < 2; ++channel)
            {
                double& x = channel == 0 ? left : right;
                const double low = OnePoleLowPassStep(lowState[channel], x, k);
                const double excited = x + harmonicShare * std::tanh(drive * (x - low));
                x = MixWetDry(excited, x, wet);
            }
        });
}
