#include "addons/eq/resonance_tracker.h"

#include "engine/decibels.h"
#include "tests/support/addon_run.h"
#include "tests/support/addon_test_rates.h"
#include "tests/support/signals.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

class ResonanceTrackerAtRate : public ::testing::TestWithParam<int>
{
};

constexpr double kFocusHz = 3200.0;
constexpr double kUpperHz = 1.18 * kFocusHz;

// The same sine in both channels, quiet for the first half second, loud for
// the next second and quiet again for a second and a half.
AudioBuffer QuietLoudQuiet(int rate)
{
    AudioBuffer buffer = StereoSine(kUpperHz, rate, 3.0, 1.0);
    for (size_t frame = 0; frame < buffer.samples.size() / 2; ++frame)
    {
        const double t = static_cast<double>(frame) / rate;
        const double level = t >= 0.5 && t < 1.5 ? 0.5 : 0.01;
        buffer.samples[2 * frame] *= level;
        buffer.samples[2 * frame + 1] *= level;
    }
    return buffer;
}

AudioBuffer Frames(const AudioBuffer& buffer, double fromSeconds, double toSeconds)
{
    AudioBuffer part = buffer;
    part.samples.assign(buffer.samples.begin() + 2 * FramesIn(fromSeconds, buffer.sampleRate),
                        buffer.samples.begin() + 2 * FramesIn(toSeconds, buffer.sampleRate));
    return part;
}

// The gain a watched band's centre takes when that band is cut with G: its
// band output stands at 1/k times the input there (k = bandwidth / 1.1) and is
// added (G - 1) times, so 1 + (G - 1)/k, held at a null where a deep cut of a
// narrow band would take it under 0.
double CentreGain(double capDb, double bandwidth)
{
    return std::max(0.0, 1.0 + (DbToGain(-capDb) - 1.0) / (bandwidth / 1.1));
}

// Within 0.05 dB, or 60 dB down for a null.
void ExpectToneGain(const AudioBuffer& input, const AudioBuffer& output, double toneHz,
                    std::size_t fromFrame, double expected)
{
    EXPECT_NEAR(DbToGain(ToneGainDb(input, output, toneHz, fromFrame)), expected,
                0.006 * expected + 0.001);
}

} // namespace

// A sine at 1.18 times the focus sits at the centre of the upper band, whose
// follower grows largest: only that band is cut, so the tone takes exactly
// the centre gain of that band with G at the cap of amount times
// max_reduction_db (a middle band chosen instead would shift the tone's phase
// and give another level): -15.4 dB at amount 0.6, a null at 1. Before and
// after the loud stretch, once its follower has fallen under the threshold,
// every bit stays.
TEST_P(ResonanceTrackerAtRate, CutsTheUpperBandOnlyWhileItIsOverTheThreshold)
{
    const int rate = GetParam();
    const AudioBuffer input = QuietLoudQuiet(rate);
    for (double amount : {0.6, 1.0})
    {
        const AudioBuffer output = ProcessedBy<ResonanceTracker>(input, {{"amount", amount}});
        SCOPED_TRACE(::testing::Message() << "amount " << amount);
        ExpectToneGain(Frames(input, 1.0, 1.5), Frames(output, 1.0, 1.5), kUpperHz, 0,
                       CentreGain(amount * 6.0, 0.45));
        EXPECT_TRUE(Frames(output, 0.0, 0.5).samples == Frames(input, 0.0, 0.5).samples);
        EXPECT_TRUE(Frames(output, 2.0, 3.0).samples == Frames(input, 2.0, 3.0).samples);
    }
}

// However loud the resonance, G stops at amount times max_reduction_db, and
// the centre takes the centre gain of that G: a narrow band deeper, down to a
// null, the widest (k 1.2 / 1.1) shallower. At max_reduction_db 0 nothing is
// cut at all.
TEST_P(ResonanceTrackerAtRate, NoCutPassesAmountTimesMaxReduction)
{
    const int rate = GetParam();
    const AudioBuffer loud = StereoSine(kFocusHz, rate, 1.0, 2.0);
    struct Case
    {
        double maxReduction;
        double bandwidth;
    };
    const Case cases[] = {{3.0, 0.45}, {12.0, 0.45}, {12.0, 0.15}, {3.0, 1.2}, {12.0, 1.2}};
    for (const Case& c : cases)
    {
        const AudioBuffer output =
            ProcessedBy<ResonanceTracker>(loud, {{"amount", 0.5},
                                                 {"max_reduction_db", c.maxReduction},
                                                 {"bandwidth", c.bandwidth},
                                                 {"sensitivity", 1.0}});
        SCOPED_TRACE(::testing::Message()
                     << "max reduction " << c.maxReduction << ", bandwidth " << c.bandwidth);
        ExpectToneGain(loud, output, kFocusHz, rate / 2,
                       CentreGain(0.5 * c.maxReduction, c.bandwidth));
    }
    EXPECT_TRUE(ProcessedBy<ResonanceTracker>(loud, {{"max_reduction_db", 0.0}}).samples ==
                loud.samples);
}

// A loud tone anywhere around the focus, on a watched band's centre or
// between them, is never lifted nor turned over: at the defaults, and at the
// deepest cut of the narrowest and of the widest band, where 1 + (G - 1)/k
// would turn a narrow centre over (to -4.5, 13 dB louder than it went in).
// At the defaults the focus itself takes its band's centre gain, -15.4 dB.
TEST_P(ResonanceTrackerAtRate, NoToneNearTheFocusIsLiftedOrTurnedOver)
{
    const int rate = GetParam();
    struct Case
    {
        const char* name;
        AddonSetting setting;
    };
    const Case cases[] = {
        {"defaults", {}},
        {"narrowest, deepest",
         {{"amount", 1.0}, {"max_reduction_db", 12.0}, {"sensitivity", 1.0}, {"bandwidth", 0.15}}},
        {"widest, deepest",
         {{"amount", 1.0}, {"max_reduction_db", 12.0}, {"sensitivity", 1.0}, {"bandwidth", 1.2}}},
    };
    for (const Case& c : cases)
    {
        for (double ratio : {0.5, 0.7, 0.82, 0.9, 0.95, 1.0, 1.1, 1.18, 1.4, 2.0})
        {
            const double toneHz = ratio * kFocusHz;
            const AudioBuffer input = StereoSine(toneHz, rate, 1.0, 1.0);
            const AudioBuffer output = ProcessedBy<ResonanceTracker>(input, c.setting);
            SCOPED_TRACE(::testing::Message() << c.name << ", " << ratio << " times the focus");
            EXPECT_LE(ToneGainDb(input, output, toneHz, rate / 2), 0.02);
            EXPECT_GE(InPhaseToneGain(input, output, rate / 2), -0.001);
        }
    }
    const AudioBuffer input = StereoSine(kFocusHz, rate, 1.0, 1.0);
    ExpectToneGain(input, ProcessedBy<ResonanceTracker>(input), kFocusHz, rate / 2,
                   CentreGain(0.6 * 6.0, 0.45));
}

INSTANTIATE_TEST_SUITE_P(Rates, ResonanceTrackerAtRate, AddonTestRates(), RateTestName);
