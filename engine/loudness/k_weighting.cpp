#include "engine/loudness/k_weighting.h"

#include "engine/dsp/tail_flush.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <stdexcept>

namespace
{

// The K-filter as BS.1770 prints it for 48 kHz: a high shelf of about +4 dB
// above about 1.7 kHz, then the RLB high-pass at about 38 Hz. Its numerator is
// 1, -2, 1 as printed, so the high-pass passes a little over unity; the
// standard's -0.691 offset counts on that gain.
constexpr double kTableRate = 48000.0;
constexpr BiquadCoefficients kShelfAt48k = {1.53512485958697, -2.69169618940638, 1.19839281085285,
                                            -1.69065929318241, 0.73248077421585};
constexpr BiquadCoefficients kHighPassAt48k = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};

// The analogue second-order section H(s) = (vh s^2 + vb s / q + vl) / (s^2 + s / q + 1),
// s in units of the corner, with the corner given as the tangent k = tan(pi f0 / fs) that
// the bilinear transform at rate fs prewarps it to.
struct AnalogueSection
{
    double cornerHz;
    double q;
    double vh; // gain far above the corner
    double vb; // weight of the band term
    double vl; // gain far below the corner
};

// Undoes the bilinear transform of a section designed at `rate`: with
// a0 = 1 + k/q + k^2 the section's sums at z = 1 and z = -1 and its
// differences give k, q and the three gains.
AnalogueSection Prototype(const BiquadCoefficients& c, double rate)
{
    const double a0 = 4.0 / (1.0 - c.a1 + c.a2);
    const double kSquared = (1.0 + c.a1 + c.a2) / (1.0 - c.a1 + c.a2);
    const double k = std::sqrt(kSquared);
    const double kOverQ = 0.5 * (1.0 - c.a2) * a0;
    return {std::atan(k) * rate / std::numbers::pi, k / kOverQ, 0.25 * (c.b0 - c.b1 + c.b2) * a0,
            0.5 * (c.b0 - c.b2) * a0 / kOverQ, 0.25 * (c.b0 + c.b1 + c.b2) * a0 / kSquared};
}

// The bilinear transform of the section at sampleRate, the corner prewarped so
// that it lands on the same frequency.
BiquadCoefficients Bilinear(const AnalogueSection& s, double sampleRate)
{
    const double k = std::tan(std::numbers::pi * s.cornerHz / sampleRate);
    const double kOverQ = k / s.q;
    const double kSquared = k * k;
    const double a0 = 1.0 + kOverQ + kSquared;
    return {(s.vh + s.vb * kOverQ + s.vl * kSquared) / a0, 2.0 * (s.vl * kSquared - s.vh) / a0,
            (s.vh - s.vb * kOverQ + s.vl * kSquared) / a0, 2.0 * (kSquared - 1.0) / a0,
            (1.0 - kOverQ + kSquared) / a0};
}

// The printed table at its own rate, the same analogue filter at any other.
BiquadCoefficients AtRate(const BiquadCoefficients& table, double sampleRate)
{
    if (sampleRate == kTableRate)
    {
        return table;
    }
    return Bilinear(Prototype(table, kTableRate), sampleRate);
}

// Direct form I memory of one section.
struct BiquadMemory
{
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

double StepBiquad(const BiquadCoefficients& c, BiquadMemory& m, double x0)
{
    const double y0 = c.b0 * x0 + c.b1 * m.x1 + c.b2 * m.x2 - c.a1 * m.y1 - c.a2 * m.y2;
    m.x2 = m.x1;
    m.x1 = x0;
    m.y2 = m.y1;
    m.y1 = y0;
    return y0;
}

void FlushTail(BiquadMemory& m)
{
    if (std::abs(m.y1) < kTailFlushLevel && std::abs(m.y2) < kTailFlushLevel)
    {
        m.y1 = 0.0;
        m.y2 = 0.0;
    }
}

// The shelf and the high-pass in series, one sample at a time.
class KWeightingFilter
{
public:
    explicit KWeightingFilter(int sampleRate)
        : m_shelf(KWeightShelfCoefficients(CheckedRate(sampleRate))),
          m_highPass(KWeightHighPassCoefficients(sampleRate))
    {
    }

    double Step(double x)
    {
        return StepBiquad(m_highPass, m_highPassMemory, StepBiquad(m_shelf, m_shelfMemory, x));
    }

    void FlushTinyTail()
    {
        FlushTail(m_shelfMemory);
        FlushTail(m_highPassMemory);
    }

private:
    static int CheckedRate(int sampleRate)
    {
        if (sampleRate < 1)
        {
            throw std::invalid_argument("K-weighting needs a sample rate above 0 Hz");
        }
        return sampleRate;
    }

