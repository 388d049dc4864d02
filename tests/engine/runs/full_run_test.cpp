/*
 * Drives ProcessTrack end to end and checks each part of the run. It covers the input checks,
 * resampling to 48 kHz, the order and fractions of the progress reports, a Cancel at every report,
 * add-ons at each chain position with the context each gets, error texts, diagnostic lines, and a
 * full master against the synthetic default profile. ProbeProcessor is the add-on under test: it
 * appends each call to a vector the test owns and can scale, scale while reporting, or throw. Long
 * stages are also called directly with and without a progress callback, and their reports are held
 * to the frame and byte bounds of report_bound.h. Errors are read as text through RunErrorOf.
 */
#include "engine/runs/full_run.h"

#include "engine/dsp/sinc_resampler.h"
#include "engine/loudness/loudness.h"
#include "engine/runs/run_metrics.h"
#include "engine/runs/run_steps.h"
#include "engine/sample_gain.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/stages/stage4_limiters.h"
#include "tests/engine/report_bound.h"
#include "tests/support/run_records.h"
#include "tests/support/signals.h"
#include "tests/support/test_processors.h"
#include "tests/support/touch_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// The ceiling an add-on is expected to see before the match, and after it when the loudness
// strength is zero. The full master also derives its stage-4 ceiling from it.
constexpr double kDefaultCeiling = 0.998138427734375;

// Records each call with the context it was given; scales the buffer, or
// throws, when told to.
class ProbeProcessor final : public AudioProcessorBase
{
public:
    // One entry per process call: the probe's position and a copy of the context it was handed.
    struct Call
    {
        int position;
        ProcessContext context;
    };

    // calls is not owned, so the test's vector must outlive the probe and any chain that holds it.
    ProbeProcessor(int position, std::vector<Call>* calls) : m_position(position), m_calls(calls) {}

    const char* id() const override { return "probe"; }
    const char* displayName() const override { return "Probe"; }
    const char* description() const override { return "Records what the run hands it."; }
    const char* bestUse() const override { return "Tests of the full run."; }
    int chainPosition() const override { return m_position; }
    std::vector<AddonParamSpec> parameters() const override { return {}; }
    bool setParameter(const std::string&, double) override { return false; }
    bool getParameter(const std::string&, double&) const override { return false; }

    void process(AudioBuffer& buffer, const ProcessContext& context) override
    {
        // The call is recorded before any fault, so a probe that throws still counts as having
        // run.
        m_calls->push_back({m_position, context});
        if (m_throws)
        {
            throw std::logic_error("probe refused the buffer");
        }
        if (m_outOfMemory)
        {
            throw std::bad_alloc();
        }
        if (m_reports)
        {
            // Scaling with the context's progress reports as it goes. The memory-touch test needs
            // this from an add-on over a long track.
            ScaleSamples(buffer.samples, m_gain, context.progress);
            return;
        }
        for (double& sample : buffer.samples)
        {
            sample *= m_gain;
        }
    }

    // Each setter returns the probe so that setters can be chained. chainWith below calls them
    // through a member pointer.
    ProbeProcessor& Gain(double gain)
    {
        m_gain = gain;
        return *this;
    }
    // Scales in reported runs, as a long add-on must.
    ProbeProcessor& Reports()
    {
        m_reports = true;
        return *this;
    }
    ProbeProcessor& Throws()
    {
        m_throws = true;
        return *this;
    }
    ProbeProcessor& RunsOutOfMemory()
    {
        m_outOfMemory = true;
        return *this;
    }

private:
    int m_position;
    std::vector<Call>* m_calls;
    double m_gain = 1.0;
    bool m_throws = false;
    bool m_outOfMemory = false;
    bool m_reports = false;
};

// A short, steady track: long enough for the FFT and for a loudness reading.
AudioBuffer ShortTrack(int sampleRate = 48000, double seconds = 1.5)
{
    // 1.5 s at 48 kHz is 72000 frames, well over the 4096-point FFT. At 44.1 kHz it is 66150
    // frames.
    return StereoPinkNoise(sampleRate, seconds, 0.1, 7);
}

EngineRequest Recording(std::vector<ProgressPoint>& points)
{
    EngineRequest request;
    // The lambda holds points by reference, so the vector must outlive every run made with this
    // request.
    request.progress = [&points](double fraction, const char* text) {
        points.push_back({fraction, text});
    };
    return request;
}

