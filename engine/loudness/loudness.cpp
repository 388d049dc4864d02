#include "engine/loudness/loudness.h"

#include "engine/decibels.h"
#include "engine/loudness/k_weighting.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

namespace
{

constexpr double kLoudnessOffsetLu = -0.691; // BS.1770: -0.691 + 10 log10(sum of weighted z)
constexpr double kAbsoluteGateLufs = -70.0;  // BS.1770 absolute gate
constexpr double kRelativeGateLu = -10.0;    // BS.1770 relative gate, below the ungated mean
constexpr double kGatingBlockSeconds = 0.4;  // 400 ms gating block (momentary loudness)
constexpr double kGatingHopSeconds = 0.1;    // 75 % overlap of the gating blocks
constexpr size_t kShortTermBlockSeconds = 3; // 3 s block (short-term loudness)
constexpr size_t kShortTermHopSeconds = 1;   // one short-term value per second
constexpr double kRangeWindowLu = -20.0;     // short-term values kept for the range
constexpr std::array<double, 2> kChannelWeights = {1.0, 1.0}; // BS.1770 left and right
constexpr std::array<double, 5> kDistributionPercentiles = {0.10, 0.25, 0.50, 0.75, 0.90};
constexpr double kRangeLowPercentile = 0.10;
constexpr double kRangeHighPercentile = 0.95;

// The K-weighted running sums of both channels at the frame counts where a
// block of the measurement starts or ends, recorded as the frames go by.
class BlockSums
{
public:
    // The blocks as {length, hop} in frames.
    BlockSums(int sampleRate, std::span<const std::array<size_t, 2>> blocksAndHops)
        : m_running(sampleRate, FirstMark(blocksAndHops),
                    [this](size_t done, double left, double right)
                    { return Record(done, left, right); })
    {
    }

    void Add(std::span<const double> interleaved) { m_running.Add(interleaved); }
    size_t Frames() const { return m_running.FramesDone(); }

    double Left(size_t frames) const
    {
        return frames == Frames() ? m_running.LeftSum() : At(frames, m_left);
    }
    double Right(size_t frames) const
    {
        return frames == Frames() ? m_running.RightSum() : At(frames, m_right);
    }
    bool AllFinite() const
    {
        return std::isfinite(m_running.LeftSum()) && std::isfinite(m_running.RightSum());
    }

private:
    // Each block's starts and ends: two runs of frame counts a hop apart.
    struct Run
    {
        size_t next;
        size_t step;
    };

    size_t FirstMark(std::span<const std::array<size_t, 2>> blocksAndHops)
    {
        for (const auto& [block, hop] : blocksAndHops)
        {
            m_runs.push_back({hop, hop});
            m_runs.push_back({block, hop});
        }
        return NextMark(0);
    }

    size_t NextMark(size_t done)
    {
        size_t mark = SIZE_MAX;
        for (Run& run : m_runs)
        {
            while (run.next <= done)
            {
                run.next += run.step;
            }
            mark = std::min(mark, run.next);
        }
        return mark;
    }

    size_t Record(size_t done, double left, double right)
    {
        m_counts.push_back(done);
        m_left.push_back(left);
        m_right.push_back(right);
        return NextMark(done);
    }

    // A count of 0 reads the empty sums.
    double At(size_t frames, const std::vector<double>& sums) const
    {
        const auto found = std::lower_bound(m_counts.begin(), m_counts.end(), frames);
        return found == m_counts.end() || *found != frames
                   ? 0.0
                   : sums[static_cast<size_t>(found - m_counts.begin())];
    }

