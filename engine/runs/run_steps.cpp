/*
 * Carries the steps that the full run and the preview share. A reference profile is first checked
 * against the request's settings. Its values and the settings are then copied into the structs
 * each stage takes: tone and dynamics settings, the contexts the add-ons are told, and the
 * late-stage inputs that later steps read in place of the profile. The progress bar is split among
 * stages and among the positions after stage 3 that hold add-ons. Stage 4's makeup and loudness
 * gain are applied in place on the buffer.
 */
#include "engine/runs/run_steps.h"

#include "engine/decibels.h"
#include "engine/loudness/loudness.h"
#include "engine/sample_gain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace
{

// A loudness gain this small is no gain at all.
constexpr double kNegligibleGainDb = 1e-9;

// Dynamics fingerprints carry between one and eight bands.
constexpr int kMaxDynamicsBands = 8;

// The first profile format version that carries the full analysis metadata.
constexpr uint32_t kCurrentMetadataVersion = 4;

// Gives the message of the first failing set, or null when every set passes, which includes an
// empty list. Each set's band count is checked before its fingerprint size, so a set with a band
// count of 0 and no band RMS values reports the band count.
const char* DynamicsSetError(const std::vector<DynamicsSet>& sets)
{
    for (const DynamicsSet& set : sets)
    {
        if (set.bandCount < 1 || set.bandCount > kMaxDynamicsBands)
        {
            return "profile dynamics set has invalid band count";
        }
        if (set.bandRms.size() != static_cast<std::size_t>(set.bandCount))
        {
            return "profile dynamics fingerprint is inconsistent";
        }
    }
    return nullptr;
}

} // namespace

ProfileCompatibility CheckProfileCompatibility(const ReferenceProfile& profile,
                                               const EngineRequest& request)
{
    const MatchSettings& settings = request.settings;
    ProfileCompatibility result;
    if (settings.internalSampleRate != profile.sampleRate)
    {
        result.errors.push_back("sample rate mismatch");
    }
    // A missing-spectra error is only possible when a set of this FFT size exists, so at most one
    // of these two errors is added. With the sample rate and dynamics checks, a profile gets at
    // most three errors.
    const SpectrumSet* spectra = FindSpectrumSet(profile, settings.fftSize);
    if (spectra == nullptr)
    {
        result.errors.push_back("FFT size mismatch");
    }
    else if (spectra->mid.empty() || spectra->side.empty())
    {
        result.errors.push_back("profile spectra are missing");
    }
    // Only the first dynamics problem is listed, even when several sets are faulty.
    if (const char* dynamicsError = DynamicsSetError(profile.dynamicsSets))
    {
        result.errors.push_back(dynamicsError);
    }

    // An older format version only warns; the run can still go ahead.
    if (profile.version < kCurrentMetadataVersion)
    {
        result.warnings.push_back("profile uses older metadata version");
    }
    if (settings.linLogOversampling != profile.linLogOversampling)
    {
        result.warnings.push_back("profile oversampling metadata differs");
    }
    if (settings.psychoacoustic != profile.psychoacoustic)
    {
        result.warnings.push_back("profile psychoacoustic metadata differs");
    }
    if (settings.adaptiveStrength != profile.adaptiveStrength)
    {
        result.warnings.push_back("profile adaptive-strength metadata differs");
    }
    if (!profile.hasIntegratedLufs)
    {
        result.warnings.push_back("profile has no integrated LUFS target");
    }
    if (!profile.hasShortTermDistribution)
    {
        result.warnings.push_back("profile has no short-term loudness distribution");
    }
    return result;
}

std::string ProfileIncompatibleText(const ProfileCompatibility& compatibility)
{
    // For example, errors "sample rate mismatch" and "FFT size mismatch" give "Reference profile
    // incompatible: sample rate mismatch; FFT size mismatch;". With no errors, only the heading is
    // returned.
    std::string text = "Reference profile incompatible:";
    for (const std::string& error : compatibility.errors)
    {
        text += " " + error + ";";
    }
    return text;
}

const SpectrumSet* FindSpectrumSet(const ReferenceProfile& profile, int fftSize)
{
    for (const SpectrumSet& set : profile.spectrumSets)
    {
        if (set.fftSize == fftSize)
        {
            return &set;
        }
    }
    return nullptr;
}

