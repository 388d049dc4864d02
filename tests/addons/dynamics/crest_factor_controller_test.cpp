#include "addons/dynamics/crest_factor_controller.h"

#include "tests/support/addon_run.h"
#include "tests/support/progress_watch.h"
#include "tests/support/signals.h"
#include "tests/support/test_rate.h"
#include "tests/support/transient_signals.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

constexpr double kCrestLeadIn = 0.2;

double CrestFactorOfTheHit(const AudioBuffer& hit)
{
    const size_t onset = FramesIn(kCrestLeadIn, kRate);
    const size_t end = hit.samples.size() / 2;
    return CrestFactorBetween(hit, onset, end);
}

} // namespace

// Towards punch the attack of a hit is lifted and its decay lowered, so its
// peak stands further above its RMS level; towards density the reverse.
TEST(CrestFactorController, SteersTheCrestFactorOfADrumHitBothWays)
{
    const AudioBuffer hit = DecayingNoiseHit(kRate, kCrestLeadIn, 0.6, 0.7, 80.0, 3);
    const double before = CrestFactorOfTheHit(hit);
    const double punch =
        CrestFactorOfTheHit(ProcessedBy<CrestFactorController>(hit, {{"amount", 1.0}}));
    const double density =
        CrestFactorOfTheHit(ProcessedBy<CrestFactorController>(hit, {{"amount", -1.0}}));
    EXPECT_GT(punch, 1.2 * before);
    EXPECT_LT(density, 0.85 * before);
    const double halfway =
        CrestFactorOfTheHit(ProcessedBy<CrestFactorController>(hit, {{"amount", 0.5}}));
    EXPECT_GT(halfway, before);
    EXPECT_LT(halfway, punch);
}

// Below 1e-6 either way the amount counts as none.
TEST(CrestFactorController, AnAmountUnderOneMillionthChangesNothing)
{
    const AudioBuffer hit = DecayingNoiseHit(kRate, kCrestLeadIn, 0.3, 0.7, 80.0, 4);
    for (double amount : {9e-7, -9e-7})
    {
        EXPECT_TRUE(ProcessedBy<CrestFactorController>(hit, {{"amount", amount}}).samples ==
                    hit.samples)
            << amount;
    }
    EXPECT_FALSE(ProcessedBy<CrestFactorController>(hit, {{"amount", 1e-6}}).samples ==
                 hit.samples);
}

// At its default amount of 0 it returns at once, but at any other amount its
// pass is as long as the other transient shapers': it reports its share done
// without changing its sound and stops at a Cancel thrown from a report.
TEST(CrestFactorController, WithAnAmountItReportsItsPassAndStopsAtACancel)
{
    const AudioBuffer track =
        StereoNoise(kRate, static_cast<double>(8 * kProgressFrames) / kRate, 0.5, 5);
    const AddonSetting punch{{"amount", 0.5}};
    const AudioBuffer quiet = ProcessedBy<CrestFactorController>(track, punch);

    AudioBuffer watched = track;
    ProgressWatch watch(watched);
    CrestFactorController addon;
    addon.setParameter("amount", 0.5);
    ProcessContext context;
    context.sampleRate = kRate;
    context.progress = watch.Progress();
    addon.process(watched, context);
    watch.Look();
    EXPECT_EQ(watched.samples, quiet.samples);
    EXPECT_TRUE(watch.Ascending());
    EXPECT_GE(watch.Fractions().size(), 8u);
    EXPECT_LE(watch.MostFramesChangedBetweenReports(), kProgressFrames);

    AudioBuffer cancelled = track;
    ProgressWatch cancelling(cancelled, 2);
    CrestFactorController stopped;
    stopped.setParameter("amount", 0.5);
    context.progress = cancelling.Progress();
    EXPECT_THROW(stopped.process(cancelled, context), std::runtime_error);
    EXPECT_EQ(cancelling.Fractions().size(), 2u);
}
