/*
 * Tests how BuildProcessorChain turns the enabled entries of MasteringSettings into add-on
 * instances, filed into one bucket per reported position, and how RunChainPosition runs a bucket
 * over a buffer. The fixture's factory builds test gain and offset processors that write their
 * creation, processing and destruction into one shared log. Tests compare the names in buckets and
 * the logged events with expected lists. Going by those expectations, the "#n" after each name is
 * the add-on's place in creation order across the whole log, so it keeps counting from one Build
 * to the next.
 */
#include "engine/chain/processor_chain.h"

#include "tests/support/test_processors.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Test ids name the position their add-on reports: "gain@1" is a gain add-on at
// POSTMATCHTONE, "offset@0" an offset add-on at PREMATCH, "gain@7" one that
// reports a position no chain has.
class ChainOfTestAddons : public ::testing::Test
{
protected:
    // The text before '@' picks the kind and the number after it becomes the position the add-on
    // reports. An id with no '@' ("no_such_addon", "") gives nullptr. Kind names match by exact
    // case, so "GAIN@1" also gives nullptr.
    ProcessorFactory Factory()
    {
        return [this](const std::string& id) -> std::unique_ptr<IAudioProcessor>
        {
            const size_t at = id.find('@');
            if (at == std::string::npos)
            {
                return nullptr;
            }
            const int position = std::stoi(id.substr(at + 1));
            const std::string kind = id.substr(0, at);
            if (kind == "gain")
            {
                return std::make_unique<TestGainProcessor>(id, position, &log);
            }
            if (kind == "offset")
            {
                return std::make_unique<TestOffsetProcessor>(id, position, &log);
            }
            return nullptr;
        };
    }

    // Only the addons list is set; every other setting keeps its default, and the fixture's
    // Factory creates each entry.
    ProcessorChain Build(std::vector<ChainEntry> entries)
    {
        MasteringSettings settings;
        settings.addons = std::move(entries);
        return BuildProcessorChain(settings, Factory());
    }

    // The cast holds only because every processor in these buckets comes from Factory or is built
    // directly as a test processor.
    static std::vector<std::string> Names(const ProcessorBucket& bucket)
    {
        std::vector<std::string> names;
        for (const auto& processor : bucket)
        {
            names.push_back(static_cast<const LoggingTestProcessor&>(*processor).Name());
        }
        return names;
    }

    // When the add-on lacks the parameter, the test fails and the value returned is -1.
    static double Parameter(const IAudioProcessor& processor, const std::string& id)
    {
        double value = -1.0;
        EXPECT_TRUE(processor.getParameter(id, value)) << "parameter " << id << " not found";
        return value;
    }

    // Shared by every processor the fixture creates: `created` counts instances and `events` lists
    // process and destroy calls in the order they happen.
    ProcessorLog log;
};

AudioBuffer Frames(std::vector<double> samples)
{
    AudioBuffer buffer;
    buffer.sampleRate = 48000;
    buffer.samples = std::move(samples);
    return buffer;
}

} // namespace

TEST_F(ChainOfTestAddons, SkipsDisabledUnknownAndWrongCaseEntries)
{
    const ProcessorChain chain = Build({
        {"gain@1", true, {}},
        {"gain@1", false, {}},
        {"no_such_addon", true, {}},
        {"GAIN@1", true, {}},
        {"", true, {}},
        {"offset@0", true, {}},
    });

    // Only two add-ons are created. The disabled copy, the unknown id, the upper-case id and the
    // empty id produce nothing, so offset@0 is second in creation order and takes #1.
    EXPECT_EQ(Names(chain.buckets[ChainPreMatch]), std::vector<std::string>{"offset@0#1"});
    EXPECT_EQ(Names(chain.buckets[ChainPostMatchTone]), std::vector<std::string>{"gain@1#0"});
    EXPECT_EQ(log.created, 2) << "a disabled entry must create nothing";
}

TEST_F(ChainOfTestAddons, StoredValuesAreClampedByTheAddonAndUnknownOnesDropped)
{
    const ProcessorChain chain = Build({
        {"gain@1", true, {{"gain", 99.0}, {"no_such_parameter", 3.0}, {"invert", 0.5}}},
        {"gain@1", true, {{"gain", -4.0}, {"Gain", 5.0}, {"invert", 0.49}}},
    });

    // The add-on, not the chain, clamps stored values. Gain 99 becomes kMaxGain and -4 becomes 0.
    // Invert 0.5 reads as 1 and 0.49 as 0. "no_such_parameter" and the wrong-case "Gain" are
    // dropped, so they cannot override the second entry's gain.
    const ProcessorBucket& tone = chain.buckets[ChainPostMatchTone];
    ASSERT_EQ(tone.size(), 2u);
    EXPECT_EQ(Parameter(*tone[0], "gain"), TestGainProcessor::kMaxGain);
    EXPECT_EQ(Parameter(*tone[0], "invert"), 1.0);
    EXPECT_EQ(Parameter(*tone[1], "gain"), 0.0);
    EXPECT_EQ(Parameter(*tone[1], "invert"), 0.0);
}

