/*
 * Keeps two program-wide counts, of decoders opened and Opus links found, each raised by every
 * open and read back together.
 */
#include "engine/io/ogg_decode_counts.h"

#include <atomic>

namespace
{

std::atomic<int64_t> g_decodersOpened{0};
std::atomic<int64_t> g_opusLinksFound{0};

} // namespace

OggDecodeCounts OggDecodeCountsSoFar()
{
    // The two relaxed loads are separate, so a concurrent open may show in one count and not yet
    // the other.
    return {g_decodersOpened.load(std::memory_order_relaxed),
            g_opusLinksFound.load(std::memory_order_relaxed)};
}

void CountOggDecoderOpened(int64_t opusLinks)
{
    g_decodersOpened.fetch_add(1, std::memory_order_relaxed);
    g_opusLinksFound.fetch_add(opusLinks, std::memory_order_relaxed);
}
