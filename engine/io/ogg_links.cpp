#include "engine/io/ogg_links.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kMaxSegments = 255; // the lacing values after the header
constexpr size_t kGranuleOffset = 6;
constexpr size_t kGranuleBytes = 8;
constexpr size_t kChecksumOffset = 22;
constexpr unsigned char kBeginningOfStream = 0x02;
constexpr unsigned char kEndOfStream = 0x04;
constexpr int64_t kNoGranule = -1; // no packet ends on the page

struct PageHeader
{
    unsigned char flags = 0;
    int64_t granule = kNoGranule;
    uint32_t serial = 0;
    uint32_t sequence = 0;
    int64_t headerBytes = 0; // header and segment table
    int64_t totalBytes = 0;  // header, segment table and body
    int packetsEnded = 0;    // lacing values below 255 each end a packet
};

uint64_t LittleEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        value = (value << 8) | bytes[i];
    }
    return value;
}

bool ReadPageHeader(std::FILE* file, PageHeader& page)
{
    unsigned char header[kPageHeaderBytes];
    if (std::fread(header, 1, sizeof(header), file) != sizeof(header) ||
        std::memcmp(header, "OggS", 4) != 0 || header[4] != 0)
    {
        return false;
    }
    const size_t segmentCount = header[26];
    unsigned char lacing[kMaxSegments];
    if (std::fread(lacing, 1, segmentCount, file) != segmentCount)
    {
        return false;
    }
    int64_t bodyBytes = 0;
    page.packetsEnded = 0;
    for (size_t i = 0; i < segmentCount; ++i)
    {
        bodyBytes += lacing[i];
        page.packetsEnded += lacing[i] < 255 ? 1 : 0;
    }
    page.flags = header[5];
    page.granule = static_cast<int64_t>(LittleEndian(header + kGranuleOffset, kGranuleBytes));
    page.serial = static_cast<uint32_t>(LittleEndian(header + 14, 4));
    page.sequence = static_cast<uint32_t>(LittleEndian(header + 18, 4));
    page.headerBytes = static_cast<int64_t>(kPageHeaderBytes + segmentCount);
    page.totalBytes = page.headerBytes + bodyBytes;
    return true;
}