double ComputeStage4Ceiling(double baseCeiling, double referencePeak, double strength, double floor)
{
    // Raising the base to at least the floor keeps floor <= base, which the clamp below requires.
    const double base = std::max(baseCeiling, floor);
    if (referencePeak <= 0.0)
    {
        return base;
    }
    // For example, a base ceiling of 1.0, a floor of 0.1, a reference peak of 0.5 and a strength
    // of 0.5 give 1.0 + (0.5 - 1.0) * 0.5 = 0.75. A reference peak above the base clamps to the
    // base, so the result stays at the base.
    const double peak = std::clamp(referencePeak, floor, base);
    const double share = std::clamp(strength, 0.0, 1.0);
    return base + (peak - base) * share;
}

LateStageInputs LateStageInputsOf(const ReferenceProfile& profile, double makeupCoefficient)
{
    LateStageInputs late;
    late.makeupCoefficient = makeupCoefficient;
    late.truePeak = profile.truePeak;
    late.hasIntegratedLufs = profile.hasIntegratedLufs;
    late.integratedLufs = profile.integratedLufs;
    late.hasShortTermDistribution = profile.hasShortTermDistribution;
    // The destination must hold at least as many percentiles as the profile does, since the copy
    // writes from its start without a bound.
    std::copy(std::begin(profile.shortTermLufsPercentiles),
              std::end(profile.shortTermLufsPercentiles), late.shortTermLufsPercentiles.begin());
    late.loudnessRange = profile.loudnessRange;
    return late;
}

MidSideMagnitudes LinearTargets(const SpectrumSet& set)
{
    MidSideMagnitudes targets;
    targets.mid.reserve(set.mid.size());
    targets.side.reserve(set.side.size());
    // Mid and side are converted independently and keep their own lengths and order.
    for (double valueDb : set.mid)
    {
        targets.mid.push_back(DbToGain(valueDb));
    }
    for (double valueDb : set.side)
    {
        targets.side.push_back(DbToGain(valueDb));
    }
    return targets;
}

ToneMatchSettings ToneSettingsOf(const MatchSettings& settings)
{
    ToneMatchSettings tone;
    tone.fftSize = settings.fftSize;
    tone.linLogOversampling = settings.linLogOversampling;
    tone.toneReserved = settings.toneReserved;
    tone.smoothingOctaveDenominator = settings.smoothingOctaveDenominator;
    tone.floor = settings.floor;
    // The side amount is the product of width and boost: for example, a width of 0.5 and a boost
    // of 2.0 give 1.0, and either at 0 turns the side off.
    tone.sideAmount = settings.stereoWidthAmount * settings.stereoBoostAmount;
    tone.psychoacoustic = settings.psychoacoustic;
    tone.adaptiveStrength = settings.adaptiveStrength;
    tone.stage2Strength = settings.stage2Strength;
    return tone;
}

DynamicsSettings DynamicsSettingsOf(const MatchSettings& settings, const LateStageInputs& late,
                                    double toneConfidence, int sampleRate, DynamicsMetrics* metrics)
{
    DynamicsSettings dynamics;
    dynamics.iterations = settings.stage3Iterations;
    dynamics.floor = settings.floor;
    // Stage 3 is weakened by stage 2's confidence: a confidence of 0.5 and a stage 3 strength of
    // 0.8 give 0.4, and a confidence of 0 gives stage 3 no strength.
    dynamics.strength = toneConfidence * settings.stage3Strength;
    dynamics.macroStrength = settings.stage3MacroStrength;
    dynamics.sampleRate = sampleRate;
    dynamics.hasShortTermDistribution = late.hasShortTermDistribution;
    dynamics.shortTermLufsPercentiles = late.shortTermLufsPercentiles;
    dynamics.loudnessRange = late.loudnessRange;
    // The pointer is stored as given, so the caller must keep the metrics alive for as long as
    // these settings are used.
    dynamics.metrics = metrics;
    return dynamics;
}

