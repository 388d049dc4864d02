#include "engine/dsp/fir_filter.h"

#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The level at one end of x: the Hann-weighted least-squares line through its
// `count` values nearest that end, read at the end sample.
double LevelAtEnd(const std::vector<double>& x, std::size_t count, bool atStart)
{
    double weights = 0.0;
    double meanT = 0.0;
    double meanX = 0.0;
    const auto at = [&](std::size_t j) { return atStart ? x[j] : x[x.size() - 1 - j]; };
    const auto weight = [count](std::size_t j)
    { return std::pow(std::sin(std::numbers::pi * (static_cast<double>(j) + 0.5) / count), 2.0); };
    for (std::size_t j = 0; j < count; ++j)
    {
        weights += weight(j);
        meanT += weight(j) * static_cast<double>(j);
        meanX += weight(j) * at(j);
    }
    meanT /= weights;
    meanX /= weights;
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t j = 0; j < count; ++j)
    {
        const double dt = static_cast<double>(j) - meanT;
        covariance += weight(j) * dt * (at(j) - meanX);
        variance += weight(j) * dt * dt;
    }
    const double slope = variance > 0.0 ? covariance / variance : 0.0;
    return meanX - slope * meanT;
}

// The textbook sum, aligned on the centre tap and with the signal beyond each
// end holding its level there, as FastConvolve promises.
std::vector<double> DirectConvolve(const std::vector<double>& x, const std::vector<double>& h)
{
    const auto length = static_cast<std::ptrdiff_t>(x.size());
    const auto centre = static_cast<std::ptrdiff_t>(h.size() / 2);
    const std::size_t span = std::min(x.size(), std::max<std::size_t>(h.size() / 2, 1));
    const double before = LevelAtEnd(x, span, true);
    const double after = LevelAtEnd(x, span, false);
    std::vector<double> y(x.size(), 0.0);
    for (std::ptrdiff_t j = 0; j < length; ++j)
    {
        long double sum = 0.0L;
        for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(h.size()); ++k)
        {
            const std::ptrdiff_t at = j + centre - k;
            const double value =
                at < 0 ? before : (at >= length ? after : x[static_cast<std::size_t>(at)]);
            sum += static_cast<long double>(h[k]) * value;
        }
        y[j] = static_cast<double>(sum);
    }
    return y;
}

TEST(FastConvolve, ACentredUnitFilterReturnsTheSignal)
{
    const std::vector<double> y =
        FastConvolve(std::vector<double>{1, 2, 3}, std::vector<double>{0, 1, 0});
    ASSERT_EQ(y.size(), 3u);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_NEAR(y[j], j + 1.0, 1e-12) << "the output is not aligned on the centre tap";
    }
    EXPECT_TRUE(FastConvolve({}, std::vector<double>{0, 1, 0}).empty());
}

struct SizeCase
{
    std::size_t signalLength;
    std::size_t filterLength;
};

class FastConvolveSizes : public testing::TestWithParam<SizeCase>
{
};

TEST_P(FastConvolveSizes, EqualsTheDirectSum)
{
    const SizeCase c = GetParam();
    const std::vector<double> x = Noise(c.signalLength, 1.0, 1);
    const std::vector<double> h = Noise(c.filterLength, 1.0, 2);
    const std::vector<double> fast = FastConvolve(x, h);
    const std::vector<double> direct = DirectConvolve(x, h);
    ASSERT_EQ(fast.size(), x.size());
    double worst = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j)
    {
        worst = std::max(worst, std::abs(fast[j] - direct[j]));
    }
    EXPECT_LT(worst, 1e-9) << "block convolution strays from the direct sum";
}

TEST_P(FastConvolveSizes, FilteringInPlaceBlockByBlockGivesTheSameSignal)
{
    const SizeCase c = GetParam();
    const std::vector<double> x = Noise(c.signalLength, 1.0, 1);
    const std::vector<double> h = Noise(c.filterLength, 1.0, 2);
    std::vector<double> inPlace = x;
    std::size_t next = 0;
    FastConvolveBlocks(inPlace, h,
                       [&](std::size_t first, std::span<const double> filtered)
                       {
                           ASSERT_EQ(first, next) << "blocks must arrive in order, without gaps";
                           std::copy(filtered.begin(), filtered.end(), inPlace.begin() + first);
                           next += filtered.size();
                       });
    EXPECT_EQ(next, x.size());
    EXPECT_EQ(inPlace, FastConvolve(x, h))
        << "overwriting the input as blocks arrive changed what later blocks read";
}

INSTANTIATE_TEST_SUITE_P(Blocks, FastConvolveSizes,
                         testing::Values(SizeCase{100000, 1000}, // two block pairs, even filter
                                         SizeCase{80000,
                                                  1001},      // an odd number of blocks, odd filter
                                         SizeCase{100, 4096}, // a signal shorter than the filter
                                         SizeCase{7, 0},      // no filter at all: silence
                                         SizeCase{7, 1}),
                         [](const testing::TestParamInfo<SizeCase>& info)
                         {
                             return std::to_string(info.param.signalLength) + "_by_" +
                                    std::to_string(info.param.filterLength);
                         });

