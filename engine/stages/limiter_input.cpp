#include "engine/stages/limiter_input.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

void CheckLimiterInput(const AudioBuffer& buffer, double ceilingLinear)
{
    if (!(ceilingLinear > 0.0) || !std::isfinite(ceilingLinear))
    {
        throw std::runtime_error("Limiter ceiling must be > 0");
    }
    if (buffer.samples.size() % 2 != 0)
    {
        throw std::runtime_error("Limiter requires interleaved stereo input");
    }
    if (!buffer.samples.empty() && buffer.sampleRate <= 0)
    {
        throw std::runtime_error("Limiter sample rate must be > 0");
    }
}

bool AnyFrameOver(const AudioBuffer& buffer, double ceilingLinear, const WorkProgress& progress)
{
    // A track already within the ceiling is read to its end.
    const size_t frames = buffer.FrameCount();
    const double* const samples = buffer.samples.data();
    LoopProgress reported(progress, frames);
    for (size_t begin = 0; begin < frames; begin += kProgressFrames)
    {
        reported.At(begin);
        const size_t end = std::min(frames, begin + kProgressFrames);
        for (size_t i = begin; i < end; ++i)
        {
            if (FramePeak(samples, i) > ceilingLinear)
            {
                return true;
            }
        }
    }
    return false;
}

std::vector<double> FramePeaks(const AudioBuffer& buffer)
{
    std::vector<double> peaks(buffer.FrameCount());
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        peaks[i] = FramePeak(buffer.samples.data(), i);
    }
    return peaks;
}

double LargestMagnitude(const std::vector<double>& samples, const WorkProgress& progress)
{
    return ForEachReported(samples.size(), 2 * kProgressFrames, progress, 0.0,
                           [values = samples.data()](double& largest, std::size_t i)
                           {
                               const double magnitude = std::fabs(values[i]);
                               if (magnitude > largest && std::isfinite(magnitude))
                               {
                                   largest = magnitude;
                               }
                           });
}

size_t PeakBlockCount(const AudioBuffer& buffer)
{
    return (buffer.FrameCount() + kPeakBlockFrames - 1) / kPeakBlockFrames;
}

namespace
{

// The filter reaches tapsPerPhase frames to each side; one more for safety.
size_t BlockContext(const Oversampler& oversampler)
{
    return static_cast<size_t>(oversampler.Config().tapsPerPhase) + 1;
}

// No upsampled value exceeds this times the largest |input| within its reach:
// the largest sum of |tap| over the taps that meet the input of one phase.
double LargestPhaseGain(const Oversampler& oversampler)
{
    const std::vector<double>& taps = oversampler.UpTaps();
    const size_t factor = static_cast<size_t>(oversampler.Config().factor);
    double largest = 0.0;
    for (size_t phase = 0; phase < factor; ++phase)
    {
        double sum = 0.0;
        for (size_t k = phase; k < taps.size(); k += factor)
        {
            sum += std::fabs(taps[k]);
        }
        largest = std::max(largest, sum);
    }
    return largest;
}

// Rounding of an upsampled value stays far inside this share of the bound.
constexpr double kBoundMargin = 1e-9;

// The share of OversampledBlockPeakBounds's time that its bounds take: the
// upsampling after them is the costlier round.
constexpr double kBoundsShare = 0.15;

// No upsampled value of frames [begin, end) exceeds this: their reach's
// largest finite |input| times phaseGain (a frame that meets a non-finite
// input is non-finite).
double RangeBound(const AudioBuffer& buffer, size_t context, double phaseGain, size_t begin,
                  size_t end)
{
    const size_t from = begin >= context ? begin - context : 0;
    const size_t to = std::min(buffer.FrameCount(), end + context);
    double inputPeak = 0.0;
    for (size_t i = 2 * from; i < 2 * to; ++i)
    {
        const double magnitude = std::fabs(buffer.samples[i]);
        inputPeak = magnitude > inputPeak && std::isfinite(magnitude) ? magnitude : inputPeak;
    }
    return phaseGain * inputPeak;
}

// RangeBound of one block.
double BlockBound(const AudioBuffer& buffer, size_t context, double phaseGain, size_t block)
{
    const size_t begin = block * kPeakBlockFrames;
    return RangeBound(buffer, context, phaseGain, begin, begin + kPeakBlockFrames);
}

// OversampledBlockPeak with the caller's buffer for the upsampled block, so
// that a pass over many blocks takes (and clears) memory for one.
double BlockPeak(const AudioBuffer& buffer, const Oversampler& oversampler, size_t block,
                 std::vector<double>& up)
{
    const size_t begin = block * kPeakBlockFrames;
    oversampler.UpsampleRange(buffer, begin, begin + kPeakBlockFrames, up);
    return LargestMagnitude(up);
}

} // namespace

double OversampledBlockPeak(const AudioBuffer& buffer, const Oversampler& oversampler, size_t block)
{
    std::vector<double> up;
    return BlockPeak(buffer, oversampler, block, up);
}

