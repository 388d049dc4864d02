#include "engine/loudness/delivery_levels.h"

#include "engine/loudness/loudness.h"
#include "engine/dsp/oversampler.h"
#include "engine/stages/limiter_input.h"
#include "loudness_fixtures.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

using namespace loudness_fixtures;

namespace
{

// A sine at a quarter of the rate, an eighth of a cycle off the samples:
// every sample lies 3 dB under the wave's crest, which only an oversampled
// meter sees. Faded in and out, so that no meter reads the ringing of a
// sudden start as a peak.
AudioBuffer QuarterRateSineBetweenSamples(double amplitude)
{
    std::vector<double> sine =
        Sine(12000.0, 48000, FramesIn(3.0, 48000), amplitude, std::numbers::pi / 4.0);
    const size_t fade = FramesIn(0.05, 48000);
    for (size_t i = 0; i < fade; ++i)
    {
        const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(fade));
        sine[i] *= gain;
        sine[sine.size() - 1 - i] *= gain;
    }
    return InterleaveStereo(sine, sine, 48000);
}

TEST(DeliveryLevels, ReadLoudnessAndTheTruePeakBetweenSamplesAsAStandardMeterDoes)
{
    const AudioBuffer tone = QuarterRateSineBetweenSamples(0.9);
    ASSERT_NEAR(SamplePeakDb(tone), 20.0 * std::log10(0.9) - 3.01, 0.01)
        << "the fixture's samples should miss the crest";

    const AudioBuffer pink = StereoPinkNoise(48000, 5.0, 0.2, 17);
    for (const AudioBuffer* buffer : {&tone, &pink})
    {
        const DeliveryLevels levels = MeasureDeliveryLevels(*buffer, kDecodedFullScale);
        const OracleReading oracle = MeasureWithOracle(*buffer);
        ASSERT_TRUE(levels.hasIntegratedLufs);
        EXPECT_EQ(levels.integratedLufs, MeasureLoudness(*buffer).integratedLufs);
        EXPECT_NEAR(levels.integratedLufs, oracle.integratedLufs, 0.1);
        EXPECT_NEAR(levels.truePeakDbtp, oracle.truePeakDbtp, 0.1);
    }
    EXPECT_NEAR(MeasureDeliveryLevels(tone, kDecodedFullScale).truePeakDbtp, 20.0 * std::log10(0.9),
                0.1);
}

// What counts as cut flat is what the file holds at its extremes: a PCM
// file's largest and smallest codes (a clamp puts the overs there), a lossy
// file's decoded values at or over full scale (it holds no samples). One
// code under the top is music, at any width.
TEST(DeliveryLevels, CountTheSamplesAtTheFilesOwnFullScale)
{
    struct Case
    {
        const char* file;
        FullScale fullScale;
        std::vector<double> atExtremes;
        std::vector<double> inside;
    };
    const Case cases[] = {
        {"16-bit",
         PcmFullScale(32768.0),
         {32767.0 / 32768.0, -1.0},
         {32766.0 / 32768.0, -32767.0 / 32768.0}},
        {"24-bit",
         PcmFullScale(8388608.0),
         {8388607.0 / 8388608.0, -1.0},
         {8388606.0 / 8388608.0, -8388607.0 / 8388608.0, 32767.0 / 32768.0}},
        {"decoded",
         kDecodedFullScale,
         {1.0, -1.0, 1.2, -1.05},
         {0.99999, -0.99999, 32767.0 / 32768.0}},
    };
    for (const Case& c : cases)
    {
        AudioBuffer buffer = StereoSine(997.0, 48000, 1.0, 0.5);
        size_t at = 0;
        for (const double x : c.atExtremes)
        {
            buffer.samples[at += 101] = x;
        }
        for (const double x : c.inside)
        {
            buffer.samples[at += 101] = x;
        }
        EXPECT_EQ(MeasureDeliveryLevels(buffer, c.fullScale).fullScaleSamples, c.atExtremes.size())
            << c.file;
    }

    const DeliveryLevels silence =
        MeasureDeliveryLevels(StereoSine(997.0, 48000, 1.0, 0.0), kDecodedFullScale);
    EXPECT_FALSE(silence.hasIntegratedLufs);
    EXPECT_EQ(silence.fullScaleSamples, 0u);
    EXPECT_TRUE(std::isinf(silence.truePeakDbtp) && silence.truePeakDbtp < 0.0);
    EXPECT_EQ(MeasureDeliveryLevels(AudioBuffer{}, kDecodedFullScale).fullScaleSamples, 0u);
}

// A file is measured as it is decoded, in whatever blocks its decoder hands
// over: the figures are those of the whole signal at once, to the last bit.
TEST(DeliveryLevels, AMeterFedInBlocksReadsTheWholeSignalsFigures)
{
    // Loud noise with overs between samples, long enough for the short-term
    // distribution, at a rate whose gating hop is no whole share of the block.
    AudioBuffer noise = StereoPinkNoise(44100, 7.3, 0.5, 3);
    for (double& x : noise.samples)
    {
        x = std::clamp(x * 3.0, -1.0, 1.0);
    }
    AudioBuffer odd = StereoPinkNoise(11025, 4.1, 0.3, 5);
    for (const AudioBuffer* signal : {&noise, &odd})
    {
        const LoudnessStats whole = MeasureLoudness(*signal);
        const Oversampler oversampler(TruePeakConfig(4));
        const std::vector<double> bounds = OversampledBlockPeakBounds(*signal, oversampler);
        const double wholePeak = *std::max_element(bounds.begin(), bounds.end());
        ASSERT_TRUE(whole.hasIntegratedLufs);
        ASSERT_TRUE(whole.hasShortTermDistribution);
        for (const size_t blockFrames : {size_t{1}, size_t{1152}, size_t{4096}, size_t{100000}})
        {
            DeliveryMeter meter(signal->sampleRate, kDecodedFullScale);
            LoudnessMeter loudness(signal->sampleRate);
            const std::span<const double> samples(signal->samples);
            for (size_t at = 0; at < samples.size(); at += 2 * blockFrames)
            {
                const auto block =
                    samples.subspan(at, std::min(2 * blockFrames, samples.size() - at));
                meter.Add(block);
                loudness.Add(block);
            }
            const LoudnessStats streamed = loudness.Stats();
            EXPECT_EQ(streamed.integratedLufs, whole.integratedLufs) << blockFrames;
            EXPECT_EQ(streamed.loudnessRange, whole.loudnessRange) << blockFrames;
            EXPECT_EQ(streamed.shortTermLufsPercentiles, whole.shortTermLufsPercentiles)
                << blockFrames;
            const DeliveryLevels levels = meter.Finish();
            EXPECT_EQ(levels.integratedLufs, whole.integratedLufs) << blockFrames;
            EXPECT_EQ(levels.truePeakDbtp, 20.0 * std::log10(wholePeak)) << blockFrames;
        }
    }
}

} // namespace
