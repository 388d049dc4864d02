#include "engine/dsp/zero_phase_one_pole.h"

#include "engine/dsp/tail_flush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{

// Odd-mirrored samples added at each end before filtering.
constexpr size_t kEdgeExtension = 3;
constexpr size_t kShortestExtended = 8;

// One step of the filter; z carries its state.
struct OnePoleStep
{
    double b0;
    double b1;
    double a1;
    double z = 0.0;

    double operator()(double in)
    {
        const double out = b0 * in + z;
        const double feedForward = b1 * in;
        // Subtracting a zero feed-forward term (b1 = 0, finite input) changes
        // nothing, so it is left out of the recursion's critical path.
        if (feedForward == 0.0) [[likely]]
        {
            z = -a1 * out;
        }
        else
        {
            z = feedForward - a1 * out;
        }
        return out;
    }

    // Called with a running count, so the test stays out of the recursion.
    void FlushTail(size_t count)
    {
        if (count % kTailCheckFrames == 0 && std::fabs(z) < kTailFlushLevel)
        {
            z = 0.0;
        }
    }
};

// The filter over x[begin, end) forwards, or backwards from end - 1 down to
// begin, from the state `step` holds; the state after it is returned. Out of
// line: inlined into a loop that reports, the state would make the round trip
// through memory at every sample.
[[gnu::noinline]] OnePoleStep Forward(OnePoleStep step, std::span<double> x, size_t begin,
                                      size_t end)
{
    for (size_t i = begin; i < end; ++i)
    {
        x[i] = step(x[i]);
        step.FlushTail(i);
    }
    return step;
}

[[gnu::noinline]] OnePoleStep Backward(OnePoleStep step, std::span<double> x, size_t begin,
                                       size_t end)
{
    for (size_t i = end; i-- > begin;)
    {
        x[i] = step(x[i]);
        step.FlushTail(i);
    }
    return step;
}

double SteadyState(double b0, double b1, double a1)
{
    return std::fabs(1.0 + a1) < 1e-18 ? 0.0 : (b1 - b0 * a1) / (1.0 + a1);
}

} // namespace

void ZeroPhaseOnePoleInPlace(std::span<double> x, double b0, double b1, double a1,
                             const WorkProgress& progress)
{
    const size_t n = x.size();
    if (n == 0)
    {
        return;
    }
    const double zi = SteadyState(b0, b1, a1);
    OnePoleStep step{b0, b1, a1};

    if (n < kShortestExtended)
    {
        step.z = zi * x[0];
        for (double& value : x)
        {
            value = step(value);
        }
        step.z = zi * x[n - 1];
        for (size_t i = n; i-- > 0;)
        {
            x[i] = step(x[i]);
        }
        return;
    }

    // The extension, in the order the forward pass meets it: before the signal
    // 2x0 - x3, 2x0 - x2, 2x0 - x1; after it 2xn-1 - xn-2, 2xn-1 - xn-3, 2xn-1 - xn-4.
    std::array<double, kEdgeExtension> head{};
    std::array<double, kEdgeExtension> tail{};
    for (size_t k = 0; k < kEdgeExtension; ++k)
    {
        head[k] = 2.0 * x[0] - x[kEdgeExtension - k];
        tail[k] = 2.0 * x[n - 1] - x[n - 2 - k];
    }

    step.z = zi * head[0];
    for (const double value : head)
    {
        step(value);
    }
    // Each direction is a pass over the whole signal, reported as it goes.
    RunReported(n, kProgressFrames, PartOfProgress(progress, 0.0, 0.5),
                [&step, &x](size_t begin, size_t end) { step = Forward(step, x, begin, end); });
    for (double& value : tail)
    {
        value = step(value);
    }

    // Backwards from the far end of the extension; the head's outputs are not needed.
    step.z = zi * tail[kEdgeExtension - 1];
    for (size_t k = kEdgeExtension; k-- > 0;)
    {
        step(tail[k]);
    }
    RunReported(n, kProgressFrames, PartOfProgress(progress, 0.5, 1.0),
                [&step, &x, n](size_t done, size_t upTo)
                { step = Backward(step, x, n - upTo, n - done); });
}

std::vector<double> ZeroPhaseOnePole(std::span<const double> x, double b0, double b1, double a1)
{
    std::vector<double> y(x.begin(), x.end());
    ZeroPhaseOnePoleInPlace(y, b0, b1, a1);
    return y;
}

size_t OnePoleSettleLength(double a1, double level)
{
    const double decay = std::fabs(a1);
    if (decay <= level)
    {
        return 0;
    }
    if (!(decay < 1.0) || !(level > 0.0))
    {
        return SIZE_MAX;
    }
    // One more than the logarithms say, for their rounding.
    return static_cast<size_t>(std::ceil(std::log(level) / std::log(decay))) + 1;
}

