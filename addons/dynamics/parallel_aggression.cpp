/*
 * Adds a compressed, saturated copy of each stereo frame on top of the dry signal. A stereo-linked
 * peak follower drives a hard-knee gain with fixed make-up. The gained value goes through tanh
 * scaled by the drive, and a share set by the amount is summed back in.
 */
#include "addons/dynamics/parallel_aggression.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/knee_laws.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"
#include "engine/work_progress.h"

#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kParallelAggressionIdentity{
    "parallel_aggression", "Parallel Aggression",
    "Blends in a more aggressive parallel edge and density layer.",
    "Use when the master needs attitude and forward energy.", ChainPostMatchDynamics};

constexpr std::array<AddonParamDef, 2> kParallelAggressionTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.35, 0.01, ""},
    {"drive", "Drive", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
}};

// The parallel layer: a fast peak compressor, 10:1 from -24 dB with 18 dB of
// make-up, into tanh.
constexpr double kParallelAggressionAttackMs = 2.0;
constexpr double kParallelAggressionReleaseMs = 30.0;
constexpr double kParallelAggressionThresholdDb = -24.0;
constexpr double kParallelAggressionRatio = 10.0;
constexpr double kMakeupDb = 18.0;

} // namespace

ParallelAggression::ParallelAggression()
    : AddonBase(kParallelAggressionIdentity, kParallelAggressionTable)
{
}

// The dry signal is never attenuated: the squashed, saturated layer is added
// on top of it, at most a quarter of it at full amount.
void ParallelAggression::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double amount = ClampToRange(Value(Amount), 0.0, 1.0);
    if (amount <= 0.0 || !IsWholeStereoBuffer(buffer) || buffer.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = buffer.sampleRate;
    const double attack = TimeCoefficient(kParallelAggressionAttackMs, fs);
    const double release = TimeCoefficient(kParallelAggressionReleaseMs, fs);
    const double share = 0.25 * amount;
    // Over the table's 0..1 range the drive spans 1 to 6; a higher drive pushes the tanh harder
    // but also shrinks the added layer by 1/drive.
    const double drive = 1.0 + 5.0 * Value(Drive);
    // 18 dB of make-up is a linear gain of about 7.94.
    const double makeup = DbToGain(kMakeupDb);

    std::vector<double>& x = buffer.samples;
    // The envelope member is passed in and assigned back, so the next call resumes from the last
    // frame's level instead of from 0.
    envelope = ForEachStereoFrame(
        x, context.progress, envelope,
        [attack, release, makeup, share, drive](double& followed, double& left, double& right)
        {
            FollowLevel(followed, StereoPeakLevel(left, right), attack, release);
            const double gainDb = HardKneeGainDb(
                DecibelLevel(followed) - kParallelAggressionThresholdDb, kParallelAggressionRatio);
            const double gain = MadeUpGain(gainDb, makeup);
            // Each addition is at most share/drive in size, since tanh stays within ±1; at full
            // amount and drive 0 that is 0.25.
            left += share * std::tanh(gain * left * drive) / drive;
            right += share * std::tanh(gain * right * drive) / drive;
        });
}
