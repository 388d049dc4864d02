#include "addons/prelimiter/first_order_all_pass.h"

#include "tests/support/addon_test_rates.h"
#include "tests/support/phase_lag.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// A one-second sine of whole cycles through one section, read after its
// start-up by correlating with the sine and the cosine.
SineResponse MeasureSection(double hz, int rate, double c)
{
    const size_t skip = FramesIn(0.25, rate);
    const std::vector<double> input = Sine(hz, rate, skip + FramesIn(1.0, rate), 1.0);
    FirstOrderAllPass section;
    std::vector<double> output(input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        output[i] = section.Step(input[i], c);
    }
    return {SteadyStateGainDb(input, output, skip),
            PhaseLagDegrees(output.data(), 1, skip, output.size(), hz, rate)};
}

class FirstOrderAllPassTest : public ::testing::TestWithParam<int>
{
};

} // namespace

// Every frequency keeps its level; the lag is a quarter turn at the corner,
// less below it and more above it.
TEST_P(FirstOrderAllPassTest, KeepsEveryLevelAndLagsAQuarterTurnAtItsCorner)
{
    const int rate = GetParam();
    for (double corner : {150.0, 400.0, 3000.0})
    {
        SCOPED_TRACE(corner);
        const double c = AllPassCoefficient(corner, rate);
        EXPECT_NEAR(MeasureSection(corner, rate, c).lagDegrees, 90.0, 0.01);
        double previousLag = 0.0;
        for (double hz : {20.0, 50.0, 100.0, 300.0, 1000.0, 5000.0, 15000.0, 20000.0})
        {
            const SineResponse response = MeasureSection(hz, rate, c);
            EXPECT_NEAR(response.gainDb, 0.0, 1e-6) << hz << " Hz";
            EXPECT_GT(response.lagDegrees, previousLag) << hz << " Hz";
            EXPECT_EQ(response.lagDegrees < 90.0, hz < corner) << hz << " Hz";
            previousLag = response.lagDegrees;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FirstOrderAllPassTest, AddonTestRates(), RateTestName);
