#pragma once

#include "engine/work_progress.h"

#include <cstddef>
#include <vector>

// Multiplies every sample by gain, its share done handed to progress every
// kProgressFrames stereo frames: a gain over an hour's track takes long enough
// that a Cancel must be heard inside it.
inline void ScaleSamples(std::vector<double>& samples, double gain,
                         const WorkProgress& progress = {})
{
    ForEachReported(samples.size(), 2 * kProgressFrames, progress,
                    [x = samples.data(), gain](std::size_t i) { x[i] *= gain; });
}
