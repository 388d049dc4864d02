#include "engine/dsp/loop_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace
{

constexpr double kZeroCrossings = 48.0;
constexpr double kKaiserBeta = 9.0;
constexpr double kCutoffOfNyquist = 0.94;
// Kernel entries per input frame; between two the kernel is interpolated.
constexpr int kTableDensity = 512;
// Coefficients kept per phase when the phases are this few times the taps:
// the common rates (160 phases from 44.1 to 48 kHz) read without
// interpolating the kernel. Odd pairs of rates interpolate it as they go.
constexpr std::size_t kMostBankedCoefficients = 1 << 18;

double Sinc(double x)
{
    if (x == 0.0)
    {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

} // namespace

LoopResampler::LoopResampler(int inRate, int outRate)
{
    const std::int64_t in = std::max(inRate, 1);
    const std::int64_t out = std::max(outRate, 1);
    const std::int64_t common = std::gcd(in, out);
    m_phaseStep = in / common;
    m_phaseSteps = out / common;
    // Going down, the cutoff falls to the output's Nyquist frequency and the
    // kernel widens in input frames to keep its zero crossings.
    m_cutoff = kCutoffOfNyquist * std::min(1.0, static_cast<double>(out) / static_cast<double>(in));
    m_halfWidth = kZeroCrossings / m_cutoff;
    m_halfTaps = static_cast<int>(std::ceil(m_halfWidth));

    const auto entries = static_cast<std::size_t>(std::ceil(m_halfWidth * kTableDensity)) + 2;
    m_table.resize(entries, 0.0);
    const double windowNorm = std::cyl_bessel_i(0.0, kKaiserBeta);
    for (std::size_t k = 0; k < entries; ++k)
    {
        const double x = static_cast<double>(k) / kTableDensity;
        const double ratio = x / m_halfWidth;
        if (ratio >= 1.0)
        {
            break;
        }
        const double window =
            std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(1.0 - ratio * ratio)) / windowNorm;
        m_table[k] = m_cutoff * Sinc(m_cutoff * x) * window;
    }

    const auto taps = static_cast<std::size_t>(Taps());
    if (static_cast<std::size_t>(m_phaseSteps) * taps <= kMostBankedCoefficients)
    {
        m_bank.resize(static_cast<std::size_t>(m_phaseSteps) * taps);
        for (std::int64_t phase = 0; phase < m_phaseSteps; ++phase)
        {
            const double fraction = static_cast<double>(phase) / static_cast<double>(m_phaseSteps);
            for (std::size_t t = 0; t < taps; ++t)
            {
                const double j = static_cast<double>(t) + 1.0 - m_halfTaps;
                m_bank[static_cast<std::size_t>(phase) * taps + t] = Weight(j - fraction);
            }
        }
    }
}

double LoopResampler::Weight(double x) const
{
    const double at = std::abs(x) * kTableDensity;
    const auto k = static_cast<std::size_t>(at);
    if (k + 1 >= m_table.size())
    {
        return 0.0;
    }
    const double t = at - static_cast<double>(k);
    return m_table[k] + t * (m_table[k + 1] - m_table[k]);
}

void LoopResampler::Read(std::span<const double> region, Position at, double& left,
                         double& right) const
{
    left = 0.0;
    right = 0.0;
    const auto frames = static_cast<std::int64_t>(region.size() / 2);
    if (frames == 0)
    {
        return;
    }
    const int taps = Taps();
    // The first input frame the kernel reaches, wrapped into the region.
    std::int64_t index = (at.frame - m_halfTaps + 1) % frames;
    if (index < 0)
    {
        index += frames;
    }
    if (m_bank.empty())
    {
        const double fraction = static_cast<double>(at.phase) / static_cast<double>(m_phaseSteps);
        for (int t = 0; t < taps; ++t)
        {
            const double weight = Weight(static_cast<double>(t + 1 - m_halfTaps) - fraction);
            left += weight * region[2 * static_cast<std::size_t>(index)];
            right += weight * region[2 * static_cast<std::size_t>(index) + 1];
            if (++index == frames)
            {
                index = 0;
            }
        }
        return;
    }
    // The taps in runs of consecutive frames, split only at the loop's seam.
    const double* weight =
        m_bank.data() + static_cast<std::size_t>(at.phase) * static_cast<std::size_t>(taps);
    for (std::int64_t remaining = taps; remaining > 0; index = 0)
    {
        const std::int64_t run = std::min(remaining, frames - index);
        const double* frame = region.data() + 2 * static_cast<std::size_t>(index);
        for (std::int64_t k = 0; k < run; ++k)
        {
            left += weight[k] * frame[2 * k];
            right += weight[k] * frame[2 * k + 1];
        }
        weight += run;
        remaining -= run;
    }
}

void LoopResampler::Advance(Position& at) const
{
    at.phase += m_phaseStep;
    at.frame += at.phase / m_phaseSteps;
    at.phase %= m_phaseSteps;
}

std::int64_t LoopResampler::InputFramesPlayed(std::int64_t outputFrames) const
{
    return outputFrames * m_phaseStep / m_phaseSteps;
}
