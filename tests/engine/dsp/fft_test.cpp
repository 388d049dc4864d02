/*
 * Tests the FFT. It checks exact two-point results, agreement with a long-double direct DFT in
 * both directions, the inverse undoing the forward transform, Parseval's relation, tones landing
 * in their bins, sizes that are not powers of two being left untouched, NaN spreading, and the
 * plan's tables. It also checks that concurrent first use of a size builds exactly one cached
 * plan. ComplexNoise supplies reproducible seeded inputs, DirectDft serves as the reference, and
 * MaxDifference gives the worst per-bin error. The inverse carries the 1/n scale, which is why
 * forward then inverse returns the input.
 */
#include "engine/dsp/fft.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace
{

using ComplexSignal = std::vector<std::complex<double>>;

// Each sample draws its real part and then its imaginary part from [-1, 1), so the same size and
// seed always give the same signal.
ComplexSignal ComplexNoise(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    ComplexSignal signal(n);
    for (auto& value : signal)
    {
        value = {uniform(random), uniform(random)};
    }
    return signal;
}

// The definition summed in long double, forward or inverse (with the 1/n),
// its factors from one table of the n roots.
ComplexSignal DirectDft(const ComplexSignal& x, bool inverse)
{
    const std::size_t n = x.size();
    const long double sign = inverse ? 1.0L : -1.0L;
    std::vector<std::complex<long double>> roots(n);
    for (std::size_t j = 0; j < n; ++j)
    {
        // acosl(-1) gives π in long double. The sign selects e^-i for forward and e^+i for
        // inverse.
        const long double angle =
            sign * 2.0L * acosl(-1.0L) * static_cast<long double>(j) / static_cast<long double>(n);
        roots[j] = {cosl(angle), sinl(angle)};
    }
    ComplexSignal result(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        std::complex<long double> sum = 0;
        for (std::size_t t = 0; t < n; ++t)
        {
            // The root index wraps mod n because e^(±2πi·kt/n) repeats every n. For example, n =
            // 8, k = 3, t = 5 reads roots[15 % 8] = roots[7].
            sum += std::complex<long double>(x[t].real(), x[t].imag()) * roots[(k * t) % n];
        }
        if (inverse)
        {
            // The inverse divides by n, matching the FFT's own inverse scaling.
            sum /= static_cast<long double>(n);
        }
        result[k] = {static_cast<double>(sum.real()), static_cast<double>(sum.imag())};
    }
    return result;
}

// Reads b at every index of a, so b must be at least as long as a.
double MaxDifference(const ComplexSignal& a, const ComplexSignal& b)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    return worst;
}

TEST(Fft, TwoPointsGiveSumAndDifference)
{
    ComplexSignal data = {{3.0, 1.0}, {1.0, -2.0}};
    Fft(data, false);
    // Forward: (3+1i)+(1-2i) = 4-1i and (3+1i)-(1-2i) = 2+3i. These are exact in double, so
    // EXPECT_EQ is used instead of a tolerance.
    EXPECT_EQ(data[0], std::complex<double>(4.0, -1.0));
    EXPECT_EQ(data[1], std::complex<double>(2.0, 3.0));
    Fft(data, true);
    // Inverse: (4-1i + 2+3i)/2 = 3+1i, which recovers the input exactly.
    EXPECT_EQ(data[0], std::complex<double>(3.0, 1.0));
    EXPECT_EQ(data[1], std::complex<double>(1.0, -2.0));
}

TEST(Fft, ImpulseAndFlatSpectrumAreEachOthersTransform)
{
    ComplexSignal data(256);
    data[0] = 1.0;
    Fft(data, false);
    EXPECT_LT(MaxDifference(data, ComplexSignal(256, 1.0)), 1e-15) << "impulse is not flat";
    Fft(data, true);
    ComplexSignal impulse(256);
    impulse[0] = 1.0;
    EXPECT_LT(MaxDifference(data, impulse), 1e-15) << "flat spectrum is not an impulse";
}

// Odd and even stage counts and the shortest blocks take different paths.
TEST(Fft, MatchesTheDefinitionForSmallSizes)
{
    for (std::size_t n : {2u, 4u, 8u, 16u, 32u, 64u, 128u, 512u})
    {
        const ComplexSignal x = ComplexNoise(n, static_cast<unsigned>(n));
        ComplexSignal forward = x;
        Fft(forward, false);
        // The allowed error grows with n, because each bin sums n rounded products.
        EXPECT_LT(MaxDifference(forward, DirectDft(x, false)), 1e-12 * static_cast<double>(n))
            << "size " << n;
    }
}

