/*
 * Tests the loudness normaliser on pink noise that NoiseAt scales to a known integrated loudness,
 * checking both the result it reports and the samples it leaves. Options fixes the tolerance and
 * ceiling, and each test passes its own target, limiter mode and pass count. Limiters handed in as
 * BufferLimiter lambdas drive the pass loop with known losses or failures. Progress callbacks that
 * throw check that cancelling leaves a copy untouched, and that in place it stops where the
 * throwing report found it. libebur128, through MeasureWithOracle, judges true peaks, including
 * those of WAV and FLAC files written and read back.
 */
#include "engine/loudness/loudness_normalizer.h"

#include "engine/decibels.h"
#include "engine/io/audio_file_reader.h"
#include "engine/io/audio_file_writer.h"
#include "engine/loudness/loudness.h"
#include "loudness_fixtures.h"
#include "tests/engine/report_bound.h"
#include "tests/support/progress_watch.h"
#include "tests/support/temp_dir.h"
#include "tests/support/signals.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

using namespace loudness_fixtures;

namespace
{

// Silent or too-short buffers give no integrated reading, so they come back as -infinity instead
// of whatever the stats field holds.
double Integrated(const AudioBuffer& buffer)
{
    const LoudnessStats stats = MeasureLoudness(buffer);
    return stats.hasIntegratedLufs ? stats.integratedLufs : -kInf;
}

// Pink noise scaled to read exactly the given loudness.
AudioBuffer NoiseAt(double lufs, double seconds = 8.0)
{
    AudioBuffer buffer = StereoPinkNoise(48000, seconds, 0.05, 3);
    // The gain is the shortfall in dB. A buffer measured at -23.4 LUFS and wanted at -20 gets +3.4
    // dB, which moves the integrated reading by the same 3.4 dB because every gated block shifts
    // alike.
    const double gain = DbToGain(lufs - Integrated(buffer));
    for (double& sample : buffer.samples)
    {
        sample *= gain;
    }
    return buffer;
}

// Compares bit patterns, so NaN samples count as unchanged too.
bool SameSamples(const AudioBuffer& a, const AudioBuffer& b)
{
    // Two empty buffers are equal without memcmp reading their data pointers.
    return a.samples.size() == b.samples.size() &&
           (a.samples.empty() || std::memcmp(a.samples.data(), b.samples.data(),
                                             a.samples.size() * sizeof(double)) == 0);
}

// Every test shares a 0.5 LU tolerance and a -1 dBTP ceiling. limitToTarget is an int flag that
// these tests set to 0 or 1.
LoudnessNormalizeOptions Options(double targetLufs, int limitToTarget, int maxPasses = 3)
{
    LoudnessNormalizeOptions options;
    options.targetLufs = targetLufs;
    options.toleranceLu = 0.5;
    options.ceilingDbtp = -1.0;
    options.limitToTarget = limitToTarget;
    options.maxPasses = maxPasses;
    return options;
}

TEST(NormalizeLoudness, WithinToleranceChangesNothing)
{
    AudioBuffer buffer = NoiseAt(-14.2);
    // A true peak at least 1 dB under the ceiling gives neither mode a reason to limit, so both
    // must leave the samples alone.
    ASSERT_LT(MeasureWithOracle(buffer).truePeakDbtp, -1.0 - 1.0)
        << "the fixture should be within the ceiling";
    const AudioBuffer original = buffer;
    for (int limitToTarget : {0, 1})
    {
        const LoudnessNormalizeResult result =
            NormalizeLoudnessToTarget(buffer, Options(-14.0, limitToTarget));
        EXPECT_TRUE(SameSamples(buffer, original));
        EXPECT_FALSE(result.gainApplied);
        EXPECT_TRUE(result.withinTolerance);
        // -14.2 is 0.2 LU from -14, inside the 0.5 LU tolerance, so no pass runs at all.
        EXPECT_EQ(result.passes, 0);
        EXPECT_NEAR(result.lufsBefore, -14.2, 1e-9);
        EXPECT_EQ(result.lufsAfter, result.lufsBefore);
        EXPECT_EQ(result.gainDb, 0.0);
        EXPECT_DOUBLE_EQ(result.peakDbAfter, SamplePeakDb(original));
    }
}

TEST(NormalizeLoudness, AdjustGainScalesEverySampleOnce)
{
    AudioBuffer buffer = NoiseAt(-20.0);
    // An extra meter series lets the test see that the normaliser keeps every field except the
    // samples.
    buffer.meterSeries.push_back({"stage4.gain_reduction_db", 10.0, {1.0f, 2.0f}});
    const AudioBuffer original = buffer;

    const LoudnessNormalizeResult result = NormalizeLoudnessToTarget(buffer, Options(-14.0, 0));
    EXPECT_TRUE(result.gainApplied);
    EXPECT_EQ(result.passes, 1);
    // -14 - (-20) = 6 dB, and with no limiter one multiply lands exactly on the target.
    EXPECT_NEAR(result.gainDb, 6.0, 1e-9);
    EXPECT_NEAR(result.lufsAfter, -14.0, 1e-6) << "normalised track missed its target";
    EXPECT_TRUE(result.withinTolerance);
    EXPECT_NEAR(result.peakDbAfter, SamplePeakDb(original) + 6.0, 1e-9);
    const double gain = DbToGain(result.gainDb);
    for (size_t i = 0; i < buffer.samples.size(); ++i)
    {
        // Every sample must equal its original times one gain, which rules out a second gain pass
        // or any rounding step.
        ASSERT_DOUBLE_EQ(buffer.samples[i], original.samples[i] * gain) << "sample " << i;
    }
    EXPECT_EQ(buffer.sampleRate, original.sampleRate);
    EXPECT_EQ(buffer.meterSeries.size(), 1u) << "only the samples may change";
}

// The pass loop with limiters of known behaviour: each takes a fixed number of
// dB off the loudness on some of its calls, as limiting a louder track does.
struct PassCase
{
    const char* name;
    // Once the calls run past the list, every later call takes the last loss.
    std::vector<double> lossDbPerCall; // the last entry repeats
    int maxPasses;
    int expectedPasses;
    int expectedLimiterCalls;
    double expectedGainDb;
    double expectedLufsAfter;
    bool expectedWithin;
};

TEST(NormalizeLoudness, LimitToTargetPasses)
{
    // Each pass adds the current shortfall to the gain, then limits and measures. With a steady 1
    // dB loss, the totals go 6, 7 and 8 dB and each ends at -15, so three passes end outside
    // tolerance. A pass that finds the track within tolerance counts without calling the limiter:
    // the 0.3 dB case ends at -14.3 after one call and two passes. With maxPasses 1, the single
    // limited result is still judged.
    const PassCase cases[] = {
        {"second pass finds the track within tolerance", {0.3}, 3, 2, 1, 6.0, -14.3, true},
        {"limiter that costs nothing", {0.0}, 3, 2, 1, 6.0, -14.0, true},
        {"losses until the last pass", {1.0}, 3, 3, 3, 8.0, -15.0, false},
        {"one loss, then a clean pass", {1.0, 0.0}, 3, 3, 2, 7.0, -14.0, true},
        {"maxPasses 0 acts as 1", {1.0}, 0, 1, 1, 6.0, -15.0, false},
        {"negative maxPasses acts as 1", {1.0}, -4, 1, 1, 6.0, -15.0, false},
        {"maxPasses 1 still judges the result", {0.4}, 1, 1, 1, 6.0, -14.4, true},
    };
    for (const PassCase& c : cases)
    {
        AudioBuffer buffer = NoiseAt(-20.0);
        int calls = 0;
        const BufferLimiter limiter = [&](const AudioBuffer& input)
        {
            // The clamp makes the last entry repeat, and calls counts every invocation for the
            // check below.
            const size_t index = std::min<size_t>(calls, c.lossDbPerCall.size() - 1);
            ++calls;
            AudioBuffer output = input;
            for (double& sample : output.samples)
            {
                sample *= DbToGain(-c.lossDbPerCall[index]);
            }
            return output;
        };
        const LoudnessNormalizeResult result =
            NormalizeLoudnessToTarget(buffer, Options(-14.0, 1, c.maxPasses), limiter);
        EXPECT_EQ(result.passes, c.expectedPasses) << c.name;
        EXPECT_EQ(calls, c.expectedLimiterCalls) << c.name;
        EXPECT_NEAR(result.gainDb, c.expectedGainDb, 1e-6) << c.name;
        EXPECT_NEAR(result.lufsAfter, c.expectedLufsAfter, 1e-6) << c.name;
        EXPECT_NEAR(Integrated(buffer), c.expectedLufsAfter, 1e-6) << c.name;
        EXPECT_EQ(result.withinTolerance, c.expectedWithin) << c.name;
        EXPECT_TRUE(result.gainApplied) << c.name;
        EXPECT_NEAR(result.lufsBefore, -20.0, 1e-9) << c.name;
        // peakDbAfter is the sample peak of the buffer as finally left.
        EXPECT_DOUBLE_EQ(result.peakDbAfter, SamplePeakDb(buffer)) << c.name;
    }
}

TEST(NormalizeLoudness, FailingLimiterLeavesTheTrackAsItWas)
{
    const AudioBuffer original = NoiseAt(-20.0);
    // One limiter throws, as the oversampler does on bad input. The other returns one stereo frame
    // short, which the normaliser must answer with a logic_error.
    const BufferLimiter throwing = [](const AudioBuffer&) -> AudioBuffer
    { throw std::runtime_error("Oversampler requires interleaved stereo input"); };
    const BufferLimiter shortening = [](const AudioBuffer& input)
    {
        AudioBuffer output = input;
        output.samples.resize(output.samples.size() - 2);
        return output;
    };

    AudioBuffer buffer = original;
    EXPECT_THROW(NormalizeLoudnessToTarget(buffer, Options(-14.0, 1), throwing),
                 std::runtime_error);
    // Gain is applied before the limiter runs, so the buffer matches the original only if the
    // failed pass is undone.
    EXPECT_TRUE(SameSamples(buffer, original)) << "a failed pass must not leave the gain applied";
    EXPECT_THROW(NormalizeLoudnessToTarget(buffer, Options(-14.0, 1), shortening),
                 std::logic_error);
    EXPECT_TRUE(SameSamples(buffer, original)) << "a short limiter output must not be taken";
}

// The export cancels through the progress. Each step reports within the
// tests' bound of frames, the share moving on from pass to pass, and on a
// copy a throw from any report leaves the track as it was.
TEST(NormalizeLoudness, EveryStepReportsAndAThrowFromAnyReportLeavesTheTrack)
{
    const AudioBuffer original = NoiseAt(-20.0);
    const BufferLimiter lossy = [](const AudioBuffer& input)
    {
        AudioBuffer output = input;
        for (double& sample : output.samples)
        {
            sample *= DbToGain(-1.0);
        }
        return output;
    };
    struct Case
    {
        const char* name;
        int limitToTarget;
        size_t steps; // each a run over the track
    };
    // With a 1 dB loss on every call, all three passes run. That makes one measurement, three
    // times gain plus measurement, and one peak: 1 + 6 + 1 = 8 runs. Plain gain has 4.
    const Case cases[] = {
        {"plain gain: measurement, gain, measurement, peak", 0, 4},
        {"three limiter passes: measurement, then each pass's gain and measurement, peak", 1, 8},
    };
    for (const Case& c : cases)
    {
        LoudnessNormalizeOptions options = Options(-14.0, c.limitToTarget, 3);
        std::vector<double> fractions;
        options.progress = [&fractions](double fraction) { fractions.push_back(fraction); };
        AudioBuffer buffer = original;
        NormalizeLoudnessToTarget(buffer, options, lossy);
        // There must be at least as many reports as FewestReports gives for that many runs over
        // the track's frames, and the fractions must rise from within 0 to 1.
        EXPECT_GE(fractions.size(), FewestReports(c.steps, original.FrameCount())) << c.name;
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()) &&
                    fractions.front() >= 0.0 && fractions.back() <= 1.0)
            << c.name;