    std::vector<Run> m_runs;
    std::vector<size_t> m_counts;
    std::vector<double> m_left;
    std::vector<double> m_right;
    KWeightedSquareSums m_running;
};

// BlockMeanSquares of running sums read through leftAt and rightAt, which
// cover the first `frames` frames.
template <typename LeftAt, typename RightAt>
std::vector<double> BlockMeanSquaresOf(LeftAt leftAt, RightAt rightAt,
                                       std::array<double, 2> channelWeights, size_t frames,
                                       size_t blockFrames, size_t hopFrames)
{
    std::vector<double> energies;
    if (frames < blockFrames)
    {
        return energies;
    }
    const double length = static_cast<double>(blockFrames);
    energies.reserve((frames - blockFrames) / hopFrames + 1);
    for (size_t start = 0; start <= frames - blockFrames; start += hopFrames)
    {
        const size_t end = start + blockFrames;
        energies.push_back(channelWeights[0] * (leftAt(end) - leftAt(start)) / length +
                           channelWeights[1] * (rightAt(end) - rightAt(start)) / length);
    }
    return energies;
}

std::vector<double> BlockMeanSquaresOf(const BlockSums& sums, size_t frames, size_t blockFrames,
                                       size_t hopFrames)
{
    return BlockMeanSquaresOf([&sums](size_t at) { return sums.Left(at); },
                              [&sums](size_t at) { return sums.Right(at); }, kChannelWeights,
                              frames, blockFrames, hopFrames);
}

double BlockLoudnessLufs(double meanSquare)
{
    if (meanSquare <= 0.0)
    {
        return -std::numeric_limits<double>::infinity();
    }
    return kLoudnessOffsetLu + 10.0 * std::log10(meanSquare);
}

// Frames in a block of the given length: rounded to nearest, ties to even (the
// default rounding mode), and at least one.
size_t FramesIn(double seconds, int sampleRate)
{
    return std::max<size_t>(1, static_cast<size_t>(std::nearbyint(seconds * sampleRate)));
}

double MeanOf(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double value : values)
    {
        sum += value;
    }
    return sum / static_cast<double>(values.size());
}

// The short-term loudness block and hop, in frames.
std::array<size_t, 2> ShortTermBlock(int sampleRate)
{
    const size_t rate = static_cast<size_t>(sampleRate);
    return {std::max<size_t>(1, kShortTermBlockSeconds * rate),
            std::max<size_t>(1, kShortTermHopSeconds * rate)};
}

void AddShortTermDistribution(const BlockSums& sums, size_t frames, int sampleRate,
                              LoudnessStats& stats)
{
    const auto [block, hop] = ShortTermBlock(sampleRate);
    if (frames < block)
    {
        return;
    }
    std::vector<double> shortTermLufs;
    for (double z : BlockMeanSquaresOf(sums, frames, block, hop))
    {
        const double lufs = BlockLoudnessLufs(z);
        if (std::isfinite(lufs) && lufs >= kAbsoluteGateLufs)
        {
            shortTermLufs.push_back(lufs);
        }
    }
    if (shortTermLufs.empty())
    {
        return;
    }
    std::sort(shortTermLufs.begin(), shortTermLufs.end());
    stats.hasShortTermDistribution = true;
    for (size_t i = 0; i < kDistributionPercentiles.size(); ++i)
    {
        stats.shortTermLufsPercentiles[i] =
            InterpolatedPercentile(shortTermLufs, kDistributionPercentiles[i]);
    }

    // Sorted ascending, so the values within the window are a tail of the list.
    const auto firstInRange = std::lower_bound(shortTermLufs.begin(), shortTermLufs.end(),
                                               stats.integratedLufs + kRangeWindowLu);
    const std::span<const double> inRange(firstInRange, shortTermLufs.end());
    if (!inRange.empty())
    {
        stats.loudnessRange = InterpolatedPercentile(inRange, kRangeHighPercentile) -
                              InterpolatedPercentile(inRange, kRangeLowPercentile);
    }
}

// The larger of peak and the largest |value| of x; NaN never wins. Out of
// line: inlined into a loop that reports, the peak would make the round trip
// through memory at every sample.
[[gnu::noinline]] double LargerMagnitude(std::span<const double> x, double peak)
{
    for (const double value : x)
    {
        peak = std::max(peak, std::abs(value));
    }
    return peak;
}

} // namespace

std::vector<double> CumulativeSquares(std::span<const double> samples)
{
    std::vector<double> sums(samples.size() + 1);
    double sum = 0.0;
    sums[0] = 0.0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        sum += samples[i] * samples[i];
        sums[i + 1] = sum;
    }
    return sums;
}

