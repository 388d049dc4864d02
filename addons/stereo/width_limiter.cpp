#include "addons/stereo/width_limiter.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/level_floor.h"
#include "addons/kit/mid_side.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/time_coefficient.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr AddonIdentity kWidthLimiterIdentity{
    "width_limiter", "Width Limiter",
    "Restrains excess side energy so wide passages do not destabilize limiting.",
    "Best on overly wide mixes where the limiter reacts badly to side spikes.", ChainStereoImage};

constexpr std::array<AddonParamDef, 3> kWidthLimiterTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.6, 0.01, ""},
    {"threshold", "Threshold", kAddonParamContinuous, 0.35, 1.25, 0.75, 0.01, ""},
    {"release_ms", "Release", kAddonParamContinuous, 10.0, 200.0, 80.0, 1.0, "ms"},
}};

// The side and the mid are compared as RMS levels over this time. The mid of
// ordinary stereo passes through zero twice a cycle while its side need not, so
// a sample-by-sample ratio calls every such instant wide; 10 ms spans those
// crossings down to the low bass yet follows a wide passage within the
// shortest release.
constexpr double kLevelTimeMs = 10.0;

} // namespace

WidthLimiter::WidthLimiter() : AddonBase(kWidthLimiterIdentity, kWidthLimiterTable)
{
}

// The side's level is held to threshold times the mid's: a side that grows past
// it pulls the gain down at once, and the gain comes back with the release only.
void WidthLimiter::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    const double fs = context.sampleRate;
    if (a <= 0.0 || buffer.samples.size() < 2 || fs <= 0.0 || !IsWholeStereoBuffer(buffer))
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double release = TimeCoefficient(std::max(0.05, Value(ReleaseMs)), fs);
    const double threshold = std::max(0.05, Value(Threshold));
    const double floor = AddonLevelFloor(context);
    const double levelCoefficient = TimeCoefficient(kLevelTimeMs, fs);
    std::vector<double>& samples = buffer.samples;
    // What the filters carry from frame to frame, kept in the members between passes.
    struct Memory
    {
        double sideGain;
        double midPower;
        double sidePower;
    };
    const Memory kept = ForEachStereoFrame(
        samples, context.progress, Memory{m_sideGain, m_midPower, m_sidePower},
        [levelCoefficient, floor, threshold, release, a](Memory& memory, double& left,
                                                         double& right)
        {
            const double mid = MidOf(left, right);
            const double side = SideOf(left, right);
            const double midLevel =
                std::sqrt(OnePoleLowPassStep(memory.midPower, mid * mid, levelCoefficient));
            const double sideLevel =
                std::sqrt(OnePoleLowPassStep(memory.sidePower, side * side, levelCoefficient));
            const double ratio = sideLevel / (midLevel + floor);
            const double target =
                ratio <= threshold ? 1.0 : ClampToRange(threshold / ratio, 0.0, 1.0);
            memory.sideGain = memory.sideGain > target
                                  ? target
                                  : (1.0 - release) * target + release * memory.sideGain;
            const double newSide = (1.0 - (1.0 - memory.sideGain) * a) * side;
            left = mid + newSide;
            right = mid - newSide;
        });
    m_sideGain = kept.sideGain;
    m_midPower = kept.midPower;
    m_sidePower = kept.sidePower;
}
