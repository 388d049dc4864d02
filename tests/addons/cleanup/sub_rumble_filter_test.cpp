#include "addons/cleanup/sub_rumble_filter.h"

#include "tests/support/addon_run.h"
#include "tests/support/addon_test_rates.h"
#include "tests/support/signals.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>

#include <cmath>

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

// A second-order maximally flat high-pass: 3 dB down at the corner, falling 12
// dB per octave below it (5 Hz, a fifth of 25 Hz, is about 28 dB down) and
// never above 0 dB over it, so the octave of kick and bass above the corner is
// not lifted. The gain at f for a corner fc is x^2 / sqrt(1 + x^4), x = f / fc.
TEST_P(SubRumbleFilterAtRate, CutsBelowTheCornerAndLeavesTheMusicAlone)
{
    struct Case
    {
        double frequencyHz;
        double cornerHz;
    };
    const Case cases[] = {{5.0, 25.0},  {25.0, 25.0},  {35.0, 25.0},   {50.0, 25.0},
                          {70.0, 25.0}, {100.0, 25.0}, {1000.0, 25.0}, {10.0, 60.0},
                          {60.0, 60.0}, {85.0, 60.0},  {120.0, 60.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.frequencyHz << " Hz, corner " << c.cornerHz);
        const double x = c.frequencyHz / c.cornerHz;
        const double expectedDb = 20.0 * std::log10(x * x / std::sqrt(1.0 + x * x * x * x));
        EXPECT_NEAR(GainDb(c.frequencyHz, {{"cutoff_hz", c.cornerHz}}), expectedDb, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, SubRumbleFilterAtRate, AddonTestRates(), RateTestName);