// The text of the runtime error the run throws, or "" when it returns.
template <typename Run> std::string RunErrorOf(Run run)
{
    // Only std::runtime_error is caught. Any other exception, such as the probe's
    // std::logic_error, leaves the helper.
    try
    {
        run();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

// One run of a short track with a probe at the given position.
struct ProbedRun
{
    std::vector<ProbeProcessor::Call> calls;
    std::vector<std::string> lines;
};

ProbedRun RunWithProbe(const ReferenceProfile& profile, EngineRequest& request, int position)
{
    ProbedRun run;
    ProcessorChain chain;
    // The chain owns the probe, and the log callback gathers every diagnostic line of the run.
    chain.buckets[position].push_back(std::make_unique<ProbeProcessor>(position, &run.calls));
    ProcessTrack(ShortTrack(), request, &profile, chain,
                 [&run](const std::string& line) { run.lines.push_back(line); });
    return run;
}

} // namespace

TEST(FullRun, ReportsItsProgressPointsInOrder)
{
    struct Case
    {
        int inputRate;
        std::vector<double> fractions;
    };
    // These are the first fractions of each stage's run of reports. A 44.1 kHz input adds a
    // resampling stage at 0.06 and moves nothing else.
    const Case cases[] = {
        {48000, {0.02, 0.1, 0.26, 0.42, 0.68, 0.86, 1.0}},
        {44100, {0.02, 0.06, 0.1, 0.26, 0.42, 0.68, 0.86, 1.0}},
    };
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inputRate);
        const AudioBuffer track = ShortTrack(c.inputRate);
        std::vector<ProgressPoint> points;
        EngineRequest request = Recording(points);
        const ProcessResult result = ProcessTrack(track, request, &profile, ProcessorChain());

        // Each stage begins at its own point and may report within itself
        // under its own text, never going back.
        std::vector<double> fractions;
        std::vector<std::string> texts;
        for (size_t i = 0; i < points.size(); ++i)
        {
            if (i > 0)
            {
                // Fractions never go back, neither within a stage nor between stages.
                EXPECT_GE(points[i].fraction, points[i - 1].fraction) << "report " << i;
            }
            // Consecutive reports with the same text form one stage, and only the first fraction
            // of each is kept, so reports within a stage leave the list unchanged.
            if (texts.empty() || texts.back() != points[i].text)
            {
                fractions.push_back(points[i].fraction);
                texts.push_back(points[i].text);
            }
        }
        EXPECT_EQ(fractions, c.fractions);
        for (const char* stage : {"Spectral Shaping", "Dynamics", "Final Shaping"})
        {
            // More than one report under a stage's text means the stage reported inside its work,
            // not only at its start.
            EXPECT_GT(std::count_if(points.begin(), points.end(),
                                    [stage](const ProgressPoint& point)
                                    { return point.text == stage; }),
                      1)
                << stage << " reports within itself";
        }
        std::vector<std::string> expectedTexts = {
            "Preparing", "Analyzing input", "Mid Separation", "Spectral Shaping",
            "Dynamics",  "Final Shaping",   "Completed"};
        if (c.inputRate != 48000)
        {
            // Only a rate other than 48 kHz adds the resampling stage, right after Preparing.
            expectedTexts.insert(expectedTexts.begin() + 1, "Resampling input");
        }
        EXPECT_EQ(texts, expectedTexts);

        EXPECT_EQ(result.audio.sampleRate, 48000);
        // 1.5 s at 44.1 kHz is 66150 frames, which becomes 66150 · 48000 / 44100 = 72000 frames.
        EXPECT_EQ(result.audio.FrameCount(), track.FrameCount() * 48000 / c.inputRate);
        // A plain run leaves no meter series or stage metrics in its result.
        EXPECT_TRUE(result.audio.meterSeries.empty());
        EXPECT_TRUE(result.audio.stageMetrics.empty());
    }
}

