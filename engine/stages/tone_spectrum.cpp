/*
 * Computes averaged magnitude spectra, smooths them across fractions of an octave, bends them by
 * an A-weighting-driven exponent and measures the dB distance between two of them. AverageSpectrum
 * only maps its pieces onto frame indices; AverageFrameSpectrum does the reading, taking frames
 * two at a time and packing each pair into one complex FFT through AddFrameMagnitudes.
 * SmoothSpectrum and PsychoacousticExponent work on curves of fftSize / 2 + 1 bins. FloorLevel
 * keeps every logarithm and power away from zero and NaN.
 */
#include "engine/stages/tone_spectrum.h"

#include "engine/decibels.h"
#include "engine/dsp/fft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{

// Adds the magnitude spectra of two real frames (b may be absent) to sum, from
// one complex transform of a + i*b: with Z = FFT(a + i*b), A[k] = (Z[k] +
// conj Z[n-k]) / 2 and B[k] = (Z[k] - conj Z[n-k]) / 2i.
void AddFrameMagnitudes(const double* a, const double* b, std::vector<std::complex<double>>& work,
                        std::vector<double>& sum)
{
    // The transform length is work's size, so a and b (when given) must each hold that many
    // samples.
    const std::size_t n = work.size();
    for (std::size_t t = 0; t < n; ++t)
    {
        work[t] = {a[t], b != nullptr ? b[t] : 0.0};
    }
    Fft(work, false);
    // sqrt of the sum of squares, not hypot: these magnitudes are far from
    // overflow, and hypot's care would cost a large share of the analysis.
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        const std::complex<double> z = work[k];
        // The modulo maps k = 0 to bin 0 instead of the out-of-range bin n; with n = 8, k = 4
        // mirrors onto itself.
        const std::complex<double> mirror = std::conj(work[(n - k) % n]);
        const std::complex<double> twiceA = z + mirror;
        // Halving |Z[k] + conj Z[n-k]| gives |A[k]|; for B, the magnitude of the division by 2i
        // equals half of |twiceB|, so no complex division is needed.
        sum[k] += 0.5 * std::sqrt(twiceA.real() * twiceA.real() + twiceA.imag() * twiceA.imag());
        if (b != nullptr)
        {
            const std::complex<double> twiceB = z - mirror;
            sum[k] +=
                0.5 * std::sqrt(twiceB.real() * twiceB.real() + twiceB.imag() * twiceB.imag());
        }
    }
}

// The A-weighting magnitude response (IEC 61672), constants as the squares of
// its pole frequencies in Hz.
double AWeighting(double frequencyHz)
{
    const double q = frequencyHz * frequencyHz;
    const double numerator = 12194.0 * 12194.0 * q * q;
    const double denominator = std::sqrt((q + 737.9 * 737.9) * (q + 107.7 * 107.7)) *
                               (q + 20.6 * 20.6) * (q + 12194.0 * 12194.0);
    return numerator / denominator;
}

} // namespace

std::vector<double> AverageSpectrum(std::span<const double> signal, int pieceCount, int pieceLength,
                                    int fftSize)
{
    const std::size_t n = fftSize < 2 ? 0 : static_cast<std::size_t>(fftSize);
    const std::size_t length = pieceLength > 0 ? static_cast<std::size_t>(pieceLength) : 0;
    // Only whole pieces count: 10000 samples with pieceLength 4096 allow 2 pieces even when
    // pieceCount is 5.
    const std::size_t pieces =
        pieceCount > 0 && length > 0
            ? std::min(static_cast<std::size_t>(pieceCount), signal.size() / length)
            : 0;
    // The tail of a piece past its last whole frame is skipped: pieceLength 5000 with n 1024 gives
    // 4 frames and leaves 904 samples unread.
    const std::size_t framesPerPiece = n > 0 ? length / n : 0;
    return AverageFrameSpectrum(pieces * framesPerPiece, fftSize,
                                [&](std::size_t frame, std::span<double> values)
                                {
                                    // Frame 6 with 4 frames per piece, length 5000 and n 1024 is
                                    // piece 1, frame 2, starting at 5000 + 2048 = 7048.
                                    const std::size_t start = (frame / framesPerPiece) * length +
                                                              (frame % framesPerPiece) * n;
                                    std::copy_n(signal.begin() + static_cast<std::ptrdiff_t>(start),
                                                n, values.begin());
                                });
}

std::vector<double> AverageFrameSpectrum(std::size_t frameCount, int fftSize,
                                         const SpectrumFrameReader& readFrame)
{
    if (fftSize < 2)
    {
        return {};
    }
    const std::size_t n = static_cast<std::size_t>(fftSize);
    std::vector<double> sum(n / 2 + 1, 0.0);
    // A size IsFftSize rejects, or no frames, yields all-zero bins rather than an empty vector.
    if (!IsFftSize(fftSize) || frameCount == 0)
    {
        return sum;
    }

    std::vector<double> first(n);
    std::vector<double> second(n);
    std::vector<std::complex<double>> work(n);
    // Frames share transforms in pairs; with an odd count the last frame goes alone with b as
    // nullptr.
    for (std::size_t f = 0; f < frameCount; f += 2)
    {
        readFrame(f, first);
        const bool paired = f + 1 < frameCount;
        if (paired)
        {
            readFrame(f + 1, second);
        }
        AddFrameMagnitudes(first.data(), paired ? second.data() : nullptr, work, sum);
    }
    for (double& bin : sum)
    {
        // The divisor is the frame count, not the transform count, so each frame weighs once.
        bin /= static_cast<double>(frameCount);
    }
    return sum;
}

