#include "addons/eq/master_deesser.h"

#include "engine/decibels.h"
#include "tests/support/addon_run.h"
#include "tests/support/addon_test_rates.h"
#include "tests/support/signals.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iostream>
#include <numbers>

namespace
{

class MasterDeEsserAtRate : public ::testing::TestWithParam<int>
{
};

// A tone in both channels, silent outside [start, end) seconds and shaped by
// raised-cosine ramps of `rampSeconds` at both ends.
AudioBuffer Burst(double toneHz, int rate, double seconds, double start, double end,
                  double amplitude, double rampSeconds)
{
    AudioBuffer buffer = StereoSine(toneHz, rate, seconds, amplitude);
    for (size_t frame = 0; frame < buffer.samples.size() / 2; ++frame)
    {
        const double t = static_cast<double>(frame) / rate;
        const double in = std::min(t - start, end - t) / rampSeconds;
        const double shape = in <= 0.0   ? 0.0
                             : in >= 1.0 ? 1.0
                                         : 0.5 - 0.5 * std::cos(std::numbers::pi * in);
        buffer.samples[2 * frame] *= shape;
        buffer.samples[2 * frame + 1] *= shape;
    }
    return buffer;
}

} // namespace

// A loud 7 kHz burst above a 4 kHz frequency is cut by 3 dB or more while it
// lasts; a 1 kHz tone at -12 dBFS, faded in so that it starts no transient,
// stays under the threshold and keeps every bit.
TEST_P(MasterDeEsserAtRate, CutsALoudSibilantBurstAndSparesTheTone)
{
    const int rate = GetParam();
    const AudioBuffer burst = Burst(7000.0, rate, 1.0, 0.25, 0.75, 0.5, 0.002);
    const AudioBuffer cut = ProcessedBy<MasterDeEsser>(burst, {{"frequency_hz", 4000.0}});
    const size_t from = FramesIn(0.3, rate);
    const size_t to = FramesIn(0.7, rate);
    AudioBuffer burstPart = burst;
    AudioBuffer cutPart = cut;
    burstPart.samples.assign(burst.samples.begin() + 2 * from, burst.samples.begin() + 2 * to);
    cutPart.samples.assign(cut.samples.begin() + 2 * from, cut.samples.begin() + 2 * to);
    const double cutDb = ToneGainDb(burstPart, cutPart, 7000.0, 0);
    std::cout << "7 kHz burst at -6 dBFS, " << rate << " Hz: cut by " << -cutDb << " dB\n";
    EXPECT_LE(cutDb, -3.0);

    const AudioBuffer tone = Burst(1000.0, rate, 1.0, 0.0, 2.0, DbToGain(-12.0), 0.05);
    EXPECT_TRUE(ProcessedBy<MasterDeEsser>(tone, {{"frequency_hz", 4000.0}}).samples ==
                tone.samples);
}

// The high output carries the Nyquist tone whole, so there the gain is G
// itself: a loud one is cut by 12 dB times the amount, and no more.
TEST_P(MasterDeEsserAtRate, NoCutPassesTwelveDbTimesTheAmount)
{
    const int rate = GetParam();
    for (double amount : {0.3, 1.0})
    {
        AudioBuffer input;
        input.sampleRate = rate;
        for (int i = 0; i < rate; ++i)
        {
            input.samples.push_back(i % 2 == 0 ? 1.5 : -1.5);
            input.samples.push_back(i % 2 == 0 ? 1.5 : -1.5);
        }
        const AudioBuffer output = ProcessedBy<MasterDeEsser>(input, {{"amount", amount}});
        EXPECT_NEAR(output.samples.back() / input.samples.back(), DbToGain(-12.0 * amount), 1e-9)
            << "amount " << amount;
    }
}

