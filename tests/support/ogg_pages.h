#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The offsets of an Ogg stream's pages (of one whose audio holds no "OggS").
inline std::vector<size_t> PageOffsets(const std::string& stream)
{
    std::vector<size_t> offsets;
    for (size_t at = stream.find("OggS"); at != std::string::npos; at = stream.find("OggS", at + 4))
    {
        offsets.push_back(at);
    }
    return offsets;
}

// The page at `start` of `bytes` made whole again after an edit: its checksum
// set for the header and the body its lacing values now count.
inline void SetPageChecksum(std::string& bytes, size_t start)
{
    auto* header = reinterpret_cast<unsigned char*>(bytes.data() + start);
    const long headerBytes = 27 + header[26];
    long bodyBytes = 0;
    for (long i = 27; i < headerBytes; ++i)
    {
        bodyBytes += header[i];
    }
    ogg_page page{header, headerBytes, header + headerBytes, bodyBytes};
    ogg_page_checksum_set(&page);
}

// The packets `stream` holds, written out as pages at the end of `out`.
inline void AppendFlushedPages(ogg_stream_state& stream, std::string& out)
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

// Streams that are each a beginning page alone, back to back, at least
// `bytes` of them: each page holds `packet` (by default a one-byte packet of
// no codec: 29 bytes a page) and has a serial of its own. No audio, and each
// a link of its own.
inline std::string LoneBeginningPages(size_t bytes,
                                      const std::string& packet = std::string(1, '\0'))
{
    std::string out;
    std::string data = packet;
    for (int serial = 1 << 20; out.size() < bytes; ++serial)
    {
        ogg_stream_state stream;
        ogg_stream_init(&stream, serial);
        ogg_packet first{};
        first.packet = reinterpret_cast<unsigned char*>(data.data());
        first.bytes = static_cast<long>(data.size());
        first.b_o_s = 1;
        ogg_stream_packetin(&stream, &first);
        AppendFlushedPages(stream, out);
        ogg_stream_clear(&stream);
    }
    return out;
}

// An Opus identification header (stereo, 312 frames of pre-skip, 48 kHz, no
// gain, the plain channel mapping): as the packet of LoneBeginningPages, each
// page begins an Opus stream cut after its first page.
inline std::string OpusHeadPacket()
{
    return std::string("OpusHead\x01\x02\x38\x01\x80\xBB\0\0\0\0\0", 19);
}

// An Opus stream of its two header pages and, unless `headersAlone`, the end
// page an encoder writes for an empty input: one packet of silence (20 ms)
// whose position is the pre-skip, so that no frame is audible. Alone, the
// comment page is flagged as the end.
inline std::string OpusStreamOfNoAudio(int serial, bool headersAlone)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::string head = OpusHeadPacket();
    std::string tags("OpusTags\x04\0\0\0test\0\0\0\0", 20);
    std::string silence("\xFC\xFF\xFE", 3);
    struct
    {
        std::string* bytes;
        int64_t granule;
    } packets[] = {{&head, 0}, {&tags, 0}, {&silence, 312}};
    std::string out;
    const size_t count = headersAlone ? 2 : 3;
    for (size_t i = 0; i < count; ++i)
    {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(packets[i].bytes->data());
        packet.bytes = static_cast<long>(packets[i].bytes->size());
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.e_o_s = i + 1 == count ? 1 : 0;
        packet.granulepos = packets[i].granule;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        AppendFlushedPages(stream, out);
    }
    ogg_stream_clear(&stream);
    return out;
}
