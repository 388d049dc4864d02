/*
 * Applies glue-style compression with tanh saturation to a whole stereo buffer. process derives
 * threshold, ratio, make-up, wet share and drive from one amount, and turns the stored attack and
 * release into per-sample coefficients. A frame loop then follows the frame's power, applies a
 * hard-knee gain with make-up, saturates each channel and blends it with its dry value.
 */
#include "addons/dynamics/glue_module.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/knee_laws.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"
#include "addons/kit/wet_dry_mix.h"
#include "engine/work_progress.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kGlueModuleIdentity{
    "glue_module", "Glue Module", "Applies cohesive bus-style compression and warmth.",
    "Use when the result needs a slightly more unified, finished "
    "feel.",
    ChainPostMatchDynamics};

constexpr std::array<AddonParamDef, 5> kGlueModuleTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"attack_ms", "Attack", kAddonParamContinuous, 5.0, 80.0, 30.0, 1.0, "ms"},
    {"release_ms", "Release", kAddonParamContinuous, 80.0, 400.0, 220.0, 1.0, "ms"},
    {"warmth", "Warmth", kAddonParamContinuous, 0.0, 1.0, 0.35, 0.01, ""},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

} // namespace

GlueModule::GlueModule() : AddonBase(kGlueModuleIdentity, kGlueModuleTable)
{
}

// One amount sets threshold, ratio, make-up and wet share together. The
// follower runs on the power of the frame, so the level it reads is an energy
// average; the wet path is driven into tanh, divided back by the drive so that
// small signals keep their level.
void GlueModule::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double amount = ClampToRange(Value(Amount), 0.0, 1.0);
    if (amount <= 0.0 || !IsWholeStereoBuffer(buffer) || buffer.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    // At amount 0.5 the values are: threshold -16 dB, ratio 2:1, make-up 1.3 dB and a wet share of
    // 0.725 times mix. At warmth 0.35 the drive is 1 + 2.5 * 0.7 * 0.35 = 1.6125.
    const double threshold = -12.0 - 8.0 * amount;
    const double ratio = 1.25 + 1.5 * amount;
    const double makeup = DbToGain(0.4 + 1.8 * amount);
    const double wet = ClampToRange((0.45 + 0.55 * amount) * Value(Mix), 0.0, 1.0);
    const double drive = 1.0 + 2.5 * (0.4 + 0.6 * amount) * ClampToRange(Value(Warmth), 0.0, 1.0);
    const double fs = buffer.sampleRate;
    const double attack = TimeCoefficient(std::max(Value(AttackMs), 5.0), fs);
    const double release = TimeCoefficient(std::max(Value(ReleaseMs), 40.0), fs);

    std::vector<double>& x = buffer.samples;
    ForEachStereoFrame(x, context.progress, 0.0,
                       [attack, release, threshold, ratio, makeup, drive,
                        wet](double& power, double& left, double& right)
                       {
                           FollowLevel(power, StereoPower(left, right), attack, release);
                           const double levelDb =
                               DecibelLevel(std::sqrt(std::max(power, kFollowerFloor)));
                           const double gainDb = HardKneeGainDb(levelDb - threshold, ratio);
                           const double gain = MadeUpGain(gainDb, makeup);
                           // Because tanh stays within ±1, the wet value never exceeds 1/drive in
                           // size; at drive 1.6125 that is about 0.62.
                           left = MixWetDry(std::tanh(gain * left * drive) / drive, left, wet);
                           right = MixWetDry(std::tanh(gain * right * drive) / drive, right, wet);
                       });
}
