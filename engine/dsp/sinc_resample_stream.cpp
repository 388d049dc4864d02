#include "engine/dsp/sinc_resample_stream.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{

// Input frames converted per call at the least, against which the stretch
// converted again at each end of a call is small.
constexpr std::int64_t kMinBatchFrames = std::int64_t{1} << 16;

} // namespace

SincResampleStream::SincResampleStream(int inRate, int outRate)
    : m_inRate(inRate), m_outRate(outRate)
{
    // Rates below 1 are refused by the conversion itself; here they only
    // must not divide by zero.
    const std::int64_t in = std::max(inRate, 1);
    const std::int64_t out = std::max(outRate, 1);
    const std::int64_t common = std::gcd(in, out);
    m_inPeriod = in / common;
    m_outPeriod = out / common;
    // The table's half length in input frames, longer in proportion when
    // downsampling stretches the kernel, and a frame either way for the
    // position's rounding to whole frames.
    const double stretch = std::min(1.0, static_cast<double>(out) / static_cast<double>(in));
    m_reach =
        static_cast<std::int64_t>(std::ceil(kSincTableSize / (kSincIndexIncrement * stretch))) + 2;
    m_batchFrames = std::max(kMinBatchFrames, 4 * (m_reach + m_inPeriod));
}

void SincResampleStream::Push(std::span<const double> stereo, const Output& output)
{
    m_window.insert(m_window.end(), stereo.begin(), stereo.end());
    if (static_cast<std::int64_t>(m_window.size() / 2) >= m_batchFrames)
    {
        Convert(false, output);
    }
}

void SincResampleStream::Finish(const Output& output)
{
    if (!m_window.empty())
    {
        Convert(true, output);
    }
    m_window.clear();
}

void SincResampleStream::Convert(bool last, const Output& output)
{
    // The window starts where input and output frames line up, so its
    // output frames are the run's own from there, and those whose kernels
    // stay inside it are the very frames of the whole run.
    const std::vector<double> converted = m_resampler.Process(m_window, m_inRate, m_outRate);
    const std::int64_t windowFrames = static_cast<std::int64_t>(m_window.size() / 2);
    const std::int64_t windowEnd = m_windowFirst + windowFrames;
    const std::int64_t firstOut = m_windowFirst / m_inPeriod * m_outPeriod;
    const std::int64_t convertedEnd = firstOut + static_cast<std::int64_t>(converted.size() / 2);
    // Output frame k sits at input position k * inRate / outRate. At the
    // run's end every frame goes, as many as the whole run gives (a window
    // too short for a frame of its own still gets one from the conversion);
    // short of it, those whose kernel's reach lies inside the window.
    std::int64_t end =
        std::min(convertedEnd, std::max<std::int64_t>(1, windowEnd * m_outRate / m_inRate));
    if (!last)
    {
        const std::int64_t reached = std::max<std::int64_t>(0, windowEnd - m_reach);
        end = std::min(end, (reached * m_outRate + m_inRate - 1) / m_inRate);
    }
    if (end > m_nextOut)
    {
        output(std::span<const double>(converted).subspan(
            static_cast<size_t>(2 * (m_nextOut - firstOut)),
            static_cast<size_t>(2 * (end - m_nextOut))));
        m_nextOut = end;
    }
    if (last)
    {
        return;
    }
    // Keep what the next output frame's kernel reaches, from a frame where
    // input and output line up.
    const std::int64_t position = m_nextOut * m_inRate / m_outRate;
    const std::int64_t keep = std::max(
        m_windowFirst, std::max<std::int64_t>(0, position - m_reach) / m_inPeriod * m_inPeriod);
    m_window.erase(m_window.begin(), m_window.begin() + 2 * (keep - m_windowFirst));
    m_windowFirst = keep;
}
