/*
 * Builds a per-bin compressor curve from the current threshold, ratio, knee and range, then hands
 * it to the shared bin-gain pass. That pass runs the spectral frames, the per-bin envelope
 * followers, the band limits, the smoothing and the make-up, and it calls the curve's Gain once
 * for each bin's envelope. The curve is rebuilt on every process call. It precomputes linear
 * cut-off points so that most bins skip the dB arithmetic. The Param enum follows this table's row
 * order, from threshold_db through to mix.
 */
#include "addons/spectral/spectral_dynamics.h"

#include "addons/kit/bin_gain_pass.h"
#include "addons/kit/knee_laws.h"
#include "engine/decibels.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{

constexpr AddonIdentity kSpectralDynamicsIdentity{
    "spectral_dynamics", "Spectral Dynamics",
    "Per-frequency-bin dynamics processor that applies independent compression to each FFT bin. "
    "Unlike multiband compressors with 3-5 fixed bands, this operates on hundreds of individual "
    "frequency bins, each with its own envelope follower and gain computer. Achieves surgical "
    "dynamic control where a resonant spike can be tamed without affecting its immediate "
    "spectral neighbors.",
    "Use for transparent loudness shaping, full-spectrum de-essing, resonance control, and "
    "taming harsh transients in specific frequency regions. Particularly effective on dense "
    "mixes where broadband or multiband compression introduces unwanted pumping or coloration. "
    "Can also add body and density when used gently.",
    ChainPreMatch};

constexpr std::array<AddonParamDef, 11> kSpectralDynamicsTable{{
    {"threshold_db", "Threshold", kAddonParamContinuous, -60.0, 0.0, -30.0, 0.5, "dB"},
    {"ratio", "Ratio", kAddonParamContinuous, 1.0, 20.0, 3.0, 0.1, ":1"},
    {"range_db", "Range", kAddonParamContinuous, -48.0, 0.0, -24.0, 0.5, "dB"},
    {"attack_ms", "Attack", kAddonParamContinuous, 0.5, 100.0, 10.0, 0.5, "ms"},
    {"release_ms", "Release", kAddonParamContinuous, 10.0, 1000.0, 100.0, 1.0, "ms"},
    {"knee_db", "Knee", kAddonParamContinuous, 0.0, 24.0, 6.0, 0.5, "dB"},
    {"makeup_db", "Makeup", kAddonParamContinuous, 0.0, 18.0, 0.0, 0.1, "dB"},
    {"smoothing_bins", "Smoothing", kAddonParamContinuous, 0.0, 12.0, 3.0, 1.0, "bins"},
    {"low_freq_hz", "Low Cutoff", kAddonParamContinuous, 20.0, 500.0, 40.0, 1.0, "Hz"},
    {"high_freq_hz", "High Cutoff", kAddonParamContinuous, 2000.0, 20000.0, 18000.0, 100.0, "Hz"},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 0.5, 0.01, ""},
}};

// A silent envelope keeps unity gain.
constexpr double kLeastEnvelope = 1e-18;

// A ratio this close to 1 does not compress, and the range is not applied.
constexpr double kLeastRatio = 1.0001;

// A knee narrower than this is a corner.
constexpr double kLeastKneeDb = 0.1;

} // namespace

// The ratio is raised to at least 1 and the knee to at least 0. The range is taken as given. A
// ratio up to 1.0001 leaves m_compresses false, and then Gain always returns unity.
SpectralDynamicsCurve::SpectralDynamicsCurve(const SpectralDynamicsLaw& law)
    : m_law{law.thresholdDb, std::max(law.ratio, 1.0), std::max(law.kneeDb, 0.0), law.rangeDb},
      m_compresses(m_law.ratio > kLeastRatio), m_rangeGain(DbToGain(law.rangeDb))
{
    // With a soft knee, compression starts half the knee below the threshold. For example,
    // threshold -30 dB with a 6 dB knee gives unity below -33 dB and a knee top of -27 dB. A hard
    // knee puts both points at the threshold.
    const bool soft = m_law.kneeDb >= kLeastKneeDb;
    const double kneeTopDb = m_law.thresholdDb + (soft ? 0.5 * m_law.kneeDb : 0.0);
    m_unityBelow = DbToGain(soft ? m_law.thresholdDb - 0.5 * m_law.kneeDb : m_law.thresholdDb);
    // Where the straight part of the law reaches the range; a range reached
    // inside the knee is left to the law itself.
    const double slope = 1.0 - 1.0 / m_law.ratio;
    // On the straight part the reduction grows by (1 - 1/ratio) dB per dB over the threshold, so
    // the range is reached at threshold - range/slope. For example, -30 dB, ratio 3 (slope 2/3)
    // and range -24 dB gives -30 + 36 = 6 dB.
    const double rangeFromDb = m_compresses ? m_law.thresholdDb - m_law.rangeDb / slope : 0.0;
    // If that point falls inside the knee, infinity disables the shortcut. Gain then works the
    // level through the knee law, and the range clamp at the end still holds.
    m_rangeFrom = m_compresses && rangeFromDb >= kneeTopDb
                      ? DbToGain(rangeFromDb)
                      : std::numeric_limits<double>::infinity();
}

double SpectralDynamicsCurve::Gain(double envelope) const
{
    // The negated comparison also catches a NaN envelope, because every comparison with NaN is
    // false. Silent, NaN and below-knee envelopes all keep unity.
    if (!m_compresses || !(envelope >= kLeastEnvelope) || envelope <= m_unityBelow)
    {
        return 1.0;
    }
    if (envelope >= m_rangeFrom)
    {
        return m_rangeGain;
    }
    // overDb is the envelope's level above the threshold in dB, and it is negative inside the
    // lower half of a soft knee.
    const double overDb = GainToDb(envelope, kLeastEnvelope) - m_law.thresholdDb;
    const double reductionDb = m_law.kneeDb < kLeastKneeDb
                                   ? HardKneeGainDb(overDb, m_law.ratio)
                                   : SoftKneeGainDb(overDb, m_law.ratio, m_law.kneeDb);
    // Both the reduction and the range are 0 dB or less, so taking the larger keeps the cut no
    // deeper than the range.
    return DbToGain(std::max(reductionDb, m_law.rangeDb));
}

SpectralDynamics::SpectralDynamics() : AddonBase(kSpectralDynamicsIdentity, kSpectralDynamicsTable)
{
}

// Bins outside the band keep unity before the make-up, so the make-up reaches
// every bin.
void SpectralDynamics::process(AudioBuffer& buffer, const ProcessContext& context)
{
    // The curve is made fresh from the parameter values current at this call, so parameter changes
    // take effect on the next buffer.
    const SpectralDynamicsCurve curve(
        {Value(ThresholdDb), Value(Ratio), Value(KneeDb), Value(RangeDb)});
    const BinGainPassSettings settings{.attackMs = Value(AttackMs),
                                       .releaseMs = Value(ReleaseMs),
                                       .lowHz = Value(LowFreqHz),
                                       .highHz = Value(HighFreqHz),
                                       .smoothingBins = Value(SmoothingBins),
                                       .makeup = DbToGain(Value(MakeupDb))};
    // The lambda captures the curve by reference; the curve outlives the pass because both live in
    // this call.
    ProcessWithBinGains(buffer, context, Value(Mix), settings,
                        [&](double envelope) { return curve.Gain(envelope); });
}
