/*
 * Turns the gate's dB parameters into linear levels once per call, then applies a per-bin gain
 * through the shared bin-gain pass, which follows each bin's envelope with the given attack and
 * release. MakeSpectralGateLevels keeps both the linear and the dB forms of threshold and floor.
 * SpectralGateGain can then settle most bins with plain comparisons and needs a logarithm only for
 * envelopes between floor and threshold. Mix defaults to 1, so by default the gated signal
 * replaces the dry one.
 */
#include "addons/spectral/spectral_gate.h"

#include "addons/kit/bin_gain_pass.h"
#include "engine/decibels.h"

#include <algorithm>
#include <array>

namespace
{

constexpr AddonIdentity kSpectralGateIdentity{
    "spectral_gate", "Spectral Gate",
    "A per-frequency-bin noise gate that works in the spectral domain. Individually attenuates "
    "frequency bins that fall below a threshold, removing noise floor, room wash, and low-level "
    "artifacts without affecting the harmonic content of the signal above the threshold.",
    "Use to clean up broadband noise floor, hiss, or room tone in masters where a traditional "
    "gate or expander would be too heavy-handed. Particularly effective on acoustic recordings "
    "and vinyl transfers.",
    ChainPreMatch};

constexpr std::array<AddonParamDef, 9> kSpectralGateTable{{
    {"threshold_db", "Threshold", kAddonParamContinuous, -80.0, -20.0, -60.0, 0.5, "dB"},
    {"range_db", "Range", kAddonParamContinuous, -80.0, -6.0, -40.0, 0.5, "dB"},
    {"floor_db", "Floor", kAddonParamContinuous, -120.0, -40.0, -90.0, 1.0, "dB"},
    {"attack_ms", "Attack", kAddonParamContinuous, 0.5, 50.0, 5.0, 0.5, "ms"},
    {"release_ms", "Release", kAddonParamContinuous, 10.0, 500.0, 120.0, 1.0, "ms"},
    {"smoothing_bins", "Smoothing", kAddonParamContinuous, 0.0, 12.0, 3.0, 1.0, "bins"},
    {"low_freq_hz", "Low Cutoff", kAddonParamContinuous, 20.0, 500.0, 60.0, 1.0, "Hz"},
    {"high_freq_hz", "High Cutoff", kAddonParamContinuous, 4000.0, 20000.0, 18000.0, 100.0, "Hz"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

// Levels below this read as this many dB instead of -infinity.
constexpr double kLeastLevel = 1e-18;

// The smoothstep's span in dB never falls below this, so a floor at the
// threshold does not divide by 0.
constexpr double kLeastSpanDb = 0.01;

} // namespace

// The dB forms are taken back from the linear levels through GainToDb, so they sit on the same
// scale the envelope is measured on in SpectralGateGain.
SpectralGateLevels MakeSpectralGateLevels(double thresholdDb, double floorDb, double rangeDb)
{
    const double threshold = DbToGain(thresholdDb);
    const double floor = DbToGain(floorDb);
    return {threshold, floor, DbToGain(rangeDb), GainToDb(threshold, kLeastLevel),
            GainToDb(floor, kLeastLevel)};
}

double SpectralGateGain(const SpectralGateLevels& levels, double envelope)
{
    // Both limits are tested on linear values. A floor above the threshold is taken by this branch
    // first, which skips the smoothstep entirely.
    if (envelope < levels.floor)
    {
        return levels.rangeGain;
    }
    if (envelope < levels.threshold)
    {
        // y runs from 0 at the floor to 1 at the threshold. For example, with threshold -60 dB,
        // floor -90 dB and range -40 dB (gain 0.01), an envelope at -75 dB gives y = 0.5. The
        // smoothstep value is then 0.5, and the gain is 0.5 × 0.99 + 0.01 = 0.505.
        const double y = (GainToDb(envelope, kLeastLevel) - levels.floorDb) /
                         std::max(levels.thresholdDb - levels.floorDb, kLeastSpanDb);
        return (3.0 - 2.0 * y) * y * y * (1.0 - levels.rangeGain) + levels.rangeGain;
    }
    return 1.0;
}

SpectralGate::SpectralGate() : AddonBase(kSpectralGateIdentity, kSpectralGateTable)
{
}

void SpectralGate::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const SpectralGateLevels levels =
        MakeSpectralGateLevels(Value(ThresholdDb), Value(FloorDb), Value(RangeDb));
    // No make-up is set here, unlike the dynamics add-on, so open bins pass at unity.
    const BinGainPassSettings settings{.attackMs = Value(AttackMs),
                                       .releaseMs = Value(ReleaseMs),
                                       .lowHz = Value(LowFreqHz),
                                       .highHz = Value(HighFreqHz),
                                       .smoothingBins = Value(SmoothingBins),
                                       .smoothingOnlyOpens = true};
    ProcessWithBinGains(buffer, context, Value(Mix), settings,
                        [&](double envelope) { return SpectralGateGain(levels, envelope); });
}
