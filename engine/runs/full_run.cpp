#include "engine/runs/full_run.h"

#include "engine/out_of_memory.h"
#include "engine/track_memory.h"
#include "engine/decibels.h"
#include "engine/loudness/loudness.h"
#include "engine/reported_copy.h"
#include "engine/runs/run_metrics.h"
#include "engine/runs/run_steps.h"
#include "engine/dsp/sinc_resampler.h"
#include "engine/io/short_source.h"
#include "engine/stages/stage1_level_match.h"
#include "engine/stages/stage2_tone_match.h"
#include "engine/stages/stage3_dynamics.h"
#include "engine/stages/stage4_limiters.h"

#include <optional>
#include <stdexcept>

namespace
{

// Frees a whole-track vector that a later step no longer reads, so that the
// run holds as few track-sized vectors at once as it can.
void Release(std::vector<double>& signal)
{
    std::vector<double>().swap(signal);
}

const char* LimiterModeName(int limiterMode)
{
    switch (limiterMode)
    {
    case LimiterLookaheadTruePeak:
        return "lookahead true-peak";
    case LimiterTruePeak:
        return "true-peak";
    default:
        return "standard";
    }
}

// A short file is mastered as what is there; the log says it was cut.
void ReportShortSource(const AudioBuffer& input, const DiagnosticLog& log)
{
    const std::string read = ShortSourceReadText(input);
    if (!read.empty())
    {
        WriteDiagnostic(log, "File ended early: " + read);
    }
}

// Where the steps begin on the run's bar.
constexpr double kResamplingInputFrom = 0.06;
constexpr double kAnalyzingInputFrom = 0.1;
constexpr double kMidSeparationFrom = 0.26;
constexpr double kSpectralShapingFrom = 0.42;
constexpr double kDynamicsFrom = 0.68;
// The add-ons after stage 3 take the later part of the dynamics' share, when
// there are any: they run before the final shaping starts.
constexpr double kLaterAddonsFrom = 0.77;
constexpr double kFinalShapingFrom = 0.86;
// The limiter's share of the final shaping begins here.
constexpr double kLimiterFrom = 0.93;
constexpr double kCompleted = 1.0;

// The share of the add-ons' step before the match that copying the track
// for them to change takes.
constexpr double kWorkCopyShare = 0.1;

// The run's own copy of the track, its samples copied a run at a time: the
// first touch of an hour's fresh memory takes seconds, and a Cancel is
// honoured within them.
AudioBuffer WorkCopyOf(const AudioBuffer& input, const WorkProgress& progress)
{
    AudioBuffer copy = WithoutSamples(input);
    copy.samples =
        ReportedCopy<double>(input.samples, input.samples.size(), 2 * kProgressFrames, progress);
    return copy;
}

LevelMatch MatchLevelOf(const AudioBuffer& work, const ReferenceProfile& profile,
                        const MatchSettings& settings, const WorkProgress& progress)
{
    return MeasureLevelMatch(work, {profile.referenceMatchRms, profile.finalAmplitudeCoefficient},
                             {settings.maxPieceSeconds, settings.peakCeiling, settings.floor},
                             progress);
}

ProcessResult MasterTrack(const AudioBuffer& input, EngineRequest& request,
                          const ReferenceProfile* profile, const ProcessorChain& chain,
                          const DiagnosticLog& log)
{
    // The run's scratch blocks are reused from stage to stage until it ends.
    const TrackMemoryScope scratch;
    // A copy, so a progress callback that touches the request cannot change
    // the settings half-way through the run.
    const MatchSettings settings = request.settings;

    // The work buffer is a copy of the input only once something changes it;
    // until then the input itself is read, which spares a whole-track copy.
    request.ReportProgress(0.02, "Preparing");
    ReportShortSource(input, log);
    std::optional<AudioBuffer> ownWork;
    if (input.sampleRate != settings.internalSampleRate)
    {
        request.ReportProgress(kResamplingInputFrom, "Resampling input");
        WriteDiagnostic(log, "Resampling input to internal sample rate...");
        ownWork = ResampleAudio(
            input, settings.internalSampleRate,
            StageProgress(request, "Resampling input", kResamplingInputFrom, kAnalyzingInputFrom));
    }

    request.ReportProgress(kAnalyzingInputFrom, "Analyzing input");
    {
        const AudioBuffer& work = ownWork ? *ownWork : input;
        if (settings.fftSize >= 0 &&
            work.FrameCount() <= static_cast<std::size_t>(settings.fftSize))
        {
            throw std::runtime_error("Input audio too short for FFT size");
        }
    }

    const ProcessorBucket& preMatch = chain.buckets[ChainPreMatch];
    if (!preMatch.empty())
    {
        const WorkProgress preMatchProgress =
            StageProgress(request, "Analyzing input", kAnalyzingInputFrom, kMidSeparationFrom);
        if (!ownWork)
        {
            ownWork = WorkCopyOf(input, PartOfProgress(preMatchProgress, 0.0, kWorkCopyShare));
        }
        ProcessContext context = PreMatchContextOf(settings, ownWork->sampleRate);
        context.progress = PartOfProgress(preMatchProgress, kWorkCopyShare, 1.0);
        RunChainPosition(preMatch, ChainPreMatch, *ownWork, context);
    }

    if (profile == nullptr)
    {
        throw std::runtime_error("No profile loaded");
    }
    WriteDiagnostic(log, "Using loaded reference profile...");
    const ProfileCompatibility compatibility = CheckProfileCompatibility(*profile, request);
    for (const std::string& warning : compatibility.warnings)
    {
        WriteDiagnostic(log, "Reference profile warning: " + warning);
    }
    if (!compatibility.errors.empty())
    {
        throw std::runtime_error(ProfileIncompatibleText(compatibility));
    }

    // Stage 1 - mid/side and level match, measured only: stage 2 computes
    // mid and side from the track where it reads them.
    request.ReportProgress(kMidSeparationFrom, "Mid Separation");
    const LevelMatch level = [&]
    {
        try
        {
            return MatchLevelOf(
                ownWork ? *ownWork : input, *profile, settings,
                StageProgress(request, "Mid Separation", kMidSeparationFrom, kSpectralShapingFrom));
        }
        catch (const InvalidSamplesError&)
        {
            // In a resampled track the kernel has moved a bad sample's effect
            // up to its half-length earlier: the time is taken from the input.
            if (input.sampleRate != settings.internalSampleRate)
            {
                RequireMeasurableSamples(input);
            }
            throw;
        }
    }();
    const LateStageInputs late = LateStageInputsOf(*profile, level.analysis.amplitude);
    const MidSideMagnitudes targets = LinearTargets(*FindSpectrumSet(*profile, settings.fftSize));
    WriteDiagnostic(log, "stage1");

    // Stage 2 - tone match. A work buffer of the run's own is written over
    // with the stereo result; the caller's input is only read.
    request.ReportProgress(kSpectralShapingFrom, "Spectral Shaping");
    WriteDiagnostic(log, "stage2");
    const ToneMatchSettings toneSettings = ToneSettingsOf(settings);
    const WorkProgress toneProgress =
        StageProgress(request, "Spectral Shaping", kSpectralShapingFrom, kDynamicsFrom);
    ToneMatchResult tone =
        ownWork ? MatchToneInPlace(level, targets, toneSettings, settings.internalSampleRate,
                                   *ownWork, toneProgress)
                : MatchTone(level, targets, toneSettings, settings.internalSampleRate, input,
                            toneProgress);
    ownWork.reset();
    if (settings.adaptiveStrength)
    {
        WriteDiagnostic(log, "Adaptive strength: spectral distance " +
                                 FormatDiagnosticNumber(tone.spectralDistanceDb) +
                                 " dB, confidence " + FormatDiagnosticNumber(tone.confidence) +
                                 ", Stage 2 applied " +
                                 FormatDiagnosticNumber(tone.appliedStrength));
    }
    AudioBuffer buffer = std::move(tone.audio);

    // Stage 3 - dynamics.
    request.ReportProgress(kDynamicsFrom, "Dynamics");
    const double dynamicsTo = HasLaterAddons(chain) ? kLaterAddonsFrom : kFinalShapingFrom;
    WriteDiagnostic(log, "stage3");
    {
        PieceAnalysis referenceLevel;
        referenceLevel.selectedRms = profile->referenceMatchRms;
        ApplyDynamicsStage(tone.mid, buffer, level.analysis, referenceLevel,
                           DynamicsSettingsOf(settings, late, tone.confidence, buffer.sampleRate),
                           StageProgress(request, "Dynamics", kDynamicsFrom, dynamicsTo));
    }
    Release(tone.mid);

    const double ceiling = ComputeStage4Ceiling(settings.peakCeiling, profile->truePeak,
                                                settings.stage4LoudnessStrength, settings.floor);
    ProcessContext laterContext = LaterContextOf(settings, late, ceiling, buffer.sampleRate);
    const WorkProgress laterProgress =
        StageProgress(request, "Dynamics", kLaterAddonsFrom, kFinalShapingFrom);
    for (int position :
         {ChainPostMatchTone, ChainPostMatchDynamics, ChainStereoImage, ChainPreLimiter})
    {
        laterContext.progress = LaterPositionProgress(chain, position, laterProgress);
        RunChainPosition(chain.buckets[position], position, buffer, laterContext);
    }

    // Stage 4 - makeup, loudness and the limiter. The buffer is not read
    // again, so the final shaping works on it in place.
    request.ReportProgress(kFinalShapingFrom, "Final Shaping");
    WriteDiagnostic(log, "stage4");
    const LoudnessMove loudness = ApplyMakeupAndLoudness(
        buffer, late, settings.stage4LoudnessStrength,
        StageProgress(request, "Final Shaping", kFinalShapingFrom, kLimiterFrom));
    if (request.logDetail > 0)
    {
        std::string line = "Stage 4 target ceiling " + FormatDiagnosticNumber(ceiling);
        if (loudness.measuredLufs)
        {
            line += ", current LUFS " + FormatDiagnosticNumber(*loudness.measuredLufs) +
                    ", target LUFS " + FormatDiagnosticNumber(profile->integratedLufs) +
                    ", applied loudness gain " + FormatDiagnosticNumber(loudness.gainDb) + " dB";
        }
        WriteDiagnostic(log, line);
    }

    WriteDiagnostic(log,
                    std::string("Stage 4 limiter mode: ") + LimiterModeName(settings.limiterMode));
    ProcessResult result;
    Stage4LimitInPlace(buffer, ceiling, settings.limiterMode, settings.limiterOversample,
                       settings.stage4LimiterStrength,
                       StageProgress(request, "Final Shaping", kLimiterFrom, kCompleted));
    result.audio = std::move(buffer);

    if (request.logDetail > 0)
    {
        std::string line =
            "Stage 4 result peak " + FormatDiagnosticNumber(BufferPeak(result.audio));
        if (profile->hasIntegratedLufs)
        {
            const LoudnessStats finalStats = MeasureLoudness(result.audio);
            if (finalStats.hasIntegratedLufs)
            {
                line += ", final LUFS " + FormatDiagnosticNumber(finalStats.integratedLufs);
            }
        }
        WriteDiagnostic(log, line);
    }

    request.ReportProgress(kCompleted, "Completed");
    return result;
}

} // namespace

ProcessResult ProcessTrack(const AudioBuffer& input, EngineRequest& request,
                           const ReferenceProfile* profile, const ProcessorChain& chain,
                           const DiagnosticLog& log)
{
    return WithOutOfMemoryText([&] { return MasterTrack(input, request, profile, chain, log); });
}
