#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// One second-order section, normalised so that a0 = 1:
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct BiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The two stages of the loudness meter's K-weighting at sampleRate: at 48 kHz
// the table printed in BS.1770; at any other rate the analogue filter behind
// that table (recovered by undoing its bilinear transform) transformed again at
// the new rate, so the response stays the standard's to a few thousandths of a
// dB up to 20 kHz.
BiquadCoefficients KWeightShelfCoefficients(double sampleRate);
BiquadCoefficients KWeightHighPassCoefficients(double sampleRate);

// One channel through the shelf and then the high-pass, direct form I from a
// zero state; same length as the input. A sample rate below 1 is refused
// (std::invalid_argument).
std::vector<double> KWeightChannel(std::vector<double> channel, int sampleRate);

// The running sums of squares (as CumulativeSquares) of both K-weighted
// channels of an interleaved stereo signal, made in one pass without a filtered
// copy of the track. Each vector gets frames + 1 values. A sample rate below 1
// is refused (std::invalid_argument).
void KWeightedCumulativeSquares(std::span<const double> interleaved, int sampleRate,
                                std::vector<double>& leftSums, std::vector<double>& rightSums);

// The values of KWeightedCumulativeSquares at the given frame counts only
// (ascending, none past the frames), one per count: a measurement that reads
// a few of the sums needs no whole-track vector.
void KWeightedSquareSumsAt(std::span<const double> interleaved, int sampleRate,
                           std::span<const std::size_t> frameCounts, std::vector<double>& leftSums,
                           std::vector<double>& rightSums);

// The same running sums for a signal handed over a block at a time, frame for
// frame the values of the whole signal's KWeightedCumulativeSquares, so that a
// file can be measured as it is decoded. At each frame count the caller marks,
// the sums are handed over. A sample rate below 1 is refused
// (std::invalid_argument).
class KWeightedSquareSums
{
public:
    // Called with the frames done and both sums when the frames done reach
    // the mark; returns the next mark, above the frames done.
    using Reached = std::function<std::size_t(std::size_t done, double leftSum, double rightSum)>;

    KWeightedSquareSums(int sampleRate, std::size_t firstMark, Reached reached);
    ~KWeightedSquareSums();
    KWeightedSquareSums(const KWeightedSquareSums&) = delete;
    KWeightedSquareSums& operator=(const KWeightedSquareSums&) = delete;

    // The frames of an interleaved stereo block, after those handed before.
    void Add(std::span<const double> interleaved);

    std::size_t FramesDone() const { return m_done; }
    double LeftSum() const { return m_leftSum; }
    double RightSum() const { return m_rightSum; }

private:
    struct Filters;
    std::unique_ptr<Filters> m_filters;
    Reached m_reached;
    std::size_t m_mark;
    std::size_t m_done = 0;
    double m_leftSum = 0.0;
    double m_rightSum = 0.0;
};
