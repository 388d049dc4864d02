#pragma once

#include "engine/io/ogg_links.h"

#include <sndfile.h>

#include <span>
#include <vector>

// What a stream libsndfile has just opened needs before it is read.

// An Opus stream libsndfile opened is set to decode at 48 kHz, the rate Opus
// always codes at (its header may state another source rate, or none: 0, which
// the format allows), and `info` is brought up to date; any other stream is
// left as it is. (The links of an Ogg chain that are Opus never reach
// libsndfile: libopusfile reads them, at 48 kHz.)
void DecodeOpusAt48kHz(SNDFILE* file, SF_INFO& info);

// Makes room in `samples` (stereo doubles) for the frames the open stream
// states, as far as the stream's bytes can hold that many. A chain's later
// streams add theirs to what is already there.
void ReserveStatedFrames(std::vector<double>& samples, SNDFILE* file, const SF_INFO& info);

// Makes room in `samples` at once for the frames the links of a chain state
// by their last positions, each as far as its bytes can hold that many, at
// the codec and rate of its first stream, open as `info`: a chain read link
// by link would otherwise grow, and be copied, at each link. A link that
// states no position is left to ReserveStatedFrames when it opens.
void ReserveChainFrames(std::vector<double>& samples, const SF_INFO& info,
                        std::span<const OggLink> links);
