#include "addons/dynamics/transparent_bus_compressor.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/gain_mix.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"
#include "engine/work_progress.h"

#include <array>

namespace
{

constexpr AddonIdentity kTransparentBusCompressorIdentity{
    "transparent_bus_compressor", "Bus Compressor",
    "Adds subtle bus compression with minimal tone shift.",
    "Best for gentle control and glue without obvious coloration.", ChainPostMatchDynamics};

constexpr std::array<AddonParamDef, 2> kTransparentBusCompressorTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.45, 0.01, ""},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

constexpr double kTransparentBusCompressorThresholdDb = -14.0;
constexpr double kTransparentBusCompressorAttackMs = 25.0;
constexpr double kTransparentBusCompressorReleaseMs = 180.0;

} // namespace

TransparentBusCompressor::TransparentBusCompressor()
    : AddonBase(kTransparentBusCompressorIdentity, kTransparentBusCompressorTable)
{
}

// A hard knee at -14 dB whose slope the amount scales twice, through the ratio
// and again as a factor, so small amounts stay very gentle. Material whose
// followed level never passes the threshold keeps a gain of 1. Whole frames
// are processed; a trailing odd value belongs to none and is kept.
void TransparentBusCompressor::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double amount = ClampToRange(Value(Amount), 0.0, 1.0);
    if (amount <= 0.0 || buffer.samples.size() < 2 || buffer.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = buffer.sampleRate;
    const double attack = TimeCoefficient(kTransparentBusCompressorAttackMs, fs);
    const double release = TimeCoefficient(kTransparentBusCompressorReleaseMs, fs);
    const double ratio = amount + 1.5;
    const double slope = 1.0 - 1.0 / ratio;
    const double mix = ClampToRange(Value(Mix), 0.0, 1.0);

    std::vector<double>& x = buffer.samples;
    ForEachStereoFrame(
        x, context.progress, 0.0,
        [attack, release, slope, amount, mix](double& envelope, double& left, double& right)
        {
            FollowLevel(envelope, StereoRmsLevel(left, right), attack, release);
            const double overDb = DecibelLevel(envelope) - kTransparentBusCompressorThresholdDb;
            const double gain = overDb > 0.0 ? DbToGain(-slope * overDb * amount) : 1.0;
            GainMixFrame(left, right, gain, mix);
        });
}
