#include "addons/eq/master_deesser.h"

#include <array>

namespace
{

constexpr AddonIdentity kMasterDeEsserIdentity{
    "master_deesser", "Master De-Esser",
    "Controls excessive sibilance and splashy highs on the full mix.",
    "Best when vocals or cymbals get spitty after matching.", ChainPostMatchDynamics};

constexpr std::array<AddonParamDef, 2> kMasterDeEsserTable{{
    {"amount", "Amount", kAddonParamContinuous, 0.0, 1.0, 0.6, 0.01, ""},
    {"frequency_hz", "Frequency", kAddonParamContinuous, 4000.0, 10000.0, 6000.0, 100.0, "Hz"},
}};

// Everything above the frequency is cut, fast enough to catch a single
// sibilant. The level is read from the high output of a resonant split (k
// 0.5), which hears the region just over f some 6 dB hot, so sibilance there
// is caught while it is still quiet; the cut is a shelf that lifts nothing.
constexpr DynamicBandCutLaw kMasterDeEsserLaw{.output = BandCutOutput::High,
                                              .damping = 0.5,
                                              .attackMs = 0.5,
                                              .releaseMs = 40.0,
                                              .thresholdDb = -20.0,
                                              .thresholdPerAmountDb = 15.0,
                                              .slope = 0.85,
                                              .maxCutDb = 12.0};

} // namespace

MasterDeEsser::MasterDeEsser() : AddonBase(kMasterDeEsserIdentity, kMasterDeEsserTable)
{
}

void MasterDeEsser::process(AudioBuffer& buffer, const ProcessContext& context)
{
    CutBandWhenLoud(buffer, context, kMasterDeEsserLaw, Value(Amount), Value(FrequencyHz), m_cut);
}
