#pragma once

#include "engine/audio_buffer.h"
#include "engine/work_progress.h"

// The look-ahead limiter of stage 4: it runs on an oversampled copy with a soft
// knee and returns a new buffer at the input's rate and frame count. Besides
// stage 4, the loudness normaliser and the true-peak guard use it.
struct LookaheadLimiter
{
    double ceiling = 1.0;     // linear amplitude, 1.0 = full scale
    int oversampleFactor = 1; // 1, 2 or 4
    double strength = 1.0;    // share of the limiting applied, as LimiterShare reads it

    // Its share done goes to progress every kProgressFrames frames of each of
    // its rounds over the track.
    AudioBuffer Process(const AudioBuffer& input, const WorkProgress& progress = {}) const;

    // Process in the buffer's own memory, to the same samples: no second copy
    // of a long track. False, with the buffer untouched, where Process hands
    // its input back unchanged. An exception (a bad ceiling or factor) comes
    // before any sample changes; one from progress leaves the buffer part-way.
    bool ProcessInPlace(AudioBuffer& buffer, const WorkProgress& progress = {}) const;
};
