/*
 * Checks the loudness meter from its helpers up to MeasureLoudness. The helpers are the squared
 * running sums and block energies that gating blocks come from, the interpolated percentile behind
 * the short-term distribution, and the sample peak. MeasureLoudness runs on tones and noise whose
 * integrated level, percentiles and range are known in advance. Inputs with no measurable loudness
 * must leave every figure at zero with both flags false. The reporting run must give the same
 * figures as one LoudnessMeter fed everything at once, and other signals are held against
 * libebur128.
 */
#include "engine/loudness/loudness.h"

#include "loudness_fixtures.h"
#include "tests/engine/report_bound.h"
#include "tests/support/signals.h"
#include "tests/support/special_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace loudness_fixtures;

namespace
{

// Checks every field for the no-result state: both flags false and the level, each percentile and
// the range at exactly 0. The label goes on each failure so a case table shows which input failed.
void ExpectNothingMeasured(const LoudnessStats& stats, const std::string& what)
{
    EXPECT_FALSE(stats.hasIntegratedLufs) << what;
    EXPECT_EQ(stats.integratedLufs, 0.0) << what;
    EXPECT_FALSE(stats.hasShortTermDistribution) << what;
    for (double percentile : stats.shortTermLufsPercentiles)
    {
        EXPECT_EQ(percentile, 0.0) << what;
    }
    EXPECT_EQ(stats.loudnessRange, 0.0) << what;
}

TEST(LoudnessHelpers, RunningSumsAndBlockEnergies)
{
    // Prefix sums of squares with a leading 0, one entry longer than the input: 0, 1, 1+4=5,
    // 5+9=14, 14+1=15. An empty input still yields the single 0, so a block's energy is a
    // difference of two entries.
    const std::vector<double> left = CumulativeSquares(std::vector<double>{1.0, -2.0, 3.0, 1.0});
    EXPECT_EQ(left, (std::vector<double>{0.0, 1.0, 5.0, 14.0, 15.0}));
    EXPECT_EQ(CumulativeSquares(std::vector<double>{}), std::vector<double>{0.0});

    const std::vector<double> right = CumulativeSquares(std::vector<double>{2.0, 0.0, 0.0, 2.0});
    // Blocks of 2 frames every frame: (1+4)/2 + 0.5 (4+0)/2, (4+9)/2 + 0, (9+1)/2 + 0.5 (0+4)/2.
    EXPECT_EQ(BlockMeanSquares(left, right, {1.0, 0.5}, 4, 2, 1),
              (std::vector<double>{3.5, 6.5, 6.0}));
    // A hop larger than what is left ends the blocks; a block longer than the track gives none.
    EXPECT_EQ(BlockMeanSquares(left, right, {1.0, 1.0}, 4, 3, 2),
              (std::vector<double>{14.0 / 3 + 4.0 / 3}));
    // A 5-frame block on a 4-frame track fits nowhere, and a block length or hop of 0 gives no
    // blocks at all.
    EXPECT_TRUE(BlockMeanSquares(left, right, {1.0, 1.0}, 4, 5, 1).empty());
    EXPECT_TRUE(BlockMeanSquares(left, right, {1.0, 1.0}, 4, 0, 1).empty());
    EXPECT_TRUE(BlockMeanSquares(left, right, {1.0, 1.0}, 4, 2, 0).empty());
    // A frame count beyond the sums given is not read past.
    EXPECT_EQ(BlockMeanSquares(left, right, {1.0, 1.0}, 1000, 4, 4).size(), 1u);
}

TEST(LoudnessHelpers, InterpolatedPercentile)
{
    // With one value, every p, inside or outside 0 to 1, reads that value.
    const std::vector<double> single = {-23.0};
    for (double p : {0.0, 0.1, 0.5, 1.0, -3.0, 7.0})
    {
        EXPECT_EQ(InterpolatedPercentile(single, p), -23.0) << "p = " << p;
    }
    const std::vector<double> four = {1.0, 2.0, 3.0, 5.0};
    // Interpolation runs over the position p*(n-1): 0.5*3 = 1.5 lies halfway between 2 and 3,
    // giving 2.5; 0.9*3 = 2.7 lies 0.7 of the way from 3 to 5, giving 4.4.
    EXPECT_DOUBLE_EQ(InterpolatedPercentile(four, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(InterpolatedPercentile(four, 0.9), 3.0 + 2.0 * 0.7);
    EXPECT_EQ(InterpolatedPercentile(four, -0.5), 1.0) << "p below 0 is clamped";
    EXPECT_EQ(InterpolatedPercentile(four, 1.5), 5.0) << "p above 1 is clamped";
    // A NaN p reads the first value, as p = 0 would; an empty list reads 0.
    EXPECT_EQ(InterpolatedPercentile(four, kNaN), 1.0) << "NaN p must not index out of range";
    EXPECT_EQ(InterpolatedPercentile(std::vector<double>{}, 0.5), 0.0);
}

TEST(SamplePeak, LargestMagnitudeOfBothChannels)
{
    // Samples are interleaved left, right, so the right channel here holds 0.2 and -0.5; the peak
    // takes magnitudes, and 20*log10(0.5) is -6.0206 dB. Empty and all-zero buffers read -inf, not
    // a finite floor.
    AudioBuffer buffer;
    buffer.sampleRate = 48000;
    EXPECT_EQ(SamplePeakDb(buffer), -kInf) << "empty buffer";
    buffer.samples = {0.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(SamplePeakDb(buffer), -kInf) << "digital silence";
    buffer.samples = {0.1, 0.2, -0.25, -0.5};
    EXPECT_NEAR(SamplePeakDb(buffer), -6.0206, 1e-4) << "negative peak of the right channel";
}

TEST(MeasureLoudness, FullScaleSineReadsZeroLufs)
{
    // The filter pair gains 0.691 dB at 1 kHz, which BS.1770's -0.691 calibrates away.
    const LoudnessStats stats = MeasureLoudness(StereoSine(1000.0, 48000, 10.0, 1.0));
    // A unit sine has mean square 0.5 per channel; the two channels sum to 1.0 and 10*log10(1.0)
    // is 0, so every percentile must sit on that level and the range must be 0.
    ASSERT_TRUE(stats.hasIntegratedLufs);
    EXPECT_NEAR(stats.integratedLufs, 0.0, 0.01);
    ASSERT_TRUE(stats.hasShortTermDistribution);
    for (double percentile : stats.shortTermLufsPercentiles)
    {
        EXPECT_NEAR(percentile, stats.integratedLufs, 0.01) << "a steady tone has one level";
    }
    EXPECT_NEAR(stats.loudnessRange, 0.0, 0.01);
}

TEST(MeasureLoudness, LoudnessFollowsGainExactly)
{
    // Doubling every sample multiplies each block's mean square by 4, so the level rises by
    // 10*log10(4) = 20*log10(2), about 6.02 dB; the range is a difference of levels and must not
    // move.
    const AudioBuffer noise = StereoPinkNoise(48000, 12.0, 0.05, 7);
    AudioBuffer louder = noise;
    for (double& sample : louder.samples)
    {
        sample *= 2.0;
    }
    const LoudnessStats quiet = MeasureLoudness(noise);
    const LoudnessStats loud = MeasureLoudness(louder);
    ASSERT_TRUE(quiet.hasIntegratedLufs && loud.hasIntegratedLufs);
    EXPECT_NEAR(loud.integratedLufs - quiet.integratedLufs, 20.0 * std::log10(2.0), 1e-9);
    EXPECT_NEAR(loud.loudnessRange, quiet.loudnessRange, 1e-9);
}

// A long track takes the meter a second or more: it reports from the start
// and then within the tests' bound of frames, so that a Cancel is honoured
// within it, and gives the figures of the whole signal taken at once.
TEST(MeasureLoudness, ReportsEveryRunOfFramesToTheWholeSignalsFigures)
{
    AudioBuffer track = StereoPinkNoise(48000, 9.0, 0.1, 17);
    // The resize sets the length to just over three report bounds, padding the noise with zeros or
    // cutting it, so a single report at the start cannot meet the bound.
    const size_t frames = 3 * kReportBoundFrames + 1000;
    track.samples.resize(2 * frames);
    std::vector<double> fractions;
    const LoudnessStats reported =
        MeasureLoudness(track, [&fractions](double fraction) { fractions.push_back(fraction); });
    // The reference comes from one Add of every sample; EXPECT_EQ instead of a tolerance demands
    // that feeding the meter in runs changes no bit of the result.
    LoudnessMeter whole(track.sampleRate);
    whole.Add(track.samples);
    const LoudnessStats expected = whole.Stats();
    ASSERT_TRUE(expected.hasIntegratedLufs && expected.hasShortTermDistribution);
    EXPECT_EQ(reported.integratedLufs, expected.integratedLufs);
    EXPECT_EQ(reported.shortTermLufsPercentiles, expected.shortTermLufsPercentiles);
    EXPECT_EQ(reported.loudnessRange, expected.loudnessRange);
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_LE(MostFramesBetweenReports(fractions, frames), kReportBoundFrames);
}

TEST(MeasureLoudness, InputWithoutMeasurableLoudness)
{
    struct Case
    {
        std::string what;
        AudioBuffer buffer;
    };
    // Index 48000*2*3 is the left sample of frame 144000, at 3 s, and the +1 below is the right
    // sample of that frame. One non-finite sample on either channel must void the whole
    // measurement.
    AudioBuffer nanInside = StereoSine(1000.0, 48000, 5.0, 0.5);
    nanInside.samples[48000 * 2 * 3] = kNaN; // three seconds in: blocks before it are fine
    AudioBuffer infInside = StereoSine(1000.0, 48000, 5.0, 0.5);
    infInside.samples[48000 * 2 * 3 + 1] = -kInf;
    AudioBuffer oneFrame = StereoSine(1000.0, 48000, 0.0, 0.5);
    oneFrame.samples = {0.5, 0.5};
    AudioBuffer rateZero = StereoSine(1000.0, 48000, 5.0, 0.5);
    rateZero.sampleRate = 0;

    // Below the gate, each channel's mean square is a*a/2 with a = 10^(-75/20), so the pair sums
    // to a*a and reads about -75 LUFS, under -70. 0.399 s falls short of the first 400 ms block.
    const Case cases[] = {
        {"digital silence", StereoSine(1000.0, 48000, 5.0, 0.0)},
        {"below the absolute gate", StereoSine(1000.0, 48000, 5.0, std::pow(10.0, -75.0 / 20.0))},
        {"shorter than one 400 ms block", StereoSine(1000.0, 48000, 0.399, 0.5)},
        {"one frame", oneFrame},
        {"no frames", AudioBuffer{48000, {}, {}, {}, {}, {}}},
        {"rate 0", rateZero},
        {"NaN sample", nanInside},
        {"-inf sample", infInside},
    };
    for (const Case& c : cases)
    {
        ExpectNothingMeasured(MeasureLoudness(c.buffer), c.what);
    }
}

TEST(MeasureLoudness, TrackUnderThreeSecondsHasNoDistribution)
{
    // 0.4 s holds exactly one 400 ms block, enough for an integrated level, while 2.999 s is still
    // short of the 3 s short-term window. A 0.5 sine reads 10*log10(0.25) = -6.02 LUFS.
    for (double seconds : {0.4, 1.0, 2.999})
    {
        const LoudnessStats stats = MeasureLoudness(StereoSine(1000.0, 48000, seconds, 0.5));
        EXPECT_TRUE(stats.hasIntegratedLufs) << seconds << " s";
        EXPECT_NEAR(stats.integratedLufs, -6.0206, 0.01) << seconds << " s";
        EXPECT_FALSE(stats.hasShortTermDistribution) << seconds << " s";
        EXPECT_EQ(stats.loudnessRange, 0.0) << seconds << " s";
    }
}

TEST(MeasureLoudness, RangeLeavesOutPassagesFarBelowTheIntegratedLevel)
{
    // 20 s of tone, then 20 s 30 dB quieter: the quiet second is in the short-term
    // distribution (above -70 LUFS) but outside the 20 LU window of the range.
    const LoudnessStats stats = MeasureLoudness(ToneBursts(1000.0, 48000, -10.0, -40.0, 20.0, 2));
    ASSERT_TRUE(stats.hasShortTermDistribution);
    // Index 0 reads the quiet passage and index 4 the loud one, so the distribution spans both
    // halves.
    EXPECT_NEAR(stats.shortTermLufsPercentiles[0], -40.0, 0.01);
    EXPECT_NEAR(stats.shortTermLufsPercentiles[4], -10.0, 0.01);
    EXPECT_LT(stats.loudnessRange, 3.0) << "the quiet passage widened the range";
}

// The integrated-loudness cases of the EBU's meter test set that are stereo
// 1 kHz tones: steady tones, and stepped levels that the absolute and the
// relative gate must leave out. Levels are the sine's peak in dBFS on both
// channels.
struct SteppedToneCase
{
    const char* name;
    // Consecutive steps of (sine peak in dBFS, length in seconds), played without a gap; the
    // case's expected level is met to 0.1 LU.
    std::vector<std::pair<double, double>> dbfsAndSeconds;
    double expectedLufs;
};

// Builds one full-scale sine over the summed length and scales each step's frames in place, so the
// phase runs on across step changes. A -23 dBFS step multiplies by 10^(-23/20), about 0.0708; as a
// full-scale stereo sine reads 0 LUFS, a steady step reads its dBFS as LUFS.
AudioBuffer SteppedTone(int sampleRate, const std::vector<std::pair<double, double>>& steps)
{
    double seconds = 0.0;
    for (const auto& [dbfs, length] : steps)
    {
        seconds += length;
    }
    AudioBuffer buffer = StereoSine(1000.0, sampleRate, seconds, 1.0);
    size_t frame = 0;
    for (const auto& [dbfs, length] : steps)
    {
        // The clamp keeps rounded step lengths from running past the buffer when their frames add
        // up to more than the sine holds.
        const size_t end = std::min(buffer.FrameCount(), frame + FramesIn(length, sampleRate));
        const double gain = std::pow(10.0, dbfs / 20.0);
        for (; frame < end; ++frame)
        {
            buffer.samples[2 * frame] *= gain;
            buffer.samples[2 * frame + 1] *= gain;
        }
    }
    return buffer;
}

TEST(MeasureLoudness, MeterTestSetTonesReadTheirStatedLoudness)
{
    const SteppedToneCase cases[] = {
        {"steady -23 dBFS", {{-23.0, 20.0}}, -23.0},
        {"steady -33 dBFS", {{-33.0, 20.0}}, -33.0},
        {"relative gate", {{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}}, -23.0},
        {"absolute and relative gate",
         {{-72.0, 10.0}, {-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}, {-72.0, 10.0}},
         -23.0},
        {"stepped levels", {{-26.0, 20.0}, {-20.0, 20.1}, {-26.0, 20.0}}, -23.0},
    };
    // Each case runs at both rates, so the weighting must keep its calibration at 44.1 kHz as well
    // as 48 kHz.
    for (int rate : {44100, 48000})
    {
        for (const SteppedToneCase& c : cases)
        {
            const LoudnessStats stats = MeasureLoudness(SteppedTone(rate, c.dbfsAndSeconds));
            ASSERT_TRUE(stats.hasIntegratedLufs) << c.name;
            EXPECT_NEAR(stats.integratedLufs, c.expectedLufs, 0.1) << c.name << " at " << rate;
        }
    }
}

// A multi-tone spread over the band where the weighting bends: 30 Hz to 15 kHz.
AudioBuffer MultiTone(int sampleRate, double seconds)
{
    // Ten sines of amplitude 0.05, the 30 Hz base plus nine partials, are summed sample by sample;
    // equal rate and length line the buffers up index for index, and the sum peaks at no more than
    // 0.5.
    AudioBuffer buffer = StereoSine(30.0, sampleRate, seconds, 0.05);
    const double partials[] = {61.0, 150.0, 443.0, 1210.0, 1730.0, 2600.0, 5100.0, 9300.0, 15000.0};
    for (double f : partials)
    {
        const AudioBuffer partial = StereoSine(f, sampleRate, seconds, 0.05);
        for (size_t i = 0; i < buffer.samples.size(); ++i)
        {
            buffer.samples[i] += partial.samples[i];
        }
    }
    return buffer;
}

// Our meter against libebur128, which derives the K-weighting from the same
// analogue filter: on signals whose energy spreads over the whole band the two
// read the same; gating and blocks agree.
TEST(MeasureLoudness, AgreesWithLibebur128)
{
    struct OracleCase
    {
        const char* name;
        AudioBuffer buffer;
    };
    const OracleCase cases[] = {
        {"pink noise", StereoPinkNoise(48000, 30.0, 0.1, 11)},
        {"pink noise at 44.1 kHz", StereoPinkNoise(44100, 30.0, 0.1, 12)},
        {"multi-tone", MultiTone(48000, 20.0)},
        {"multi-tone at 44.1 kHz", MultiTone(44100, 20.0)},
        {"100 Hz tone", StereoSine(100.0, 48000, 20.0, 0.5)},
        {"tone bursts at -20 and -40 dBFS", ToneBursts(1000.0, 48000, -20.0, -40.0, 10.0, 6)},
    };
    for (const OracleCase& c : cases)
    {
        const LoudnessStats ours = MeasureLoudness(c.buffer);
        const OracleReading oracle = MeasureWithOracle(c.buffer);
        ASSERT_TRUE(ours.hasIntegratedLufs) << c.name;
        // Integrated loudness must agree to 0.02 LU, the range only to 0.5 LU.
        EXPECT_NEAR(ours.integratedLufs, oracle.integratedLufs, 0.02)
            << c.name << ": integrated loudness differs from libebur128's";
        ASSERT_TRUE(ours.hasShortTermDistribution) << c.name;
        EXPECT_NEAR(ours.loudnessRange, oracle.loudnessRange, 0.5)
            << c.name << ": loudness range differs from libebur128's";
    }
}

} // namespace
