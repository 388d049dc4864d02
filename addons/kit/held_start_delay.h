#pragma once

#include <cstddef>
#include <vector>

// A delay of a whole number of frames whose output before the first input has
// come through is that first input, held, not silence: frame i gives x[i - d]
// for i >= d and x[0] before. Fed one value per frame.
class HeldStartDelay
{
public:
    // A delay of at least one frame. A delay longer than the signal only ever
    // gives the first value, so the caller may cap it at the signal's length.
    explicit HeldStartDelay(std::size_t delayFrames);

    // A delay of `ms` as whole frames, halves rounded away from zero, at least
    // one frame and at most the signal's `frameCount`.
    static std::size_t Frames(double ms, double sampleRateHz, std::size_t frameCount);

    // Takes the next value and gives the delayed one. Inline: it is called
    // once a frame from loops whose other work is a few operations.
    double Step(double input)
    {
        if (!m_started)
        {
            Hold(input);
        }
        const double delayed = m_line[m_position];
        m_line[m_position] = input;
        m_position = m_position + 1 == m_line.size() ? 0 : m_position + 1;
        return delayed;
    }

private:
    // Fills the line with the first value.
    void Hold(double first);

    std::vector<double> m_line;
    std::size_t m_position = 0;
    bool m_started = false;
};