WorkProgress StageProgress(const EngineRequest& request, const char* stageText, double from,
                           double to)
{
    // The request is captured by reference and the stage text by pointer, so both must outlive the
    // returned progress.
    return PartOfProgress([&request, stageText](double fraction)
                          { request.ReportProgress(fraction, stageText); },
                          from, to);
}

ProcessContext PreMatchContextOf(const MatchSettings& settings, int sampleRate)
{
    ProcessContext context;
    context.sampleRate = sampleRate;
    context.floor = settings.floor;
    context.ceiling = settings.peakCeiling;
    return context;
}

ProcessContext LaterContextOf(const MatchSettings& settings, const LateStageInputs& late,
                              double ceiling, int sampleRate)
{
    ProcessContext context;
    context.sampleRate = sampleRate;
    context.floor = settings.floor;
    context.ceiling = ceiling;
    context.hasIntegratedLufs = late.hasIntegratedLufs;
    context.integratedLufs = late.integratedLufs;
    // Whether a loudness range is present follows the short-term distribution flag, since the
    // range travels with that distribution.
    context.hasLoudnessRange = late.hasShortTermDistribution;
    context.loudnessRange = late.loudnessRange;
    return context;
}

bool HasLaterAddons(const ProcessorChain& chain)
{
    // This relies on the buckets being indexed by chain position, with every position from
    // ChainPostMatchTone onward coming after stage 3.
    return std::any_of(chain.buckets.begin() + ChainPostMatchTone, chain.buckets.end(),
                       [](const ProcessorBucket& bucket) { return !bucket.empty(); });
}

WorkProgress LaterPositionProgress(const ProcessorChain& chain, int position,
                                   const WorkProgress& later)
{
    int before = 0;
    int holding = 0;
    // For example, if only positions 5 and 7 hold add-ons, position 7 counts before = 1 and
    // holding = 2, so it gets 0.5 to 1.0 of the later progress. A position without add-ons still
    // gets a slice one share wide.
    for (int other = ChainPostMatchTone; other < kChainPositionCount; ++other)
    {
        if (!chain.buckets[other].empty())
        {
            before += other < position ? 1 : 0;
            ++holding;
        }
    }
    if (holding == 0)
    {
        // With no later add-ons, an empty progress is returned.
        return {};
    }
    return PartOfProgress(later, static_cast<double>(before) / holding,
                          static_cast<double>(before + 1) / holding);
}

LoudnessMove ApplyMakeupAndLoudness(AudioBuffer& buffer, const LateStageInputs& late,
                                    double loudnessStrength, const WorkProgress& progress)
{
    // The makeup, the measurement and the loudness gain: one pass each.
    constexpr double kMeasureFrom = 1.0 / 3.0;
    constexpr double kGainFrom = 2.0 / 3.0;
    // When the coefficient is exactly 1, the scaling is skipped and the first third of the
    // progress goes unreported.
    if (late.makeupCoefficient != 1.0)
    {
        ScaleSamples(buffer.samples, late.makeupCoefficient,
                     PartOfProgress(progress, 0.0, kMeasureFrom));
    }
    LoudnessMove move;
    if (!late.hasIntegratedLufs)
    {
        // In this case measuredLufs stays absent and the gain stays 0.
        return move;
    }
    const LoudnessStats stats =
        MeasureLoudness(buffer, PartOfProgress(progress, kMeasureFrom, kGainFrom));
    if (!stats.hasIntegratedLufs)
    {
        return move;
    }
    move.measuredLufs = stats.integratedLufs;
    // For example, a target of -14 LUFS, a measured -20 LUFS and a strength of 0.5 give a gain of
    // +3 dB. A strength outside the range 0 to 1 is clamped.
    const double gainDb =
        (late.integratedLufs - stats.integratedLufs) * std::clamp(loudnessStrength, 0.0, 1.0);
    const double gain = DbToGain(gainDb);
    // The second test also skips a gain whose dB value is not negligible but still converts to
    // exactly 1.0, so no pass is made that would change nothing.
    if (std::fabs(gainDb) > kNegligibleGainDb && gain != 1.0)
    {
        ScaleSamples(buffer.samples, gain, PartOfProgress(progress, kGainFrom, 1.0));
        move.gainDb = gainDb;
    }
    return move;
}
