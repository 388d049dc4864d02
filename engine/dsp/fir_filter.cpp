#include "engine/dsp/fir_filter.h"

#include "engine/dsp/fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <stdexcept>

namespace
{

// Small enough for the transform's working set (the block and the filter's
// spectrum, 1 MB) to stay in a core's own cache, large enough that short
// filters waste little of each block on the overlap; on the 4,096-tap
// correction filter of stage 2 it runs faster than half or twice the size.
constexpr std::size_t kSmallestBlockFft = std::size_t{1} << 15;
// A block four times the filter's length keeps the overlap's share of the work at a quarter.
constexpr std::size_t kBlockToFilterRatio = 4;

// The working memory of one convolution. Each thread keeps one set between
// calls: a run convolves several times, and memory touched for the first time
// costs more than the arithmetic it holds. A convolution started inside
// another's sink takes a set of its own.
struct ConvolutionScratch
{
    std::vector<std::complex<double>> response;
    std::vector<std::complex<double>> work;
    std::vector<double> inputs;
    std::vector<double> filtered;
    bool inUse = false;
};

// Lends the thread's kept scratch, or a fresh one while that is lent.
class BorrowedScratch
{
public:
    BorrowedScratch() : m_scratch(Kept().inUse ? m_own : Kept()) { m_scratch.inUse = true; }
    ~BorrowedScratch() { m_scratch.inUse = false; }
    BorrowedScratch(const BorrowedScratch&) = delete;
    BorrowedScratch& operator=(const BorrowedScratch&) = delete;

    ConvolutionScratch& operator*() { return m_scratch; }

private:
    static ConvolutionScratch& Kept()
    {
        thread_local ConvolutionScratch kept;
        return kept;
    }

    ConvolutionScratch m_own;
    ConvolutionScratch& m_scratch;
};

std::size_t NextPowerOfTwo(std::size_t n)
{
    std::size_t power = 1;
    while (power < n)
    {
        power *= 2;
    }
    return power;
}

// A signal beyond its ends, holding the level it has at each end: the
// straight line through the end's first `span` values under a Hann taper, read
// at the end. The filter cannot tell content slower than its own resolution
// (its length) from a level, so the span is half its length: a DC offset or an
// infrasonic sway goes on without a step, while the content at the edge,
// which the taper averages out, is not repeated. A mirror would keep the level
// too, but it repeats an onset near an edge beyond it, so the filter's
// pre-echo (or, at the end, its ringing) would be added twice; beyond the edge
// the track is taken as silent but for its level, as it would be inside a
// longer track after a pause. Both ends are read when it is made, before any
// output is handed over.
class HeldEdges
{
public:
    HeldEdges(std::size_t length, std::size_t filterLength, const SignalReader& read)
    {
        std::vector<double> end(std::min(length, std::max<std::size_t>(filterLength / 2, 1)));
        read(0, end);
        m_first = LevelAtFirst(end);
        read(length - end.size(), end);
        std::reverse(end.begin(), end.end());
        m_last = LevelAtFirst(end);
    }

    // The value at a position outside the signal.
    double At(std::ptrdiff_t i) const { return i < 0 ? m_first : m_last; }

private:
    // The straight line through the values under a Hann taper (least squares),
    // read at the first value: a sway's level at the edge itself, where a mean
    // would lag behind by half the span.
    static double LevelAtFirst(std::span<const double> values)
    {
        const double pi = std::acos(-1.0);
        const double n = static_cast<double>(values.size());
        // Weighted sums of 1, t and t squared, and of the values and t times them.
        double s0 = 0.0;
        double s1 = 0.0;
        double s2 = 0.0;
        double y0 = 0.0;
        double y1 = 0.0;
        for (std::size_t j = 0; j < values.size(); ++j)
        {
            const double t = static_cast<double>(j);
            const double w = 0.5 - 0.5 * std::cos(2.0 * pi * (t + 0.5) / n);
            s0 += w;
            s1 += w * t;
            s2 += w * t * t;
            y0 += w * values[j];
            y1 += w * t * values[j];
        }
        const double spread = s0 * s2 - s1 * s1;
        const double slope = spread > 0.0 ? (s0 * y1 - s1 * y0) / spread : 0.0;
        return (y0 - slope * s1) / s0;
    }

    double m_first = 0.0;
    double m_last = 0.0;
};

// Reads x[start, start + destination.size()) of a signal of `length` values
// into destination, the held edges where that lies outside the signal.
void ReadExtended(std::span<double> destination, std::size_t length, const SignalReader& read,
                  const HeldEdges& edges, std::ptrdiff_t start)
{
    const auto n = static_cast<std::ptrdiff_t>(destination.size());
    const auto size = static_cast<std::ptrdiff_t>(length);
    const std::ptrdiff_t firstInside = std::clamp<std::ptrdiff_t>(-start, 0, n);
    const std::ptrdiff_t firstAfter = std::clamp<std::ptrdiff_t>(size - start, firstInside, n);
    for (std::ptrdiff_t j = 0; j < firstInside; ++j)
    {
        destination[static_cast<std::size_t>(j)] = edges.At(start + j);
    }
    if (firstAfter > firstInside)
    {
        read(static_cast<std::size_t>(start + firstInside),
             destination.subspan(static_cast<std::size_t>(firstInside),
                                 static_cast<std::size_t>(firstAfter - firstInside)));
    }
    for (std::ptrdiff_t j = firstAfter; j < n; ++j)
    {
        destination[static_cast<std::size_t>(j)] = edges.At(start + j);
    }
}

} // namespace

