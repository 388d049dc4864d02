#include "engine/dsp/loop_resampler.h"

#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace
{

// A one-second loop of a sine in both channels: a whole number of cycles, so
// the loop's seam is no seam and the output can be held against the sine.
std::vector<double> SecondOfSine(double frequencyHz, int rate)
{
    return StereoSine(frequencyHz, rate, 1.0, 0.5).samples;
}

struct Conversion
{
    int inRate;
    int outRate;
    double frequencyHz;
};

// The converted second's left channel against the sine at each output frame's
// input position: the error's level under the sine's, and the output's level
// against the input's, in dB.
struct Measured
{
    double errorDb;
    double gainDb;
};

Measured Convert(const Conversion& c)
{
    const LoopResampler resampler(c.inRate, c.outRate);
    const std::vector<double> region = SecondOfSine(c.frequencyHz, c.inRate);
    LoopResampler::Position at;
    double error = 0.0;
    double power = 0.0;
    for (int n = 0; n < c.outRate; ++n)
    {
        double left = 0.0;
        double right = 0.0;
        resampler.Read(region, at, left, right);
        EXPECT_EQ(left, right);
        const double position = static_cast<double>(n) * c.inRate / c.outRate;
        const double ideal =
            0.5 * std::sin(2.0 * std::numbers::pi * c.frequencyHz * position / c.inRate);
        error += (left - ideal) * (left - ideal);
        power += left * left;
        resampler.Advance(at);
        at.frame %= c.inRate;
    }
    const double idealPower = 0.125 * c.outRate;
    return {10.0 * std::log10(error / idealPower), 10.0 * std::log10(power / idealPower)};
}

} // namespace

TEST(LoopResampler, PassesTheBandAListenerComparesUnchangedBothWays)
{
    for (const Conversion& c : {Conversion{44100, 48000, 1000.0}, Conversion{44100, 48000, 15000.0},
                                Conversion{48000, 44100, 1000.0}, Conversion{48000, 44100, 18000.0},
                                Conversion{22050, 48000, 9000.0}})
    {
        const Measured m = Convert(c);
        EXPECT_LT(m.errorDb, -80.0) << c.frequencyHz << " Hz, " << c.inRate << " -> " << c.outRate;
        EXPECT_NEAR(m.gainDb, 0.0, 0.01)
            << c.frequencyHz << " Hz, " << c.inRate << " -> " << c.outRate;
    }
}

TEST(LoopResampler, RemovesWhatTheLowerRateCannotHold)
{
    // 23 kHz has no place below 44.1 kHz's Nyquist frequency: played there it
    // would fold down to 21.1 kHz.
    EXPECT_LT(Convert({48000, 44100, 23000.0}).gainDb, -80.0);
}

TEST(LoopResampler, AConstantStaysConstantAcrossTheSeamOfAShortLoop)
{
    // A loop shorter than the kernel: every tap wraps, some more than once.
    const std::vector<double> region(2 * 20, 0.25);
    for (const auto& [in, out] : {std::pair{44100, 48000}, std::pair{48000, 44100}})
    {
        const LoopResampler resampler(in, out);
        LoopResampler::Position at;
        for (int n = 0; n < 500; ++n)
        {
            double left = 0.0;
            double right = 0.0;
            resampler.Read(region, at, left, right);
            ASSERT_NEAR(left, 0.25, 0.25e-4) << in << " -> " << out << " frame " << n;
            resampler.Advance(at);
            at.frame %= 20;
        }
    }
}

TEST(LoopResampler, KeepsTheSourcesClockExactly)
{
    const LoopResampler resampler(44100, 48000);
    LoopResampler::Position at;
    for (int n = 0; n < 10 * 48000; ++n)
    {
        resampler.Advance(at);
    }
    EXPECT_EQ(at.frame, 10 * 44100);
    EXPECT_EQ(at.phase, 0);
    EXPECT_EQ(resampler.InputFramesPlayed(10 * 48000), 10 * 44100);
    EXPECT_EQ(resampler.InputFramesPlayed(160), 147);
    EXPECT_EQ(resampler.InputFramesPlayed(159), 146);
}
