#pragma once

#include <cstddef>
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
