// Every add-on whose pass over an hour's track is long enough to be waited on
// reports its share done as it goes and stops at a Cancel thrown from a
// report, and reporting leaves its sound exactly as it was.

#include "registry/addon_registry.h"

#include "engine/reported_copy.h"

#include "tests/engine/report_bound.h"
#include "tests/engine/stages/limiter_fixtures.h"
#include "tests/support/progress_watch.h"
#include "tests/support/touch_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kProgressRate = 48000;
// Eight of the longest runs the tests allow between two reports where the
// touch watch looks: a pass that goes unreported spans several, and a history
// of spectra laid out bin by bin has rows of two pages, so that a pass writing
// a few frames of each row at a time leaves untouched pages between them.
// Where it cannot look (the sanitizer build, which runs these same checks
// again for memory errors), three are enough for the frames changed and the
// share done, at under half the cost.
const std::size_t kProgressTrackFrames = (TouchWatch::Available() ? 8 : 3) * kReportBoundFrames;

// Add-ons whose pass over an hour's track at 48 kHz takes well under a second
// at their defaults: they report only their start, which the chain makes.
const std::set<std::string> kQuickAddons = {
    "balance_corrector", "band_balance_corrector", "crest_factor_controller",
    "stereo_swapper",    "three_band_eq",          "tilt_eq",
};

// Just over Spectral Declip's clip threshold at its defaults (-0.1 dBFS): its
// passes run only over a track that clips there.
constexpr double kProgressClipTop = 0.99;

// Music whose loudest peaks are clipped flat, as an over-loud master's are.
AudioBuffer ProgressTrack()
{
    AudioBuffer track = MusicLikeBursts(
        kProgressRate, static_cast<double>(kProgressTrackFrames) / kProgressRate, 1.1, 125);
    for (double& value : track.samples)
    {
        value = std::clamp(value, -kProgressClipTop, kProgressClipTop);
    }
    return track;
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

// Between two reports the add-on works on no more of the track than the
// bound allows, whether it changes the frames, only reads them or lays out
// fresh memory for them, and by its own share done.
TEST_P(AddonProgress, ReportsAsItGoesWithoutChangingItsSound)
{
    const AudioBuffer track = ProgressTrack();
    AudioBuffer quiet = track;
    CreateProcessor(GetParam())->process(quiet, ContextWith({}));

    AudioBuffer watched = track;
    ProgressWatch watch(watched);
    std::optional<TouchWatch> touch;
    if (TouchWatch::Available())
    {
        touch.emplace(watched.samples);
    }
    CreateProcessor(GetParam())
        ->process(watched,
                  ContextWith(touch ? touch->Progress(watch.Progress()) : watch.Progress()));
    if (touch)
    {
        touch->Look();
    }
    watch.Look();

    EXPECT_EQ(watched.samples, quiet.samples) << "reporting changed the sound";
    if (kQuickAddons.contains(GetParam()))
    {
        return;
    }
    EXPECT_TRUE(watch.Ascending()) << "the share done went back or out of [0, 1]";
    EXPECT_GE(watch.Fractions().size(), FewestReports(1, kProgressTrackFrames))
        << "too few reports for its pass";
    EXPECT_LE(watch.MostFramesChangedBetweenReports(), kReportBoundFrames)
        << "a long run of frames changed with no report";
    EXPECT_LE(MostFramesBetweenReports(watch.Fractions(), kProgressTrackFrames), kReportBoundFrames)
        << "its share done leapt over a long pass";
    if (touch)
    {
        EXPECT_LE(touch->LongestInputRun(), kReportBoundBytes)
            << "a long run of the track was read or written with no report";
        EXPECT_LE(touch->LongestBlockRun(), kReportBoundBytes)
            << "a long run of its own memory was laid out or read with no report";
    }
}

// The yardstick itself: a pass that only reads the track, or only lays out or
// reads memory of its own, is seen when it goes unreported and passes when it
// reports.
TEST(AddonProgressTouch, SeesPassesThatOnlyReadOrAllocate)
{
    if (!TouchWatch::Available())
    {
        GTEST_SKIP() << "the address sanitizer's allocator hands out the blocks and takes the "
                        "faults the touch watch counts by";
    }
    const AudioBuffer track = ProgressTrack();
    const std::vector<double>& x = track.samples;
    const auto sum = [&x](std::size_t begin, std::size_t end)
    { return std::accumulate(x.begin() + long(begin), x.begin() + long(end), 0.0); };
    std::vector<double> copy;
    struct Case
    {
        const char* name;
        std::function<void(const WorkProgress&)> pass;
        bool reported;
    };
    const Case cases[] = {
        {"a read", [&](const WorkProgress&) { EXPECT_TRUE(std::isfinite(sum(0, x.size()))); },
         false},
        {"a read in runs",
         [&](const WorkProgress& progress)
         {
             RunReported(x.size(), 2 * kProgressFrames, progress,
                         [&](std::size_t begin, std::size_t end)
                         { EXPECT_TRUE(std::isfinite(sum(begin, end))); });
         },
         true},
        {"zeros laid out",
         [&](const WorkProgress&) { EXPECT_EQ(std::vector<double>(x.size())[7], 0.0); }, false},
        {"a copy in runs, then read at once",
         [&](const WorkProgress& progress)
         {
             const std::vector<double> own =
                 ReportedCopy<double>(x, x.size(), 2 * kProgressFrames, progress);
             EXPECT_TRUE(std::isfinite(std::accumulate(own.begin(), own.end(), 0.0)));
         },
         false},
        {"a copy in runs",
         [&](const WorkProgress& progress)
         { copy = ReportedCopy<double>(x, x.size(), 2 * kProgressFrames, progress); },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TouchWatch touch(x);
        c.pass(touch.Progress());
        touch.Look();
        const std::size_t most = std::max(touch.LongestInputRun(), touch.LongestBlockRun());
        EXPECT_EQ(most <= kReportBoundBytes, c.reported) << most << " bytes";
    }
    EXPECT_EQ(copy, x);
}

// The other yardstick: every frame changed in either channel since the last
// report counts, bit for bit (a zero turned negative too), wherever it lies
// among the runs the watch compares at once, the last short one included.
TEST(AddonProgressWatch, CountsEveryFrameChangedSinceTheLastReport)
{
    constexpr std::size_t kFrames = 2053;
    AudioBuffer track = InterleaveStereo(std::vector<double>(kFrames, 0.25),
                                         std::vector<double>(kFrames, 0.0), kProgressRate);
    ProgressWatch watch(track);
    EXPECT_EQ(watch.FramesChanged(), 0u);
    track.samples[2 * 0] = 0.5;
    track.samples[2 * 1023 + 1] = -0.0;
    track.samples[2 * 1024] = 0.5;
    track.samples[2 * 1024 + 1] = 0.5;
    track.samples[2 * 2047 + 1] = std::numeric_limits<double>::denorm_min();
    track.samples[2 * (kFrames - 1)] = std::nextafter(0.25, 1.0);
    EXPECT_EQ(watch.FramesChanged(), 5u);
    watch.Progress()(0.5);
    EXPECT_EQ(watch.FramesChanged(), 0u) << "a report takes the track as it finds it";
    track.samples[2 * 1500] = 0.0;
    watch.Look();
    EXPECT_EQ(watch.MostFramesChangedBetweenReports(), 5u);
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
