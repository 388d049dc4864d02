/*
 * Removes DC offset from each channel of a stereo buffer with a one-pole high-pass whose pole
 * comes from the cutoff and sample rate, then blends filtered and dry signal by the amount. Each
 * channel's last filter input and output are seeded from the members, carried through the frame
 * loop and stored again, so successive buffers filter as one unbroken stream.
 */
#include "addons/cleanup/dc_blocker.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/dc_blocker.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/stereo_frames.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr AddonIdentity kDCBlockerIdentity{
    "dc_blocker", "DC Blocker", "Removes DC offset and ultra-low drift before analysis.",
    "Use by default as a safe corrective cleanup stage.", ChainPreMatch};

constexpr std::array<AddonParamDef, 2> kDCBlockerTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
    {"cutoff_hz", "Cutoff", kAddonParamContinuous, 2.0, 40.0, 10.0, 0.5, "Hz"},
}};

} // namespace

DCBlocker::DCBlocker() : AddonBase(kDCBlockerIdentity, kDCBlockerTable)
{
}

// The pole sits at exp(-2 pi fc / fs), so a step dies away with the time
// constant 1 / (2 pi fc): about 16 ms at the default 10 Hz.
void DCBlocker::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double a = ClampToRange(Value(Amount), 0.0, 1.0);
    // Returning here leaves the stored memory untouched, and a nonpositive rate is refused before
    // it can divide the exponent.
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || context.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double cutoff = ClampToRange(Value(CutoffHz), 2.0, 40.0);
    // At 10 Hz and 48000 Hz the exponent is -0.001309, giving a pole of about 0.99869.
    const double pole = std::exp(-2.0 * std::numbers::pi * cutoff / context.sampleRate);
    // Each channel's last input and output, left then right.
    using Memory = std::array<double, 4>;
    const Memory memory = ForEachStereoFrame(
        buffer.samples, context.progress,
        Memory{m_previousInput[0], m_previousOutput[0], m_previousInput[1], m_previousOutput[1]},
        [pole, a](Memory& last, double& left, double& right)
        {
            const double yLeft = DcBlockStep(last[0], last[1], left, pole);
            left = left * (1.0 - a) + yLeft * a;
            const double yRight = DcBlockStep(last[2], last[3], right, pole);
            right = right * (1.0 - a) + yRight * a;
        });
    // The loop hands back the memory after the last frame, in the layout it was seeded with, split
    // here into the per-channel members.
    m_previousInput = {memory[0], memory[2]};
    m_previousOutput = {memory[1], memory[3]};
}
