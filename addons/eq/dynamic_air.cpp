/*
 * Adds a dynamic high shelf. Each frame's high band is the signal minus a one-pole low-pass, and a
 * follower tracks that band's stereo RMS level. The band is then added back, lifted by a gain that
 * shrinks as the level grows. The low-pass states and the envelope persist in m_memory across
 * calls. Nothing runs at zero amount, on a buffer that fails the whole-stereo check, or when
 * either sample rate is non-positive.
 */
#include "addons/eq/dynamic_air.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"
#include "engine/decibels.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{

constexpr AddonIdentity kDynamicAirIdentity{
    "dynamic_air", "Dynamic Air", "Adds top-end air dynamically when the mix feels closed in.",
    "Best on dark material where a static shelf would be too obvious.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 2> kDynamicAirTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"frequency_hz", "Frequency", kAddonParamContinuous, 8000.0, 18000.0, 12000.0, 100.0, "Hz"},
}};

constexpr double kDynamicAirMaxLiftDb = 4.0;
// The followed level of the air band at which the lift has faded to nothing.
constexpr double kOpenAirLevel = 0.12;

} // namespace

DynamicAir::DynamicAir() : AddonBase(kDynamicAirIdentity, kDynamicAirTable)
{
}

// The lift is greatest while the air band is silent and falls in a straight
// line with its followed level; a band loud enough gets none and keeps every
// bit.
void DynamicAir::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0 ||
        buffer.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = context.sampleRate;
    const double frequency = Value(FrequencyHz);
    // The 0.45 fs cap is tested first, so it wins over the 8000 Hz floor: at 16000 Hz, any setting
    // gives 7200 Hz.
    const double corner = frequency > 0.45 * fs ? 0.45 * fs : std::max(frequency, 8000.0);
    const double k = OnePoleCoefficient(corner, fs);
    // The follower's times use the buffer's own rate, while the filter corner uses the context
    // rate.
    const double attack = TimeCoefficient(20.0, buffer.sampleRate);
    const double release = TimeCoefficient(250.0, buffer.sampleRate);

    std::vector<double>& x = buffer.samples;
    m_memory = ForEachStereoFrame(
        x, context.progress, m_memory,
        [k, attack, release, a](SplitFollowerMemory& memory, double& left, double& right)
        {
            const double hL = left - OnePoleLowPassStep(memory.lowPass[0], left, k);
            const double hR = right - OnePoleLowPassStep(memory.lowPass[1], right, k);
            FollowLevel(memory.envelope, StereoRmsLevel(hL, hR), attack, release);
            // With amount 1, an envelope of 0.06 gives 4 x (1 - 0.5) = 2 dB of lift, and an
            // envelope of 0.12 or more gives none.
            const double liftDb = kDynamicAirMaxLiftDb * a *
                                  (1.0 - ClampToRange(memory.envelope / kOpenAirLevel, 0.0, 1.0));
            if (liftDb != 0.0)
            {
                const double g = DbToGain(liftDb);
                left += (g - 1.0) * hL;
                right += (g - 1.0) * hR;
            }
        });
}
