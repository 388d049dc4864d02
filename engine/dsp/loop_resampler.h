#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Band-limited reading of a looping stereo region between its frames, one
// output frame at a time, for a player whose output runs at another rate than
// its source and converts as it plays (nothing is prepared per start).
//
// Output frame n of a read that begins at input frame f sits at input position
// f + n * inRate / outRate. The position is kept as a whole frame and a phase
// counted in steps of gcd / outRate, so it never drifts from the source's
// clock however long the loop plays.
//
// The kernel is a Kaiser-windowed sinc (beta 9, about 90 dB of stopband)
// reaching 48 zero crossings each side, with its cutoff at 0.94 of the lower
// of the two Nyquist frequencies and unity gain. That is short enough to
// convert a device buffer in the device's notification, and keeps the band a
// listener compares flat; the whole-signal SincResampler stays the engine's
// converter for what is rendered and exported.
class LoopResampler
{
public:
    struct Position
    {
        std::int64_t frame = 0; // into the region
        std::int64_t phase = 0; // in [0, PhaseSteps())
    };

    // Rates in Hz; a rate below 1 counts as 1.
    LoopResampler(int inRate, int outRate);

    // The output frame at `at` of `region` (interleaved stereo), taken to
    // repeat without end: the kernel reaches across the loop's seam into its
    // other end. `at.frame` must lie within the region; an empty region reads
    // as silence.
    void Read(std::span<const double> region, Position at, double& left, double& right) const;

    // The position of the next output frame; its frame may pass the region's
    // end, which the caller wraps.
    void Advance(Position& at) const;

    // Whole input frames that `outputFrames` output frames move a position
    // that starts on a frame (phase 0) by.
    std::int64_t InputFramesPlayed(std::int64_t outputFrames) const;

    std::int64_t PhaseSteps() const { return m_phaseSteps; }
    int Taps() const { return 2 * m_halfTaps; }

private:
    double Weight(double x) const; // the kernel at x input frames from the position

    std::int64_t m_phaseStep = 1;  // inRate / gcd
    std::int64_t m_phaseSteps = 1; // outRate / gcd
    double m_cutoff = 1.0;         // of the input's Nyquist frequency
    double m_halfWidth = 1.0;      // input frames the kernel reaches each side
    int m_halfTaps = 1;
    std::vector<double> m_table; // the right half, kTableDensity entries per input frame
    std::vector<double> m_bank;  // Taps() coefficients per phase, or empty
};