        // Every fifth report, so that each step's reports are among them.
        for (size_t stopAt = 1; stopAt <= fractions.size(); stopAt += 5)
        {
            size_t reports = 0;
            // Only the stopAt-th report throws, so each run cancels at a different point of the
            // first run's sequence.
            options.progress = [&reports, stopAt](double)
            {
                if (++reports == stopAt)
                {
                    throw std::runtime_error("Processing cancelled");
                }
            };
            buffer = original;
            EXPECT_THROW(NormalizeLoudnessToTarget(buffer, options, lossy), std::runtime_error);
            // The count equal to stopAt shows that the throw left the normaliser at once, with no
            // further report.
            EXPECT_EQ(reports, stopAt) << c.name;
            EXPECT_TRUE(SameSamples(buffer, original)) << c.name << ", stopped at " << stopAt;
        }
    }
}

// With the look-ahead limiter: in place the track comes out as unreported, no
// report is further than the tests' bound of changed frames from the one
// before, and a throw from a report leaves the track part-way, as that report
// found it; on a copy, the same reports and the same throw leave the track as
// it was.
TEST(NormalizeLoudness, WithTheLimiterReportsThroughEveryPassAndStopsWhereAReportThrows)
{
    // A hot target: limiting keeps costing the loudness that gain brings.
    const AudioBuffer original = NoiseAt(-20.0, 3.0);
    // From -20 to -8 LUFS under a -0.3 dBTP ceiling means 12 dB of gain, which the limiter keeps
    // paying for, so more than one pass is needed.
    LoudnessNormalizeOptions options = Options(-8.0, 1, 3);
    options.ceilingDbtp = -0.3;
    AudioBuffer unreported = original;
    // This run has no progress callback and is the reference the reported run must match bit for
    // bit.
    const LoudnessNormalizeResult expected = NormalizeLoudnessInPlace(unreported, options);
    ASSERT_GE(expected.passes, 2) << "the fixture should take more than one pass";

    AudioBuffer buffer = original;
    ProgressWatch watch(buffer);
    options.progress = watch.Progress();
    const LoudnessNormalizeResult result = NormalizeLoudnessInPlace(buffer, options);
    watch.Look();
    EXPECT_TRUE(SameSamples(buffer, unreported)) << "reporting changed the track";
    EXPECT_EQ(result.passes, expected.passes);
    EXPECT_EQ(result.gainDb, expected.gainDb);
    EXPECT_EQ(result.lufsAfter, expected.lufsAfter);
    EXPECT_TRUE(watch.Ascending());
    EXPECT_LE(watch.MostFramesChangedBetweenReports(), kReportBoundFrames);

    const size_t reports = watch.Fractions().size();
    // Cancelling is tried at the second report, the middle one and the last one.
    for (const size_t cancelAt : {size_t{2}, reports / 2, reports})
    {
        buffer = original;
        ProgressWatch cancelling(buffer, cancelAt);
        options.progress = cancelling.Progress();
        EXPECT_THROW(NormalizeLoudnessInPlace(buffer, options), std::runtime_error);
        // In place, the buffer is left as the throwing report saw it, so no frame may change after
        // that report.
        EXPECT_EQ(cancelling.FramesChanged(), 0u)
            << "the normaliser went on after report " << cancelAt << " of " << reports;

        buffer = original;
        size_t reportsOnCopy = 0;
        options.progress = [&reportsOnCopy, cancelAt](double)
        {
            if (++reportsOnCopy == cancelAt)
            {
                throw std::runtime_error("Processing cancelled");
            }
        };
        // NormalizeLoudnessToTarget works on a copy, so the same throw must leave the caller's
        // buffer as it was.
        EXPECT_THROW(NormalizeLoudnessToTarget(buffer, options), std::runtime_error);
        EXPECT_EQ(reportsOnCopy, cancelAt);
        EXPECT_TRUE(SameSamples(buffer, original)) << "on a copy, stopped at report " << cancelAt;
    }
}

