#pragma once

// One channel of a stereo track, for checks that look at the channels apart.

#include "engine/audio_buffer.h"

#include <cstddef>
#include <vector>

// The values of channel 0 (left) or 1 (right), frame by frame.
inline std::vector<double> ChannelOf(const AudioBuffer& buffer, std::size_t channel)
{
    std::vector<double> values;
    values.reserve(buffer.samples.size() / 2);
    for (std::size_t i = channel; i < buffer.samples.size(); i += 2)
    {
        values.push_back(buffer.samples[i]);
    }
    return values;
}
