#pragma once

#include "engine/loudness/delivery_levels.h"
#include "engine/loudness/loudness_normalizer.h"

#include <string>

// What a written file misses of the delivery target its track was normalised
// to (the target, tolerance and ceiling of `goal`), in sentences with the
// figures as the box shows them (0.1 LU, 0.1 dB): the loudness it reached,
// the true peak over the ceiling and the samples at full scale (clipped, in a
// PCM file; decoded at or over it, in a lossy one). `decoded` names the file
// as read back through its lossy codec. Empty when the file meets the target.
std::string DeliveryShortfallText(const DeliveryLevels& levels,
                                  const LoudnessNormalizeOptions& goal, bool decoded);