TEST(NormalizeLoudness, UnmeasurableAudioIsLeftAlone)
{
    struct Case
    {
        const char* name;
        AudioBuffer buffer;
        double expectedLufsBefore;
    };
    // Audible noise with a sample rate of 0 cannot be measured at all.
    AudioBuffer rateZero = NoiseAt(-20.0, 1.0);
    rateZero.sampleRate = 0;
    // Signals that are measured but give no integrated value report -infinity. The empty buffer
    // and the rate-0 buffer report 0.
    const Case cases[] = {
        {"digital silence", StereoSine(1000.0, 48000, 5.0, 0.0), -kInf},
        {"shorter than 400 ms", StereoSine(1000.0, 48000, 0.3, 0.5), -kInf},
        {"one frame", AudioBuffer{48000, {0.5, -0.5}, {}, {}, {}, {}}, -kInf},
        {"empty", AudioBuffer{48000, {}, {}, {}, {}, {}}, 0.0},
        {"rate 0", rateZero, 0.0},
    };
    for (const Case& c : cases)
    {
        for (int limitToTarget : {0, 1})
        {
            AudioBuffer buffer = c.buffer;
            const LoudnessNormalizeResult result =
                NormalizeLoudnessToTarget(buffer, Options(-14.0, limitToTarget));
            EXPECT_TRUE(SameSamples(buffer, c.buffer)) << c.name;
            EXPECT_FALSE(result.gainApplied) << c.name;
            // An untouched track that could not be measured is not called within tolerance.
            EXPECT_FALSE(result.withinTolerance) << c.name;
            EXPECT_EQ(result.passes, 0) << c.name;
            EXPECT_EQ(result.lufsBefore, c.expectedLufsBefore) << c.name;
            EXPECT_EQ(result.lufsAfter, c.expectedLufsBefore) << c.name;
        }
    }
}