ZeroPhaseOnePoleStream::ZeroPhaseOnePoleStream(size_t length, double b0, double b1, double a1,
                                               size_t lookahead)
    : m_length(length), m_b0(b0), m_b1(b1), m_a1(a1), m_zi(SteadyState(b0, b1, a1)),
      m_lookahead(lookahead)
{
}

void ZeroPhaseOnePoleStream::Push(double x)
{
    const size_t index = m_pushed++;
    std::copy_backward(m_lastRaw, m_lastRaw + 3, m_lastRaw + 4);
    m_lastRaw[0] = x;
    if (m_forwardStarted)
    {
        OnePoleStep step{m_b0, m_b1, m_a1, m_z};
        m_values.push_back(step(x));
        step.FlushTail(index);
        m_z = step.z;
    }
    else
    {
        m_values.push_back(x);
        if (m_length >= kShortestExtended && m_pushed == kEdgeExtension + 1)
        {
            StartForward();
        }
    }
    if (m_pushed == m_length)
    {
        FinishAtEnd();
    }
}

void ZeroPhaseOnePoleStream::Push(const double* values, size_t count)
{
    // The start and the end of the signal take their own steps.
    if (!m_forwardStarted || count < kEdgeExtension + 1 || m_pushed + count >= m_length)
    {
        for (size_t k = 0; k < count; ++k)
        {
            Push(values[k]);
        }
        return;
    }
    const size_t first = m_values.size();
    m_values.resize(first + count);
    double* forward = m_values.data() + first;
    OnePoleStep step{m_b0, m_b1, m_a1, m_z};
    for (size_t k = 0; k < count; ++k)
    {
        forward[k] = step(values[k]);
        step.FlushTail(m_pushed + k);
    }
    m_z = step.z;
    for (size_t k = 0; k <= kEdgeExtension; ++k)
    {
        m_lastRaw[k] = values[count - 1 - k];
    }
    m_pushed += count;
}

// The head of the odd mirror, then the values pushed so far (the first four).
void ZeroPhaseOnePoleStream::StartForward()
{
    std::array<double, kEdgeExtension> head{};
    for (size_t k = 0; k < kEdgeExtension; ++k)
    {
        head[k] = 2.0 * m_values[0] - m_values[kEdgeExtension - k];
    }
    OnePoleStep step{m_b0, m_b1, m_a1};
    step.z = m_zi * head[0];
    for (const double value : head)
    {
        step(value);
    }
    for (size_t i = 0; i < m_values.size(); ++i)
    {
        m_values[i] = step(m_values[i]);
        step.FlushTail(i);
    }
    m_z = step.z;
    m_forwardStarted = true;
}

// The whole-signal ending: the tail of the mirror, then the backward pass from
// it over every result not yet taken.
void ZeroPhaseOnePoleStream::FinishAtEnd()
{
    m_finished = true;
    if (!m_forwardStarted)
    {
        ZeroPhaseOnePoleInPlace(m_values, m_b0, m_b1, m_a1);
        return;
    }
    std::array<double, kEdgeExtension> tail{};
    OnePoleStep step{m_b0, m_b1, m_a1, m_z};
    for (size_t k = 0; k < kEdgeExtension; ++k)
    {
        tail[k] = step(2.0 * m_lastRaw[0] - m_lastRaw[1 + k]);
    }
    step.z = m_zi * tail[kEdgeExtension - 1];
    for (size_t k = kEdgeExtension; k-- > 0;)
    {
        step(tail[k]);
    }
    for (size_t i = m_length; i-- > m_taken;)
    {
        double& value = m_values[m_offset + (i - m_taken)];
        value = step(value);
        step.FlushTail(i);
    }
}

size_t ZeroPhaseOnePoleStream::Ready() const
{
    if (m_finished)
    {
        return m_length - m_taken;
    }
    if (!m_forwardStarted || m_pushed <= m_taken + m_lookahead)
    {
        return 0;
    }
    return m_pushed - m_lookahead - m_taken;
}

void ZeroPhaseOnePoleStream::Take(size_t count, double* out)
{
    count = std::min(count, Ready());
    const double* forward = m_values.data() + m_offset;
    if (m_finished)
    {
        std::copy(forward, forward + count, out);
    }
    else
    {
        // From rest `lookahead` values past the run, down to its first value.
        OnePoleStep step{m_b0, m_b1, m_a1};
        for (size_t k = count + m_lookahead; k-- > count;)
        {
            step(forward[k]);
            step.FlushTail(m_taken + k);
        }
        for (size_t k = count; k-- > 0;)
        {
            out[k] = step(forward[k]);
            step.FlushTail(m_taken + k);
        }
    }
    m_taken += count;
    m_offset += count;
    // What is taken goes once it is most of the buffer, so the copying stays
    // a small share of the pushing.
    if (m_offset > 4096 && 2 * m_offset > m_values.size())
    {
        m_values.erase(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(m_offset));
        m_offset = 0;
    }
}