std::vector<double> OversampledBlockPeakBounds(const AudioBuffer& buffer,
                                               const Oversampler& oversampler,
                                               const WorkProgress& progress)
{
    const size_t blocks = PeakBlockCount(buffer);
    const size_t context = BlockContext(oversampler);
    const double phaseGain = LargestPhaseGain(oversampler) * (1.0 + kBoundMargin);
    std::vector<double> bounds(blocks);
    ForEachReported(blocks, kPeakBlocksPerReport, PartOfProgress(progress, 0.0, kBoundsShare),
                    [&bounds, &buffer, context, phaseGain](size_t b)
                    { bounds[b] = BlockBound(buffer, context, phaseGain, b); });
    // Loudest blocks first, so that the estimate found early rules out the rest.
    std::vector<size_t> order(blocks);
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return bounds[a] > bounds[b]; });
    std::vector<double> up;
    ForEachReported(blocks, kPeakBlocksPerReport, PartOfProgress(progress, kBoundsShare, 1.0), 0.0,
                    [&order, &bounds, &buffer, &oversampler, &up](double& largest, size_t i)
                    {
                        const size_t b = order[i];
                        if (bounds[b] > largest)
                        {
                            bounds[b] = BlockPeak(buffer, oversampler, b, up);
                            largest = std::max(largest, bounds[b]);
                        }
                    });
    return bounds;
}

OversampledPeakStream::OversampledPeakStream(const Oversampler& oversampler, int sampleRate)
    : m_oversampler(oversampler), m_context(BlockContext(oversampler)),
      m_phaseGain(LargestPhaseGain(oversampler) * (1.0 + kBoundMargin))
{
    m_window.sampleRate = sampleRate;
}

void OversampledPeakStream::Add(std::span<const double> interleaved)
{
    m_window.samples.insert(m_window.samples.end(), interleaved.begin(), interleaved.end());
    // Measured a few hundred blocks at a time, each block's filter reach at hand.
    constexpr size_t kRoundBlocks = 256;
    const size_t held = m_first + m_window.FrameCount();
    if (held >= m_measured + kRoundBlocks * kPeakBlockFrames + m_context)
    {
        MeasureUpTo(held - m_context, false);
    }
}

double OversampledPeakStream::Finish()
{
    MeasureUpTo(m_first + m_window.FrameCount(), true);
    return m_largest;
}

void OversampledPeakStream::MeasureUpTo(size_t end, bool signalEnds)
{
    // Whole blocks only, but for the signal's last one. The window's own ends
    // stand for the signal's only where it has them: anywhere else every
    // frame the filter reaches is inside the window, so each value is the
    // whole signal's.
    for (size_t begin = m_measured; begin < end; begin += kPeakBlockFrames)
    {
        const size_t blockEnd = begin + kPeakBlockFrames;
        if (blockEnd > end && !signalEnds)
        {
            break;
        }
        const size_t local = begin - m_first;
        if (RangeBound(m_window, m_context, m_phaseGain, local, local + kPeakBlockFrames) >
            m_largest)
        {
            m_oversampler.UpsampleRange(m_window, local, local + kPeakBlockFrames, m_up);
            m_largest = std::max(m_largest, LargestMagnitude(m_up));
        }
        m_measured = std::min(blockEnd, m_first + m_window.FrameCount());
    }
    // What no block still to come reaches is dropped.
    const size_t keepFrom = m_measured > m_context ? m_measured - m_context : 0;
    if (keepFrom > m_first)
    {
        m_window.samples.erase(m_window.samples.begin(),
                               m_window.samples.begin() +
                                   static_cast<std::ptrdiff_t>(2 * (keepFrom - m_first)));
        m_first = keepFrom;
    }
}

bool AnyOversampledFrameOver(const AudioBuffer& buffer, const Oversampler& oversampler,
                             double ceilingLinear, const WorkProgress& progress)
{
    const size_t context = BlockContext(oversampler);
    const double phaseGain = LargestPhaseGain(oversampler) * (1.0 + kBoundMargin);
    std::vector<double> up;
    const size_t blocks = PeakBlockCount(buffer);
    LoopProgress reported(progress, blocks, kPeakBlocksPerReport);
    for (size_t b = 0; b < blocks; ++b)
    {
        reported.At(b);
        if (BlockBound(buffer, context, phaseGain, b) <= ceilingLinear)
        {
            continue;
        }
        const size_t begin = b * kPeakBlockFrames;
        oversampler.UpsampleRange(buffer, begin, begin + kPeakBlockFrames, up);
        for (size_t i = 0; i < up.size() / 2; ++i)
        {
            if (FramePeak(up.data(), i) > ceilingLinear)
            {
                return true;
            }
        }
    }
    return false;
}

OversamplerConfig TruePeakConfig(int oversampleFactor)
{
    constexpr int kTapsPerPhase = 32;
    constexpr double kCutoffRatio = 0.94;
    return {oversampleFactor, kTapsPerPhase, kCutoffRatio};
}