TEST_F(ChainOfTestAddons, DuplicateEntriesBecomeIndependentInstancesInChainOrder)
{
    const ProcessorChain chain = Build({
        {"gain@2", true, {{"gain", 2.0}}},
        {"gain@2", true, {{"gain", 3.0}}},
    });

    const ProcessorBucket& dynamics = chain.buckets[ChainPostMatchDynamics];
    ASSERT_EQ(dynamics.size(), 2u);
    EXPECT_NE(dynamics[0].get(), dynamics[1].get());
    EXPECT_EQ(Parameter(*dynamics[0], "gain"), 2.0);
    EXPECT_EQ(Parameter(*dynamics[1], "gain"), 3.0);
}

TEST_F(ChainOfTestAddons, BucketsKeepChainOrderAndRunInIt)
{
    ProcessorChain chain = Build({
        {"gain@4", true, {}},
        {"offset@0", true, {}},
        {"gain@3", true, {}},
        {"offset@1", true, {}},
        {"gain@0", true, {}},
        {"gain@2", true, {}},
        {"gain@1", true, {}},
        {"offset@4", true, {}},
    });

    // The bucket index is the reported position, and within a bucket add-ons keep entry order. For
    // example, bucket 0 holds offset@0 (entry 1) before gain@0 (entry 4).
    EXPECT_EQ(Names(chain.buckets[0]), (std::vector<std::string>{"offset@0#1", "gain@0#4"}));
    EXPECT_EQ(Names(chain.buckets[1]), (std::vector<std::string>{"offset@1#3", "gain@1#6"}));
    EXPECT_EQ(Names(chain.buckets[2]), std::vector<std::string>{"gain@2#5"});
    EXPECT_EQ(Names(chain.buckets[3]), std::vector<std::string>{"gain@3#2"});
    EXPECT_EQ(Names(chain.buckets[4]), (std::vector<std::string>{"gain@4#0", "offset@4#7"}));

    AudioBuffer buffer = Frames({0.0, 0.0});
    for (int position = 0; position < kChainPositionCount; ++position)
    {
        RunChainPosition(chain.buckets[position], position, buffer, ProcessContext{});
    }
    EXPECT_EQ(log.events, (std::vector<std::string>{"process offset@0#1", "process gain@0#4",
                                                    "process offset@1#3", "process gain@1#6",
                                                    "process gain@2#5", "process gain@3#2",
                                                    "process gain@4#0", "process offset@4#7"}));
}

TEST_F(ChainOfTestAddons, RunAppliesTheBucketInOrderToTheSameBuffer)
{
    const ProcessorChain chain = Build({
        {"gain@1", true, {{"gain", 2.0}}},
        {"offset@1", true, {{"offset", 0.25}}},
    });

    AudioBuffer buffer = Frames({0.5, -0.5, 0.0, 0.125});
    RunChainPosition(chain.buckets[ChainPostMatchTone], ChainPostMatchTone, buffer,
                     ProcessContext{});
    // Each sample is doubled and then 0.25 is added. 0.5 gives 1.25, -0.5 gives -0.75, 0 gives
    // 0.25 and 0.125 gives 0.5.
    EXPECT_EQ(buffer.samples, (std::vector<double>{1.25, -0.75, 0.25, 0.5}))
        << "gain then offset, not the other way round";
}

TEST_F(ChainOfTestAddons, PositionsOutsideTheChainAreFiledUnderPreLimiterAndNeverRun)
{
    const ProcessorChain chain = Build({
        {"gain@7", true, {{"gain", 0.0}}},
        {"gain@4", true, {{"gain", 2.0}}},
        {"offset@-1", true, {}},
        {"offset@5", true, {}},
    });

    for (int position = ChainPreMatch; position < ChainPreLimiter; ++position)
    {
        EXPECT_TRUE(chain.buckets[position].empty()) << "bucket " << position;
    }
    // Reported positions 7, -1 and 5 lie outside 0 to 4, so they land in the PreLimiter bucket
    // next to gain@4, in entry order.
    EXPECT_EQ(Names(chain.buckets[ChainPreLimiter]),
              (std::vector<std::string>{"gain@7#0", "gain@4#1", "offset@-1#2", "offset@5#3"}));

    AudioBuffer buffer = Frames({0.5, -0.25});
    // A run processes only add-ons whose reported position equals the position passed. Only gain@4
    // runs here, doubling 0.5 to 1.0; gain@7's gain of 0 never touches the buffer.
    RunChainPosition(chain.buckets[ChainPreLimiter], ChainPreLimiter, buffer, ProcessContext{});
    EXPECT_EQ(log.events, std::vector<std::string>{"process gain@4#1"});
    EXPECT_EQ(buffer.samples, (std::vector<double>{1.0, -0.5}));
}