std::vector<double> DesignFirFromCurve(const std::vector<double>& curve, int fftSize)
{
    if (fftSize < 2 || (fftSize & (fftSize - 1)) != 0)
    {
        throw std::invalid_argument("FIR design needs a power-of-two FFT size");
    }
    const std::size_t n = static_cast<std::size_t>(fftSize);
    if (curve.size() != n / 2 + 1)
    {
        throw std::invalid_argument("FIR design needs fftSize / 2 + 1 curve values");
    }
    std::vector<std::complex<double>> spectrum(n);
    spectrum[0] = curve[0];
    for (std::size_t i = 1; i < n / 2; ++i)
    {
        spectrum[i] = curve[i];
        spectrum[n - i] = curve[i];
    }
    spectrum[n / 2] = curve.back();
    Fft(spectrum, true);

    const double pi = std::acos(-1.0);
    std::vector<double> taps(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * pi * k / static_cast<double>(n - 1));
        taps[k] = spectrum[(k + n / 2) % n].real() * hann;
    }
    return taps;
}

std::vector<double> FastConvolve(std::span<const double> x, std::span<const double> h)
{
    // Filled in order, block after block, so it is appended rather than
    // zeroed first.
    std::vector<double> y;
    y.reserve(x.size());
    FastConvolveBlocks(x, h,
                       [&y](std::size_t, std::span<const double> filtered)
                       { y.insert(y.end(), filtered.begin(), filtered.end()); });
    return y;
}

void FastConvolveBlocks(std::span<const double> x, std::span<const double> h,
                        const FilteredBlockSink& sink)
{
    FastConvolveBlocks(
        x.size(),
        [x](std::size_t first, std::span<double> destination)
        {
            std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(first), destination.size(),
                        destination.begin());
        },
        h, sink);
}

void FastConvolveBlocks(std::size_t length, const SignalReader& read, std::span<const double> h,
                        const FilteredBlockSink& sink)
{
    if (length == 0)
    {
        return;
    }
    if (h.empty())
    {
        const std::vector<double> silence(std::min(length, kSmallestBlockFft), 0.0);
        for (std::size_t first = 0; first < length; first += silence.size())
        {
            sink(first,
                 std::span<const double>(silence).first(std::min(silence.size(), length - first)));
        }
        return;
    }
    const std::size_t filterLength = h.size();
    const std::size_t fullLength = length + filterLength - 1;
    const std::size_t blockFft =
        std::min(NextPowerOfTwo(std::max(kSmallestBlockFft, kBlockToFilterRatio * filterLength)),
                 NextPowerOfTwo(fullLength));
    // Of each circular block, the first filterLength - 1 outputs wrap around;
    // the rest are samples of the linear convolution.
    const std::size_t step = blockFft - filterLength + 1;
    const std::size_t centre = filterLength / 2;

    BorrowedScratch borrowed;
    ConvolutionScratch& scratch = *borrowed;
    std::vector<std::complex<double>>& response = scratch.response;
    response.assign(blockFft, 0.0);
    std::copy(h.begin(), h.end(), response.begin());
    Fft(response, false);

    // Two consecutive blocks share one transform, one as the real and one as
    // the imaginary part: the filter is real, so the two never mix. Together
    // they read blockFft + step inputs, of which the next pair reads the last
    // filterLength - 1 again; those are kept here rather than read from x,
    // where the sink may already have written over them.
    // Every value of these is written before it is read.
    std::vector<double>& inputs = scratch.inputs;
    inputs.resize(blockFft + step);
    const std::size_t reread = filterLength - 1;
    std::vector<std::complex<double>>& work = scratch.work;
    work.resize(blockFft);
    std::vector<double>& filtered = scratch.filtered;
    filtered.resize(step);
    const HeldEdges edges(length, filterLength, read);
    // Output j is linear-convolution sample centre + j, which needs x from
    // centre + j - (filterLength - 1) on.
    std::ptrdiff_t inputStart =
        static_cast<std::ptrdiff_t>(centre) - static_cast<std::ptrdiff_t>(reread);
    ReadExtended(inputs, length, read, edges, inputStart);
    for (std::size_t first = 0; first < length; first += 2 * step)
    {
        if (first > 0)
        {
            std::copy(inputs.end() - static_cast<std::ptrdiff_t>(reread), inputs.end(),
                      inputs.begin());
            inputStart += static_cast<std::ptrdiff_t>(2 * step);
            ReadExtended(std::span<double>(inputs).subspan(reread), length, read, edges,
                         inputStart + static_cast<std::ptrdiff_t>(reread));
        }
        for (std::size_t t = 0; t < blockFft; ++t)
        {
            work[t] = {inputs[t], inputs[step + t]};
        }
        Fft(work, false);
        for (std::size_t k = 0; k < blockFft; ++k)
        {
            // Written out: the library's operator* adds a slow path that
            // rescues infinities, which finite spectra never need.
            const double re =
                work[k].real() * response[k].real() - work[k].imag() * response[k].imag();
            const double im =
                work[k].real() * response[k].imag() + work[k].imag() * response[k].real();
            work[k] = {re, im};
        }
        Fft(work, true);

        const std::size_t realCount = std::min(step, length - first);
        for (std::size_t t = 0; t < realCount; ++t)
        {
            filtered[t] = work[reread + t].real();
        }
        sink(first, std::span<const double>(filtered).first(realCount));
        const std::size_t imagFirst = first + step;
        if (imagFirst < length)
        {
            const std::size_t imagCount = std::min(step, length - imagFirst);
            for (std::size_t t = 0; t < imagCount; ++t)
            {
                filtered[t] = work[reread + t].imag();
            }
            sink(imagFirst, std::span<const double>(filtered).first(imagCount));
        }
    }
}
