/*
 * Checks LoopProgress, RunReported and ForEachReported through their callbacks, recording each
 * reported fraction in a vector and comparing it with the expected list. LoopProgress is told how
 * many items are done and decides when to call its report. RunReported splits a count into runs
 * and reports the share done before handing each run's bounds to the work. ForEachReported visits
 * the items one at a time over those runs and can carry a state between them.
 */
#include "engine/work_progress.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

// The first ask reports, then the first ask a run or more past the last
// report, whatever the steps of the loop; the share never passes the whole.
TEST(LoopProgress, ReportsAtTheFirstAskThenOncePerRunAscending)
{
    struct Case
    {
        const char* name;
        std::vector<std::size_t> asks;
        std::vector<double> fractions; // of a count of 1000, in runs of 100
    };
    // In "every 30 items", 0 reports 0.0. The next report then needs 100 or more, so 120 reports
    // 0.12, and the one after needs 220, so 240 reports 0.24; 30 to 90 and 150 to 210 stay silent.
    // In "past the end", 1400 is past the needed 1100 but still reports 1.0, since the share is
    // held at the whole.
    const Case cases[] = {
        {"every 50 items", {0, 50, 100, 150, 200, 250}, {0.0, 0.1, 0.2}},
        {"every 30 items", {0, 30, 60, 90, 120, 150, 180, 210, 240}, {0.0, 0.12, 0.24}},
        {"twice at each place", {0, 0, 100, 100, 200}, {0.0, 0.1, 0.2}},
        {"past the end, held at the whole", {0, 900, 1000, 1400}, {0.0, 0.9, 1.0, 1.0}},
        {"first ask past the start", {40, 100, 140}, {0.04, 0.14}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> fractions;
        LoopProgress reported([&fractions](double fraction) { fractions.push_back(fraction); },
                              1000, 100);
        for (const std::size_t done : c.asks)
        {
            reported.At(done);
        }
        EXPECT_EQ(fractions, c.fractions);
    }
}

TEST(LoopProgress, ACountOfZeroOrAnEmptyProgressIsSafe)
{
    std::vector<double> fractions;
    const WorkProgress record = [&fractions](double fraction) { fractions.push_back(fraction); };
    LoopProgress none(record, 0);
    // With a count of zero, At(0) still reports 0.0, and At(5) adds nothing after it.
    none.At(0);
    none.At(5);
    EXPECT_EQ(fractions, (std::vector<double>{0.0})) << "no division by the count of 0";

    // An empty report function must take any ask without failing.
    LoopProgress silent({}, 10, 1);
    silent.At(0);
    silent.At(20);

    int worked = 0;
    // A count of zero gives no runs, so neither the work nor the report is called.
    RunReported(0, 8, record, [&worked](std::size_t, std::size_t) { ++worked; });
    EXPECT_EQ(worked, 0);
    EXPECT_EQ(fractions.size(), 1u) << "nothing to do reports nothing";
}

// The runs cover the items once, in order, each announced before its work,
// and a throw from a report stops the loop before that run.
TEST(RunReported, CoversTheItemsInRunsEachReportedBeforeItsWork)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::vector<double> fractions;
    std::vector<std::size_t> reportedBeforeRun;
    RunReported(
        25, 10,
        [&](double fraction)
        {
            fractions.push_back(fraction);
            // Recording how many runs have started shows that each report comes before its own
            // run.
            reportedBeforeRun.push_back(runs.size());
        },
        [&runs](std::size_t begin, std::size_t end) { runs.emplace_back(begin, end); });
    EXPECT_EQ(runs,
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 10}, {10, 20}, {20, 25}}));
    // Each fraction is the run's begin over the count: 0/25, 10/25 and 20/25.
    EXPECT_EQ(fractions, (std::vector<double>{0.0, 0.4, 0.8}));
    EXPECT_EQ(reportedBeforeRun, (std::vector<std::size_t>{0, 1, 2}));

    runs.clear();
    int reports = 0;
    EXPECT_THROW(RunReported(
                     25, 10,
                     [&reports](double)
                     {
                         // The second report belongs to the run starting at 10. Throwing there
                         // must leave only the first run done and let the exception out of
                         // RunReported.
                         if (++reports == 2)
                         {
                             throw std::runtime_error("Processing cancelled");
                         }
                     },
                     [&runs](std::size_t begin, std::size_t end)
                     { runs.emplace_back(begin, end); }),
                 std::runtime_error);
    EXPECT_EQ(runs.size(), 1u) << "the run after the throwing report never starts";
}

// The state goes on from run to run as one loop's would, and comes back as
// the last item left it; the reports are RunReported's.
TEST(ForEachReported, CarriesTheStateAcrossRunsAndVisitsEachItemOnceInOrder)
{
    std::vector<double> fractions;
    const WorkProgress record = [&fractions](double fraction) { fractions.push_back(fraction); };
    std::vector<std::size_t> visited;
    struct Running
    {
        std::size_t sum = 0;
        std::size_t steps = 0;
    };
    const Running last = ForEachReported(25, 10, record, Running{.sum = 100},
                                         [&visited](Running& running, std::size_t i)
                                         {
                                             visited.push_back(i);
                                             running.sum += i;
                                             ++running.steps;
                                         });
    // The state starts with a sum of 100 and adds 0 through 24, which total 300, so the returned
    // sum is 400; steps counts the 25 visits.
    EXPECT_EQ(last.sum, 100u + 24u * 25u / 2u);
    EXPECT_EQ(last.steps, 25u);
    EXPECT_EQ(fractions, (std::vector<double>{0.0, 0.4, 0.8}));
    std::vector<std::size_t> expected(25);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        expected[i] = i;
    }
    EXPECT_EQ(visited, expected);

    visited.clear();
    fractions.clear();
    // This overload takes only the item's index, and its reports match the stateful call's.
    ForEachReported(25, 10, record, [&visited](std::size_t i) { visited.push_back(i); });
    EXPECT_EQ(visited, expected) << "without a state";
    EXPECT_EQ(fractions, (std::vector<double>{0.0, 0.4, 0.8}));
}
