#include "engine/loudness/delivery_levels.h"

#include "engine/loudness/loudness.h"
#include "engine/dsp/oversampler.h"
#include "loudness_fixtures.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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
        const DeliveryLevels levels = MeasureDeliveryLevels(*buffer);
        const OracleReading oracle = MeasureWithOracle(*buffer);
        ASSERT_TRUE(levels.hasIntegratedLufs);
        EXPECT_EQ(levels.integratedLufs, MeasureLoudness(*buffer).integratedLufs);
        EXPECT_NEAR(levels.integratedLufs, oracle.integratedLufs, 0.1);
        EXPECT_NEAR(levels.truePeakDbtp, oracle.truePeakDbtp, 0.1);
    }
    EXPECT_NEAR(MeasureDeliveryLevels(tone).truePeakDbtp, 20.0 * std::log10(0.9), 0.1);
}

TEST(DeliveryLevels, CountTheSamplesCutFlatAtFullScale)
{
    // A sine driven 6 dB into the rails: every sample the clamp caught, and
    // those within a 16-bit code of full scale, are cut flat; none below.
    AudioBuffer clipped = StereoSine(997.0, 48000, 1.0, 2.0);
    for (double& sample : clipped.samples)
    {
        sample = std::clamp(sample, -1.0, 1.0);
    }
    clipped.samples[1] = 32767.0 / 32768.0;
    clipped.samples[3] = 32766.0 / 32768.0;
    const size_t flat =
        size_t(std::count_if(clipped.samples.begin(), clipped.samples.end(),
                             [](double x) { return std::fabs(x) >= 32767.0 / 32768.0; }));
    ASSERT_GT(flat, 1000u);
    EXPECT_EQ(MeasureDeliveryLevels(clipped).fullScaleSamples, flat);

    const DeliveryLevels silence = MeasureDeliveryLevels(StereoSine(997.0, 48000, 1.0, 0.0));
    EXPECT_FALSE(silence.hasIntegratedLufs);
    EXPECT_EQ(silence.fullScaleSamples, 0u);
    EXPECT_TRUE(std::isinf(silence.truePeakDbtp) && silence.truePeakDbtp < 0.0);
    EXPECT_EQ(MeasureDeliveryLevels(AudioBuffer{}).fullScaleSamples, 0u);
}

} // namespace
