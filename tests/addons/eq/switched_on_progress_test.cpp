// The filters that pass the track untouched at their defaults cost as much as
// any other filter once a setting switches their pass on: then they report
// their share done and stop at a Cancel, and reporting leaves their sound as
// it was.

#include "registry/addon_registry.h"

#include "tests/support/progress_watch.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>

namespace
{

constexpr int kSwitchedOnRate = 48000;
constexpr std::size_t kSwitchedOnMostUnreported = std::size_t{1} << 17;
constexpr std::size_t kSwitchedOnFrames = 8 * kSwitchedOnMostUnreported;

struct SwitchedOn
{
    const char* id;
    const char* parameter;
    double value;
};

const SwitchedOn kSwitchedOn[] = {
    {"three_band_eq", "mid_gain_db", 6.0},
    {"tilt_eq", "tilt", 1.0},
    {"band_balance_corrector", "high_balance.amount", 1.0},
};

void ProcessSwitchedOn(const SwitchedOn& addon, AudioBuffer& track, WorkProgress progress)
{
    const auto processor = CreateProcessor(addon.id);
    ASSERT_TRUE(processor->setParameter(addon.parameter, addon.value));
    ProcessContext context;
    context.sampleRate = kSwitchedOnRate;
    context.progress = std::move(progress);
    processor->process(track, context);
}

} // namespace

TEST(SwitchedOnFilters, ReportAndStopAtACancel)
{
    const AudioBuffer track = StereoNoise(
        kSwitchedOnRate, static_cast<double>(kSwitchedOnFrames) / kSwitchedOnRate, 0.5, 9);
    for (const SwitchedOn& addon : kSwitchedOn)
    {
        SCOPED_TRACE(addon.id);
        AudioBuffer quiet = track;
        ProcessSwitchedOn(addon, quiet, {});
        ASSERT_NE(quiet.samples, track.samples) << "the setting left the pass off";

        AudioBuffer watched = track;
        ProgressWatch watch(watched);
        ProcessSwitchedOn(addon, watched, watch.Progress());
        watch.Look();
        EXPECT_EQ(watched.samples, quiet.samples);
        EXPECT_TRUE(watch.Ascending());
        EXPECT_GE(watch.Fractions().size(), kSwitchedOnFrames / kSwitchedOnMostUnreported);
        EXPECT_LE(watch.MostFramesChangedBetweenReports(), kSwitchedOnMostUnreported);

        AudioBuffer cancelled = track;
        ProgressWatch cancelling(cancelled, 2);
        EXPECT_THROW(ProcessSwitchedOn(addon, cancelled, cancelling.Progress()),
                     std::runtime_error);
        EXPECT_EQ(cancelling.Fractions().size(), 2u);
    }
}