TEST(NormalizeLoudness, RefusesWhatItCannotHonour)
{
    struct Case
    {
        const char* name;
        LoudnessNormalizeOptions options;
        bool nonFiniteSample;
    };
    const auto with = [](double target, int limit, double tolerance, double ceiling)
    {
        LoudnessNormalizeOptions options = Options(target, limit);
        options.toleranceLu = tolerance;
        options.ceilingDbtp = ceiling;
        return options;
    };
    // Each case must throw invalid_argument before touching a sample, in both modes where listed.
    const Case cases[] = {
        {"target +20 LUFS", with(20.0, 1, 0.5, -1.0), false},
        {"target +20 LUFS, plain gain", with(20.0, 0, 0.5, -1.0), false},
        {"target NaN", with(kNaN, 0, 0.5, -1.0), false},
        {"target -infinity", with(-kInf, 0, 0.5, -1.0), false},
        {"tolerance NaN", with(-14.0, 1, kNaN, -1.0), false},
        {"negative tolerance", with(-14.0, 0, -0.5, -1.0), false},
        {"ceiling NaN with the limiter", with(-14.0, 1, 0.5, kNaN), false},
        {"ceiling above full scale with the limiter", with(-14.0, 1, 0.5, 3.0), false},
        {"NaN sample", with(-14.0, 0, 0.5, -1.0), true},
        {"NaN sample with the limiter", with(-14.0, 1, 0.5, -1.0), true},
    };
    for (const Case& c : cases)
    {
        AudioBuffer buffer = NoiseAt(-20.0);
        if (c.nonFiniteSample)
        {
            // Frame 500 gets NaN on the left and -infinity on the right, so both kinds of
            // non-finite sample are present.
            buffer.samples[1000] = kNaN;
            buffer.samples[1001] = -kInf;
        }
        const AudioBuffer original = buffer;
        EXPECT_THROW(NormalizeLoudnessToTarget(buffer, c.options), std::invalid_argument) << c.name;
        EXPECT_TRUE(SameSamples(buffer, original)) << c.name;
    }

    // The ceiling only matters to the limiter.
    AudioBuffer buffer = NoiseAt(-20.0);
    // With limitToTarget 0 the ceiling is never read, so even NaN is accepted.
    EXPECT_NO_THROW(NormalizeLoudnessToTarget(buffer, with(-14.0, 0, 0.5, kNaN)));
}

