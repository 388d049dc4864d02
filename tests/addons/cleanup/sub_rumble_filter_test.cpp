#include "addons/cleanup/sub_rumble_filter.h"

#include "tests/support/addon_run.h"
#include "tests/support/addon_test_rates.h"
#include "tests/support/signals.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

class SubRumbleFilterAtRate : public ::testing::TestWithParam<int>
{
protected:
    // The gain at `frequencyHz` after two seconds of settling.
    double GainDb(double frequencyHz, const AddonSetting& setting = {}) const
    {
        const int rate = GetParam();
        const AudioBuffer input = StereoSine(frequencyHz, rate, 4.0, 0.5);
        return ToneGainDb(input, ProcessedBy<SubRumbleFilter>(input, setting), frequencyHz,
                          FramesIn(2.0, rate));
    }
};

} // namespace

// A second-order state-variable high-pass of damping k = 1 (Q = 1). Its gain
// at f for a corner fc is x^2 / sqrt((1 - x^2)^2 + k^2 x^2), where the
// bilinear transform puts x at tan(pi f / fs) / tan(pi fc / fs): 0 dB on the
// corner, falling 12 dB per octave below it (5 Hz, a fifth of 25 Hz, is about
// 28 dB down), lifted by at most 1.25 dB at x = sqrt(2) (35 Hz for 25 Hz) and
// flat far above.
TEST_P(SubRumbleFilterAtRate, IsAStateVariableHighPassOfQOne)
{
    const int rate = GetParam();
    struct Case
    {
        double frequencyHz;
        double cornerHz;
    };
    const Case cases[] = {{5.0, 25.0},  {12.0, 25.0},  {25.0, 25.0},   {35.0, 25.0},
                          {50.0, 25.0}, {100.0, 25.0}, {1000.0, 25.0}, {10.0, 60.0},
                          {60.0, 60.0}, {85.0, 60.0},  {120.0, 60.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.frequencyHz << " Hz, corner " << c.cornerHz);
        const double x = std::tan(std::numbers::pi * c.frequencyHz / rate) /
                         std::tan(std::numbers::pi * c.cornerHz / rate);
        const double k = 1.0;
        const double expectedDb =
            20.0 * std::log10(x * x / std::sqrt((1.0 - x * x) * (1.0 - x * x) + k * k * x * x));
        EXPECT_NEAR(GainDb(c.frequencyHz, {{"cutoff_hz", c.cornerHz}}), expectedDb, 0.02);
    }
    EXPECT_NEAR(GainDb(35.0), 1.25, 0.02);
    EXPECT_NEAR(GainDb(5.0), -27.8, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Rates, SubRumbleFilterAtRate, AddonTestRates(), RateTestName);
