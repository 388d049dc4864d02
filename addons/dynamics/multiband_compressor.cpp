/*
 * Compresses a whole stereo buffer in three bands. Two one-pole low-passes split each channel into
 * low, mid and high bands. Each band gets a gain from one follower shared by both channels, and
 * the gained bands are summed and blended with the dry value. process clamps the stored amounts,
 * crossovers and mix, and prefers the context's sample rate over the buffer's. It carries the
 * crossover states and followers through the frames in one local struct that starts at zero on
 * every call.
 */
#include "addons/dynamics/multiband_compressor.h"

#include "addons/dynamics/band_compressor_gain.h"
#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"
#include "addons/kit/wet_dry_mix.h"
#include "engine/dsp/one_pole_low_pass.h"
#include "engine/work_progress.h"

#include <array>

namespace
{

constexpr AddonIdentity kMultibandCompressorIdentity{
    "multiband_compressor", "Multiband Compressor",
    "Three-band mastering compression for low-end containment, mid "
    "density, and high-band smoothing.",
    "Use when one part of the spectrum needs firmer control than the "
    "rest of the master.",
    ChainPostMatchDynamics};

constexpr std::array<AddonParamDef, 6> kMultibandCompressorTable{{
    {"low_amount", "Low", kAddonParamContinuous, 0.0, 1.0, 0.35, 0.01, ""},
    {"mid_amount", "Mid", kAddonParamContinuous, 0.0, 1.0, 0.25, 0.01, ""},
    {"high_amount", "High", kAddonParamContinuous, 0.0, 1.0, 0.2, 0.01, ""},
    {"crossover_low_hz", "Low Xover", kAddonParamContinuous, 60.0, 600.0, 180.0, 1.0, "Hz"},
    {"crossover_high_hz", "High Xover", kAddonParamContinuous, 1200.0, 8000.0, 3200.0, 1.0, "Hz"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

// The follower times are fixed and the same for all three bands; only the amounts, crossovers and
// mix are stored parameters.
constexpr double kMultibandCompressorAttackMs = 18.0;
constexpr double kMultibandCompressorReleaseMs = 180.0;

// One value split into three bands by two one-pole low-passes that both read
// the input, so that low + mid + high gives the input back.
struct ThreeBands
{
    double low;
    double mid;
    double high;
};

// The two low-pass states of one channel.
struct CrossoverStates
{
    double low = 0.0;
    double high = 0.0;
};

ThreeBands SplitThreeBands(double x, CrossoverStates& states, double lowPole, double highPole)
{
    const double low = OnePoleLowPassStep(states.low, x, lowPole);
    const double belowHigh = OnePoleLowPassStep(states.high, x, highPole);
    // Example: x = 1 with low-pass outputs 0.2 and 0.7 gives bands 0.2, 0.5 and 0.3, which sum
    // back to 1 whatever the poles are.
    return {low, belowHigh - low, x - belowHigh};
}

double Recombined(const ThreeBands& bands, const ThreeBands& gains)
{
    // With all three gains at 1, the sum is the input value again, up to rounding.
    return bands.low * gains.low + bands.mid * gains.mid + bands.high * gains.high;
}

} // namespace

MultibandCompressor::MultibandCompressor()
    : AddonBase(kMultibandCompressorIdentity, kMultibandCompressorTable)
{
}

// Each band has its own stereo-linked follower and gain, so a loud bass line
// no longer pulls the cymbals down with it.
void MultibandCompressor::process(AudioBuffer& buffer, const ProcessContext& context)
{
    if (!IsWholeStereoBuffer(buffer))
    {
        return;
    }
    const ThreeBands amounts{ClampToRange(Value(LowAmount), 0.0, 1.0),
                             ClampToRange(Value(MidAmount), 0.0, 1.0),
                             ClampToRange(Value(HighAmount), 0.0, 1.0)};
    const double mix = ClampToRange(Value(Mix), 0.0, 1.0);
    if (mix <= 0.0 || (amounts.low <= 0.0 && amounts.mid <= 0.0 && amounts.high <= 0.0))
    {
        return;
    }
    // The context's rate is used when it is positive and the buffer's is the fallback; if neither
    // is positive, the buffer is left untouched.
    const double fs = context.sampleRate > 0 ? context.sampleRate : buffer.sampleRate;
    if (fs <= 0.0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    // Both corners are clamped to their table ranges, so the low corner (at most 600 Hz) never
    // rises above the high one (at least 1200 Hz).
    const double lowPole = OnePoleCoefficient(ClampToRange(Value(CrossoverLowHz), 60.0, 600.0), fs);
    const double highPole =
        OnePoleCoefficient(ClampToRange(Value(CrossoverHighHz), 1200.0, 8000.0), fs);
    const double attack = TimeCoefficient(kMultibandCompressorAttackMs, fs);
    const double release = TimeCoefficient(kMultibandCompressorReleaseMs, fs);

    // The two channels' crossovers and the bands' followers.
    struct Bands
    {
        CrossoverStates leftStates;
        CrossoverStates rightStates;
        // Band followers start at 0 on each call, so levels build up from silence at the start of
        // every buffer.
        ThreeBands followers{0.0, 0.0, 0.0};
    };
    std::vector<double>& x = buffer.samples;
    ForEachStereoFrame(
        x, context.progress, Bands{},
        [lowPole, highPole, amounts, attack, release, mix](Bands& bands, double& leftSample,
                                                           double& rightSample)
        {
            CrossoverStates& leftStates = bands.leftStates;
            CrossoverStates& rightStates = bands.rightStates;
            ThreeBands& followers = bands.followers;

            const ThreeBands left = SplitThreeBands(leftSample, leftStates, lowPole, highPole);
            const ThreeBands right = SplitThreeBands(rightSample, rightStates, lowPole, highPole);
            // Each band's gain comes from the joint RMS of its left and right values, so both
            // channels of a band get the same gain.
            const ThreeBands gains{
                BandCompressorGain(followers.low, StereoRmsLevel(left.low, right.low), amounts.low,
                                   attack, release),
                BandCompressorGain(followers.mid, StereoRmsLevel(left.mid, right.mid), amounts.mid,
                                   attack, release),
                BandCompressorGain(followers.high, StereoRmsLevel(left.high, right.high),
                                   amounts.high, attack, release)};
            // The same three gains weight both channels' bands before each channel is blended with
            // its dry value by mix.
            leftSample = MixWetDry(Recombined(left, gains), leftSample, mix);
            rightSample = MixWetDry(Recombined(right, gains), rightSample, mix);
        });
}
