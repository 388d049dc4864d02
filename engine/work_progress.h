#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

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

// The one way a loop over a track reports: the loop asks before each piece of
// its work, with the items done so far, as a stream's caller feeds a meter;
// the share done goes to progress at the first ask and then once `run` items
// have passed since the last report. A Cancel thrown there stops the loop
// before the next piece changes anything.
class LoopProgress
{
public:
    LoopProgress(WorkProgress progress, std::size_t count, std::size_t run = kProgressFrames)
        : m_progress(std::move(progress)), m_count(std::max<std::size_t>(count, 1)), m_run(run)
    {
    }

    // Before the items from `done` on are used.
    void At(std::size_t done)
    {
        if (m_progress && done >= m_next)
        {
            m_progress(static_cast<double>(std::min(done, m_count)) / static_cast<double>(m_count));
            m_next = done + m_run;
        }
    }

private:
    WorkProgress m_progress;
    std::size_t m_count;
    std::size_t m_run;
    std::size_t m_next = 0;
};

// work(begin, end) over the items [0, count) in runs of at most `run`, the
// share done reported before each run.
template <typename Work>
void RunReported(std::size_t count, std::size_t run, const WorkProgress& progress, Work work)
{
    LoopProgress reported(progress, count, run);
    for (std::size_t begin = 0; begin < count; begin += run)
    {
        reported.At(begin);
        work(begin, std::min(count, begin + run));
    }
}

// One run of ForEachReported: step(state, i) for the items [begin, end), and
// the state they leave. Out of line on purpose: inlined into the loop that
// reports, the compiler keeps the state and what the step holds in memory that
// the samples the step writes might share, and stores and reads them again at
// every item (a running filter's loop took twice as long); here they are this
// function's own copies, which nothing else can reach, and stay in registers.
template <typename State, typename Step>
[[gnu::noinline]] State StepThroughRun(State state, Step step, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i)
    {
        step(state, i);
    }
    return state;
}

// step(state, i) for each item i of [0, count) in order, in the runs of
// RunReported, and the state as the last item left it. The step takes what
// the loop carries from item to item (a filter's memory, a running peak) as
// its state, and holds what it only reads as copies: it is copied once a run
// (StepThroughRun), so what is large (the samples) it holds by pointer or
// reference.
template <typename State, typename Step>
State ForEachReported(std::size_t count, std::size_t run, const WorkProgress& progress, State state,
                      Step step)
{
    RunReported(count, run, progress,
                [&state, &step](std::size_t begin, std::size_t end)
                { state = StepThroughRun(state, step, begin, end); });
    return state;
}

// step(i) for each item i of [0, count) in order, as above, for a step whose
// items carry nothing from one to the next.
template <typename Step>
void ForEachReported(std::size_t count, std::size_t run, const WorkProgress& progress, Step step)
{
    struct NoState
    {
    };
    ForEachReported(count, run, progress, NoState{},
                    [step](NoState&, std::size_t i) mutable { step(i); });
}
