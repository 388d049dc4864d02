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

// A stretch of the file's bytes.
struct OggByteRun
{
    int64_t offset = 0;
    int64_t length = 0;
};

// What the decoder reads of a link as a file of its own: stretches of the
// file one after another, some page headers read other than they are stored.
struct OggView
{
    std::vector<OggByteRun> runs;
    // In file order, at most one per page: pages flagged as the end of the
    // stream that more pages of it follow, read with the flag cleared so that
    // the decoder goes on to the last one; and, in a view that resumes after
    // a hole, the header pages numbered as if the pages after the hole
    // followed them.
    std::vector<OggPagePatch> patches;
    // The granule position of the view's last page of the link's first
    // stream that states one; -1 when none does.
    int64_t lastGranule = -1;
};

// Pages of a stream whose beginning page the file lost (damaged or cut
// away): no decoder can read them, and their audio is lost.
struct OggStrayPages
{
    bool found = false;
    // The frames their positions span, at least what they held; 0 where
    // they state none.
    int64_t spanFrames = 0;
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
    // The position the page that states lastGranule starts from: that of
    // the page before it that states one; -1 when none does.
    int64_t lastPageFrom = -1;
    // The first position above zero that a page of the link's first stream
    // states, -1 when none does: with lastGranule, it spans no more than the
    // stream's audio, whatever position the stream starts from.
    int64_t firstGranule = -1;
    // The last page of the link's first stream is flagged as its end, as
    // every whole stream's last page is, whatever bytes follow it (taggers
    // append a tag after the last page). A file cut short lacks the flag (its
    // last page, perhaps partial, was written as one of many).
    bool ended = false;
    // The link as the decoder reads it: the first view from the link's start;
    // where pages of the link's first stream went missing inside it (a
    // dropout, a damaged page), the decoder stops, and a further view goes on
    // from the pages after the hole behind the stream's header pages.
    std::vector<OggView> views;
    // The link's first stream gives way to the next link on a page cut short:
    // the frames that page states it held (its position less the position
    // before it), which no decoder can read.
    int64_t cutPageFrames = 0;
    // The link's first stream is Vorbis or Opus and the file does not hold
    // its header packets whole and in order (cut, or a page among them
    // damaged): it has no audio a decoder can read.
    bool headersCut = false;
    // The link's first stream is Opus: its first packet is an Opus
    // identification header.
    bool opus = false;
    // The end of the last whole page of the link's first stream: past it lie
    // only pages of other streams (one whose beginning page was lost, say)
    // and bytes that are no page.
    int64_t firstStreamEnd = 0;
    // Pages of the link's first stream went missing inside it where no view
    // resumes (a codec whose headers the walk does not know, or a stream with
    // more holes than are worth resuming after): the decoder stops there.
    bool pagesLostInside = false;
    // The link's first stream holds a page past its header pages, or a packet
    // past its header packets (past its beginning page, for a codec whose
    // headers the walk does not know). Without one it holds no audio.
    bool mayHoldAudio = false;
    // Pages after the link's start of a stream that began in none of the
    // link's beginning pages.
    OggStrayPages strayAfter;
};

struct OggLinks
{
    std::vector<OggLink> links;
    // The file ends inside a page: the last link was cut, or a stream after
    // it whose first page did not arrive whole (a recording that stopped just
    // after a track change), however whole the links are.
    bool endsInsidePage = false;
    // Pages of a stream whose beginning page the file lost, before the
    // first link (or in a file whose every beginning page is lost).
    OggStrayPages strayBefore;
    // A file named as Ogg whose first page lies further in than a tag and
    // the bytes allowed beside it: it was not walked (no links).
    bool firstPageTooFar = false;
};

// What may stand before the first page of a file the walk reads.
enum class BytesBeforeFirstPage
{
    // A file of any other name (a FLAC that holds Ogg pages in a chunk) is
    // walked only when it opens with a page.
    None,
    // A file named as Ogg is read from its first whole page, as stream
    // readers read it: some taggers put an ID3v2 tag in front. The bytes
    // skipped are such a tag, by its stated size, and at most
    // kMostBytesBeforeFirstPage besides; a file that opens with a FLAC
    // stream's marker is a FLAC whatever its name.
    Skipped,
};

// Past any ID3v2 tag: a few stray bytes are met in the wild, a whole
// other file's worth is not an Ogg file.
constexpr int64_t kMostBytesBeforeFirstPage = 64 << 10;

// The links of an Ogg file, found by walking its pages as a stream reader
// does: a page counts only when its checksum holds, and where the pages stop
// parsing (a page cut short or damaged, bytes between pages) the walk goes on
// from the next whole page. A file that holds no beginning-of-stream page
// yields no links. The walk's cost grows in step with the file's size,
// whatever its bytes.
OggLinks FindOggLinks(std::FILE* file, BytesBeforeFirstPage before);

// The frames between two granule positions of a stream, counted from zero
// when the first is missing (-1); 0 when they do not count up (a position
// missing, damaged or crafted), so that no position overflows the figure.
int64_t OggGranuleSpan(int64_t from, int64_t to);
