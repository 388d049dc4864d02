#include "addons/prelimiter/peak_clipper.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/drive_pair.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/wet_dry_mix.h"
#include "addons/prelimiter/soft_knee_clip.h"

#include <array>

namespace
{

constexpr AddonIdentity kPeakClipperIdentity{
    "peak_clipper", "Peak Clipper",
    "Clips transient peaks before limiting to reduce limiter "
    "workload.",
    "Best when chasing loudness and wanting less limiter pumping.", ChainPreLimiter};

constexpr std::array<AddonParamDef, 4> kPeakClipperTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.35, 0.01, ""},
    {"drive_db", "Drive", kAddonParamContinuous, 0.0, 12.0, 3.0, 0.1, "dB"},
    {"knee", "Knee", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

constexpr double kPeakClipperTrimShare = 0.85;
// The knee control spans knee widths up to half of full scale.
constexpr double kWidestKnee = 0.5;

} // namespace

PeakClipper::PeakClipper() : AddonBase(kPeakClipperIdentity, kPeakClipperTable)
{
}

// Whole frames only: an odd number of values leaves the buffer as it is. There
// is no exit on the mix: at mix 0 every value is written back as it came in.
void PeakClipper::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer))
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double m = ClampToRange(Value(Mix), 0.0, 1.0);
    const DrivePair drive = DriveAndTrim(a, Value(DriveDb), kPeakClipperTrimShare);
    const double kneeWidth = kWidestKnee * Value(Knee);
    std::vector<double>& samples = buffer.samples;
    // The knee is chosen once, outside the sample loop, so that the loop holds
    // one curve and no test of the width.
    const auto clipEach = [&samples, &context, drive, m](auto clip)
    {
        ForEachReported(samples.size(), 2 * kProgressFrames, context.progress,
                        [values = samples.data(), drive, m, clip](std::size_t i)
                        {
                            double& x = values[i];
                            x = MixWetDry(clip(drive.gain * x) * drive.trim, x, m);
                        });
    };
    if (IsHardKnee(kneeWidth))
    {
        clipEach([](double v) { return HardClip(v); });
    }
    else
    {
        clipEach([kneeWidth](double v) { return KneeClip(v, kneeWidth); });
    }
}