TEST(FullRun, CancelAtEveryProgressPointStopsAndLeavesTheInputsAlone)
{
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    AudioBuffer track = ShortTrack(44100);
    // A metric of the caller's own, whose count must still be one after every cancelled run.
    track.stageMetrics.push_back({"caller.metric", 1.0});
    const AudioBuffer trackBefore = track;
    std::vector<ProbeProcessor::Call> calls;
    ProcessorChain chain;
    chain.buckets[ChainPreMatch].push_back(std::make_unique<ProbeProcessor>(ChainPreMatch, &calls));

    // Every report, those within the stages too (the True Peak limiter's
    // among them), is a point where a Cancel ends the run.
    for (const int limiterMode : {LimiterStandard, LimiterTruePeak})
    {
        const auto settingsOf = [limiterMode](EngineRequest& request)
        {
            request.settings.stage2Strength = 0.5;
            request.settings.limiterMode = limiterMode;
            request.settings.limiterOversample = 4;
        };
        std::vector<ProgressPoint> allPoints;
        {
            EngineRequest request = Recording(allPoints);
            settingsOf(request);
            ProcessTrack(track, request, &profile, chain);
        }
        // The uncancelled run with the same settings gives the number of reports, and so the
        // number of places to cancel at.
        const int progressPoints = static_cast<int>(allPoints.size());
        for (int stopAt = 0; stopAt < progressPoints; ++stopAt)
        {
            SCOPED_TRACE("limiter mode " + std::to_string(limiterMode) + ", cancelled at point " +
                         std::to_string(stopAt) + " (" + allPoints[stopAt].text + ")");
            int asked = 0;
            std::vector<ProgressPoint> points;
            EngineRequest request = Recording(points);
            settingsOf(request);
            // The cancel hook is asked once before each report and answers yes on ask number
            // stopAt, counting from zero, so exactly stopAt reports are made first.
            request.cancel = [&asked, stopAt]() { return asked++ == stopAt; };
            const MatchSettings settingsBefore = request.settings;

            EXPECT_EQ(RunErrorOf([&] { ProcessTrack(track, request, &profile, chain); }),
                      "Processing cancelled");
            EXPECT_EQ(points.size(), static_cast<size_t>(stopAt)) << "no report after the cancel";
            EXPECT_EQ(asked, stopAt + 1) << "nothing asks again after the cancel";
            // A cancelled run must leave the caller's track, request settings, chain and profile
            // as they were.
            EXPECT_EQ(track.samples, trackBefore.samples);
            EXPECT_EQ(track.sampleRate, trackBefore.sampleRate);
            EXPECT_EQ(track.stageMetrics.size(), 1u);
            EXPECT_EQ(request.settings.stage2Strength, settingsBefore.stage2Strength);
            EXPECT_EQ(request.settings.limiterMode, settingsBefore.limiterMode);
        }
    }
    EXPECT_EQ(chain.buckets[ChainPreMatch].size(), 1u);
    EXPECT_EQ(profile.spectrumSets, BuildSyntheticDefaultProfile().spectrumSets);
}

