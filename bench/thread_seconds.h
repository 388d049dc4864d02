#pragma once

// Processor time of the calling thread alone: on a loaded machine it leaves
// out the stretches other work held the core, which wall time counts. Work
// the thread hands to others (the helpers that back a large track block) is
// not in it.

#include <time.h>

inline double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}
