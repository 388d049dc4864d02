#pragma once

#include <cstdint>

// What the Ogg reader has asked of its decoding libraries since the program
// started, for the tests that hold its guards: a crafted chain costs no more
// than its audio only while these grow with its audio, not with its links.
struct OggDecodeCounts
{
    // Decoders asked to open a link or a view of one (libsndfile or
    // libopusfile), whether or not they read it.
    int64_t decodersOpened = 0;
    // Links libopusfile found in the bytes it was handed: one per open.
    int64_t opusLinksFound = 0;
};

OggDecodeCounts OggDecodeCountsSoFar();

// Called by the reader as it opens a decoder; `opusLinks` is what
// libopusfile enumerated, 0 for libsndfile.
void CountOggDecoderOpened(int64_t opusLinks = 0);