// A track with a large DC offset and an infrasonic sway, through a treble
// lift of the kind stage 2 designs: the filter leaves the lows alone, so at
// both ends the output follows the input instead of stepping from silence.
TEST(FastConvolve, ATrackWithADcOffsetMeetsNoStepAtItsEdges)
{
    const int rate = 48000;
    const int n = 4096;
    std::vector<double> curve(n / 2 + 1);
    for (std::size_t k = 0; k < curve.size(); ++k)
    {
        const double hz = static_cast<double>(k) * rate / n;
        curve[k] = 1.0 + hz / (hz + 2000.0);
    }
    const std::vector<double> h = DesignFirFromCurve(curve, n);
    const std::size_t frames = FramesIn(1.0, rate);
    const std::vector<double> sway = Sine(2.0, rate, frames, 0.3, 1.0);
    const std::vector<double> tone = Sine(440.0, rate, frames, 0.01);
    std::vector<double> x(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        x[i] = 0.4 + sway[i] + tone[i];
    }
    const std::vector<double> y = FastConvolve(x, h);
    const std::size_t millisecond = FramesIn(0.001, rate);
    for (std::size_t t = 0; t < millisecond; ++t)
    {
        ASSERT_NEAR(y[t], x[t], 0.02) << "sample " << t << " of the start";
        ASSERT_NEAR(y[frames - 1 - t], x[frames - 1 - t], 0.02)
            << "sample " << t << " from the end";
    }
}

double LevelDb(std::span<const double> values)
{
    double sum = 0.0;
    for (double v : values)
    {
        sum += v * v;
    }
    return 10.0 * std::log10(std::max(sum / static_cast<double>(values.size()), 1e-30));
}

// A kick-like hit 1 ms into the track, after a near-silent millisecond, through
// a narrow bass boost and a treble lift of the kind stage 2 designs, whose
// long ringing carries the pre-echo: it must be what the same hit gets after a
// second of silence, not twice that. The same holds for a hit that stops 1 ms
// before the end.
TEST(FastConvolve, AnOnsetBesideAnEdgeIsFilteredAsAfterSilence)
{
    const int rate = 48000;
    const int n = 4096;
    std::vector<double> curve(n / 2 + 1);
    for (std::size_t k = 0; k < curve.size(); ++k)
    {
        const double hz = static_cast<double>(k) * rate / n;
        const double octavesFrom80Hz = std::log2(std::max(hz, 1.0) / 80.0);
        curve[k] = 0.5 + 1.5 * hz / (hz + 3000.0) +
                   3.0 * std::exp(-octavesFrom80Hz * octavesFrom80Hz / 0.04);
    }
    const std::vector<double> h = DesignFirFromCurve(curve, n);
    const std::size_t ms = FramesIn(0.001, rate);
    const std::size_t frames = FramesIn(0.5, rate);
    std::vector<double> hit = Noise(frames, 0.008, 5); // about -42 dBFS before the onset
    const std::vector<double> burst = Noise(frames, 0.9, 6);
    for (std::size_t i = ms; i < frames; ++i)
    {
        const double t = static_cast<double>(i - ms) / rate;
        hit[i] = (0.3 * burst[i] + 0.7 * std::sin(2.0 * std::numbers::pi * 80.0 * t)) *
                 std::exp(-t / 0.1);
    }
    const std::size_t silence = FramesIn(1.0, rate);
    for (bool atEnd : {false, true})
    {
        SCOPED_TRACE(atEnd ? "a hit that stops at the end" : "a hit at the start");
        std::vector<double> track = hit;
        if (atEnd)
        {
            std::reverse(track.begin(), track.end());
        }
        std::vector<double> longer(silence, 0.0);
        longer.insert(atEnd ? longer.begin() : longer.end(), track.begin(), track.end());
        const std::vector<double> alone = FastConvolve(track, h);
        const std::vector<double> inside = FastConvolve(longer, h);
        const std::size_t offset = atEnd ? 0 : silence;
        // The millisecond before the onset holds the pre-echo alone.
        const std::size_t quietFirst = atEnd ? frames - ms : 0;
        EXPECT_NEAR(LevelDb(std::span<const double>(alone.data() + quietFirst, ms)),
                    LevelDb(std::span<const double>(inside.data() + offset + quietFirst, ms)), 0.5)
            << "the millisecond beside the edge";
        // Five-millisecond windows over the 50 ms beside the edge.
        for (std::size_t w = 0; w < 10; ++w)
        {
            const std::size_t first = atEnd ? frames - (w + 1) * 5 * ms : w * 5 * ms;
            const std::span<const double> a(alone.data() + first, 5 * ms);
            const std::span<const double> b(inside.data() + offset + first, 5 * ms);
            EXPECT_NEAR(LevelDb(a), LevelDb(b), 0.5) << "window " << w << " from the edge";
        }
    }
}

TEST(DesignFirFromCurve, AFlatCurveGivesOneWindowedTapAtTheCentre)
{
    const int n = 4096;
    const std::vector<double> taps = DesignFirFromCurve(std::vector<double>(n / 2 + 1, 1.0), n);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(n));
    const double pi = std::acos(-1.0);
    const double hannAtCentre = 0.5 - 0.5 * std::cos(2.0 * pi * (n / 2) / (n - 1));
    EXPECT_NEAR(taps[n / 2], hannAtCentre, 1e-12);
    EXPECT_LT(taps[n / 2], 1.0);
    for (int k = 0; k < n; ++k)
    {
        if (k != n / 2)
        {
            ASSERT_NEAR(taps[k], 0.0, 1e-12) << "tap " << k;
        }
    }
}

TEST(DesignFirFromCurve, RefusesACurveOfTheWrongSize)
{
    EXPECT_THROW(DesignFirFromCurve(std::vector<double>(5, 1.0), 16), std::invalid_argument);
    EXPECT_THROW(DesignFirFromCurve(std::vector<double>(7, 1.0), 12), std::invalid_argument);
}

} // namespace
