#include "addons/kit/held_start_delay.h"

#include <algorithm>
#include <cmath>

HeldStartDelay::HeldStartDelay(std::size_t delayFrames)
    : m_line(std::max<std::size_t>(1, delayFrames))
{
}

void HeldStartDelay::Hold(double first)
{
    std::fill(m_line.begin(), m_line.end(), first);
    m_started = true;
}

std::size_t HeldStartDelay::Frames(double ms, double sampleRateHz, std::size_t frameCount)
{
    // Example: 10 ms at 48000 Hz rounds to 480 frames. The result is then capped at frameCount,
    // and a frameCount of 0 counts as 1.
    const long frames = std::max(1L, std::lround(ms * 0.001 * sampleRateHz));
    return std::min(static_cast<std::size_t>(frames), std::max<std::size_t>(1, frameCount));
}
