// Every add-on whose pass over an hour's track is long enough to be waited on
// reports its share done as it goes and stops at a Cancel thrown from a
// report, and reporting leaves its sound exactly as it was.

#include "registry/addon_registry.h"

#include "tests/engine/stages/limiter_fixtures.h"
#include "tests/support/progress_watch.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kProgressRate = 48000;
// Eight of the longest runs the tests allow between two reports.
constexpr std::size_t kMostFramesUnreported = std::size_t{1} << 17;
constexpr std::size_t kProgressTrackFrames = 8 * kMostFramesUnreported;

// Add-ons whose pass over an hour's track at 48 kHz takes well under a second
// at their defaults: they report only their start, which the chain makes.
const std::set<std::string> kQuickAddons = {
    "balance_corrector", "band_balance_corrector", "crest_factor_controller",
    "stereo_swapper",    "three_band_eq",          "tilt_eq",
};

AudioBuffer ProgressTrack()
{
    return MusicLikeBursts(kProgressRate, static_cast<double>(kProgressTrackFrames) / kProgressRate,
                           0.9, 125);
}

std::vector<std::string> AddonIds()
{
    std::vector<std::string> ids;
    for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
    {
        ids.push_back(descriptor.id);
    }
    return ids;
}

ProcessContext ContextWith(WorkProgress progress)
{
    ProcessContext context;
    context.sampleRate = kProgressRate;
    context.progress = std::move(progress);
    return context;
}

class AddonProgress : public ::testing::TestWithParam<std::string>
{
};

} // namespace

TEST_P(AddonProgress, ReportsAsItGoesWithoutChangingItsSound)
{
    const AudioBuffer track = ProgressTrack();
    AudioBuffer quiet = track;
    CreateProcessor(GetParam())->process(quiet, ContextWith({}));

    AudioBuffer watched = track;
    ProgressWatch watch(watched);
    CreateProcessor(GetParam())->process(watched, ContextWith(watch.Progress()));
    watch.Look();

    EXPECT_EQ(watched.samples, quiet.samples) << "reporting changed the sound";
    if (kQuickAddons.contains(GetParam()))
    {
        return;
    }
    EXPECT_TRUE(watch.Ascending()) << "the share done went back or out of [0, 1]";
    EXPECT_GE(watch.Fractions().size(), kProgressTrackFrames / kMostFramesUnreported)
        << "too few reports for its pass";
    EXPECT_LE(watch.MostFramesChangedBetweenReports(), kMostFramesUnreported)
        << "a long run of frames changed with no report";
}

TEST_P(AddonProgress, StopsAtACancelFromItsSecondReport)
{
    if (kQuickAddons.contains(GetParam()))
    {
        GTEST_SKIP() << "too quick to report inside its pass";
    }
    AudioBuffer track = ProgressTrack();
    ProgressWatch watch(track, 2);
    EXPECT_THROW(CreateProcessor(GetParam())->process(track, ContextWith(watch.Progress())),
                 std::runtime_error);
    EXPECT_EQ(watch.Fractions().size(), 2u) << "it went on reporting after the Cancel";
}

INSTANTIATE_TEST_SUITE_P(Addons, AddonProgress, ::testing::ValuesIn(AddonIds()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         { return info.param; });
