#include "engine/dsp/running_max.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{

std::vector<double> BruteWindowMax(const std::vector<double>& x, size_t before, size_t after,
                                   double outside)
{
    const long n = static_cast<long>(x.size());
    std::vector<double> out(x.size());
    for (long i = 0; i < n; ++i)
    {
        double largest = -1e300;
        for (long j = i - static_cast<long>(before); j <= i + static_cast<long>(after); ++j)
        {
            largest = std::max(largest, j < 0 || j >= n ? outside : x[static_cast<size_t>(j)]);
        }
        out[static_cast<size_t>(i)] = largest;
    }
    return out;
}

// Whole numbers from 0 to 6, so that windows meet ties.
std::vector<double> SmallWholeNumbers(size_t n, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x(n);
    for (double& value : x)
    {
        value = std::round(unit(random) * 6.0);
    }
    return x;
}

} // namespace

TEST(RunningMax, ExamplesLookBackAndAhead)
{
    const std::vector<double> x{1, 3, 2, 5, 4};
    EXPECT_EQ(RunningMax(x, 2), (std::vector<double>{1, 3, 3, 5, 5}));
    EXPECT_EQ(FutureMax(x, 2), (std::vector<double>{3, 3, 5, 5, 4}));
    EXPECT_EQ(RunningMax(x, 1), x);
    EXPECT_TRUE(FutureMax({}, 5).empty());
}

TEST(RunningMax, QueueAgreesWithTheDefinitionOnRandomSignals)
{
    struct Case
    {
        size_t length;
        size_t before;
        size_t after;
    };
    // Windows shorter, equal to and longer than the signal, one-sided and centred.
    const Case cases[] = {{1, 0, 0},    {2, 1, 1},   {50, 3, 0},  {50, 0, 7},  {50, 48, 48},
                          {20, 40, 40}, {20, 0, 19}, {20, 19, 0}, {200, 5, 11}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const Case& c : cases)
    {
        std::vector<double> x(c.length);
        for (double& value : x)
        {
            // Repeated values exercise the ties of the queue.
            value = std::round(unit(random) * 4.0);
        }
        const double none = -1e300;
        EXPECT_EQ(WindowMax(x, c.before, c.after), BruteWindowMax(x, c.before, c.after, none))
            << "window max wrong for length " << c.length << " before " << c.before << " after "
            << c.after;
        EXPECT_EQ(FutureMax(x, c.after + 1), BruteWindowMax(x, 0, c.after, none));
        EXPECT_EQ(RunningMax(x, c.before + 1), BruteWindowMax(x, c.before, 0, none));
        // Before the start the sliding window reads zeros.
        EXPECT_EQ(SlidingMax(x, c.before + 1), BruteWindowMax(x, c.before, 0, 0.0));
    }
}

TEST(RunningMax, BlockMethodAgreesWithTheDefinition)
{
    struct Case
    {
        size_t signal;
        size_t length;
        size_t outputs; // only the first ones wanted
    };
    // Windows of one, shorter than, dividing, equal to and longer than the
    // signal; four blocks side by side, whole and cut by the signal's end.
    const Case cases[] = {{1, 1, 1},      {7, 1, 7},    {50, 3, 50},    {50, 5, 50},
                          {50, 50, 50},   {20, 40, 20}, {97, 8, 90},    {97, 8, 0},
                          {300, 17, 283}, {40, 10, 40}, {129, 16, 129}, {1000, 31, 1000}};
    std::mt19937 random(11);
    for (const Case& c : cases)
    {
        const std::vector<double> x = SmallWholeNumbers(c.signal, random);
        std::vector<double> out(c.outputs, -1.0);
        BlockWindowMax(x, c.length, out);
        std::vector<double> expected = BruteWindowMax(x, 0, c.length - 1, -1e300);
        expected.resize(c.outputs);
        EXPECT_EQ(out, expected) << "signal " << c.signal << ", window " << c.length;
    }
}

// Taken a run at a time from windows that hold only the values the run reads,
// the maxima are those of the whole signal: cut windows at both ends, runs
// shorter and longer than a window, and windows past the whole signal.
TEST(RunningMax, RunsFromWindowsAgreeWithTheWholeSignal)
{
    struct Case
    {
        size_t signal;
        size_t before;
        size_t after;
        size_t run;
    };
    const Case cases[] = {{1, 0, 0, 1},      {1, 3, 2, 1},    {60, 4, 4, 7},    {60, 4, 4, 60},
                          {60, 9, 2, 5},     {60, 0, 6, 13},  {60, 7, 0, 3},    {30, 40, 40, 4},
                          {300, 23, 11, 64}, {300, 5, 30, 1}, {100, 99, 99, 33}};
    std::mt19937 random(13);
    for (const Case& c : cases)
    {
        const std::vector<double> x = SmallWholeNumbers(c.signal, random);
        std::vector<double> pieced(c.signal, -1.0);
        for (size_t from = 0; from < c.signal; from += c.run)
        {
            const size_t to = std::min(c.signal, from + c.run);
            const size_t first = from > c.before ? from - c.before : 0;
            const size_t last = std::min(c.signal, to + c.after);
            const std::vector<double> window(x.begin() + static_cast<long>(first),
                                             x.begin() + static_cast<long>(last));
            WindowMaxRun(window, first, c.signal, c.before, c.after, from, to,
                         pieced.data() + from);
        }
        EXPECT_EQ(pieced, BruteWindowMax(x, c.before, c.after, -1e300))
            << "signal " << c.signal << ", before " << c.before << ", after " << c.after
            << ", runs of " << c.run;
    }
}