// At its defaults (amount 0.6, 6 kHz) the cut gain G never falls under
// -7.2 dB, and the shelf it cuts with keeps between 1 and G: no tone, loud or
// quiet, is lifted or cut past the floor, the band just under the frequency
// least of all (the resonant split's high output added alone lifted it by
// 4 dB while it cut). A loud tone holds G at the floor, and well above the
// frequency the shelf reaches it.
TEST_P(MasterDeEsserAtRate, AtItsDefaultsNoToneIsLiftedNorCutPastTheFloor)
{
    const int rate = GetParam();
    const double floorDb = -12.0 * 0.6;
    struct Case
    {
        double ratio;
        double loudHighestDb; // for the tone at 0 dBFS
    };
    const Case cases[] = {{0.5, 0.0},           {0.7, 0.0},          {0.85, 0.0}, {0.95, 0.0},
                          {1.0, 0.0},           {1.1, 0.0},          {1.25, 0.0}, {1.5, -3.0},
                          {2.0, floorDb + 1.5}, {3.0, floorDb + 0.5}};
    for (double levelDb : {0.0, -20.0, -30.0})
    {
        for (const Case& c : cases)
        {
            const double toneHz = c.ratio * 6000.0;
            const AudioBuffer input = StereoSine(toneHz, rate, 1.0, DbToGain(levelDb));
            const double gainDb =
                ToneGainDb(input, ProcessedBy<MasterDeEsser>(input), toneHz, rate / 2);
            SCOPED_TRACE(::testing::Message()
                         << levelDb << " dBFS at " << c.ratio << " times the frequency");
            EXPECT_GE(gainDb, floorDb - 0.02);
            EXPECT_LE(gainDb, (levelDb == 0.0 ? c.loudHighestDb : 0.0) + 0.02);
        }
    }
}

// A quiet tone above the frequency is cut by what the level read from the
// split's high output says. The split is resonant (k 0.5): a tone of
// amplitude A at f reads A |H|, |H| = x^2 / sqrt((1 - x^2)^2 + x^2 / 4) with
// x = tan(pi f / fs) / tan(pi f0 / fs), some 6 dB over A near f0. G falls
// 0.85 dB per dB that reading stands over -29 dBFS (-20 - 15 times the amount),
// to -7.2 dB at most, and the tone takes the shelf's gain at jx,
// |(G s^2 + sqrt(2 G) s + 1) / (s^2 + sqrt(2) s + 1)|. So -30 dBFS at 1.25
// times 6 kHz (x about 1.3) reads -25 dBFS and sets G near -3.5 dB, of which
// the shelf, not yet at G there, puts about 2.2 dB on the tone. A split that
// is not resonant reads it under the threshold and leaves it whole. The
// follower rides a few tenths of a dB under the sine's peaks, so the cut may
// come out up to 0.2 dB shallower than this reckoning.
TEST_P(MasterDeEsserAtRate, CutsAQuietToneAsItsResonantSplitReadsIt)
{
    const int rate = GetParam();
    struct Case
    {
        double ratio;
        double levelDb;
    };
    const Case cases[] = {{0.7, -30.0},  {1.0, -30.0}, {1.25, -30.0},
                          {1.25, -25.0}, {1.0, -20.0}, {1.5, -20.0}};
    for (const Case& c : cases)
    {
        const double toneHz = c.ratio * 6000.0;
        const double x =
            std::tan(std::numbers::pi * toneHz / rate) / std::tan(std::numbers::pi * 6000.0 / rate);
        const double readDb =
            c.levelDb +
            20.0 * std::log10(x * x / std::sqrt((1.0 - x * x) * (1.0 - x * x) + x * x / 4.0));
        const double overDb = readDb - (-20.0 - 15.0 * 0.6);
        const double g = overDb > 0.0 ? DbToGain(std::max(-0.85 * overDb, -12.0 * 0.6)) : 1.0;
        const std::complex<double> s(0.0, x);
        const double expectedDb =
            20.0 * std::log10(std::abs((g * s * s + std::sqrt(2.0 * g) * s + 1.0) /
                                       (s * s + std::sqrt(2.0) * s + 1.0)));
        const AudioBuffer input = StereoSine(toneHz, rate, 1.0, DbToGain(c.levelDb));
        const double gainDb =
            ToneGainDb(input, ProcessedBy<MasterDeEsser>(input), toneHz, rate / 2);
        SCOPED_TRACE(::testing::Message()
                     << c.levelDb << " dBFS at " << c.ratio << " times the frequency, G "
                     << GainToDb(g, 0.0) << " dB");
        EXPECT_GE(gainDb, expectedDb - 0.02);
        EXPECT_LE(gainDb, expectedDb + 0.2);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MasterDeEsserAtRate, AddonTestRates(), RateTestName);
