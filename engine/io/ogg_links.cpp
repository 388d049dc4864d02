#include "engine/io/ogg_links.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kMaxSegments = 255; // the lacing values after the header
constexpr size_t kChecksumOffset = 22;
constexpr unsigned char kBeginningOfStream = 0x02;
constexpr unsigned char kEndOfStream = 0x04;
constexpr int64_t kNoGranule = -1; // no packet ends on the page

struct PageHeader
{
    unsigned char flags = 0;
    int64_t granule = kNoGranule;
    uint32_t serial = 0;
    int64_t totalBytes = 0; // header, segment table and body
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
    for (size_t i = 0; i < segmentCount; ++i)
    {
        bodyBytes += lacing[i];
    }
    page.flags = header[5];
    page.granule = static_cast<int64_t>(LittleEndian(header + 6, 8));
    page.serial = static_cast<uint32_t>(LittleEndian(header + 14, 4));
    page.totalBytes = static_cast<int64_t>(kPageHeaderBytes + segmentCount) + bodyBytes;
    return true;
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

// The page at offset with its end-of-stream flag cleared and its checksum
// made right again; false when the page cannot be read whole.
bool ClearEndFlag(std::FILE* file, const PageHeader& page, int64_t offset, OggPagePatch& patch)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(page.totalBytes));
    if (fseeko(file, offset, SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        return false;
    }
    bytes[5] &= static_cast<unsigned char>(~kEndOfStream);
    std::memset(bytes.data() + kChecksumOffset, 0, 4);
    const uint32_t crc = PageChecksum(bytes);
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
    PageHeader page;
    while (position < fileBytes && fseeko(file, position, SEEK_SET) == 0 &&
           ReadPageHeader(file, page))
    {
        const bool beginsStream = (page.flags & kBeginningOfStream) != 0;
        if (beginsStream && !previousBegan)
        {
            links.push_back({position, 0, -1, false, {}});
            linkSerial = page.serial;
            flaggedEnd = -1;
        }
        previousBegan = beginsStream;
        if (!links.empty() && page.serial == linkSerial)
        {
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
                links.back().lastGranule = page.granule;
            }
        }
        position += page.totalBytes;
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
