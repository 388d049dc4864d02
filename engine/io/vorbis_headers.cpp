/*
 * Checks whether libvorbis accepts the three header packets of the first logical stream in an Ogg
 * view. Bytes are fed 4096 at a time into an ogg_sync_state, and whole pages come out of it. The
 * first page's serial number picks the stream, and that stream's packets go to
 * vorbis_synthesis_headerin in order. The loop stops early if a packet is refused, if the first
 * packet lacks the Vorbis mark, or if the view runs dry. Every libogg and libvorbis state is
 * cleared before the result is returned.
 */
#include "engine/io/vorbis_headers.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>

namespace
{

constexpr int kVorbisHeaderPackets = 3;

// The identification header's packet type and the codec's name.
bool IsVorbisIdentification(const ogg_packet& packet)
{
    static constexpr unsigned char kMark[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    return packet.bytes >= static_cast<long>(sizeof(kMark)) &&
           std::memcmp(packet.packet, kMark, sizeof(kMark)) == 0;
}

} // namespace

bool VorbisHeadersTaken(OggViewSource& view)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool streamFound = false;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    int taken = 0;
    bool refused = false;
    bool vorbis = true;
    constexpr long kReadBytes = 4096;
    // Each of the three flags ends the walk: three packets taken, a refusal, or a first packet
    // that is not Vorbis.
    while (taken < kVorbisHeaderPackets && !refused && vorbis)
    {
        ogg_page page;
        if (ogg_sync_pageout(&sync, &page) != 1)
        {
            char* buffer = ogg_sync_buffer(&sync, kReadBytes);
            const int64_t got = buffer != nullptr ? view.Read(buffer, kReadBytes) : 0;
            if (got <= 0)
            {
                // Running out of bytes before a refusal counts as taken, so a truncated header set
                // returns true.
                break;
            }
            ogg_sync_wrote(&sync, static_cast<long>(got));
            continue;
        }
        if (!streamFound)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamFound = true;
        }
        // Pages of streams multiplexed beside the first are not its own.
        if (ogg_stream_pagein(&stream, &page) != 0)
        {
            continue;
        }
        ogg_packet packet;
        while (taken < kVorbisHeaderPackets && !refused && vorbis &&
               ogg_stream_packetout(&stream, &packet) == 1)
        {
            // Only the first packet is checked for the mark, and once it fails, no packet reaches
            // libvorbis.
            vorbis = taken > 0 || IsVorbisIdentification(packet);
            refused = vorbis && vorbis_synthesis_headerin(&info, &comment, &packet) != 0;
            ++taken;
        }
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // The stream state is initialised only when a page arrived, so it is cleared only then.
    if (streamFound)
    {
        ogg_stream_clear(&stream);
    }
    ogg_sync_clear(&sync);
    return !refused;
}
