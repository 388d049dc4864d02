#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

// Bytes of the file to be read as other bytes: the flags, granule position,
// serial number, sequence number and checksum of one page header.
struct OggPagePatch
{
    static constexpr int64_t kFirstByte = 5; // the header's flags
    int64_t offset = 0;                      // of the page in the file
    std::array<unsigned char, 21> bytes{};
};

// One logical bitstream of a chained Ogg file: the byte range from its first
// beginning-of-stream page up to the next link (or the end of the file).
struct OggLink
{
    int64_t offset = 0;
    int64_t length = 0;
    // The granule position of the last page of the link's first stream, -1
    // when none states one or the walk lost the pages before its end page.
    // Positions count samples from zero, so the stream holds no more frames
    // than this.
    int64_t lastGranule = -1;
    // The last page of the link's first stream is flagged as its end, as
    // every whole stream's last page is, whatever bytes follow it (taggers
    // append a tag after the last page). A file cut short lacks the flag (its
    // last page, perhaps partial, was written as one of many).
    bool ended = false;
    // Pages flagged as the end of the stream that more pages of it follow;
    // read with the flag cleared, so that the decoder goes on to the last one.
    std::vector<OggPagePatch> earlyEnds;
    // The link's first stream gives way to the next link on a page cut short:
    // the frames that page states it held (its position less the position
    // before it), which no decoder can read.
    int64_t cutPageFrames = 0;
    // The link's first stream is Vorbis and the file does not hold its three
    // header packets whole and in order: it has no audio a decoder can read.
    bool headersCut = false;
};

struct OggLinks
{
    std::vector<OggLink> links;
    // The file ends inside a page: the last link was cut, or a stream after
    // it whose first page did not arrive whole (a recording that stopped just
    // after a track change), however whole the links are.
    bool endsInsidePage = false;
};

// The links of an Ogg file, found by walking its page headers. Where the pages
// stop parsing part-way (a page cut short, bytes after a page), the walk goes
// on from the next whole page, as a stream reader does; where none follows, or
// the file does not start with a page, it yields what was found so far with
// the last link running to the end of the file. A file that is not Ogg at all
// yields no links.
OggLinks FindOggLinks(std::FILE* file);
