#pragma once

#include "engine/work_progress.h"

#include <cstddef>
#include <span>

// step(state, left, right) over every whole frame of interleaved stereo values
// in order, the share done going to progress every kProgressFrames frames, and
// the state as the last frame left it; a trailing odd value is not touched.
// The step writes the frame through left and right. As with ForEachReported,
// a running state (a filter's memory) belongs in the state, not in a capture
// by reference, or it is stored and read again at every frame.
template <typename State, typename Step>
State ForEachStereoFrame(std::span<double> interleaved, const WorkProgress& progress, State state,
                         Step step)
{
    double* const x = interleaved.data();
    return ForEachReported(interleaved.size() / 2, kProgressFrames, progress, state,
                           [x, step](State& frameState, std::size_t frame) mutable
                           { step(frameState, x[2 * frame], x[2 * frame + 1]); });
}

// The same for a step whose frames carry nothing from one to the next.
template <typename Step>
void ForEachStereoFrame(std::span<double> interleaved, const WorkProgress& progress, Step step)
{
    double* const x = interleaved.data();
    ForEachReported(interleaved.size() / 2, kProgressFrames, progress,
                    [x, step](std::size_t frame) mutable { step(x[2 * frame], x[2 * frame + 1]); });
}