std::vector<double> BlockMeanSquares(std::span<const double> leftSums,
                                     std::span<const double> rightSums,
                                     std::array<double, 2> channelWeights, size_t frameCount,
                                     size_t blockFrames, size_t hopFrames)
{
    std::vector<double> energies;
    if (blockFrames == 0 || hopFrames == 0 || leftSums.empty() || rightSums.empty())
    {
        return energies;
    }
    // Never read past the sums actually given, whatever frame count is claimed.
    const size_t frames = std::min({frameCount, leftSums.size() - 1, rightSums.size() - 1});
    return BlockMeanSquaresOf([leftSums](size_t at) { return leftSums[at]; },
                              [rightSums](size_t at) { return rightSums[at]; }, channelWeights,
                              frames, blockFrames, hopFrames);
}

double InterpolatedPercentile(std::span<const double> sortedValues, double p)
{
    if (sortedValues.empty())
    {
        return 0.0;
    }
    const size_t last = sortedValues.size() - 1;
    // NaN is treated as 0 rather than turned into an index.
    const double clamped = std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
    const double x = clamped * static_cast<double>(last);
    const size_t i = static_cast<size_t>(std::floor(x));
    const double below = sortedValues[i];
    const double above = sortedValues[std::min(i + 1, last)];
    return below + (above - below) * (x - static_cast<double>(i));
}

double SamplePeakDb(const AudioBuffer& buffer, const WorkProgress& progress)
{
    const std::span<const double> samples(buffer.samples);
    double peak = 0.0;
    RunReported(samples.size(), 2 * kProgressFrames, progress,
                [samples, &peak](size_t begin, size_t end)
                { peak = LargerMagnitude(samples.subspan(begin, end - begin), peak); });
    return GainToDb(peak, 0.0); // no floor: silence reads -infinity
}

LoudnessStats MeasureLoudness(const AudioBuffer& buffer, const WorkProgress& progress)
{
    LoudnessMeter meter(buffer.sampleRate);
    const std::span<const double> samples(buffer.samples);
    RunReported(buffer.FrameCount(), kProgressFrames, progress,
                [&](size_t begin, size_t end)
                { meter.Add(samples.subspan(2 * begin, 2 * (end - begin))); });
    return meter.Stats();
}

struct LoudnessMeter::Sums
{
    Sums(int sampleRate, size_t gatingBlock, size_t gatingHop)
        : block(gatingBlock), hop(gatingHop),
          sums(sampleRate, std::array<std::array<size_t, 2>, 2>{std::array<size_t, 2>{block, hop},
                                                                ShortTermBlock(sampleRate)})
    {
    }

    size_t block;
    size_t hop;
    BlockSums sums;
};

LoudnessMeter::LoudnessMeter(int sampleRate) : m_sampleRate(sampleRate)
{
    if (sampleRate >= 1)
    {
        m_sums = std::make_unique<Sums>(sampleRate, FramesIn(kGatingBlockSeconds, sampleRate),
                                        FramesIn(kGatingHopSeconds, sampleRate));
    }
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::Add(std::span<const double> interleaved)
{
    if (m_sums != nullptr)
    {
        m_sums->sums.Add(interleaved);
    }
}

LoudnessStats LoudnessMeter::Stats() const
{
    LoudnessStats stats;
    if (m_sums == nullptr)
    {
        return stats;
    }
    const BlockSums& sums = m_sums->sums;
    const size_t frames = sums.Frames();
    const size_t block = m_sums->block;
    const size_t hop = m_sums->hop;
    if (frames < 2 || frames < block)
    {
        return stats;
    }
    // A NaN or infinite sample poisons every sum after it; measuring only the
    // blocks before it would report a loudness the track does not have.
    if (!sums.AllFinite())
    {
        return stats;
    }

    std::vector<double> blocks = BlockMeanSquaresOf(sums, frames, block, hop);
    std::erase_if(blocks,
                  [](double z) { return !(z > 0.0 && BlockLoudnessLufs(z) >= kAbsoluteGateLufs); });
    if (blocks.empty())
    {
        return stats;
    }
    const double relativeGateLufs = BlockLoudnessLufs(MeanOf(blocks)) + kRelativeGateLu;
    std::erase_if(blocks,
                  [relativeGateLufs](double z) { return BlockLoudnessLufs(z) < relativeGateLufs; });
    if (blocks.empty())
    {
        return stats;
    }
    stats.hasIntegratedLufs = true;
    stats.integratedLufs = BlockLoudnessLufs(MeanOf(blocks));

    AddShortTermDistribution(sums, frames, m_sampleRate, stats);
    return stats;
}