TEST(NormalizeLoudness, LimitToTargetHoldsTheTruePeakCeiling)
{
    // Pink noise with a 10 dB hit every quarter second: raised to -14 LUFS by gain
    // alone its hits would go over -1 dBTP, so the limiter has to work.
    AudioBuffer buffer = NoiseAt(-24.0, 20.0);
    for (size_t i = 0; i < buffer.FrameCount(); ++i)
    {
        if (i % 12000 < 480)
        {
            buffer.samples[2 * i] *= 3.0;
            buffer.samples[2 * i + 1] *= 3.0;
        }
    }
    const double before = Integrated(buffer);
    // The fixture's true peak plus the plain gain must exceed 0 dBTP, well over the -1 dBTP
    // ceiling, so the limiter has work to do.
    ASSERT_GT(MeasureWithOracle(buffer).truePeakDbtp + (-14.0 - before), 0.0)
        << "the fixture should need limiting";

    LoudnessNormalizeResult result;
    try
    {
        result = NormalizeLoudnessToTarget(buffer, Options(-14.0, 1));
    }
    catch (const std::logic_error& error)
    {
        // Only this exact message means a build without the limiter; any other logic_error is
        // rethrown and fails the test.
        if (std::string(error.what()) == "Lookahead limiter is not available in this build")
        {
            GTEST_SKIP() << "the look-ahead limiter is not built yet";
        }
        throw;
    }
    EXPECT_TRUE(result.withinTolerance);
    EXPECT_NEAR(Integrated(buffer), -14.0, 0.5) << "normalised track missed its target";
    EXPECT_NEAR(result.lufsAfter, Integrated(buffer), 1e-9);
    // Limiting lowers loudness, so the total gain has to exceed the plain difference from the
    // starting loudness.
    EXPECT_GT(result.gainDb, -14.0 - before) << "limiting should have cost loudness to make up";
    EXPECT_LE(MeasureWithOracle(buffer).truePeakDbtp, -1.0 + 0.1)
        << "4x true peak went over the ceiling";
    EXPECT_LE(result.passes, 3);
}

