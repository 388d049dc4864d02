#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>

// The share done of a long piece of work over a track, from 0 and never going
// back, handed over as the work goes so that a bar moves and a Cancel is
// honoured: an exception from it ends the work where it stands. An empty one
// is not called.
using WorkProgress = std::function<void(double fraction)>;

// The frames a loop over a track runs between two reports: a second and a
// half of audio at 48 kHz, a few milliseconds of the costliest loop.
inline constexpr std::size_t kProgressFrames = std::size_t{1} << 16;

// The progress of a part of a piece of work: the part's own share done, taken
// onto [from, to] of the whole's (and held there, so that the parts of a whole
// follow one another). Empty when the whole's is.
inline WorkProgress PartOfProgress(const WorkProgress& whole, double from, double to)
{
    if (!whole)
    {
        return {};
    }
    return [whole, from, to](double fraction)
    { whole(std::clamp(from + (to - from) * fraction, from, to)); };
}

// work(begin, end) over the items [0, count) in runs of at most `run`, the
// share done reported before each run: a Cancel stops the loop before the
// next run changes anything.
template <typename Work>
void RunReported(std::size_t count, std::size_t run, const WorkProgress& progress, Work work)
{
    for (std::size_t begin = 0; begin < count; begin += run)
    {
        if (progress)
        {
            progress(static_cast<double>(begin) / static_cast<double>(count));
        }
        work(begin, std::min(count, begin + run));
    }
}