TEST(FullRun, LongStagesReportEveryRunOfFramesWithoutChangingTheirResult)
{
    // A few bounds' worth of frames, so that each pass must report several times.
    constexpr size_t kRuns = 3;
    constexpr int kRate = 48000;
    // 3 · 131072 + 1000 = 394216 frames, so each pass needs ceil(394216 / 131072) = 4 reports at
    // least. A case of two whole passes must therefore make 8.
    constexpr size_t kFrames = kRuns * kReportBoundFrames + 1000;
    const AudioBuffer track = StereoPinkNoise(kRate, double(kFrames) / kRate, 0.1, 11);
    ASSERT_EQ(track.FrameCount(), kFrames);
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    const MatchSettings settings;
    // The level, late-stage inputs, targets and tone result are measured once here and shared by
    // the cases, so that each case runs only its own stage.
    const LevelMatch level =
        MeasureLevelMatch(track, {profile.referenceMatchRms, profile.finalAmplitudeCoefficient},
                          {settings.maxPieceSeconds, settings.peakCeiling, settings.floor});
    const LateStageInputs late = LateStageInputsOf(profile, level.analysis.amplitude);
    const MidSideMagnitudes targets = LinearTargets(*FindSpectrumSet(profile, settings.fftSize));
    const ToneMatchSettings toneSettings = ToneSettingsOf(settings);
    const ToneMatchResult tone = MatchTone(level, targets, toneSettings, kRate, track);
    AudioBuffer loud = tone.audio;
    // Scaled by 8 so that the limiters have peaks to bring down.
    ScaleSamples(loud.samples, 8.0);

    using Stage = std::function<std::vector<double>(const WorkProgress&)>;
    // Each call copies loud, so the reported and unreported runs start from the same samples.
    const auto limited = [&loud](int mode, int factor)
    {
        return [&loud, mode, factor](const WorkProgress& progress)
        {
            AudioBuffer buffer = loud;
            Stage4LimitInPlace(buffer, 0.5, mode, factor, 1.0, progress);
            return buffer.samples;
        };
    };
    struct Case
    {
        const char* name;
        Stage stage;
        size_t wholePasses; // over every frame, each of which must report within the bound
    };
    const Case cases[] = {
        {"tone: the mid's and the side's filtering",
         [&](const WorkProgress& progress)
         {
             ToneMatchResult result =
                 MatchTone(level, targets, toneSettings, kRate, track, progress);
             // The mid and the stereo output are joined, so both must match between the reported
             // and unreported runs.
             result.mid.insert(result.mid.end(), result.audio.samples.begin(),
                               result.audio.samples.end());
             return result.mid;
         },
         2},
        {"tone in place",
         [&](const WorkProgress& progress)
         {
             AudioBuffer work = track;
             return MatchToneInPlace(level, targets, toneSettings, kRate, work, progress)
                 .audio.samples;
         },
         2},
        {"dynamics: the entering level, the scaling, the curve's overlap-add and smoothing, the "
         "gains",
         [&](const WorkProgress& progress)
         {
             std::vector<double> mid = tone.mid;
             AudioBuffer audio = tone.audio;
             PieceAnalysis reference;
             reference.selectedRms = profile.referenceMatchRms;
             ApplyDynamicsStage(mid, audio, level.analysis, reference,
                                DynamicsSettingsOf(settings, late, tone.confidence, kRate),
                                progress);
             mid.insert(mid.end(), audio.samples.begin(), audio.samples.end());
             return mid;
         },
         5},
        {"makeup and loudness: the measurement and the gain",
         [&](const WorkProgress& progress)
         {
             AudioBuffer audio = tone.audio;
             ApplyMakeupAndLoudness(audio, late, 1.0, progress);
             return audio.samples;
         },
         2},
        {"resampling to twice the frames",
         [&track](const WorkProgress& progress)
         { return ResampleAudio(track, 2 * kRate, progress).samples; },
         2},
        {"standard limiter: the hold, both ways of its smoothing, the gain",
         limited(LimiterStandard, 1), 4},
        {"lookahead limiter: the stream, the trim's two rounds and its scaling",
         limited(LimiterLookaheadTruePeak, 4), 4},
        {"true-peak limiter: the stream, the trim's two rounds and its scaling",
         limited(LimiterTruePeak, 4), 4},
        {"true-peak limiter at 2x", limited(LimiterTruePeak, 2), 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An empty WorkProgress gives the stage's result with no reports. That result is the
        // reference for the reported run.
        const std::vector<double> unreported = c.stage({});
        std::vector<double> fractions;
        EXPECT_EQ(c.stage([&fractions](double fraction) { fractions.push_back(fraction); }),
                  unreported);
        // The stage must make at least wholePasses reports for each bound's worth of frames.
        EXPECT_GE(fractions.size(), FewestReports(c.wholePasses, kFrames));
        if (fractions.empty())
        {
            continue;
        }
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        EXPECT_GE(fractions.front(), 0.0);
        EXPECT_LE(fractions.back(), 1.0);

        // A Cancel at a report in the middle ends the stage there: nothing
        // reports after it.
        const size_t stopAt = fractions.size() / 2;
        size_t reports = 0;
        EXPECT_THROW(c.stage(
                         [&reports, stopAt](double)
                         {
                             if (reports++ == stopAt)
                             {
                                 throw std::runtime_error(kProcessingCancelledText);
                             }
                         }),
                     std::runtime_error);
        EXPECT_EQ(reports, stopAt + 1);
    }
}

// From its first moment, the run reads, writes or lays out no more of the
// track's memory between two reports than the bound allows: the copy it makes
// for an add-on before the match and the resampling of the input included.
TEST(FullRun, TouchesNoLongRunOfMemoryBetweenTwoReports)
{
    if (!TouchWatch::Available())
    {
        // The touch watch cannot count under the address sanitizer, so the test is skipped there.
        GTEST_SKIP() << "the address sanitizer's allocator hands out the blocks and takes the "
                        "faults the touch watch counts by";
    }
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    for (const int rate : {48000, 44100})
    {
        SCOPED_TRACE(rate);
        // Four bounds' worth of frames at each rate. At 44.1 kHz, resampling makes more frames
        // than that at 48 kHz.
        const AudioBuffer track =
            StereoPinkNoise(rate, double(4 * kReportBoundFrames) / rate, 0.1, 11);
        std::vector<ProbeProcessor::Call> calls;
        ProcessorChain chain;
        auto probe = std::make_unique<ProbeProcessor>(ChainPreMatch, &calls);
        // The probe scales while reporting, so the add-on's pass stays within the bound too.
        probe->Reports();
        chain.buckets[ChainPreMatch].push_back(std::move(probe));
        TouchWatch touch(track.samples);
        EngineRequest request;
        // Every report of the run is passed on to the touch watch, which measures what was touched
        // between successive reports.
        request.progress = [progress = touch.Progress()](double fraction, const char*)
        { progress(fraction); };
        ProcessTrack(track, request, &profile, chain);
        touch.Look();
        EXPECT_EQ(calls.size(), 1u);
        // The bound is in bytes: 131072 · 2 · 8 · 5 / 4 = 2621440.
        EXPECT_LE(touch.LongestInputRun(), kReportBoundBytes)
            << "a long run of the input was read with no report";
        EXPECT_LE(touch.LongestBlockRun(), kReportBoundBytes)
            << "a long run of its own memory was laid out or read with no report";
    }
}

TEST(FullRun, RefusesATrackNoLongerThanTheFftSize)
{
    // 3764 frames at 44.1 kHz become 4096 at 48 kHz, 3765 become 4097.
    struct Case
    {
        int rate;
        size_t frames;
        bool tooShort;
    };
    // A track is accepted only with more frames at 48 kHz than the 4096-point FFT. Empty and
    // one-frame tracks are refused with the same text.
    const Case cases[] = {
        {48000, 4096, true},  {48000, 4097, false}, {44100, 3764, true},
        {44100, 3765, false}, {48000, 0, true},     {48000, 1, true},
    };
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.rate));
        AudioBuffer track = StereoPinkNoise(c.rate, 1.0, 0.1, 3);
        // Two samples a frame, interleaved, so 2 · frames values.
        track.samples.resize(2 * c.frames);
        EngineRequest request;
        const std::string error =
            RunErrorOf([&] { ProcessTrack(track, request, &profile, ProcessorChain()); });
        if (c.tooShort)
        {
            EXPECT_EQ(error, "Input audio too short for FFT size");
        }
        else
        {
            EXPECT_EQ(error, "") << "one frame more than the FFT size is enough";
        }
    }
}