TEST_F(ChainOfTestAddons, RunSkipsAnEmptySlot)
{
    ProcessorBucket bucket;
    bucket.push_back(nullptr);
    bucket.push_back(std::make_unique<TestGainProcessor>("gain@1", ChainPostMatchTone, &log));

    AudioBuffer buffer = Frames({0.5, 0.5});
    RunChainPosition(bucket, ChainPostMatchTone, buffer, ProcessContext{});
    // The null slot is stepped over without a log entry, and the add-on after it still runs.
    EXPECT_EQ(log.events, std::vector<std::string>{"process gain@1#0"});
}

TEST_F(ChainOfTestAddons, AddonsAreDestroyedFromPreLimiterDownInChainOrder)
{
    {
        const ProcessorChain chain = Build({
            {"gain@0", true, {}},
            {"gain@4", true, {}},
            {"gain@1", true, {}},
            {"offset@0", true, {}},
            {"gain@7", true, {}},
        });
        EXPECT_TRUE(log.events.empty()) << "nothing may be destroyed while the chain lives";
    }
    // Buckets are destroyed from the last down to the first, and each bucket from its front.
    // Bucket 4 goes first (gain@4, then gain@7), then bucket 1 (gain@1), then bucket 0 (gain@0,
    // then offset@0).
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"destroy gain@4#1", "destroy gain@7#4", "destroy gain@1#2",
                                        "destroy gain@0#0", "destroy offset@0#3"}));
}

TEST_F(ChainOfTestAddons, MovingHandsOverTheAddonsAndAssignmentEndsTheOldOnes)
{
    ProcessorChain first = Build({{"gain@1", true, {}}, {"gain@3", true, {}}});
    ProcessorChain moved(std::move(first));
    EXPECT_EQ(moved.buckets[ChainPostMatchTone].size(), 1u);
    EXPECT_TRUE(log.events.empty());

    moved = Build({{"offset@0", true, {}}});
    // Assigning ends the moved-to chain's add-ons in destruction order, bucket 3 before bucket 1.
    // The new offset@0 takes #2 because creation numbering carries over from the first Build.
    EXPECT_EQ(log.events, (std::vector<std::string>{"destroy gain@3#1", "destroy gain@1#0"}));
    EXPECT_EQ(Names(moved.buckets[ChainPreMatch]), std::vector<std::string>{"offset@0#2"});
}

// The position's progress is shared out among the add-ons that run, each
// reporting its start, so that a Cancel between two add-ons is heard before the
// next one; one the chain skips takes no share.
TEST_F(ChainOfTestAddons, EachAddonThatRunsReportsItsStartOnItsShareOfTheProgress)
{
    // Only the two gain@2 entries and offset@2 land in ChainPostMatchDynamics; offset@4 goes to
    // another bucket. With three add-ons in the bucket, their shares of the progress start at 0,
    // 1/3 and 2/3.
    const ProcessorChain chain = Build({
        {"gain@2", true, {}},
        {"offset@4", true, {}},
        {"gain@2", true, {}},
        {"offset@2", true, {}},
    });
    std::vector<double> reports;
    ProcessContext context;
    context.progress = [&reports](double fraction) { reports.push_back(fraction); };
    AudioBuffer buffer = Frames({0.5, 0.5});
    RunChainPosition(chain.buckets[ChainPostMatchDynamics], ChainPostMatchDynamics, buffer,
                     context);
    EXPECT_EQ(reports, (std::vector<double>{0.0, 1.0 / 3.0, 2.0 / 3.0}));

    // A Cancel at the second start: the second add-on never runs.
    log.events.clear();
    // Throwing on any report above 0 stops the run at the second start, after only the first
    // add-on has logged its processing.
    context.progress = [](double fraction)
    {
        if (fraction > 0.0)
        {
            throw std::runtime_error("Processing cancelled");
        }
    };
    EXPECT_THROW(RunChainPosition(chain.buckets[ChainPostMatchDynamics], ChainPostMatchDynamics,
                                  buffer, context),
                 std::runtime_error);
    EXPECT_EQ(log.events.size(), 1u);
}
