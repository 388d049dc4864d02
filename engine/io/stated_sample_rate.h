#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

// What a stream's header states, read from its bytes where its decoder does
// not say.

// The sample rate that the stream header at `offset` of a file states, read
// from its bytes: a FLAC stream's STREAMINFO block, or the identification
// header of a Vorbis stream on its first Ogg page. It names the rate when a
// decoder refuses such a header without saying why. Empty where no such
// header begins (an Opus header states only its source's rate, which is not
// the rate it decodes at).
std::optional<int64_t> StatedSampleRate(std::FILE* file, int64_t offset);

// The samples in the longest block of the Vorbis stream whose identification
// header is on the Ogg page at `offset` of a file, at most 8192; empty where
// no such header begins.
std::optional<int64_t> StatedVorbisLongestBlock(std::FILE* file, int64_t offset);