TEST(FullRun, TracksThatCannotBeResampledAreRefused)
{
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    AudioBuffer oneFrame;
    oneFrame.sampleRate = 44100;
    oneFrame.samples = {0.5, 0.5};
    AudioBuffer noRate;
    // A single frame at 44.1 kHz and a default buffer with no rate. The test checks only that some
    // error text comes back.
    for (const AudioBuffer* track : {&oneFrame, &noRate})
    {
        EngineRequest request;
        EXPECT_NE(RunErrorOf([&] { ProcessTrack(*track, request, &profile, ProcessorChain()); }),
                  "");
    }
}

TEST(FullRun, NoProfileIsNoticedAfterThePreMatchAddons)
{
    std::vector<ProbeProcessor::Call> calls;
    ProcessorChain chain;
    chain.buckets[ChainPreMatch].push_back(std::make_unique<ProbeProcessor>(ChainPreMatch, &calls));
    std::vector<ProgressPoint> points;
    EngineRequest request = Recording(points);

    EXPECT_EQ(RunErrorOf([&] { ProcessTrack(ShortTrack(), request, nullptr, chain); }),
              "No profile loaded");
    // The pre-match add-on runs before the missing profile is noticed, and the last report is
    // Analyzing input.
    EXPECT_EQ(calls.size(), 1u) << "the PREMATCH add-on runs before the profile is needed";
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back().text, "Analyzing input") << "stopped before Mid Separation";
}

