#pragma once

#include "engine/work_progress.h"

#include <cstddef>
#include <vector>

// A copy of values[0, count) as To, made `run` values at a time with the share
// done handed to progress before each run: the first touch of a long track's
// fresh memory takes seconds, and a Cancel must be heard inside it. Values is
// a vector or a span.
template <typename To, typename Values>
std::vector<To> ReportedCopy(const Values& values, std::size_t count, std::size_t run,
                             const WorkProgress& progress)
{
    std::vector<To> copy;
    copy.reserve(count);
    RunReported(count, run, progress,
                [&values, &copy](std::size_t begin, std::size_t end)
                {
                    copy.insert(copy.end(), values.begin() + static_cast<std::ptrdiff_t>(begin),
                                values.begin() + static_cast<std::ptrdiff_t>(end));
                });
    return copy;
}
