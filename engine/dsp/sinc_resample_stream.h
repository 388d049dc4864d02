#pragma once

#include "engine/dsp/sinc_resampler.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// One run of interleaved stereo converted from one rate to another as it
// arrives, for a decoder that cannot hold the run whole: the frames that
// SincResampler::Process gives for the whole run (silence before its start
// and after its end), handed on in order. Only the stretch of input that the
// frames still to come reach is held, a few seconds at most.
class SincResampleStream
{
public:
    using Output = std::function<void(std::span<const double> stereo)>;

    // Rates in Hz, as Process takes them; Push and Finish throw as Process
    // throws for them.
    SincResampleStream(int inRate, int outRate);

    // The run's next frames (an even count of values); what of the output
    // no later input can change goes to output.
    void Push(std::span<const double> stereo, const Output& output);

    // The run has ended: the rest of its output goes to output. A run that
    // held no frames gives none.
    void Finish(const Output& output);

private:
    void Convert(bool last, const Output& output);

    SincResampler m_resampler;
    int m_inRate;
    int m_outRate;
    // Input frames in which the input and output frames line up again (the
    // input's frame k * m_inPeriod is the output's frame k * m_outPeriod).
    std::int64_t m_inPeriod;
    std::int64_t m_outPeriod;
    std::int64_t m_reach;       // input frames a kernel reaches either side of its position
    std::int64_t m_batchFrames; // input held before a conversion
    std::vector<double> m_window;
    std::int64_t m_windowFirst = 0; // the run's input frame at m_window's start
    std::int64_t m_nextOut = 0;     // the run's first output frame not yet handed on
};