TEST(FullRun, AnUnusableProfileStopsTheRunWithItsReason)
{
    struct Case
    {
        void (*change)(ReferenceProfile&);
        const char* text;
        const char* lastProgress;
    };
    // Compatibility problems are gathered into one message, each ending in a semicolon. The mid
    // spectrum's size is checked only once Spectral Shaping has begun.
    const Case cases[] = {
        {[](ReferenceProfile& p)
         {
             p.sampleRate = 44100;
             p.spectrumSets.clear();
         },
         "Reference profile incompatible: sample rate mismatch; FFT size mismatch;",
         "Analyzing input"},
        {[](ReferenceProfile& p) {
             p.dynamicsSets.push_back({9, {}});
         },
         "Reference profile incompatible: profile dynamics set has invalid band count;",
         "Analyzing input"},
        {[](ReferenceProfile& p) { p.spectrumSets[0].mid.pop_back(); },
         "Reference profile mid spectrum size mismatch", "Spectral Shaping"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        c.change(profile);
        std::vector<ProgressPoint> points;
        EngineRequest request = Recording(points);
        EXPECT_EQ(
            RunErrorOf([&] { ProcessTrack(ShortTrack(), request, &profile, ProcessorChain()); }),
            c.text);
        // The last report shows how far the run got before the profile was refused.
        EXPECT_EQ(points.back().text, c.lastProgress);
    }
}

TEST(FullRun, AddonsRunAtTheirPositionsWithTheirContexts)
{
    ReferenceProfile profile = BuildSyntheticDefaultProfile();
    // A true peak of 0.5 gives the later add-ons a stage-4 ceiling that differs from the pre-match
    // one.
    profile.truePeak = 0.5;
    std::vector<ProbeProcessor::Call> calls;
    ProcessorChain chain;
    // Filed in reverse so that the order of the calls is the run's, not the chain's.
    for (int position = ChainPreLimiter; position >= ChainPreMatch; --position)
    {
        chain.buckets[position].push_back(std::make_unique<ProbeProcessor>(position, &calls));
    }
    // A position no chain knows is filed under PRELIMITER and never runs.
    chain.buckets[ChainPreLimiter].push_back(std::make_unique<ProbeProcessor>(7, &calls));

    EngineRequest request;
    ProcessTrack(ShortTrack(), request, &profile, chain);

    // One call for each of the five positions; the probe filed under position 7 adds none.
    ASSERT_EQ(calls.size(), 5u);
    for (int position = ChainPreMatch; position <= ChainPreLimiter; ++position)
    {
        SCOPED_TRACE(position);
        // Indexing calls by position holds because the positions run from ChainPreMatch = 0
        // upward, one call each, in run order.
        const ProbeProcessor::Call& call = calls[position];
        EXPECT_EQ(call.position, position);
        EXPECT_EQ(call.context.sampleRate, 48000);
        EXPECT_EQ(call.context.floor, 1e-6);
        if (position == ChainPreMatch)
        {
            EXPECT_EQ(call.context.ceiling, kDefaultCeiling);
            EXPECT_FALSE(call.context.hasIntegratedLufs);
            EXPECT_FALSE(call.context.hasLoudnessRange);
        }
        else
        {
            EXPECT_EQ(call.context.ceiling, 0.5) << "the later add-ons see the stage-4 ceiling";
            EXPECT_TRUE(call.context.hasIntegratedLufs);
            EXPECT_EQ(call.context.integratedLufs, profile.integratedLufs);
            EXPECT_TRUE(call.context.hasLoudnessRange);
            EXPECT_EQ(call.context.loudnessRange, profile.loudnessRange);
        }
    }
}

TEST(FullRun, APreMatchAddonThatChangesNothingChangesNoSample)
{
    // The run reads the input itself until an add-on needs a copy to change.
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    const AudioBuffer track = ShortTrack();
    std::vector<ProbeProcessor::Call> calls;
    ProcessorChain chain;
    chain.buckets[ChainPreMatch].push_back(std::make_unique<ProbeProcessor>(ChainPreMatch, &calls));
    EngineRequest request;
    // The same samples come out with or without a pass-through add-on before the match.
    EXPECT_EQ(ProcessTrack(track, request, &profile, chain).audio.samples,
              ProcessTrack(track, request, &profile, ProcessorChain()).audio.samples);
    EXPECT_EQ(calls.size(), 1u);
}

TEST(FullRun, TwoRunsOnTwoThreadsGiveWhatEachGivesAlone)
{
    // They share only the FFT plan cache and the resampler's table.
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    // The two tracks differ in rate and length, so only one thread goes through the resampler.
    const AudioBuffer tracks[] = {ShortTrack(44100), ShortTrack(48000, 2.0)};
    AudioBuffer together[2];
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
        {
            threads.emplace_back(
                [&, i]
                {
                    EngineRequest request;
                    together[i] =
                        ProcessTrack(tracks[i], request, &profile, ProcessorChain()).audio;
                });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        EngineRequest request;
        // Each thread's output must match a run of the same track on its own.
        EXPECT_EQ(together[i].samples,
                  ProcessTrack(tracks[i], request, &profile, ProcessorChain()).audio.samples);
    }
}

TEST(FullRun, AnAddonsExceptionPassesThroughUnchangedUnlessMemoryRanOut)
{
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    std::vector<ProbeProcessor::Call> calls;
    // fault is a pointer to one of the probe's setters, applied before the probe is filed at
    // ChainStereoImage.
    const auto chainWith = [&](ProbeProcessor& (ProbeProcessor::*fault)())
    {
        ProcessorChain chain;
        auto probe = std::make_unique<ProbeProcessor>(ChainStereoImage, &calls);
        ((*probe).*fault)();
        chain.buckets[ChainStereoImage].push_back(std::move(probe));
        return chain;
    };
    EngineRequest request;
    const ProcessorChain throwing = chainWith(&ProbeProcessor::Throws);
    // The add-on's own logic_error reaches the caller as it was thrown.
    EXPECT_THROW(ProcessTrack(ShortTrack(), request, &profile, throwing), std::logic_error);
    const ProcessorChain starving = chainWith(&ProbeProcessor::RunsOutOfMemory);
    // A std::bad_alloc from the add-on comes back as a runtime error with this text.
    EXPECT_EQ(RunErrorOf([&] { ProcessTrack(ShortTrack(), request, &profile, starving); }),
              "Not enough memory to process this track");
}

TEST(FullRun, OldProfileWithoutLoudnessRunsWithoutALoudnessGain)
{
    ReferenceProfile profile = BuildSyntheticDefaultProfile();
    // Version 3 without loudness data: the run warns about the metadata, and the later add-ons see
    // no loudness target.
    profile.version = 3;
    profile.hasIntegratedLufs = false;
    profile.hasShortTermDistribution = false;
    EngineRequest request;
    request.logDetail = 1;
    const ProbedRun run = RunWithProbe(profile, request, ChainPostMatchTone);

    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_FALSE(run.calls[0].context.hasIntegratedLufs);
    EXPECT_FALSE(run.calls[0].context.hasLoudnessRange);
    const std::vector<std::string>& lines = run.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Reference profile warning: profile uses older metadata version"),
              lines.end());
    // 0.89 is the profile's true peak of 0.8913 written to two places.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Stage 4 target ceiling 0.89"), lines.end())
        << "without a loudness target the ceiling line carries no loudness figures";
}

