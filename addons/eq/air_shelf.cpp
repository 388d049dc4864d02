/*
 * Lifts the highs of a stereo buffer with a shelf built from a one-pole low-pass, whose high band
 * is the signal minus its low-pass. The left and right low-pass states persist in m_lowState
 * between calls, so the filter runs on across buffers without restarting.
 */
#include "addons/eq/air_shelf.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"
#include "engine/decibels.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <algorithm>

namespace
{

constexpr AddonIdentity kAirShelfIdentity{
    "air_shelf", "Air Shelf", "Adds a gentle high-end shelf for openness and polish.",
    "Best on slightly dark masters that need air without sharpness.", ChainPostMatchTone};

constexpr std::array<AddonParamDef, 3> kAirShelfTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
    {"gain_db", "Max Gain", kAddonParamContinuous, 0.0, 8.0, 3.0, 0.1, "dB"},
    {"frequency_hz", "Frequency", kAddonParamContinuous, 8000.0, 18000.0, 12000.0, 100.0, "Hz"},
}};

} // namespace

AirShelf::AirShelf() : AddonBase(kAirShelfIdentity, kAirShelfTable)
{
}

// The shelf adds (G - 1) times the one-pole's high band: at the top the
// signal is lifted by G, in the lows the high band is nearly 0 and x passes.
void AirShelf::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = context.sampleRate;
    const double frequency = Value(FrequencyHz);
    // The 0.45 fs cap is tested first. Otherwise the corner is kept at 1000 Hz or above, so at
    // 44100 Hz a 22000 Hz setting becomes 19845 Hz.
    const double corner = frequency > 0.45 * fs ? 0.45 * fs : std::max(frequency, 1000.0);
    const double k = OnePoleCoefficient(corner, fs);
    // At amount 0.5 and 3 dB, the lift is DbToGain(1.5) - 1, about 0.19, so the top rises by 1.5
    // dB.
    const double lift = DbToGain(a * Value(GainDb)) - 1.0;
    m_lowState =
        ForEachStereoFrame(buffer.samples, context.progress, m_lowState,
                           [k, lift](std::array<double, 2>& low, double& left, double& right)
                           {
                               left += lift * (left - OnePoleLowPassStep(low[0], left, k));
                               right += lift * (right - OnePoleLowPassStep(low[1], right, k));
                           });
}
