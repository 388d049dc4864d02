#pragma once

// A watch on the memory that work touches between two of its reports, so that
// a test sees passes that only read a track, or only lay out or read memory
// of their own, as well as those that change the track, without timing
// anything. The input's pages and those of each large block the global
// operator new hands out are kept unreadable, each page marked at its first
// touch after a report (a page fault, which opens it), and the longest run of
// neighbouring pages touched between two reports is what the work did
// unreported: a pass over the track in one piece touches it whole, while
// work that reports touches a run of pages, or strides through a block a few
// pages here and there. One watch at a time; work on other threads is seen
// too.

#include "engine/work_progress.h"

#include <cstddef>
#include <span>

class TouchWatch
{
public:
    // Whether blocks handed out can be watched: not where the global
    // operator new is the address sanitizer's, which also takes the faults
    // the watch counts by.
    static bool Available();

    explicit TouchWatch(std::span<const double> input);
    ~TouchWatch();
    TouchWatch(const TouchWatch&) = delete;
    TouchWatch& operator=(const TouchWatch&) = delete;

    // A progress that measures what the work touched since its last report,
    // then hands the report on to `inner`, whose own touches are not counted.
    WorkProgress Progress(WorkProgress inner = {});
    // Measures what the work touched after its last report: call once it ends.
    void Look();

    // The longest runs of pages touched between two reports, in bytes: of
    // the input, and of any one block handed out.
    std::size_t LongestInputRun() const { return m_mostInput; }
    std::size_t LongestBlockRun() const { return m_mostBlock; }

private:
    void Count();

    std::size_t m_mostInput = 0;
    std::size_t m_mostBlock = 0;
};
