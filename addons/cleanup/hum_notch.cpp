/*
 * Suppresses mains hum in a stereo buffer by running each frame through a cascade of biquad
 * notches at the base frequency and its multiples, then blending notched and dry signal by the
 * amount. The base is snapped to 50 or 60 Hz both when set and when read. Notch coefficients are
 * rebuilt on every call from the current rate, while the notch memories live in a member that
 * seeds the frame loop and takes back its result, so consecutive buffers continue one filter
 * history.
 */
#include "addons/cleanup/hum_notch.h"

#include "addons/kit/biquad_design.h"
#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"
#include "engine/work_progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

constexpr AddonIdentity kHumNotchIdentity{
    "hum_notch", "Hum Notch", "Suppresses mains hum and its harmonics before matching.",
    "Best on noisy transfers or recordings with obvious power hum.", ChainPreMatch};

constexpr std::array<AddonParamDef, 2> kHumNotchTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
    {"base_frequency_hz", "Base Frequency", kAddonParamContinuous, 50.0, 60.0, 60.0, 10.0, "Hz"},
}};

// Narrow enough to leave 70 Hz nearly whole beside a 60 Hz notch.
constexpr double kNotchQ = 18.0;

double MainsFrequency(double value)
{
    // 55 splits the range: 54.9 becomes 50, while 55 and above become 60; a NaN compares false and
    // also yields 60.
    return value < 55.0 ? 50.0 : 60.0;
}

} // namespace

HumNotch::HumNotch() : AddonBase(kHumNotchIdentity, kHumNotchTable)
{
}

// A value that is not a number goes on unsnapped, for the base to refuse.
bool HumNotch::setParameter(const std::string& id, double value)
{
    if (id == kHumNotchTable[BaseFrequencyHz].id && !std::isnan(value))
    {
        value = MainsFrequency(value);
    }
    return AddonBase::setParameter(id, value);
}

void HumNotch::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = context.sampleRate;
    const double base = MainsFrequency(Value(BaseFrequencyHz));
    std::array<BiquadCoefficients, kHarmonics> notches{};
    for (std::size_t h = 0; h < kHarmonics; ++h)
    {
        // Notch h sits at (h + 1) times the base, capped at 0.45 of the rate to stay below
        // Nyquist: a 50 Hz base gives 50, 100 and 150 Hz.
        notches[h] = Notch(std::min(0.45 * fs, static_cast<double>(h + 1) * base), kNotchQ, fs);
    }
    m_notches =
        ForEachStereoFrame(buffer.samples, context.progress, m_notches,
                           [notches, a](std::array<BiquadMemory<StereoLanes>, kHarmonics>& sections,
                                        double& left, double& right)
                           {
                               const StereoLanes x{left, right};
                               StereoLanes y = x;
                               // Notch after notch, written out at compile time: each notch's
                               // memory is then values of its own, not an array indexed in a loop.
                               [&]<std::size_t... h>(std::index_sequence<h...>)
                               {
                                   ((y = BiquadStep(sections[h], y, notches[h])), ...);
                               }
                               (std::make_index_sequence<kHarmonics>{});
                               // The blend uses the input captured before the cascade, so an
                               // amount of 0.3 keeps 70% of the dry frame.
                               const StereoLanes mixed = y * a + x * (1.0 - a);
                               left = mixed[0];
                               right = mixed[1];
                           });
}