TEST(Fft, InverseUndoesForwardForEveryPowerOfTwo)
{
    // Covers every power of two from 2 to 65536. The bound grows with log2 n, the number of
    // butterfly stages.
    for (std::size_t n = 2; n <= (1u << 16); n *= 2)
    {
        const ComplexSignal x = ComplexNoise(n, 11);
        ComplexSignal data = x;
        Fft(data, false);
        Fft(data, true);
        EXPECT_LT(MaxDifference(data, x), 1e-14 * std::log2(static_cast<double>(n)))
            << "size " << n;
    }
}

TEST(Fft, KeepsEnergyAsParsevalSays)
{
    const ComplexSignal x = ComplexNoise(4096, 3);
    ComplexSignal spectrum = x;
    Fft(spectrum, false);
    double timeEnergy = 0.0;
    double spectrumEnergy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        timeEnergy += std::norm(x[i]);
        spectrumEnergy += std::norm(spectrum[i]);
    }
    // The forward transform is unscaled, so the spectrum's energy is n times the signal's energy,
    // hence the division by 4096.
    EXPECT_NEAR(spectrumEnergy / 4096.0, timeEnergy, 1e-9 * timeEnergy);
}

TEST(Fft, ToneLandsInItsBin)
{
    constexpr std::size_t n = 1024;
    constexpr std::size_t bin = 37;
    ComplexSignal complexTone(n);
    ComplexSignal cosine(n);
    for (std::size_t t = 0; t < n; ++t)
    {
        // Exactly 37 cycles fit in 1024 samples, so there is no leakage and every other bin should
        // read zero.
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(bin * t) / n;
        complexTone[t] = {std::cos(phase), std::sin(phase)};
        cosine[t] = std::cos(phase);
    }
    Fft(complexTone, false);
    Fft(cosine, false);
    for (std::size_t k = 0; k < n; ++k)
    {
        const double expectedTone = k == bin ? double(n) : 0.0;
        // A real cosine splits into two conjugate bins, 37 and 1024 - 37 = 987, each of magnitude
        // n/2.
        const double expectedCosine = (k == bin || k == n - bin) ? n / 2.0 : 0.0;
        EXPECT_NEAR(std::abs(complexTone[k]), expectedTone, 1e-9) << "bin " << k;
        EXPECT_NEAR(std::abs(cosine[k]), expectedCosine, 1e-9) << "bin " << k;
    }
    // The peak must also be real, which checks the phase and not only the magnitude.
    EXPECT_NEAR(complexTone[bin].real(), double(n), 1e-9) << "a zero-phase tone has a real peak";
}

TEST(Fft, UnusableSizesAreLeftAloneAndBuildNoPlan)
{
    // The sizes tried are 0, 1 and sizes that are not powers of two. Each must come back unchanged
    // in both directions without raising the plan-build count.
    const std::size_t builtBefore = FftPlanBuildCount();
    for (std::size_t n : {0u, 1u, 3u, 6u, 12u, 1000u})
    {
        const ComplexSignal x = ComplexNoise(n, 5);
        ComplexSignal data = x;
        Fft(data, false);
        EXPECT_EQ(data, x) << "size " << n;
        Fft(data, true);
        EXPECT_EQ(data, x) << "size " << n;
    }
    EXPECT_EQ(FftPlanBuildCount(), builtBefore);
}

TEST(Fft, NanStaysInTheSignalWithoutHarm)
{
    ComplexSignal data = ComplexNoise(64, 9);
    data[5] = {std::nan(""), 0.0};
    Fft(data, false);
    // Bin 0 sums every input sample, so a single NaN must reach it.
    EXPECT_TRUE(std::isnan(data[0].real()));
}

