/*
 * Defines a dynamic upper-mid cut whose process does nothing itself but hand the amount, the
 * target frequency, a fixed law and the add-on's cut state to CutBandWhenLoud. The law fixes the
 * band shape, timing, threshold and cut depth, and only the amount and the frequency come from the
 * parameter table.
 */
#include "addons/eq/harshness_tamer.h"

#include <array>

namespace
{

constexpr AddonIdentity kHarshnessTamerIdentity{
    "harshness_tamer", "Harshness Tamer",
    "Reduces aggressive upper-mid and treble bite dynamically.",
    "Use on edgy masters that become fatiguing when pushed loud.", ChainPostMatchDynamics};

// The rows stand in the same order as the Param enum, Amount then TargetHz, and read as id, label,
// kind, minimum, maximum, default, step and unit.
constexpr std::array<AddonParamDef, 2> kHarshnessTamerTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.6, 0.01, ""},
    {"target_hz", "Frequency", kAddonParamContinuous, 2000.0, 8000.0, 4500.0, 10.0, "Hz"},
}};

// The upper-mid band, wide (k 1.5) and quick, cut three dB for every four
// over the threshold.
constexpr DynamicBandCutLaw kHarshnessTamerLaw{.output = BandCutOutput::Band,
                                               .damping = 1.5,
                                               .attackMs = 2.0,
                                               .releaseMs = 50.0,
                                               .thresholdDb = -18.0,
                                               .thresholdPerAmountDb = 12.0,
                                               .slope = 0.75,
                                               .maxCutDb = 8.0};

} // namespace

HarshnessTamer::HarshnessTamer() : AddonBase(kHarshnessTamerIdentity, kHarshnessTamerTable)
{
}

void HarshnessTamer::process(AudioBuffer& buffer, const ProcessContext& context)
{
    CutBandWhenLoud(buffer, context, kHarshnessTamerLaw, Value(Amount), Value(TargetHz), m_cut);
}
