/*
 * Drives every interleaved value into tanh before the limiter, scales it down by a trim and blends
 * it with the dry value. DriveAndTrim turns amount, the drive in dB and a 0.7 trim share into the
 * gain and the trim together, and Mix sets the blend. No state is kept from one call to the next,
 * so each buffer is shaped on its own.
 */
#include "addons/prelimiter/soft_clipper.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/drive_pair.h"
#include "addons/kit/wet_dry_mix.h"

#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kSoftClipperIdentity{
    "soft_clipper", "Soft Clipper",
    "Applies smooth clipping before the limiter for rounded peak control.",
    "Use when you want gentler loudness shaping than a peak clipper.", ChainPreLimiter};

constexpr std::array<AddonParamDef, 3> kSoftClipperTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.4, 0.01, ""},
    {"drive_db", "Drive", kAddonParamContinuous, 0.0, 10.0, 2.5, 0.1, "dB"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

constexpr double kSoftClipperTrimShare = 0.7;

} // namespace

SoftClipper::SoftClipper() : AddonBase(kSoftClipperIdentity, kSoftClipperTable)
{
}

// Value by value, an odd trailing value included. There is no exit on the mix:
// at mix 0 every value is written back as it came in.
void SoftClipper::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    // Fewer than two values, or an amount clamped to 0, leave the buffer untouched.
    if (buffer.samples.size() < 2 || a <= 0.0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double m = ClampToRange(Value(Mix), 0.0, 1.0);
    const DrivePair drive = DriveAndTrim(a, Value(DriveDb), kSoftClipperTrimShare);
    std::vector<double>& samples = buffer.samples;
    // Progress is reported every 2 * kProgressFrames values.
    ForEachReported(samples.size(), 2 * kProgressFrames, context.progress,
                    [values = samples.data(), drive, m](std::size_t i)
                    {
                        double& x = values[i];
                        // Since tanh stays within ±1, the wet value never exceeds the trim in
                        // magnitude.
                        x = MixWetDry(std::tanh(drive.gain * x) * drive.trim, x, m);
                    });
}
