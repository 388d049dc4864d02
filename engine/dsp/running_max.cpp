#include "engine/dsp/running_max.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

MovingMax::MovingMax(size_t span)
    : m_indices(std::bit_ceil(span + 1)), m_values(m_indices.size()), m_mask(m_indices.size() - 1)
{
}

namespace
{

// A running maximum waits on the one before it, so Side whole blocks are
// taken side by side where they fit: Side chains of comparisons to overlap.
// Each step is written out for every block (a loop over the blocks would keep
// the maxima in memory, and every chain would wait on a store).
template <size_t Side, typename Step> inline void EachOf(Step step)
{
    [&]<size_t... g>(std::index_sequence<g...>)
    {
        (step(g), ...);
    }
    (std::make_index_sequence<Side>{});
}

// The running maxima from the start of each block into prefix, for the
// groups of Side blocks from `block` on that lie whole inside x; returns the
// first block left.
template <size_t Side>
size_t PrefixMaxima(std::span<const double> x, size_t length, size_t block, double* prefix)
{
    for (; block + Side * length <= x.size(); block += Side * length)
    {
        double largest[Side];
        for (size_t g = 0; g < Side; ++g)
        {
            largest[g] = x[block + g * length];
        }
        for (size_t t = 0; t < length; ++t)
        {
            EachOf<Side>(
                [&](size_t g)
                {
                    const size_t i = block + g * length + t;
                    largest[g] = std::max(largest[g], x[i]);
                    prefix[i] = largest[g];
                });
        }
    }
    return block;
}

// The windows of the groups of Side blocks from `block` on whose windows all
// end inside x and whose values are all wanted; returns the first block left.
// A window from i is the rest of i's block (a maximum to the block's end) and
// the start of the next block up to i + length - 1. The window of a block's
// first value takes the maximum of the whole block, which is its own, so here
// every value has the one form.
template <size_t Side>
size_t WholeWindows(std::span<const double> x, size_t length, size_t block, const double* prefix,
                    std::span<double> out)
{
    for (; block + Side * length <= out.size() && block + (Side + 1) * length <= x.size();
         block += Side * length)
    {
        double largest[Side];
        for (size_t g = 0; g < Side; ++g)
        {
            largest[g] = x[block + g * length + length - 1];
        }
        for (size_t t = length; t-- > 0;)
        {
            EachOf<Side>(
                [&](size_t g)
                {
                    const size_t i = block + g * length + t;
                    largest[g] = std::max(largest[g], x[i]);
                    out[i] = std::max(largest[g], prefix[i + length - 1]);
                });
        }
    }
    return block;
}

} // namespace

void BlockWindowMax(std::span<const double> x, size_t length, std::span<double> out)
{
    const size_t n = x.size();
    // Every value of prefix is written before it is read, so the memory is not
    // cleared first.
    const std::unique_ptr<double[]> prefix(new double[n]);
    size_t block = PrefixMaxima<4>(x, length, 0, prefix.get());
    block = PrefixMaxima<2>(x, length, block, prefix.get());
    for (; block < n; block += length)
    {
        const size_t end = std::min(block + length, n);
        double largest = x[block];
        for (size_t i = block; i < end; ++i)
        {
            largest = std::max(largest, x[i]);
            prefix[i] = largest;
        }
    }
    block = WholeWindows<4>(x, length, 0, prefix.get(), out);
    block = WholeWindows<2>(x, length, block, prefix.get(), out);
    for (; block < out.size(); block += length)
    {
        const size_t end = std::min(block + length, n);
        double largest = x[end - 1];
        for (size_t i = end; i-- > block;)
        {
            largest = std::max(largest, x[i]);
            if (i < out.size())
            {
                const size_t last = std::min(i + length - 1, n - 1);
                out[i] = last >= end ? std::max(largest, prefix[last]) : largest;
            }
        }
    }
}

void WindowMaxRun(std::span<const double> x, size_t xFirst, size_t n, size_t before, size_t after,
                  size_t from, size_t to, double* out)
{
    size_t k = from;
    // Windows cut by the start of the signal: only the first `before` values.
    for (; k < to && k < before; ++k)
    {
        const size_t last = std::min(n - 1, k + after);
        double largest = x[0 - xFirst];
        for (size_t j = 1; j <= last; ++j)
        {
            largest = std::max(largest, x[j - xFirst]);
        }
        out[k - from] = largest;
    }
    if (k < to)
    {
        const size_t first = k - before;
        const size_t last = std::min(n, to + after);
        BlockWindowMax(x.subspan(first - xFirst, last - first), before + after + 1,
                       std::span<double>(out + (k - from), to - k));
    }
}

std::vector<double> WindowMax(std::span<const double> x, size_t before, size_t after)
{
    const size_t n = x.size();
    std::vector<double> out(n);
    if (n == 0)
    {
        return out;
    }
    MovingMax window(std::min(n, std::min(before, n) + std::min(after, n) + 1));
    const size_t ahead = std::min(after, n - 1);
    for (size_t j = 0; j < ahead; ++j)
    {
        window.Push(j, x[j]);
    }
    for (size_t i = 0; i < n; ++i)
    {
        if (i + ahead < n)
        {
            window.Push(i + ahead, x[i + ahead]);
        }
        window.DropBefore(i >= before ? i - before : 0);
        out[i] = window.Max();
    }
    return out;
}

std::vector<double> RunningMax(std::span<const double> x, size_t length)
{
    if (x.empty() || length < 2)
    {
        return {x.begin(), x.end()};
    }
    return WindowMax(x, length - 1, 0);
}

std::vector<double> FutureMax(std::span<const double> x, size_t length)
{
    if (x.empty() || length < 2)
    {
        return {x.begin(), x.end()};
    }
    return WindowMax(x, 0, length - 1);
}

std::vector<double> SlidingMax(std::span<const double> x, size_t length)
{
    std::vector<double> out = RunningMax(x, length);
    // The zeros before the start are part of the first windows.
    const size_t padded = std::min(out.size(), length > 0 ? length - 1 : 0);
    for (size_t i = 0; i < padded; ++i)
    {
        out[i] = std::max(out[i], 0.0);
    }
    return out;
}
