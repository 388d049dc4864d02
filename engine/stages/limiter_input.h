#pragma once

#include "engine/audio_buffer.h"
#include "engine/dsp/oversampler.h"
#include "engine/work_progress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

// Shared by the stage-4 limiters: the refusals every limiter makes before it
// looks at the audio, and the per-frame peak that steers their gain.

// Throws std::runtime_error for a ceiling that is not a positive number, an odd
// sample count, or a non-empty buffer at a rate of 0 or less.
void CheckLimiterInput(const AudioBuffer& buffer, double ceilingLinear);

// The share of the limiting that a strength asks for: above 1 counts as 1, and
// 0 or less or NaN is 0, where a limiter changes nothing.
inline double LimiterShare(double strength)
{
    return strength > 0.0 ? std::min(strength, 1.0) : 0.0;
}

// max(|left|, |right|) of the frame at `frame`; a frame holding a non-finite
// sample reads 0 so that it cannot spread into the gain of the frames around it.
inline double FramePeak(const double* interleaved, size_t frame)
{
    const double left = std::fabs(interleaved[2 * frame]);
    const double right = std::fabs(interleaved[2 * frame + 1]);
    // Infinity and NaN fail the comparisons; no branch, so a loop over frames
    // does not stall on unpredictable ones.
    constexpr double kLargest = std::numeric_limits<double>::max();
    const double larger = left > right ? left : right;
    return left <= kLargest && right <= kLargest ? larger : 0.0;
}

// True when some frame's FramePeak exceeds the ceiling. The share of the
// frames looked at goes to progress every kProgressFrames frames.
bool AnyFrameOver(const AudioBuffer& buffer, double ceilingLinear,
                  const WorkProgress& progress = {});

// FramePeak of every frame.
std::vector<double> FramePeaks(const AudioBuffer& buffer);

// Largest |sample| of a run of interleaved values, non-finite values skipped;
// its share read goes to progress every kProgressFrames stereo frames.
double LargestMagnitude(const std::vector<double>& samples, const WorkProgress& progress = {});

// The true-peak estimate of a buffer: the largest |sample| of the buffer as
// `oversampler` upsamples it. It is taken block by block, each block upsampled
// with enough neighbouring frames that its samples are those of the whole
// buffer upsampled at once, so no oversampled copy of the whole track is made
// and a caller can re-measure only the blocks it needs.
// Short blocks (about 10 ms at 48 kHz), so that the quiet stretches between
// loud ones are ruled out by their bound instead of being upsampled.
constexpr size_t kPeakBlockFrames = 1 << 9;
// The blocks of a round over them between two reports of its progress.
constexpr size_t kPeakBlocksPerReport = kProgressFrames / kPeakBlockFrames;

size_t PeakBlockCount(const AudioBuffer& buffer);

// The estimate over frames [block * kPeakBlockFrames, ...) of the buffer.
double OversampledBlockPeak(const AudioBuffer& buffer, const Oversampler& oversampler,
                            size_t block);

// The true-peak meter's filter at the given factor: long filters, so that the
// estimate holds between samples of dense, bright material. The limiters hold
// their ceiling by it and the export's check reads the written file with it, so
// the two never disagree about a file the limiter held.
OversamplerConfig TruePeakConfig(int oversampleFactor);

// The estimate of every block, except that a block which provably cannot hold
// the buffer's largest estimate (its input peak times the filter's largest
// phase gain stays under an estimate already found) gets that bound instead
// of being upsampled. The largest value is the buffer's estimate exactly; every
// value is at least its block's estimate. Its share done goes to progress
// every kProgressFrames frames of each of its two rounds over the blocks.
std::vector<double> OversampledBlockPeakBounds(const AudioBuffer& buffer,
                                               const Oversampler& oversampler,
                                               const WorkProgress& progress = {});

// The largest value of OversampledBlockPeakBounds for a signal handed over a
// block at a time: the same estimate, taken as the frames arrive, so that a
// file is measured as it is decoded without the whole track in memory.
class OversampledPeakStream
{
public:
    OversampledPeakStream(const Oversampler& oversampler, int sampleRate);

    // The frames of an interleaved stereo block, after those handed before.
    void Add(std::span<const double> interleaved);
    // The estimate of everything handed, its last frame taken as the signal's end.
    double Finish();

private:
    void MeasureUpTo(size_t end, bool signalEnds);

    const Oversampler& m_oversampler;
    size_t m_context;
    double m_phaseGain;
    AudioBuffer m_window; // frames m_first .. m_first + FrameCount() - 1
    size_t m_first = 0;
    size_t m_measured = 0;
    double m_largest = 0.0;
    std::vector<double> m_up;
};

// AnyFrameOver of `oversampler.Upsample(buffer)`, found block by block without
// the oversampled copy; blocks whose input bound stays within the ceiling are
// not upsampled at all. The share of the blocks looked at goes to progress
// every kProgressFrames frames.
bool AnyOversampledFrameOver(const AudioBuffer& buffer, const Oversampler& oversampler,
                             double ceilingLinear, const WorkProgress& progress = {});
