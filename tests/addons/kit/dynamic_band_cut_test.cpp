#include "addons/kit/dynamic_band_cut.h"

#include "engine/decibels.h"
#include "tests/support/addon_test_rates.h"
#include "tests/support/signals.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// G is -slope dB per dB over the threshold, down to the deepest cut. The band
// output is 1/k times the input at the centre and is added (G - 1) times, so
// the centre takes 1 + (G - 1)/k: for a narrow band (k 0.5) deeper than G, and
// a null once G falls under 1 - k; for a wide one (k 1.5) shallower than G.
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
        const double expected = std::max(0.0, 1.0 + (DbToGain(cutDb) - 1.0) / c.damping);
        // 0.05 dB, or 60 dB down for a null
        EXPECT_NEAR(DbToGain(ToneGainDb(input, output, kCentreHz, rate)), expected,
                    0.006 * expected + 0.001)
            << "amplitude " << c.amplitude << ", amount " << c.amount << ", k " << c.damping
            << ": G " << cutDb << " dB";
    }
}

// Held at its deepest G (-9 dB), a band of k 0.25 would take its centre to
// 1 + (G - 1)/k = -1.6: turned over and 4 dB louder. Held at a null there
// instead, it lifts no tone and turns none over.
TEST_P(DynamicBandCutAtRate, ADeepNarrowBandCutLiftsNothingAndTurnsNothingOver)
{
    const int rate = GetParam();
    DynamicBandCutLaw law = kBandLaw;
    law.damping = 0.25;
    for (double ratio : {0.3, 0.5, 0.7, 0.85, 0.95, 1.0, 1.05, 1.2, 1.5, 2.0, 3.0})
    {
        const double toneHz = ratio * kCentreHz;
        const AudioBuffer input = StereoSine(toneHz, rate, 2.0, 30.0);
        const AudioBuffer output = Cut(input, law, 1.0);
        SCOPED_TRACE(::testing::Message() << ratio << " f");
        EXPECT_LE(ToneGainDb(input, output, toneHz, rate), 0.02);
        EXPECT_GE(InPhaseToneGain(input, output, rate), -0.001);
    }
}

// The level is read from the high output of the law's split, resonant here
// (k 0.5); the cut is a shelf from 1 under f to G far above it. Held at its
// deepest G it lifts no tone and cuts none past G, and reaches G well above
// the frequency. The high output of the resonant split added alone lifted the
// band just under f by about 4 dB.
TEST_P(DynamicBandCutAtRate, TheHighShelfLiftsNothingAndCutsNothingPastG)
{
    const int rate = GetParam();
    DynamicBandCutLaw law = kBandLaw;
    law.output = BandCutOutput::High;
    for (double ratio : {0.3, 0.5, 0.7, 0.85, 0.95, 1.0, 1.2, 1.5, 2.0, 3.0, 8.0})
    {
        const double toneHz = ratio * kCentreHz;
        const AudioBuffer input = StereoSine(toneHz, rate, 2.0, 30.0);
        const double gainDb = ToneGainDb(input, Cut(input, law, 1.0), toneHz, rate);
        SCOPED_TRACE(::testing::Message() << ratio << " f");
        EXPECT_LE(gainDb, 0.02);
        EXPECT_GE(gainDb, -law.maxCutDb - 0.02);
        if (ratio >= 8.0)
        {
            EXPECT_NEAR(gainDb, -law.maxCutDb, 0.1);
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
