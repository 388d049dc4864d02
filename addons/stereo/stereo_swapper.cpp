/*
 * Swaps left and right in place in every interleaved frame while the toggle is on. Buffers that
 * are not whole stereo are left as they are.
 */
#include "addons/stereo/stereo_swapper.h"

#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"

#include <array>
#include <utility>

namespace
{

constexpr AddonIdentity kStereoSwapperIdentity{
    "stereo_swapper", "Stereo Swapper",
    "Swaps left and right channels for obvious stereo routing checks.",
    "Use when you want a clear left-right inversion to verify stereo add-on processing.",
    ChainStereoImage};

constexpr std::array<AddonParamDef, 1> kStereoSwapperTable{{
    {"swap_channels", "Swap", kAddonParamToggle, 0.0, 1.0, 1.0, 1.0, ""},
}};

} // namespace

StereoSwapper::StereoSwapper() : AddonBase(kStereoSwapperIdentity, kStereoSwapperTable)
{
}

void StereoSwapper::process(AudioBuffer& buffer, const ProcessContext&)
{
    // Both checks must pass; otherwise nothing is written.
    if (!IsOn(SwapChannels) || !IsWholeStereoBuffer(buffer))
    {
        return;
    }
    const ScopedDenormalFlush flush;
    std::vector<double>& samples = buffer.samples;
    // The loop steps one frame at a time, and the i + 1 bound stops it before a lone trailing
    // value.
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
    {
        std::swap(samples[i], samples[i + 1]);
    }
}
