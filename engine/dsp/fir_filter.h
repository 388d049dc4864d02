#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// The linear-phase FIR of stage 2 and its fast application.

// The fftSize taps of a zero-phase filter with the given magnitude response
// (fftSize / 2 + 1 linear values), centred on tap fftSize / 2 and Hann-windowed.
// Throws std::invalid_argument when fftSize is not a power of two of at least 2
// or the curve is not fftSize / 2 + 1 long.
std::vector<double> DesignFirFromCurve(const std::vector<double>& curve, int fftSize);

// x filtered by h, aligned on the filter's centre tap h.size() / 2 and as long
// as x: y[j] = sum over k of h[k] * x[j + h.size() / 2 - k], with x beyond
// each end holding the level it has there (the Hann-weighted least-squares line
// through its h.size() / 2 values nearest that end, read at the end). A track that does not start
// or end at zero (a DC offset, infrasonic sway) thus meets no step at its edges, which the filter
// would turn into a click; the content at an edge is not repeated beyond it, so an onset right
// beside an edge gets the pre-echo it would get after a pause inside a longer track, not twice
// that. Overlap-save in blocks, so the working memory follows the filter's length, not the
// signal's. An empty h gives silence.
std::vector<double> FastConvolve(std::span<const double> x, std::span<const double> h);

// Receives consecutive outputs of a convolution: y[first + t] = filtered[t].
using FilteredBlockSink = std::function<void(std::size_t first, std::span<const double> filtered)>;

// FastConvolve's output, handed to sink block by block in ascending order
// instead of collected, so that a caller can use each block at once. Every
// input sample is read before its own output is handed over and never after,
// so the sink may overwrite x at the indices it has received: filtering in
// place needs no second whole signal.
void FastConvolveBlocks(std::span<const double> x, std::span<const double> h,
                        const FilteredBlockSink& sink);

// Fills destination with x[first, first + destination.size()), which lies
// within the signal.
using SignalReader = std::function<void(std::size_t first, std::span<double> destination)>;

// FastConvolveBlocks on a signal of `length` values that is read piece by
// piece rather than held: a signal computed from another one where it is read
// needs no storage of its own. First both ends (half the filter's length each)
// are read, then the signal in ascending order. The same promise holds: read never asks again for
// a sample whose output has been handed over.
void FastConvolveBlocks(std::size_t length, const SignalReader& read, std::span<const double> h,
                        const FilteredBlockSink& sink);