std::vector<double> SmoothSpectrum(const std::vector<double>& curve, int sampleRate, int fftSize,
                                   int denominator, double floor)
{
    const int half = fftSize / 2;
    if (denominator < 1 || half < 2 || sampleRate <= 0 ||
        curve.size() != static_cast<std::size_t>(half) + 1)
    {
        return curve;
    }
    const std::size_t h = static_cast<std::size_t>(half);
    std::vector<double> frequencyHz(h + 1);
    std::vector<double> logCurve(h + 1, 0.0);
    std::vector<double> octaveOfBin(h + 1, 0.0); // log2 of the bin index
    for (std::size_t k = 1; k <= h; ++k)
    {
        frequencyHz[k] = static_cast<double>(k) * sampleRate / fftSize;
        // Bin 0 is left at 0 in every table because the loop starts at 1 and the smoothing never
        // reads it.
        logCurve[k] = std::log(FloorLevel(curve[k], floor));
        octaveOfBin[k] = std::log2(static_cast<double>(k));
    }

    // Denominator 3 gives a half width of 1/6 octave and a sigma of 1/12 octave.
    const double halfWidthOctaves = 0.5 / denominator;
    // The window spans about two standard deviations each side.
    const double sigma = std::max(halfWidthOctaves / 2.0, 1e-6);
    const double g = 1.0 / (2.0 * sigma * sigma);
    // For a 1000 Hz centre with a 1/6-octave half width the band runs from about 891 to 1122 Hz.
    const double lowRatio = std::exp2(-halfWidthOctaves);
    const double highRatio = std::exp2(halfWidthOctaves);

    std::vector<double> result(h + 1);
    result[0] = 0.0;
    result[1] = curve[1];
    const auto binsBegin = frequencyHz.begin() + 1;
    const auto binsEnd = frequencyHz.end();
    for (std::size_t i = 2; i <= h; ++i)
    {
        const double centreHz = frequencyHz[i];
        std::size_t a =
            std::lower_bound(binsBegin, binsEnd, lowRatio * centreHz) - frequencyHz.begin();
        std::size_t b =
            std::upper_bound(binsBegin, binsEnd, highRatio * centreHz) - frequencyHz.begin() - 1;
        // When the band falls between two bins, b can come out as a - 1; the clamps and max leave
        // at least one bin to weigh.
        a = std::clamp<std::size_t>(a, 1, h);
        b = std::clamp<std::size_t>(b, 1, h);
        b = std::max(a, b);
        double weightSum = 0.0;
        double weightedLogSum = 0.0;
        for (std::size_t k = a; k <= b; ++k)
        {
            const double octaves = octaveOfBin[k] - octaveOfBin[i];
            const double w = std::exp(-octaves * octaves * g);
            weightSum += w;
            weightedLogSum += w * logCurve[k];
        }
        // Averaging logs and exponentiating makes this a weighted geometric mean; the fallback
        // covers weights that underflow to zero.
        result[i] = weightSum > 0.0 ? std::exp(weightedLogSum / weightSum) : curve[i];
    }
    return result;
}

void PsychoacousticExponent(std::vector<double>& curve, int sampleRate, int fftSize, double floor)
{
    if (fftSize < 2)
    {
        return;
    }
    // A curve shorter than fftSize / 2 + 1 is processed only up to its end.
    const std::size_t m = std::min(static_cast<std::size_t>(fftSize) / 2 + 1, curve.size());
    // Below 20 Hz A-weighting is not defined for this purpose; hold its value there.
    constexpr double kLowestWeightedHz = 20.0;
    // A-weighting is normalised to 0 dB at 1 kHz by this offset (IEC 61672).
    constexpr double kAWeightingOffsetDb = 2.0;
    // The levels between which the exponent moves from its least to its full value.
    constexpr double kQuietestDb = -20.0;
    constexpr double kRangeDb = 22.0;
    constexpr double kLeastExponent = 0.35;
    for (std::size_t k = 1; k < m; ++k)
    {
        const double frequencyHz =
            std::max(static_cast<double>(k) * sampleRate / fftSize, kLowestWeightedHz);
        const double weightDb =
            20.0 * std::log10(std::max(AWeighting(frequencyHz), 1e-30)) + kAWeightingOffsetDb;
        // A weight of -20 dB gives exponent 0.35 and +2 dB or more gives 1; at 1 kHz the weight is
        // about 0 dB, so t is about 0.91 and the exponent about 0.94.
        const double t = std::clamp((weightDb - kQuietestDb) / kRangeDb, 0.0, 1.0);
        const double exponent = kLeastExponent + (1.0 - kLeastExponent) * t;
        curve[k] = std::pow(FloorLevel(curve[k], floor), exponent);
    }
}

double SpectralDistance(const std::vector<double>& a, const std::vector<double>& b, double floor)
{
    if (a.size() != b.size() || a.empty())
    {
        return 0.0;
    }
    double sumOfSquares = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k)
    {
        // Both levels are floored before conversion, so a zero or NaN bin counts as floor rather
        // than as an unbounded difference.
        const double differenceDb =
            GainToDb(FloorLevel(a[k], floor), floor) - GainToDb(FloorLevel(b[k], floor), floor);
        sumOfSquares += differenceDb * differenceDb;
    }
    // The mean runs over every bin, bin 0 included.
    return std::sqrt(sumOfSquares / static_cast<double>(a.size()));
}
