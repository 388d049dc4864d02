#pragma once

#include "engine/audio_buffer.h"
#include "engine/stages/limiter_mode.h"
#include "engine/stages/lookahead_limiter.h"
#include "engine/work_progress.h"

// The three peak limiters that end every run. Each works offline on a whole
// stereo buffer, leaves its input untouched and returns a new buffer with the
// input's rate and frame count. Ceilings are linear amplitudes (1.0 = full
// scale); strength is the share of the limiting applied (0 keeps the input,
// above 1 counts as 1). Both channels of a frame always receive the same gain.
//
// Common refusals (std::runtime_error): a ceiling that is not a positive
// number ("Limiter ceiling must be > 0"), a non-empty buffer at a rate of 0 or
// less ("Limiter sample rate must be > 0"), an odd sample count (the
// oversampler's "Oversampler requires interleaved stereo input" where one is
// used, else "Limiter requires interleaved stereo input").
// Non-finite samples never steer the gain: they pass through where they are
// and leave the gain of their neighbours alone.

// Sample-peak limiter: a centred 2-ms hold of the needed reduction, smoothed
// without delay and released slowly. At full strength no sample of the result
// exceeds the ceiling; a buffer already within it comes back as an exact copy.
// Its share done goes to progress every kProgressFrames frames of each pass.
AudioBuffer StandardLimit(const AudioBuffer& input, double ceilingLinear, double strength,
                          const WorkProgress& progress = {});

// StandardLimit run at 2x or 4x the rate, brought back down and trimmed so that
// the estimated true peak stays within the ceiling. Factor 1 is StandardLimit.
// Above it the oversampled signal is streamed, never held whole, and the gain's
// smoothing looks a bounded way ahead instead of back from the end of the
// track: the result is that route's within rounding (1e-12 relative), and the
// frame-by-frame limit on the oversampled signal and the trim stay exact.
// Its share done goes to progress every kProgressFrames frames of each pass,
// oversampled or not. Throws "True-peak limiter oversample factor must be 1,
// 2, or 4".
AudioBuffer TruePeakLimit(const AudioBuffer& input, double ceilingLinear, int oversampleFactor,
                          double strength, const WorkProgress& progress = {});

// LookaheadLimiter{ceiling, factor, strength}.Process(input), after the factor
// check. Throws "Lookahead limiter oversample factor must be 1, 2, or 4".
AudioBuffer LookaheadLimit(const AudioBuffer& input, double ceilingLinear, int oversampleFactor,
                           double strength);

// The limiter a run chooses by its LimiterMode; any other value is standard
// (which ignores the oversample factor).
AudioBuffer Stage4Limit(const AudioBuffer& input, double ceilingLinear, int limiterMode,
                        int oversampleFactor, double strength);

// Stage4Limit on a buffer its caller has no further use for, worked on in
// place (the oversampled limiters bring their frames down into its own
// samples), sparing a whole-track copy. Each limiter hands its share done to
// progress every kProgressFrames frames of each pass; an exception from it
// leaves the buffer part-way.
void Stage4LimitInPlace(AudioBuffer& buffer, double ceilingLinear, int limiterMode,
                        int oversampleFactor, double strength, const WorkProgress& progress = {});

// Scales the buffer down, in at most two passes, until its peak is within the
// ceiling. With factor > 1 the peak is the true peak estimated on a copy
// oversampled by max(factor, 4); with factor 1 it is the sample peak. Refuses
// what the limiters refuse. Its share done goes to progress every
// kProgressFrames frames of each scaling and of each true-peak measurement.
void PeakTrimLoop(AudioBuffer& buffer, double ceilingLinear, int oversampleFactor,
                  const WorkProgress& progress = {});
