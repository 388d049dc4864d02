// The spectral add-ons change the track only as they write a channel back, so
// the shared progress test cannot tell whether their spectral passes report:
// here the share done never leaps across a pass, and a Cancel thrown inside
// the passes stops them. The declipper's passes run only over clipped
// samples, which the shared test's track has none of.

#include "registry/addon_registry.h"

#include "engine/decibels.h"
#include "tests/engine/stages/limiter_fixtures.h"
#include "tests/support/addon_run.h"
#include "tests/support/progress_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kSpectralProgressRate = 48000;
constexpr std::size_t kSpectralProgressFrames = std::size_t{1} << 20;

// The most the share done may move between two reports: an eighth of a pass
// over the track, as the shared test allows. A pass that reports only its
// start and end leaps by all of its share, a quarter to nearly all of it.
constexpr double kLargestLeap = 1.0 / 8.0;

// A report from here on lies inside the spectral passes of every case.
constexpr double kCancelFrom = 0.25;

AudioBuffer SpectralProgressTrack(bool clipped)
{
    AudioBuffer track = MusicLikeBursts(
        kSpectralProgressRate, static_cast<double>(kSpectralProgressFrames) / kSpectralProgressRate,
        1.0, 43);
    if (clipped)
    {
        // Clipped throughout, so that every frame of every pass is worked.
        const double level = DbToGain(-0.1);
        for (double& value : track.samples)
        {
            value = std::clamp(4.0 * value, -level, level);
        }
    }
    return track;
}

struct SpectralProgressCase
{
    const char* name;
    const char* id;
    AddonSetting setting;
    bool clipped;
};

// One pass of the declipper takes half its channel's share of the bar.
const SpectralProgressCase kClippedDeclip = {
    "declip_one_pass", "spectral_declip", {{"iterations", 1.0}}, true};

const SpectralProgressCase kSpectralProgressCases[] = {
    {"dereverb", "spectral_dereverb", {}, false},
    {"correlation_guard", "spectral_correlation_guard", {}, false},
    {"gate", "spectral_gate", {}, false},
    {"dynamics", "spectral_dynamics", {}, false},
    kClippedDeclip,
};

void PrintTo(const SpectralProgressCase& c, std::ostream* out)
{
    *out << c.name;
}

// The case's add-on over the track at the test rate, its share done going to
// progress.
void RunSpectralCase(const SpectralProgressCase& c, AudioBuffer& track, WorkProgress progress)
{
    const std::unique_ptr<IAudioProcessor> addon = CreateProcessor(c.id);
    for (const auto& [id, value] : c.setting)
    {
        EXPECT_TRUE(addon->setParameter(id, value)) << id;
    }
    ProcessContext context{.sampleRate = kSpectralProgressRate, .progress = std::move(progress)};
    addon->process(track, context);
}

class SpectralProgress : public ::testing::TestWithParam<SpectralProgressCase>
{
};

} // namespace

TEST_P(SpectralProgress, TheShareDoneMovesInsideEveryPass)
{
    AudioBuffer track = SpectralProgressTrack(GetParam().clipped);
    ProgressWatch watch(track);
    RunSpectralCase(GetParam(), track, watch.Progress());
    const std::vector<double>& fractions = watch.Fractions();
    ASSERT_TRUE(watch.Ascending()) << "the share done went back or out of [0, 1]";
    double leap = 1.0 - fractions.back();
    for (std::size_t i = 1; i < fractions.size(); ++i)
    {
        leap = std::max(leap, fractions[i] - fractions[i - 1]);
    }
    EXPECT_LE(leap, kLargestLeap) << "a pass went by without reports";
}

TEST_P(SpectralProgress, ACancelInsideThePassesStopsThem)
{
    AudioBuffer track = SpectralProgressTrack(GetParam().clipped);
    std::vector<double> fractions;
    const WorkProgress cancelling = [&fractions](double fraction)
    {
        fractions.push_back(fraction);
        if (fraction >= kCancelFrom)
        {
            throw std::runtime_error("Processing cancelled");
        }
    };
    EXPECT_THROW(RunSpectralCase(GetParam(), track, cancelling), std::runtime_error);
    EXPECT_EQ(std::count_if(fractions.begin(), fractions.end(),
                            [](double fraction) { return fraction >= kCancelFrom; }),
              1)
        << "it went on reporting after the Cancel";
    EXPECT_LT(fractions.back(), kCancelFrom + kLargestLeap)
        << "the Cancel waited for a pass to end";
}

// Only a clipped track takes the declipper through its passes and its steps
// around them, which the hash of the defaults' output does not hold.
TEST(SpectralProgress, ReportingLeavesTheDeclippersRebuildAsItWas)
{
    const AudioBuffer track = SpectralProgressTrack(true);
    AudioBuffer quiet = track;
    RunSpectralCase(kClippedDeclip, quiet, {});
    AudioBuffer watched = track;
    ProgressWatch watch(watched);
    RunSpectralCase(kClippedDeclip, watched, watch.Progress());
    watch.Look();
    EXPECT_EQ(watched.samples, quiet.samples) << "reporting changed the sound";
    EXPECT_NE(quiet.samples, track.samples) << "nothing was rebuilt";
    EXPECT_LE(watch.MostFramesChangedBetweenReports(), kSpectralProgressFrames / 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpectralProgress, ::testing::ValuesIn(kSpectralProgressCases),
                         [](const ::testing::TestParamInfo<SpectralProgressCase>& info)
                         { return std::string(info.param.name); });