// The header packets a stream opens with, when the codec its first packet
// names is Vorbis (identification, comment and setup); 0 for other codecs.
int VorbisHeaderPackets(std::FILE* file, int64_t offset, const PageHeader& page)
{
    static constexpr unsigned char kVorbis[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    unsigned char magic[sizeof(kVorbis)];
    const bool vorbis = fseeko(file, offset + page.headerBytes, SEEK_SET) == 0 &&
                        std::fread(magic, 1, sizeof(magic), file) == sizeof(magic) &&
                        std::memcmp(magic, kVorbis, sizeof(kVorbis)) == 0;
    return vorbis ? 3 : 0;
}

// The page checksum: CRC-32 with the generator 0x04C11DB7, no reflection,
// starting from zero, over the page with its checksum field zeroed.
uint32_t PageChecksum(const std::vector<unsigned char>& page)
{
    uint32_t crc = 0;
    for (const unsigned char byte : page)
    {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

// The bytes of the page at offset, false when the file does not hold it whole.
bool ReadPageBytes(std::FILE* file, int64_t offset, const PageHeader& page,
                   std::vector<unsigned char>& bytes)
{
    bytes.resize(static_cast<size_t>(page.totalBytes));
    return fseeko(file, offset, SEEK_SET) == 0 &&
           std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The checksum the page's bytes call for, its own field read as zero.
uint32_t ChecksumFor(std::vector<unsigned char>& bytes)
{
    unsigned char stored[4];
    std::memcpy(stored, bytes.data() + kChecksumOffset, 4);
    std::memset(bytes.data() + kChecksumOffset, 0, 4);
    const uint32_t crc = PageChecksum(bytes);
    std::memcpy(bytes.data() + kChecksumOffset, stored, 4);
    return crc;
}

// The file holds a whole page at offset, its checksum right: what a stream
// reader accepts. Four bytes that happen to read "OggS" inside audio data
// fail the checksum, as does a page whose bytes the file lost part of.
bool IsWholePage(std::FILE* file, int64_t offset)
{
    PageHeader page;
    std::vector<unsigned char> bytes;
    if (fseeko(file, offset, SEEK_SET) != 0 || !ReadPageHeader(file, page) ||
        !ReadPageBytes(file, offset, page, bytes))
    {
        return false;
    }
    return ChecksumFor(bytes) ==
           static_cast<uint32_t>(LittleEndian(bytes.data() + kChecksumOffset, 4));
}

// The offset of the first whole page at or after `from`, -1 when none follows.
int64_t FindNextPage(std::FILE* file, int64_t from, int64_t fileBytes)
{
    constexpr size_t kCaptureBytes = 4;
    std::vector<unsigned char> chunk(size_t{1} << 16);
    for (int64_t start = from; start + static_cast<int64_t>(kCaptureBytes) <= fileBytes;)
    {
        const size_t wanted = static_cast<size_t>(
            std::min<int64_t>(fileBytes - start, static_cast<int64_t>(chunk.size())));
        if (fseeko(file, start, SEEK_SET) != 0 ||
            std::fread(chunk.data(), 1, wanted, file) != wanted)
        {
            return -1;
        }
        for (size_t i = 0; i + kCaptureBytes <= wanted; ++i)
        {
            if (std::memcmp(chunk.data() + i, "OggS", kCaptureBytes) == 0 &&
                IsWholePage(file, start + static_cast<int64_t>(i)))
            {
                return start + static_cast<int64_t>(i);
            }
        }
        // The next chunk starts where a capture cut by this one's end would.
        start += static_cast<int64_t>(wanted - kCaptureBytes + 1);
    }
    return -1;
}

// The page at offset with its end-of-stream flag cleared and its checksum
// made right again; false when the page cannot be read whole.
bool ClearEndFlag(std::FILE* file, const PageHeader& page, int64_t offset, OggPagePatch& patch)
{
    std::vector<unsigned char> bytes;
    if (!ReadPageBytes(file, offset, page, bytes))
    {
        return false;
    }
    bytes[5] &= static_cast<unsigned char>(~kEndOfStream);
    const uint32_t crc = ChecksumFor(bytes);
    for (int i = 0; i < 4; ++i)
    {
        bytes[kChecksumOffset + i] = static_cast<unsigned char>(crc >> (8 * i));
    }
    patch.offset = offset;
    std::memcpy(patch.bytes.data(), bytes.data() + OggPagePatch::kFirstByte, patch.bytes.size());
    return true;
}

// The bytes from offset to the end of the file begin a page header that the
// file does not hold whole.
bool EndsInsidePageHeader(std::FILE* file, int64_t offset, int64_t fileBytes)
{
    unsigned char header[kPageHeaderBytes + kMaxSegments];
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(fileBytes - offset, sizeof(header)));
    if (wanted == 0 || fseeko(file, offset, SEEK_SET) != 0 ||
        std::fread(header, 1, wanted, file) != wanted)
    {
        return false;
    }
    static constexpr unsigned char kCapture[] = {'O', 'g', 'g', 'S', 0};
    if (std::memcmp(header, kCapture, std::min(wanted, sizeof(kCapture))) != 0)
    {
        return false;
    }
    return wanted < kPageHeaderBytes || wanted < kPageHeaderBytes + header[26];
}

} // namespace

OggLinks FindOggLinks(std::FILE* file)
{
    OggLinks found;
    std::vector<OggLink>& links = found.links;
    if (fseeko(file, 0, SEEK_END) != 0)
    {
        return found;
    }
    const int64_t fileBytes = ftello(file);
    int64_t position = 0;
    // Multiplexed streams open with several beginning pages in a row: they
    // belong to one link, so only a beginning page after data starts a new one.
    bool previousBegan = false;
    uint32_t linkSerial = 0;
    // The last page of the link's stream flagged as its end, while no later
    // page of that stream is known.
    int64_t flaggedEnd = -1;
    PageHeader flaggedPage;
    // The header packets of the link's stream still to be read whole, in
    // order; -1 once a page among them is missing, cut or damaged.
    int headersMissing = 0;
    uint32_t headerSequence = 0;
    // The position the link's stream stated before its last page's.
    int64_t granuleBefore = kNoGranule;
    PageHeader page;
    // The last page the walk read, and where it starts.
    PageHeader lastPage;
    int64_t lastPageOffset = -1;
    for (;;)
    {
        while (position < fileBytes && fseeko(file, position, SEEK_SET) == 0 &&
               ReadPageHeader(file, page))
        {
            const bool beginsStream = (page.flags & kBeginningOfStream) != 0;
            if (beginsStream && !previousBegan)
            {
                links.push_back({position, 0, -1, false, {}});
                granuleBefore = kNoGranule;
                linkSerial = page.serial;
                flaggedEnd = -1;
                headersMissing = VorbisHeaderPackets(file, position, page);
                headerSequence = page.sequence;
                links.back().headersCut = headersMissing > 0;
            }
            previousBegan = beginsStream;
            if (!links.empty() && page.serial == linkSerial)
            {
                if (headersMissing > 0)
                {
                    const bool inOrder =
                        page.sequence == headerSequence++ && IsWholePage(file, position);
                    headersMissing = inOrder ? std::max(headersMissing - page.packetsEnded, 0) : -1;
                    links.back().headersCut = headersMissing != 0;
                }
                OggPagePatch patch;
                if (flaggedEnd >= 0 && ClearEndFlag(file, flaggedPage, flaggedEnd, patch))
                {
                    links.back().earlyEnds.push_back(patch);
                }
                flaggedEnd = -1;
                links.back().ended = (page.flags & kEndOfStream) != 0;
                if (links.back().ended)
                {
                    flaggedEnd = position;
                    flaggedPage = page;
                }
                if (page.granule != kNoGranule)
                {
                    granuleBefore = links.back().lastGranule;
                    links.back().lastGranule = page.granule;
                }
                // A page cut short that more of its stream follows lies within
                // what the decoder counts as the stream.
                links.back().cutPageFrames = 0;
            }
            lastPage = page;
            lastPageOffset = position;
            position += page.totalBytes;
        }
        // A page cut short states a length that carries the walk past the
        // pages after it: a dropout, or files joined with one of them cut. A
        // stream reader finds its way again at the next whole page, and so
        // does the walk, looking from just after the cut page's start. Bytes
        // after a whole page (a tag) are passed over the same way.
        if (position == fileBytes || lastPageOffset < 0)
        {
            break;
        }
        const bool lastWhole = position < fileBytes && IsWholePage(file, lastPageOffset);
        const int64_t next =
            FindNextPage(file, lastWhole ? position : lastPageOffset + 1, fileBytes);
        if (next < 0)
        {
            break;
        }
        if (!lastWhole)
        {
            // The cut page neither ends its stream nor begins one that
            // follows, and no flag of it may be made right again.
            if (!links.empty() && lastPage.serial == linkSerial)
            {
                OggLink& link = links.back();
                link.ended = false;
                // Cut before the end of its position field, the page's
                // position is partly the next page's bytes.
                constexpr int64_t kGranuleEnd = kGranuleOffset + kGranuleBytes;
                if (lastPage.granule != kNoGranule && next >= lastPageOffset + kGranuleEnd)
                {
                    link.cutPageFrames = std::max<int64_t>(
                        link.lastGranule - std::max<int64_t>(granuleBefore, 0), 0);
                }
            }
            previousBegan = false;
            flaggedEnd = -1;
        }
        position = next;
    }
    // Where the walk lost the pages, or the last one runs past the end of the
    // file, their positions say nothing of the end. Bytes after a whole end
    // page (a tag appended by a tagger, say) leave the stream whole.
    const bool pagesLost =
        position > fileBytes || (position < fileBytes && !links.empty() && !links.back().ended);
    if (pagesLost && !links.empty())
    {
        links.back().lastGranule = kNoGranule;
        links.back().ended = false;
    }
    found.endsInsidePage =
        position > fileBytes ||
        (position < fileBytes && EndsInsidePageHeader(file, position, fileBytes));
    for (size_t i = 0; i < links.size(); ++i)
    {
        const int64_t end = i + 1 < links.size() ? links[i + 1].offset : fileBytes;
        links[i].length = end - links[i].offset;
    }
    return found;
}
