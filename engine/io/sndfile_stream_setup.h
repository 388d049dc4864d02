#pragma once

#include <sndfile.h>

#include <vector>

// What a stream libsndfile has just opened needs before it is read.

// An Opus stream is set to decode at 48 kHz, the rate Opus always codes at
// (its header may state another source rate, or none: 0, which the format
// allows), and `info` is brought up to date; any other stream is left as it is.
void DecodeOpusAtItsOwnRate(SNDFILE* file, SF_INFO& info);

// Makes room in `samples` (stereo doubles) for the frames the open stream
// states, as far as the stream's bytes can hold that many. A chain's later
// streams add theirs to what is already there.
void ReserveStatedFrames(std::vector<double>& samples, SNDFILE* file, const SF_INFO& info);
