#include "engine/loudness/k_weighting.h"
#include "engine/loudness/loudness.h"

#include "loudness_fixtures.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <string>

using loudness_fixtures::BiquadPowerGain;
using loudness_fixtures::kStandardHighPass48k;
using loudness_fixtures::kStandardShelf48k;

namespace
{

void ExpectCoefficients(const BiquadCoefficients& actual, const BiquadCoefficients& expected,
                        const char* stage)
{
    EXPECT_NEAR(actual.b0, expected.b0, 1e-9) << stage;
    EXPECT_NEAR(actual.b1, expected.b1, 1e-9) << stage;
    EXPECT_NEAR(actual.b2, expected.b2, 1e-9) << stage;
    EXPECT_NEAR(actual.a1, expected.a1, 1e-9) << stage;
    EXPECT_NEAR(actual.a2, expected.a2, 1e-9) << stage;
}

TEST(KWeighting, CoefficientsAt48kHzAreTheStandardTable)
{
    ExpectCoefficients(KWeightShelfCoefficients(48000), kStandardShelf48k, "shelf");
    ExpectCoefficients(KWeightHighPassCoefficients(48000), kStandardHighPass48k, "high-pass");
}

// The analogue filter behind the standard's table: a shelf and a high-pass,
// each H(s) = (vh s^2 + vb s / q + vl) / (s^2 + s / q + 1) with s in units of
// its corner. The table is their bilinear transform at 48 kHz with each corner
// prewarped, and the high-pass keeps the table's 1, -2, 1 numerator, so its
// passband gain is that transform's a0.
struct AnalogueSection
{
    double cornerHz, q, vh, vb, vl;
};

const double kShelfGain = std::pow(10.0, 3.999843853973347 / 20.0);
const AnalogueSection kShelf = {1681.974450955533, 0.7071752369554196, kShelfGain,
                                std::pow(kShelfGain, 0.4996667741545416), 1.0};
const AnalogueSection kHighPass = []
{
    const double cornerHz = 38.13547087602444;
    const double q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * cornerHz / 48000.0);
    return AnalogueSection{cornerHz, q, 1.0 + k / q + k * k, 0.0, 0.0};
}();

// The standard's response at a frequency: each section seen through the
// frequency warping of its 48 kHz design.
double StandardResponseDb(double frequencyHz)
{
    double powerGain = 1.0;
    for (const AnalogueSection& s : {kShelf, kHighPass})
    {
        const double w = std::tan(std::numbers::pi * frequencyHz / 48000.0) /
                         std::tan(std::numbers::pi * s.cornerHz / 48000.0);
        const std::complex<double> js(0.0, w);
        powerGain *=
            std::norm((s.vh * js * js + s.vb * js / s.q + s.vl) / (js * js + js / s.q + 1.0));
    }
    return 10.0 * std::log10(powerGain);
}

// Third-octave centres from 20 Hz to 20 kHz; every one makes a whole number of
// half cycles in a second, so a second of its sine has an exact mean square.
constexpr double kThirdOctaves[] = {
    20,  25,   31.5, 40,   50,   63,   80,   100,  125,  160,  200,  250,   315,   400,   500,  630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

TEST(KWeighting, TheAnalogueFilterGivesTheStandardTable)
{
    for (double f : kThirdOctaves)
    {
        const double table = 10.0 * std::log10(BiquadPowerGain(kStandardShelf48k, f, 48000) *
                                               BiquadPowerGain(kStandardHighPass48k, f, 48000));
        EXPECT_NEAR(StandardResponseDb(f), table, 1e-6) << f << " Hz";
    }
    EXPECT_NEAR(StandardResponseDb(1000.0), 0.691, 0.01)
        << "the -0.691 offset calibrates a 1 kHz tone to read its own level";
}

// Sines at every third-octave centre through the filter at each common rate
// come out with the standard's gain.
TEST(KWeighting, SinesFollowTheStandardResponseAtEveryRate)
{
    for (int rate : {44100, 48000, 88200, 96000})
    {
        for (double f : kThirdOctaves)
        {
            const size_t frames = static_cast<size_t>(rate) * 2;
            const std::vector<double> sine = Sine(f, rate, frames, 1.0);
            // The first second lets the high-pass settle.
            const double measuredDb =
                SteadyStateGainDb(sine, KWeightChannel(sine, rate), frames / 2);
            EXPECT_NEAR(measuredDb, StandardResponseDb(f), 0.01)
                << rate << " Hz rate, " << f << " Hz";
        }
    }
}

TEST(KWeighting, RefusesARateBelowOne)
{
    EXPECT_THROW(KWeightChannel({0.5, 0.25}, 0), std::invalid_argument);
    EXPECT_THROW(KWeightChannel({0.5, 0.25}, -48000), std::invalid_argument);
}

TEST(KWeighting, FusedRunningSumsMatchTheChannelPath)
{
    // Noise that stops dead, so the filters' tails decay in silence as well.
    AudioBuffer buffer = StereoPinkNoise(44100, 1.0, 0.2, 5);
    buffer.samples.resize(buffer.samples.size() * 3, 0.0);

    std::vector<double> leftSums, rightSums;
    KWeightedCumulativeSquares(buffer.samples, buffer.sampleRate, leftSums, rightSums);
    for (size_t channel = 0; channel < 2; ++channel)
    {
        std::vector<double> samples(buffer.FrameCount());
        for (size_t i = 0; i < samples.size(); ++i)
        {
            samples[i] = buffer.samples[2 * i + channel];
        }
        const std::vector<double> expected =
            CumulativeSquares(KWeightChannel(samples, buffer.sampleRate));
        const std::vector<double>& actual = channel == 0 ? leftSums : rightSums;
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            ASSERT_NEAR(actual[i], expected[i], 1e-12 * expected.back()) << "frame " << i;
        }
    }
}

TEST(KWeighting, SumsAtChosenCountsAreTheRunningSumsThere)
{
    const AudioBuffer buffer = StereoPinkNoise(48000, 0.5, 0.2, 6);
    std::vector<double> leftSums, rightSums;
    KWeightedCumulativeSquares(buffer.samples, buffer.sampleRate, leftSums, rightSums);

    // The empty sum, a count asked twice, one frame and the whole signal.
    const std::vector<size_t> counts = {0, 1, 4800, 4800, 19200, buffer.FrameCount()};
    std::vector<double> left, right;
    KWeightedSquareSumsAt(buffer.samples, buffer.sampleRate, counts, left, right);
    ASSERT_EQ(left.size(), counts.size());
    ASSERT_EQ(right.size(), counts.size());
    for (size_t k = 0; k < counts.size(); ++k)
    {
        EXPECT_EQ(left[k], leftSums[counts[k]]) << "count " << counts[k];
        EXPECT_EQ(right[k], rightSums[counts[k]]) << "count " << counts[k];
    }
}

} // namespace
