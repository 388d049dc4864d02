#pragma once

#include "addons/kit/mid_side.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/wet_dry_mix.h"
#include "engine/work_progress.h"

#include <span>

// Rebuilds every whole frame of interleaved stereo values from its mid and a
// new side, S' = newSide(state, mid, side), as L = M + S', R = M - S', and
// mixes that with the frame as it came in (the mix already limited to 0..1).
// Frames are visited in order, once each; a trailing odd value is not touched.
// The state (what the new side carries from frame to frame) comes back as the
// last frame left it; it is the frame loop's (ForEachStereoFrame), so that it
// stays out of memory. The share done goes to progress every kProgressFrames
// frames.
template <class State, class NewSide>
State RewriteSide(std::span<double> interleaved, double mix, State state, NewSide newSide,
                  const WorkProgress& progress = {})
{
    return ForEachStereoFrame(interleaved, progress, state,
                              [mix, newSide](State& sideState, double& left, double& right) mutable
                              {
                                  const double mid = MidOf(left, right);
                                  const double side = newSide(sideState, mid, SideOf(left, right));
                                  left = MixWetDry(mid + side, left, mix);
                                  right = MixWetDry(mid - side, right, mix);
                              });
}