    BiquadCoefficients m_shelf;
    BiquadCoefficients m_highPass;
    BiquadMemory m_shelfMemory;
    BiquadMemory m_highPassMemory;
};

// Calls perFrame(i) for every frame in runs of kTailCheckFrames, flushing the
// filters' tails between runs.
template <typename PerFrame>
void RunFrames(size_t frames, std::initializer_list<KWeightingFilter*> filters, PerFrame perFrame)
{
    for (size_t start = 0; start < frames; start += kTailCheckFrames)
    {
        const size_t end = std::min(frames, start + kTailCheckFrames);
        for (size_t i = start; i < end; ++i)
        {
            perFrame(i);
        }
        for (KWeightingFilter* filter : filters)
        {
            filter->FlushTinyTail();
        }
    }
}

} // namespace

BiquadCoefficients KWeightShelfCoefficients(double sampleRate)
{
    return AtRate(kShelfAt48k, sampleRate);
}

BiquadCoefficients KWeightHighPassCoefficients(double sampleRate)
{
    return AtRate(kHighPassAt48k, sampleRate);
}

std::vector<double> KWeightChannel(std::vector<double> channel, int sampleRate)
{
    KWeightingFilter filter(sampleRate);
    RunFrames(channel.size(), {&filter}, [&](size_t i) { channel[i] = filter.Step(channel[i]); });
    return channel;
}

void KWeightedCumulativeSquares(std::span<const double> interleaved, int sampleRate,
                                std::vector<double>& leftSums, std::vector<double>& rightSums)
{
    const size_t frames = interleaved.size() / 2;
    leftSums.clear();
    rightSums.clear();
    leftSums.reserve(frames + 1);
    rightSums.reserve(frames + 1);
    leftSums.push_back(0.0);
    rightSums.push_back(0.0);
    // Every frame is marked.
    KWeightedSquareSums sums(sampleRate, 1,
                             [&](size_t done, double leftSum, double rightSum)
                             {
                                 leftSums.push_back(leftSum);
                                 rightSums.push_back(rightSum);
                                 return done + 1;
                             });
    sums.Add(interleaved);
}

void KWeightedSquareSumsAt(std::span<const double> interleaved, int sampleRate,
                           std::span<const std::size_t> frameCounts, std::vector<double>& leftSums,
                           std::vector<double>& rightSums)
{
    leftSums.assign(frameCounts.size(), 0.0);
    rightSums.assign(frameCounts.size(), 0.0);
    size_t next = 0;
    // Counts of 0 read the empty sums.
    while (next < frameCounts.size() && frameCounts[next] == 0)
    {
        ++next;
    }
    constexpr size_t kNoMark = SIZE_MAX;
    KWeightedSquareSums sums(sampleRate, next < frameCounts.size() ? frameCounts[next] : kNoMark,
                             [&](size_t done, double leftSum, double rightSum)
                             {
                                 while (next < frameCounts.size() && frameCounts[next] == done)
                                 {
                                     leftSums[next] = leftSum;
                                     rightSums[next] = rightSum;
                                     ++next;
                                 }
                                 return next < frameCounts.size() ? frameCounts[next] : kNoMark;
                             });
    sums.Add(interleaved);
}

struct KWeightedSquareSums::Filters
{
    explicit Filters(int sampleRate) : left(sampleRate), right(sampleRate) {}

    KWeightingFilter left;
    KWeightingFilter right;
};

KWeightedSquareSums::KWeightedSquareSums(int sampleRate, size_t firstMark, Reached reached)
    : m_filters(std::make_unique<Filters>(sampleRate)), m_reached(std::move(reached)),
      m_mark(firstMark)
{
}

KWeightedSquareSums::~KWeightedSquareSums() = default;

void KWeightedSquareSums::Add(std::span<const double> interleaved)
{
    // The filters work on copies in locals, which the compiler keeps in
    // registers: the members, reached through the heap, would be stored at
    // every frame. They go back once the block is done.
    KWeightingFilter left = m_filters->left;
    KWeightingFilter right = m_filters->right;
    const size_t frames = interleaved.size() / 2;
    const double* x = interleaved.data();
    size_t i = 0;
    while (i < frames)
    {
        // A stretch that ends at the block's end, at the next tail check (at
        // the same frame counts as a whole signal's run) or at the mark.
        const size_t toCheck = kTailCheckFrames - m_done % kTailCheckFrames;
        const size_t toMark = m_mark > m_done ? m_mark - m_done : 0;
        const size_t run = std::min({frames - i, toCheck, std::max<size_t>(toMark, 1)});
        double leftSum = m_leftSum;
        double rightSum = m_rightSum;
        for (const size_t end = i + run; i < end; ++i)
        {
            const double l = left.Step(x[2 * i]);
            const double r = right.Step(x[2 * i + 1]);
            leftSum += l * l;
            rightSum += r * r;
        }
        m_leftSum = leftSum;
        m_rightSum = rightSum;
        m_done += run;
        if (m_done % kTailCheckFrames == 0)
        {
            left.FlushTinyTail();
            right.FlushTinyTail();
        }
        if (m_done == m_mark)
        {
            m_mark = m_reached(m_done, m_leftSum, m_rightSum);
        }
    }
    m_filters->left = left;
    m_filters->right = right;
}