// A mastered track near the target: loud noise clipped at full scale, whose
// samples reach 0 dBFS and whose peaks between samples go well over.
AudioBuffer ClippedMasterAt(double lufs)
{
    // Clamping to ±1 takes some loudness off the noise. The extra 0.5 LU before clamping leaves it
    // near the requested level, which the tests check.
    AudioBuffer buffer = NoiseAt(lufs + 0.5, 10.0);
    for (double& sample : buffer.samples)
    {
        sample = std::clamp(sample, -1.0, 1.0);
    }
    return buffer;
}

TEST(NormalizeLoudness, ATrackWithinToleranceStillGetsItsCeilingInEveryLosslessFile)
{
    const AudioBuffer master = ClippedMasterAt(-10.1);
    const double before = Integrated(master);
    LoudnessNormalizeOptions options = Options(-10.0, 1);
    options.ceilingDbtp = -0.5;
    ASSERT_NEAR(before, -10.0, 0.5) << "the fixture should be within the tolerance";
    // The fixture is within tolerance yet more than 0.5 dB over the ceiling, so only the limiter
    // has a reason to act.
    ASSERT_GT(MeasureWithOracle(master).truePeakDbtp, options.ceilingDbtp + 0.5)
        << "the fixture should be over the ceiling";

    AudioBuffer buffer = master;
    const LoudnessNormalizeResult result = NormalizeLoudnessToTarget(buffer, options);
    EXPECT_TRUE(result.gainApplied) << "the limiter alone changed the samples";
    // gainApplied is true with 0 dB of gain: one pass that limits counts as a change even though
    // no gain is due.
    EXPECT_EQ(result.gainDb, 0.0) << "within the tolerance no gain is due";
    EXPECT_EQ(result.passes, 1);
    EXPECT_TRUE(result.withinTolerance);
    EXPECT_NEAR(result.lufsAfter, Integrated(buffer), 1e-9);
    EXPECT_NEAR(result.lufsAfter, -10.0, 0.5);

    struct Case
    {
        const char* name;
        int format;
        int bitDepth;
    };
    // By the file names, format 0 writes WAV and 1 writes FLAC, and each is tried at 16 and 24
    // bits.
    const Case cases[] = {
        {"w16.wav", 0, 16}, {"w24.wav", 0, 24}, {"f16.flac", 1, 16}, {"f24.flac", 1, 24}};
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioWriteOptions write;
        write.format = c.format;
        write.bitDepth = c.bitDepth;
        WriteAudioFile((dir / c.name).wstring(), buffer, write);
        // Reading the file back measures what quantisation left, so the ceiling must hold after
        // rounding to codes.
        const OracleReading written = MeasureWithOracle(ReadAudioFile((dir / c.name).wstring()));
        EXPECT_LE(written.truePeakDbtp, options.ceilingDbtp + 0.1)
            << "4x true peak of the file went over the ceiling";
        EXPECT_NEAR(written.integratedLufs, -10.0, 0.5);
    }
}

TEST(NormalizeLoudness, LimitingThatCostsTheToleranceIsMadeUpByGainPasses)
{
    // Hard-clipped noise just over the tolerance's lower edge, with a ceiling
    // so low that limiting alone takes it out of the tolerance.
    AudioBuffer buffer = ClippedMasterAt(-10.4);
    LoudnessNormalizeOptions options = Options(-10.0, 1);
    // A -2 dBTP ceiling on clipped noise costs enough loudness to push it under -10.5 LUFS, so the
    // later passes must add gain.
    options.ceilingDbtp = -2.0;
    ASSERT_NEAR(Integrated(buffer), -10.0, 0.5);

    const LoudnessNormalizeResult result = NormalizeLoudnessToTarget(buffer, options);
    EXPECT_TRUE(result.gainApplied);
    // More than one pass shows that the loss from limiting was made up by gain and then measured
    // again.
    EXPECT_GT(result.passes, 1);
    EXPECT_TRUE(result.withinTolerance);
    EXPECT_NEAR(Integrated(buffer), -10.0, 0.5);
    EXPECT_LE(MeasureWithOracle(buffer).truePeakDbtp, options.ceilingDbtp + 0.1);
}

} // namespace
