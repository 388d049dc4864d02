#include "addons/kit/dynamic_band_cut.h"

#include "engine/decibels.h"
#include "tests/support/addon_test_rates.h"
#include "tests/support/signals.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// A test law: a band of Q 2 at 1 kHz, a threshold of -20 dB at amount 1, a
// third of a dB off per dB over, at most 9 dB. The release is so slow that the
// follower holds a steady sine's peak.
constexpr DynamicBandCutLaw kBandLaw{.output = BandCutOutput::Band,
                                     .damping = 0.5,
                                     .attackMs = 0.1,
                                     .releaseMs = 60000.0,
                                     .thresholdDb = -10.0,
                                     .thresholdPerAmountDb = 10.0,
                                     .slope = 1.0 / 3.0,
                                     .maxCutDb = 9.0};

constexpr double kCentreHz = 1000.0;

class DynamicBandCutAtRate : public ::testing::TestWithParam<int>
{
protected:
    AudioBuffer Cut(const AudioBuffer& input, const DynamicBandCutLaw& law, double amount,
                    double frequencyHz = kCentreHz)
    {
        AudioBuffer buffer = input;
        ProcessContext context;
        context.sampleRate = buffer.sampleRate;
        DynamicBandCutState state;
        CutBandWhenLoud(buffer, context, law, amount, frequencyHz, state);
        return buffer;
    }
};

} // namespace

// G is -slope dB per dB over the threshold, down to the deepest cut. A narrow
// band (k 0.5, whose band output peaks at twice the input) is scaled down to
// the input, so its centre takes G itself; a wide one (k 1.5, peaking at two
// thirds) is added as it comes, so its centre takes 1 + (G - 1)/k.
TEST_P(DynamicBandCutAtRate, CutsTheCentreBySlopeDbPerDbOverTheThreshold)
{
    const int rate = GetParam();
    struct Case
    {
        double amplitude;
        double amount;
        double damping;
    };
    const Case cases[] = {{0.1, 1.0, 0.5}, {0.3, 1.0, 0.5}, {0.3, 0.5, 0.5}, {0.9, 1.0, 0.5},
                          {2.0, 1.0, 0.5}, {2.0, 0.5, 0.5}, {0.3, 1.0, 1.5}, {2.0, 1.0, 1.5}};
    for (const Case& c : cases)
    {
        DynamicBandCutLaw law = kBandLaw;
        law.damping = c.damping;
        const AudioBuffer input = StereoSine(kCentreHz, rate, 2.0, c.amplitude);
        const AudioBuffer output = Cut(input, law, c.amount);
        const double thresholdDb = law.thresholdDb - law.thresholdPerAmountDb * c.amount;
        const double overDb = GainToDb(c.amplitude / law.damping, 0.0) - thresholdDb;
        const double cutDb = std::max(-law.slope * overDb, -law.maxCutDb * c.amount);
        const double expectedDb =
            c.damping < 1.0 ? cutDb : GainToDb(1.0 + (DbToGain(cutDb) - 1.0) / c.damping, 0.0);
        EXPECT_NEAR(ToneGainDb(input, output, kCentreHz, rate), expectedDb, 0.05)
            << "amplitude " << c.amplitude << ", amount " << c.amount << ", k " << c.damping
            << ": G " << cutDb << " dB";
    }
}

// Held at its deepest G, neither the bell of a narrow band nor the shelf of a
// maximally flat split (k sqrt(2)) lifts a tone anywhere or cuts it deeper
// than G; the shelf reaches G well above the frequency. Added alone, the
// high output of a split lifts the region just under f, and a narrow band
// output cuts its centre far past G.
TEST_P(DynamicBandCutAtRate, NoToneIsLiftedOrCutPastG)
{
    const int rate = GetParam();
    DynamicBandCutLaw shelf = kBandLaw;
    shelf.output = BandCutOutput::High;
    shelf.damping = std::numbers::sqrt2;
    DynamicBandCutLaw bell = kBandLaw;
    bell.damping = 0.25;
    for (const DynamicBandCutLaw& law : {shelf, bell})
    {
        for (double ratio : {0.3, 0.5, 0.7, 0.85, 1.0, 1.2, 1.5, 2.0, 3.0, 8.0})
        {
            const double toneHz = ratio * kCentreHz;
            const AudioBuffer input = StereoSine(toneHz, rate, 2.0, 30.0);
            const double gainDb = ToneGainDb(input, Cut(input, law, 1.0), toneHz, rate);
            SCOPED_TRACE(::testing::Message() << "k " << law.damping << " at " << ratio << " f");
            EXPECT_LE(gainDb, 0.02);
            EXPECT_GE(gainDb, -law.maxCutDb - 0.02);
            if (law.output == BandCutOutput::High && ratio >= 8.0)
            {
                EXPECT_NEAR(gainDb, -law.maxCutDb, 0.1);
            }
        }
    }
}

// The high output carries the Nyquist tone whole, so there the gain is G itself.
TEST_P(DynamicBandCutAtRate, TheHighOutputCutsFarAboveTheFrequencyByGItself)
{
    const int rate = GetParam();
    DynamicBandCutLaw law = kBandLaw;
    law.output = BandCutOutput::High;
    AudioBuffer input;
    input.sampleRate = rate;
    for (size_t i = 0; i < static_cast<size_t>(rate); ++i)
    {
        input.samples.push_back(i % 2 == 0 ? 3.0 : -3.0);
        input.samples.push_back(i % 2 == 0 ? 3.0 : -3.0);
    }
    const AudioBuffer output = Cut(input, law, 1.0);
    EXPECT_NEAR(output.samples.back() / input.samples.back(), DbToGain(-law.maxCutDb), 1e-9);
}

// At or under the threshold nothing is written: every bit stays, a negative
// zero included.
TEST_P(DynamicBandCutAtRate, UnderTheThresholdEveryBitStays)
{
    const int rate = GetParam();
    AudioBuffer input = StereoPinkNoise(rate, 1.0, 0.01, 5);
    input.samples[10] = -0.0;
    for (BandCutOutput output : {BandCutOutput::Band, BandCutOutput::High})
    {
        DynamicBandCutLaw law = kBandLaw;
        law.output = output;
        const AudioBuffer cut = Cut(input, law, 1.0);
        EXPECT_TRUE(cut.samples == input.samples);
        EXPECT_TRUE(std::signbit(cut.samples[10]));
    }
}

// The filter and the follower carry on from one call to the next.
TEST_P(DynamicBandCutAtRate, StateCarriesFromCallToCall)
{
    const int rate = GetParam();
    const AudioBuffer whole = StereoPinkNoise(rate, 1.0, 0.3, 9);
    AudioBuffer first = whole;
    first.samples.resize(whole.samples.size() / 2);
    AudioBuffer second = whole;
    second.samples.erase(second.samples.begin(), second.samples.begin() + first.samples.size());
    ProcessContext context;
    context.sampleRate = rate;
    DynamicBandCutState state;
    CutBandWhenLoud(first, context, kBandLaw, 1.0, kCentreHz, state);
    CutBandWhenLoud(second, context, kBandLaw, 1.0, kCentreHz, state);
    first.samples.insert(first.samples.end(), second.samples.begin(), second.samples.end());
    EXPECT_TRUE(first.samples == Cut(whole, kBandLaw, 1.0).samples);
}

INSTANTIATE_TEST_SUITE_P(Rates, DynamicBandCutAtRate, AddonTestRates(), RateTestName);
