/*
 * Tests the zero-phase one-pole smoother on whole signals and in streaming form. ZeroPhaseOnePole
 * filters a vector at once. ZeroPhaseOnePoleStream takes pushed values and hands results back
 * through Ready and Take after a lookahead from OnePoleSettleLength. The last test holds the
 * stream to the whole-signal result over many lengths and run sizes.
 */
#include "engine/dsp/zero_phase_one_pole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// A smoothing one-pole as the limiter uses it: b0 = 1 - p, a1 = -p.
constexpr double kPole = 0.9;
// The DC gain is b0 / (1 + a1) = 0.1 / 0.1 = 1, so a constant must come out at its own level.
constexpr double kB0 = 1.0 - kPole;
constexpr double kA1 = -kPole;

} // namespace

TEST(ZeroPhaseOnePole, ConstantPassesUnbentUpToTheEnds)
{
    for (const size_t length : {1u, 5u, 8u, 200u})
    {
        const std::vector<double> x(length, 0.25);
        const std::vector<double> y = ZeroPhaseOnePole(x, kB0, 0.0, kA1);
        ASSERT_EQ(y.size(), length);
        for (const double value : y)
        {
            EXPECT_NEAR(value, 0.25, 1e-12) << "constant of length " << length << " was bent";
        }
    }
}

TEST(ZeroPhaseOnePole, SymmetricPulseStaysCentredWithoutDelay)
{
    // A pulse over values 190 to 210 is centred on 200, so a zero-phase result is mirror-symmetric
    // about 200 and peaks there.
    std::vector<double> x(401, 0.0);
    for (size_t i = 190; i <= 210; ++i)
    {
        x[i] = 1.0;
    }
    const std::vector<double> y = ZeroPhaseOnePole(x, kB0, 0.0, kA1);
    for (size_t k = 1; k < 150; ++k)
    {
        EXPECT_NEAR(y[200 - k], y[200 + k], 1e-9) << "response leans to one side at " << k;
    }
    EXPECT_EQ(std::max_element(y.begin(), y.end()) - y.begin(), 200);
    EXPECT_LT(y[200], 1.0);
    EXPECT_GT(y[185], 0.0) << "a zero-phase smoother reaches ahead of the pulse";
}

TEST(ZeroPhaseOnePole, EmptyInputGivesEmptyOutput)
{
    EXPECT_TRUE(ZeroPhaseOnePole({}, kB0, 0.0, kA1).empty());
}

// Streamed in runs of any size, the filter gives the whole-signal values within
// the level its lookahead was chosen for, and exactly those where the end of
// the signal is in reach; too short a lookahead shows.
TEST(ZeroPhaseOnePole, StreamedMatchesTheWholeSignalWithinItsLookaheadLevel)
{
    // For p = 0.9 and a level of 1e-20, 0.9^L reaches the level once L is 438 (20 / 0.0458 =
    // 437.1); the two checks allow that least L or one more.
    const double level = 1e-20;
    const size_t lookahead = OnePoleSettleLength(kA1, level);
    EXPECT_LE(std::pow(kPole, static_cast<double>(lookahead)), level);
    EXPECT_GT(std::pow(kPole, static_cast<double>(lookahead) - 2.0), level);
    EXPECT_EQ(OnePoleSettleLength(0.0, level), 0u);

    const auto streamed = [](const std::vector<double>& x, size_t ahead, size_t run)
    {
        ZeroPhaseOnePoleStream stream(x.size(), kB0, 0.0, kA1, ahead);
        std::vector<double> y;
        // Values pushed one at a time and in runs of the take's size.
        for (size_t pushed = 0; pushed < x.size();)
        {
            // Even runs push run values at a time and odd runs a single value, so 1 and 333 push
            // singly while 334 and 5000 push in blocks.
            const size_t count = std::min(x.size() - pushed, run % 2 == 0 ? run : 1);
            stream.Push(x.data() + pushed, count);
            pushed += count;
            // Values are taken once a full run is ready, or all that is left when it completes the
            // signal.
            while (stream.Ready() >= run ||
                   (stream.Ready() > 0 && y.size() + stream.Ready() == x.size()))
            {
                const size_t count = std::min(run, stream.Ready());
                y.resize(y.size() + count);
                stream.Take(count, y.data() + y.size() - count);
            }
        }
        return y;
    };
    for (const size_t length : {1u, 7u, 8u, 50u, 2000u, 20000u})
    {
        std::vector<double> x(length);
        for (size_t i = 0; i < length; ++i)
        {
            x[i] = 0.5 + 0.5 * std::sin(0.37 * static_cast<double>(i) * std::sin(0.001 * i));
        }
        const std::vector<double> whole = ZeroPhaseOnePole(x, kB0, 0.0, kA1);
        for (const size_t run : {1u, 333u, 334u, 5000u})
        {
            const std::vector<double> y = streamed(x, lookahead, run);
            ASSERT_EQ(y.size(), whole.size());
            for (size_t i = 0; i < length; ++i)
            {
                ASSERT_NEAR(y[i], whole[i], 4e-16) << length << " values, run " << run << ", " << i;
                // Near the end the stream has seen every remaining value, so it must match the
                // whole-signal filter bit for bit.
                if (i + lookahead + run >= length)
                {
                    ASSERT_EQ(y[i], whole[i]) << "within reach of the end: " << i;
                }
            }
        }
    }
    std::vector<double> step(3000, 0.0);
    std::fill(step.begin() + 1500, step.end(), 1.0);
    const std::vector<double> whole = ZeroPhaseOnePole(step, kB0, 0.0, kA1);
    // A lookahead of 10, against the 438 or so needed, leaves value 1400 without the rise the
    // whole-signal filter already shows there, 100 values before the step.
    const std::vector<double> tooShort = streamed(step, 10, 100);
    EXPECT_GT(std::fabs(tooShort[1400] - whole[1400]), 1e-6);
}
