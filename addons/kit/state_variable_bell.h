#pragma once

#include "addons/kit/state_variable_filter.h"
#include "addons/kit/stereo_frames.h"
#include "engine/work_progress.h"

#include <array>
#include <cstddef>
#include <span>

// A bell around the filter's centre: x + (G - 1) k band. The band output is
// 1/k at the centre, so the gain there is exactly G; away from it the band
// fades and the bell passes x. The damping sets the width.
inline double StateVariableBellStep(StateVariableState& state, double input,
                                    const StateVariableCoefficients& c, double gain)
{
    const double band = StateVariableStep(state, input, c).band;
    return input + (gain - 1.0) * c.damping * band;
}

// The same bell over each channel of whole interleaved stereo frames, the left
// channel through states[0] and the right through states[1]. The share done
// goes to progress every kProgressFrames frames.
inline void StereoBellInPlace(std::span<double> interleaved,
                              std::array<StateVariableState, 2>& states,
                              const StateVariableCoefficients& c, double gain,
                              const WorkProgress& progress = {})
{
    states = ForEachStereoFrame(
        interleaved, progress, states,
        [c, gain](std::array<StateVariableState, 2>& bells, double& left, double& right)
        {
            left = StateVariableBellStep(bells[0], left, c, gain);
            right = StateVariableBellStep(bells[1], right, c, gain);
        });
}
