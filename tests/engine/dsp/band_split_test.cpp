/*
 * Tests the band splitter. It checks that crossovers are log-spaced from 80 Hz up to a top
 * frequency, that the bands add back to the input sample by sample, and that a tone is loudest in
 * the band that holds it. It also checks that a sample rate of zero throws. RmsFrom measures level
 * only after a settling stretch, so the filters' start-up does not decide which band looks
 * loudest.
 */
#include "engine/dsp/band_split.h"

#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{

double RmsFrom(const std::vector<double>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        sum += x[i] * x[i];
    }
    // The divisor is the number of samples from `from` to the end, so `from` must be below
    // x.size().
    return std::sqrt(sum / static_cast<double>(x.size() - from));
}

} // namespace

TEST(SplitIntoBands, CrossoversAreLogSpacedBetween80HzAndTheTop)
{
    struct Case
    {
        int sampleRate;
        int bands;
        std::vector<double> crossoversHz;
    };
    // The listed crossovers fit 80·(top/80)^(j/bands) with a 16 kHz top at both 48 kHz and 44.1
    // kHz. For example, 80·200^(1/3) ≈ 467.8 and 80·200^(2/3) ≈ 2736.0. With two bands the single
    // crossover is the geometric mean of 80 Hz and the top.
    const Case cases[] = {
        {48000, 3, {467.8, 2736.0}},
        {44100, 3, {467.8, 2736.0}},
        {48000, 6, {193.5, 467.8, 1131.4, 2736.0, 6616.3}},
        // At 16 kHz the top is 90 % of Nyquist, 7.2 kHz.
        {16000, 2, {80.0 * std::sqrt(7200.0 / 80.0)}},
    };
    for (const Case& c : cases)
    {
        for (size_t j = 0; j < c.crossoversHz.size(); ++j)
        {
            // Crossovers are numbered from 1, so vector index j asks for crossover j + 1. A
            // tolerance of 0.05 Hz matches the one-decimal expected values.
            EXPECT_NEAR(BandCrossoverHz(c.sampleRate, c.bands, static_cast<int>(j) + 1),
                        c.crossoversHz[j], 0.05)
                << c.bands << " bands at " << c.sampleRate << " Hz, crossover " << j + 1;
        }
    }
}

TEST(SplitIntoBands, BandsAddUpToTheSignal)
{
    const std::vector<double> x = Noise(4800, 0.9, 11);
    for (const int bands : {1, 3, 6, 8})
    {
        const auto split = SplitIntoBands(x, 48000, bands);
        ASSERT_EQ(split.size(), static_cast<size_t>(bands));
        for (size_t i = 0; i < x.size(); ++i)
        {
            double sum = 0.0;
            for (const auto& band : split)
            {
                ASSERT_EQ(band.size(), x.size());
                sum += band[i];
            }
            // A tolerance of 1e-14 means the bands must be exact complements up to rounding, not
            // merely close in level.
            ASSERT_NEAR(sum, x[i], 1e-14) << bands << " bands do not add up at sample " << i;
        }
    }
    // A band count of 0 gives a single band equal to the input.
    EXPECT_EQ(SplitIntoBands(x, 48000, 0).front(), x) << "fewer than one band is one band";
    // Empty input still yields at least one band, and that band is empty.
    EXPECT_TRUE(SplitIntoBands({}, 48000, 3).front().empty());
}

TEST(SplitIntoBands, ToneLandsInItsOwnBand)
{
    // 3 bands at 48 kHz cross over at 468 Hz and 2736 Hz: 100 Hz belongs to
    // the lowest band, 1.1 kHz to the middle one, 10 kHz to the top one.
    const double tonesHz[] = {100.0, 1100.0, 10000.0};
    for (size_t expected = 0; expected < 3; ++expected)
    {
        const std::vector<double> x = Sine(tonesHz[expected], 48000, 48000, 1.0);
        const auto split = SplitIntoBands(x, 48000, 3);
        for (size_t band = 0; band < 3; ++band)
        {
            if (band != expected)
            {
                // The first 4800 samples (0.1 s at 48 kHz) are skipped so that each filter's onset
                // transient does not count toward a band's level.
                EXPECT_LT(RmsFrom(split[band], 4800), RmsFrom(split[expected], 4800))
                    << tonesHz[expected] << " Hz is loudest in the wrong band";
            }
        }
    }
}

TEST(SplitIntoBands, RateOfZeroIsRefused)
{
    EXPECT_THROW(SplitIntoBands(Noise(10, 0.9, 1), 0, 3), std::runtime_error);
}
