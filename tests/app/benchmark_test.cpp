/*
 * Tests the named start-up timers. StartBenchmark starts a timer under a name, and StopBenchmark
 * finds it with letter case ignored, removes it and writes one report line. The fixture routes
 * those lines into its own vector through SetBenchmarkReportSink. Milliseconds checks a line's
 * form and name, so each test can require both an exact number of lines and the name as spelled at
 * the latest start. The last test leaves the sink alone and captures standard error while
 * BRVL_DEBUG takes each of its values.
 */
#include "app/benchmark.h"

#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr const char* kTimer = "Startup.InitToViewLoaded";

// Catches the report lines of one test.
class BenchmarkTest : public ::testing::Test
{
protected:
    BenchmarkTest()
    {
        // The sink lives from here until the destructor clears it, so one test's lines never land
        // in another's vector.
        SetBenchmarkReportSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~BenchmarkTest() override { SetBenchmarkReportSink(nullptr); }

    // The milliseconds of a report line for `name`; -1 when the line is not one.
    static double Milliseconds(const std::string& line, const std::string& name)
    {
        // A line with any other shape, another name or other than three decimals gives -1, which
        // every EXPECT_GE below then fails on.
        const std::regex form("Benchmark \\[(.*)\\] elapsed: ([0-9]+\\.[0-9]{3}) ms");
        std::smatch match;
        if (!std::regex_match(line, match, form) || match[1] != name)
        {
            return -1.0;
        }
        return std::stod(match[2]);
    }

    std::vector<std::string> lines;
};

TEST_F(BenchmarkTest, StopsOnceUnderAnyCaseAndReportsTheNameAsFirstGiven)
{
    StartBenchmark(kTimer);
    // The lower-case spelling still finds the timer, yet the report names it as StartBenchmark was
    // given it.
    EXPECT_TRUE(StopBenchmark("startup.inittoviewloaded"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(Milliseconds(lines[0], kTimer), 0.0) << lines[0];

    // A stopped timer is removed, so no spelling finds it and no second line is written.
    EXPECT_FALSE(StopBenchmark(kTimer)) << "a stopped timer was found again";
    EXPECT_FALSE(StopBenchmark("STARTUP.INITTOVIEWLOADED"));
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(BenchmarkTest, ASecondStartRestartsTheTimerUnderItsNewSpelling)
{
    constexpr auto kFirstRun = std::chrono::milliseconds(120);
    StartBenchmark(kTimer);
    std::this_thread::sleep_for(kFirstRun);
    // However long a loaded machine takes between the two calls, the time
    // given lies within this window, which the first run lies outside of.
    const auto secondStart = std::chrono::steady_clock::now();
    StartBenchmark("STARTUP.InitToViewLoaded");
    ASSERT_TRUE(StopBenchmark(kTimer));
    const std::chrono::duration<double, std::milli> second =
        std::chrono::steady_clock::now() - secondStart;
    ASSERT_EQ(lines.size(), 1u);
    const double ms = Milliseconds(lines[0], "STARTUP.InitToViewLoaded");
    EXPECT_GE(ms, 0.0) << lines[0];
    // The extra 1 ms covers the report's rounding to three decimals; the 120 ms slept before the
    // second start would far exceed it.
    EXPECT_LE(ms, second.count() + 1.0) << "the time before the second start was counted";
}

TEST_F(BenchmarkTest, IgnoresEmptyNamesAndKeepsTimersApart)
{
    // An empty name starts nothing, so its stop fails and writes no line.
    StartBenchmark("");
    EXPECT_FALSE(StopBenchmark(""));
    StartBenchmark("a");
    StartBenchmark("b");
    EXPECT_FALSE(StopBenchmark("c"));
    // Stopping in reverse order makes the lines come b first, then a, each under its lower-case
    // start spelling rather than the upper case given to the stop.
    EXPECT_TRUE(StopBenchmark("B"));
    EXPECT_TRUE(StopBenchmark("A"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GE(Milliseconds(lines[0], "b"), 0.0) << lines[0];
    EXPECT_GE(Milliseconds(lines[1], "a"), 0.0) << lines[1];
}

TEST(BenchmarkReport, GoesToStandardErrorOnlyWithDebugOutputOn)
{
    struct Case
    {
        std::optional<std::string> debug;
        bool shown;
    };
    // Only "1" shows the line; unset, empty and "0" all leave standard error without it.
    const Case cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"1", true}};
    for (const Case& c : cases)
    {
        const ScopedEnvironment debug("BRVL_DEBUG", c.debug);
        StartBenchmark(kTimer);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(StopBenchmark(kTimer));
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown.find("Benchmark [Startup.InitToViewLoaded] elapsed: ") == 0, c.shown)
            << c.debug.value_or("(unset)") << ": " << shown;
    }
}

} // namespace