TEST(FullRun, LoudnessStrengthZeroKeepsTheLevelAndTheRunsCeiling)
{
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    EngineRequest request;
    request.logDetail = 1;
    // At strength zero, the add-on before the limiter sees the run's own ceiling, not the one from
    // the profile's true peak.
    request.settings.stage4LoudnessStrength = 0.0;
    const ProbedRun run = RunWithProbe(profile, request, ChainPreLimiter);

    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_EQ(run.calls[0].context.ceiling, kDefaultCeiling);
    bool sawCeilingLine = false;
    for (const std::string& line : run.lines)
    {
        // rfind at position 0 is a prefix test.
        if (line.rfind("Stage 4 target ceiling 1.00, current LUFS ", 0) == 0)
        {
            sawCeilingLine = true;
            EXPECT_NE(line.find("applied loudness gain 0.00 dB"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(sawCeilingLine);
}

TEST(FullRun, LimiterModesAndTheirOversampleFactors)
{
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    const AudioBuffer track = ShortTrack();
    const auto run = [&](int mode, int oversample)
    {
        EngineRequest request;
        request.settings.limiterMode = mode;
        request.settings.limiterOversample = oversample;
        return ProcessTrack(track, request, &profile, ProcessorChain()).audio;
    };

    // Mode 7 is unknown and gives the same samples as mode 0.
    EXPECT_EQ(run(7, 1).samples, run(0, 1).samples) << "an unknown mode is the standard limiter";
    // Modes 1 and 2 each refuse a factor of 3 with their own text, while mode 0 takes it.
    EXPECT_EQ(RunErrorOf([&] { run(1, 3); }),
              "True-peak limiter oversample factor must be 1, 2, or 4");
    EXPECT_EQ(RunErrorOf([&] { run(2, 3); }),
              "Lookahead limiter oversample factor must be 1, 2, or 4");
    EXPECT_EQ(RunErrorOf([&] { run(0, 3); }), "") << "the standard limiter ignores the factor";
}

TEST(FullRun, InvalidSamplesAreRefusedWhereverTheyStand)
{
    // Pieces of 0.5 s leave the last frame of 72001 outside every piece.
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    struct Case
    {
        const char* name;
        int rate;
        size_t frame;
        double value;
        std::string error;
    };
    // The times are frame / rate: 30000 / 48000 = 0.625 s, 20000 / 44100 ≈ 0.454 s and 72000 /
    // 44100 ≈ 1.633 s. 1e300 is finite, but its square overflows.
    const Case cases[] = {
        {"NaN inside a piece", 48000, 30000, NAN,
         "Audio contains invalid samples (the first at 0.625 s)"},
        {"NaN in the frame no piece holds", 48000, 72000, NAN,
         "Audio contains invalid samples (the first at 1.500 s)"},
        {"infinity in the first frame", 48000, 0, INFINITY,
         "Audio contains invalid samples (the first at 0.000 s)"},
        // At the input's own rate: the resampler's kernel spreads the NaN
        // over the frames before it.
        {"NaN before resampling", 44100, 20000, NAN,
         "Audio contains invalid samples (the first at 0.454 s)"},
        {"infinity in the last frame before resampling", 44100, 72000, -INFINITY,
         "Audio contains invalid samples (the first at 1.633 s)"},
        {"a square that overflows before resampling", 44100, 44100, 1e300,
         "Audio contains invalid samples (the first at 1.000 s)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioBuffer track = ShortTrack(c.rate);
        // The track is padded to 72001 frames with 0.05. At 44.1 kHz the padding starts at frame
        // 66150.
        track.samples.resize(2 * 72001, 0.05);
        // The value goes into the second sample of the frame's interleaved pair.
        track.samples[2 * c.frame + 1] = c.value;
        EngineRequest request;
        request.settings.maxPieceSeconds = 0.5;
        const std::string error =
            RunErrorOf([&] { ProcessTrack(track, request, &profile, ProcessorChain()); });
        // Only the start is compared, since the message may go on past it.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

TEST(FullRun, ComposesItsDiagnosticLines)
{
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    const auto linesOf = [&](int logDetail, int limiterMode)
    {
        std::vector<std::string> lines;
        EngineRequest request;
        request.logDetail = logDetail;
        request.settings.limiterMode = limiterMode;
        request.settings.psychoacoustic = true;
        request.settings.adaptiveStrength = true;
        ProcessTrack(ShortTrack(44100), request, &profile, ProcessorChain(),
                     [&lines](const std::string& line) { lines.push_back(line); });
        return lines;
    };
    // Numbers vary with the signal; compare up to the first figure.
    const auto prefixes = [](const std::vector<std::string>& lines)
    {
        std::vector<std::string> result;
        for (const std::string& line : lines)
        {
            // The search starts at index 8, so figures within a line's first eight characters
            // stay. stage1 and Stage 4 keep their digits, and lines with no figures stay whole.
            result.push_back(line.substr(0, line.find_first_of("-0123456789", 8)));
        }
        return result;
    };

    EXPECT_EQ(prefixes(linesOf(0, 0)),
              (std::vector<std::string>{"Resampling input to internal sample rate...",
                                        "Using loaded reference profile...", "stage1", "stage2",
                                        "Adaptive strength: spectral distance ", "stage3", "stage4",
                                        "Stage 4 limiter mode: standard"}));

    // At detail 1 with the true-peak limiter, the ceiling, mode and result lines are the last
    // three of ten.
    const std::vector<std::string> detailed = linesOf(1, 1);
    ASSERT_EQ(detailed.size(), 10u);
    EXPECT_EQ(detailed[7].rfind("Stage 4 target ceiling 0.89, current LUFS ", 0), 0u)
        << detailed[7];
    EXPECT_NE(detailed[7].find(", target LUFS -9.00, applied loudness gain "), std::string::npos)
        << detailed[7];
    EXPECT_EQ(detailed[8], "Stage 4 limiter mode: true-peak");
    EXPECT_EQ(detailed[9].rfind("Stage 4 result peak 0.89, final LUFS ", 0), 0u) << detailed[9];
    EXPECT_EQ(linesOf(0, 2).back(), "Stage 4 limiter mode: lookahead true-peak");
}

TEST(FullRun, SaysWhenTheFileWasShorterThanItsHeader)
{
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    const auto linesOf = [&](const AudioBuffer& track)
    {
        std::vector<std::string> lines;
        EngineRequest request;
        ProcessTrack(track, request, &profile, ProcessorChain(),
                     [&lines](const std::string& line) { lines.push_back(line); });
        return lines;
    };
    AudioBuffer track = ShortTrack(48000, 1.5);
    // The pair is the header's length, 20 times the frames, and the frames read. 72000 · 20 =
    // 1440000 frames is 30.0 s at 48 kHz.
    track.sourceLength = {track.FrameCount() * 20, track.FrameCount()};
    const std::vector<std::string> lines = linesOf(track);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "File ended early: read 1.5 s of 30.0 s");

    // With equal lengths the file was read in full, so no line may say it ended early.
    track.sourceLength = {track.FrameCount(), track.FrameCount()};
    for (const std::string& line : linesOf(track))
    {
        EXPECT_EQ(line.find("ended early"), std::string::npos) << line;
    }
}

// A 30-second mix with a quiet verse and a loud chorus, mastered against the
// synthetic default profile.
TEST(FullRun, MastersAMixToTheDefaultProfile)
{
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    for (int inputRate : {48000, 44100})
    {
        SCOPED_TRACE(inputRate);
        AudioBuffer track = StereoPinkNoise(inputRate, 30.0, 0.05, 11);
        // The second half, the chorus, is made three times louder on both channels of each
        // interleaved frame.
        for (size_t i = track.FrameCount() / 2; i < track.FrameCount(); ++i)
        {
            track.samples[2 * i] *= 3.0;
            track.samples[2 * i + 1] *= 3.0;
        }
        EngineRequest request;
        const AudioBuffer result = ProcessTrack(track, request, &profile, ProcessorChain()).audio;

        EXPECT_EQ(result.sampleRate, 48000);
        // The tolerance is one frame at 44.1 kHz.
        EXPECT_NEAR(static_cast<double>(result.FrameCount()) / 48000.0, 30.0, 1.0 / 44100.0)
            << "the track kept its duration";
        ASSERT_TRUE(AllFinite(result));
        // This is the same stage-4 ceiling the run derives from the default ceiling and the
        // profile's true peak.
        const double ceiling = ComputeStage4Ceiling(kDefaultCeiling, profile.truePeak, 1.0, 1e-6);
        // Within rounding: the limiter's gain is ceiling / peak, and a sample times
        // that gain may land one step of the last bit above the ceiling.
        EXPECT_LE(BufferPeak(result), ceiling * (1.0 + 1e-15))
            << "the standard limiter holds the sample peak; over by "
            << BufferPeak(result) / ceiling - 1.0;
        const LoudnessStats loudness = MeasureLoudness(result);
        ASSERT_TRUE(loudness.hasIntegratedLufs);
        // The standard limiter runs after the loudness move and takes its share:
        // about 1.4 LU here, where the default (drawn relative to music, which
        // is far darker than pink noise) lifts the lows against the highs.
        EXPECT_NEAR(loudness.integratedLufs, profile.integratedLufs, 1.5)
            << "the master missed the reference loudness";
        // Printed in gtest's own style for a reader; nothing checks it.
        std::cout << "[          ] " << inputRate << " Hz input: " << loudness.integratedLufs
                  << " LUFS (target " << profile.integratedLufs << "), peak "
                  << 20.0 * std::log10(BufferPeak(result)) << " dBFS\n";
    }
}