// Every path (the small sizes, odd and even stage counts, one and several
// radix-4 passes) in both directions, against the definition: the error's
// norm within 1e-13 of the exact transform's norm, where a wrong factor or a
// misplaced value anywhere would be off by far more.
TEST(Fft, MatchesTheDefinitionWithinRoundingForEveryPowerOfTwo)
{
    for (std::size_t n = 2; n <= 4096; n *= 2)
    {
        for (const bool inverse : {false, true})
        {
            const ComplexSignal input =
                ComplexNoise(n, static_cast<unsigned>(n) + (inverse ? 1u : 0u));
            ComplexSignal transformed = input;
            Fft(transformed, inverse);
            const ComplexSignal expected = DirectDft(input, inverse);
            double error = 0.0;
            double norm = 0.0;
            for (std::size_t k = 0; k < n; ++k)
            {
                error += std::norm(transformed[k] - expected[k]);
                norm += std::norm(expected[k]);
            }
            // The bound is on the error's norm relative to the exact spectrum's norm, not on the
            // worst single bin.
            EXPECT_LE(std::sqrt(error), 1e-13 * std::sqrt(norm))
                << "size " << n << (inverse ? " inverse" : " forward");
        }
    }
}

TEST(FftPlan, HoldsBitReversalAndOneTwiddleTablePerStage)
{
    const FftPlan plan = BuildFftPlan(8);
    // These are 3-bit reversals: 1 (001) maps to 4 (100), and 3 (011) maps to 6 (110).
    EXPECT_EQ(plan.bitReverse, (std::vector<std::size_t>{0, 4, 2, 6, 1, 5, 3, 7}));
    ASSERT_EQ(plan.forwardTwiddles.size(), 3u);
    ASSERT_EQ(plan.inverseTwiddles.size(), 3u);
    // Size 8 has three stages. The last stage's table holds 4 factors, and factor 1 is e^(-iπ/4) =
    // (√½, -√½).
    EXPECT_EQ(plan.forwardTwiddles[2].size(), 4u);
    EXPECT_NEAR(plan.forwardTwiddles[2][1].real(), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(plan.forwardTwiddles[2][1].imag(), -std::sqrt(0.5), 1e-15);
    // Inverse factors are the complex conjugates of the forward factors.
    EXPECT_EQ(plan.inverseTwiddles[2][1], std::conj(plan.forwardTwiddles[2][1]));
    // The split tables hold the same factors, real parts first.
    ASSERT_EQ(plan.forwardSplitTwiddles.size(), 3u);
    // The split layout stores the four real parts, then the four imaginary parts. Imaginary part j
    // therefore sits at index 4 + j, so index 5 on the next check is factor 1's imaginary part.
    EXPECT_EQ(plan.forwardSplitTwiddles[2],
              (std::vector<double>{
                  1.0, plan.forwardTwiddles[2][1].real(), plan.forwardTwiddles[2][2].real(),
                  plan.forwardTwiddles[2][3].real(), plan.forwardTwiddles[2][0].imag(),
                  plan.forwardTwiddles[2][1].imag(), plan.forwardTwiddles[2][2].imag(),
                  plan.forwardTwiddles[2][3].imag()}));
    EXPECT_EQ(plan.inverseSplitTwiddles[2][5], plan.inverseTwiddles[2][1].imag());

    // A size-1 plan has no stages, so it holds no twiddle tables.
    const FftPlan single = BuildFftPlan(1);
    EXPECT_EQ(single.bitReverse, (std::vector<std::size_t>{0}));
    EXPECT_TRUE(single.forwardTwiddles.empty());
}

TEST(FftPlan, ConcurrentFirstRequestsBuildOnePlan)
{
    // The size must be new to the process so that no cached plan exists before the threads race.
    constexpr std::size_t newSize = std::size_t{1} << 18; // used by no other test
    constexpr int threadCount = 8;
    const std::size_t builtBefore = FftPlanBuildCount();
    // The barrier releases all eight threads together, so they request the uncached plan at the
    // same moment.
    std::barrier start(threadCount);
    std::vector<const FftPlan*> seen(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                ComplexSignal data(newSize);
                data[0] = 1.0;
                start.arrive_and_wait();
                Fft(data, false);
                // Records the plan's address, so that a plan rebuilt or moved would show up as a
                // different pointer.
                seen[t] = &GetFftPlan(newSize);
            });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    // Eight simultaneous requests must raise the build count by exactly one.
    EXPECT_EQ(FftPlanBuildCount(), builtBefore + 1);
    for (const FftPlan* plan : seen)
    {
        EXPECT_EQ(plan, seen[0]) << "a plan moved or was built twice";
    }
}

} // namespace
