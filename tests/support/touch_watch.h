#pragma once

// A watch on the memory that work touches between two of its reports, so that
// a test sees passes that only read a track or only lay out fresh memory as
// well as those that change it, without timing anything. The input's pages
// are kept unreadable and each is counted at its first touch after a report;
// each large block the global operator new hands out is kept unreadable from
// then on and each of its pages counted at its first touch (the kernel's
// handing out of fresh pages, seconds over an hour's track). One watch at a
// time; work on other threads is counted too.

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

    // A progress that counts what the work touched since its last report,
    // then hands the report on to `inner`, whose own touches are not counted.
    WorkProgress Progress(WorkProgress inner = {});
    // Counts what the work touched after its last report: call once it ends.
    void Look();

    std::size_t MostInputBytesBetweenReports() const { return m_mostInput; }
    std::size_t MostFreshBytesBetweenReports() const { return m_mostFresh; }

private:
    void Count();

    std::size_t m_mostInput = 0;
    std::size_t m_mostFresh = 0;
};
