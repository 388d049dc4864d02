#include "engine/io/ogg_links.h"

#include "engine/io/id3v2_tag.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

constexpr int64_t kPageHeaderBytes = 27;
constexpr int64_t kSegmentCountOffset = 26;
constexpr int64_t kFlagsOffset = 5;
constexpr int64_t kGranuleOffset = 6;
constexpr int64_t kGranuleBytes = 8;
constexpr int64_t kSerialOffset = 14;
constexpr int64_t kSequenceOffset = 18;
constexpr int64_t kChecksumOffset = 22;
constexpr unsigned char kBeginningOfStream = 0x02;
constexpr unsigned char kEndOfStream = 0x04;
constexpr int64_t kNoGranule = -1; // no packet ends on the page

// A file with more holes than this is too damaged to be worth resuming after
// each: every resumption costs the decoder its headers again.
constexpr size_t kMaxResumedViews = 256;

// How far past a beginning page the walk looks for more pages of the stream
// it began, to tell streams multiplexed into one link (their pages follow
// within a few) from a stream cut after its first page.
constexpr int kMuxLookaheadPages = 16;
constexpr int64_t kMuxLookaheadBytes = 192 << 10;

// The page checksum: CRC-32 with the generator 0x04C11DB7, no reflection,
// starting from zero, over the page with its checksum field zeroed.
constexpr uint32_t kOggCrcGenerator = 0x04C11DB7u;

const uint32_t* OggCrcTable()
{
    static const auto table = []
    {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t crc = i << 24;
            for (int bit = 0; bit < 8; ++bit)
            {
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ kOggCrcGenerator : crc << 1;
            }
            entries[i] = crc;
        }
        return entries;
    }();
    return table.data();
}

uint32_t OggCrcUpdate(uint32_t crc, const unsigned char* bytes, size_t count)
{
    const uint32_t* table = OggCrcTable();
    for (size_t i = 0; i < count; ++i)
    {
        crc = (crc << 8) ^ table[(crc >> 24) ^ bytes[i]];
    }
    return crc;
}

// a times b as polynomials over GF(2), modulo the generator.
uint32_t MultiplyModGenerator(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (int bit = 31; bit >= 0; --bit)
    {
        product = (product & 0x80000000u) != 0 ? (product << 1) ^ kOggCrcGenerator : product << 1;
        if (((b >> bit) & 1u) != 0)
        {
            product ^= a;
        }
    }
    return product;
}

// The checksum register after `count` more zero bytes. The checksum is
// linear: that of bytes A then B is A's carried past |B| zero bytes, plus
// B's alone; so any stretch's checksum follows from the running checksums at
// its two ends, whatever its length.
uint32_t AfterZeroBytes(uint32_t crc, int64_t count)
{
    static const auto powers = []
    {
        std::array<uint32_t, 48> entries{};
        entries[0] = 1u << 8; // x^8: one zero byte
        for (size_t k = 1; k < entries.size(); ++k)
        {
            entries[k] = MultiplyModGenerator(entries[k - 1], entries[k - 1]);
        }
        return entries;
    }();
    for (size_t k = 0; count != 0 && k < powers.size(); ++k, count >>= 1)
    {
        if ((count & 1) != 0)
        {
            crc = MultiplyModGenerator(crc, powers[k]);
        }
    }
    return crc;
}

uint64_t LittleEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        value = (value << 8) | bytes[i];
    }
    return value;
}

void StoreLittleEndian(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// The part of the file the walk is at, read once, with the running checksum
// at each of its bytes, so that checking a page, however long, costs no more
// than reading its header. Going back to a stretch just passed (a page just
// read, its next pages looked ahead at) costs nothing either.
class PageWindow
{
public:
    PageWindow(std::FILE* file, int64_t fileBytes) : m_file(file), m_fileBytes(fileBytes) {}

    int64_t FileBytes() const { return m_fileBytes; }

    // The file's bytes [offset, offset + count), null when it does not hold
    // them all. Valid up to the next call.
    const unsigned char* Bytes(int64_t offset, int64_t count)
    {
        if (offset < 0 || count < 0 || count > m_fileBytes - offset)
        {
            return nullptr;
        }
        if (offset < m_start || offset + count > m_start + static_cast<int64_t>(m_bytes.size()))
        {
            Fill(std::max<int64_t>(offset - kKeptBehindBytes, 0));
            if (offset + count > m_start + static_cast<int64_t>(m_bytes.size()))
            {
                return nullptr;
            }
        }
        return m_bytes.data() + (offset - m_start);
    }

    // The checksum of bytes [offset, offset + count) from zero, of a stretch
    // the last call to Bytes covered.
    uint32_t Checksum(int64_t offset, int64_t count) const
    {
        const auto first = static_cast<size_t>(offset - m_start);
        return m_running[first + static_cast<size_t>(count)] ^
               AfterZeroBytes(m_running[first], count);
    }

private:
    // Longer than the longest page (65,307 bytes) by far, so that a walk
    // forward fills it again only every few megabytes.
    static constexpr int64_t kWindowBytes = 4 << 20;
    static constexpr int64_t kKeptBehindBytes = 256 << 10;

    void Fill(int64_t start)
    {
        const auto wanted = static_cast<size_t>(std::min(kWindowBytes, m_fileBytes - start));
        m_bytes.resize(wanted);
        m_start = start;
        if (fseeko(m_file, start, SEEK_SET) != 0 ||
            std::fread(m_bytes.data(), 1, wanted, m_file) != wanted)
        {
            m_bytes.clear();
        }
        m_running.resize(m_bytes.size() + 1);
        m_running[0] = 0;
        const uint32_t* table = OggCrcTable();
        for (size_t i = 0; i < m_bytes.size(); ++i)
        {
            m_running[i + 1] = (m_running[i] << 8) ^ table[(m_running[i] >> 24) ^ m_bytes[i]];
        }
    }

    std::FILE* m_file;
    int64_t m_fileBytes;
    int64_t m_start = 0;
    std::vector<unsigned char> m_bytes;
    std::vector<uint32_t> m_running; // the checksum of m_bytes[0, i) at i
};

struct PageHeader
{
    std::array<unsigned char, kPageHeaderBytes> raw{};
    unsigned char flags = 0;
    int64_t granule = kNoGranule;
    uint32_t serial = 0;
    uint32_t sequence = 0;
    int64_t headerBytes = 0; // header and segment table
    int64_t totalBytes = 0;  // header, segment table and body
    int packetsEnded = 0;    // lacing values below 255 each end a packet
};

// The fixed part of a page header at offset, whatever follows it.
bool ReadHeaderFields(PageWindow& window, int64_t offset, PageHeader& page)
{
    const unsigned char* header = window.Bytes(offset, kPageHeaderBytes);
    if (header == nullptr || std::memcmp(header, "OggS", 4) != 0 || header[4] != 0)
    {
        return false;
    }
    std::memcpy(page.raw.data(), header, page.raw.size());
    page.flags = header[kFlagsOffset];
    page.granule = static_cast<int64_t>(LittleEndian(header + kGranuleOffset, kGranuleBytes));
    page.serial = static_cast<uint32_t>(LittleEndian(header + kSerialOffset, 4));
    page.sequence = static_cast<uint32_t>(LittleEndian(header + kSequenceOffset, 4));
    page.headerBytes = kPageHeaderBytes + header[kSegmentCountOffset];
    return true;
}

// The page at offset, when the file holds it whole and its checksum holds:
// what a stream reader accepts. Four bytes that happen to read "OggS" inside
// audio data fail the checksum, as does a page whose bytes the file lost part
// of or a page header with a byte changed, whose stated length says nothing.
bool ReadWholePage(PageWindow& window, int64_t offset, PageHeader& page)
{
    if (!ReadHeaderFields(window, offset, page))
    {
        return false;
    }
    const unsigned char* header = window.Bytes(offset, page.headerBytes);
    if (header == nullptr)
    {
        return false;
    }
    int64_t bodyBytes = 0;
    page.packetsEnded = 0;
    for (int64_t i = kPageHeaderBytes; i < page.headerBytes; ++i)
    {
        bodyBytes += header[i];
        page.packetsEnded += header[i] < 255 ? 1 : 0;
    }
    page.totalBytes = page.headerBytes + bodyBytes;
    const unsigned char* bytes = window.Bytes(offset, page.totalBytes);
    if (bytes == nullptr)
    {
        return false;
    }
    // The checksum field itself counts as zeros: take its part out again.
    const uint32_t field = OggCrcUpdate(0, bytes + kChecksumOffset, 4);
    const uint32_t checksum = window.Checksum(offset, page.totalBytes) ^
                              AfterZeroBytes(field, page.totalBytes - kChecksumOffset - 4);
    return checksum == static_cast<uint32_t>(LittleEndian(bytes + kChecksumOffset, 4));
}

// The offset of the first whole page at or after `from`, -1 when none follows.
int64_t FindNextPage(PageWindow& window, int64_t from)
{
    constexpr int64_t kCaptureBytes = 4;
    constexpr int64_t kScanBytes = 64 << 10;
    for (int64_t start = from; start + kCaptureBytes <= window.FileBytes();)
    {
        const int64_t count = std::min(kScanBytes, window.FileBytes() - start);
        const unsigned char* bytes = window.Bytes(start, count);
        if (bytes == nullptr)
        {
            return -1;
        }
        const void* found = ::memmem(bytes, static_cast<size_t>(count), "OggS", kCaptureBytes);
        if (found == nullptr)
        {
            // The next stretch starts where a capture cut by this one's end would.
            start += count - kCaptureBytes + 1;
            continue;
        }
        const int64_t candidate = start + (static_cast<const unsigned char*>(found) - bytes);
        PageHeader page;
        if (ReadWholePage(window, candidate, page))
        {
            return candidate;
        }
        start = candidate + 1;
    }
    return -1;
}

// The page read with other flags and sequence number, its checksum made right
// again from the change alone (the checksum is linear).
OggPagePatch PatchedPage(int64_t offset, const PageHeader& page, unsigned char flags,
                         uint32_t sequence)
{
    std::array<unsigned char, kPageHeaderBytes> patched = page.raw;
    patched[kFlagsOffset] = flags;
    StoreLittleEndian(patched.data() + kSequenceOffset, sequence);
    // The bytes that changed, from the flags to the checksum field.
    unsigned char change[kChecksumOffset - kFlagsOffset];
    for (int64_t i = kFlagsOffset; i < kChecksumOffset; ++i)
    {
        const auto at = static_cast<size_t>(i);
        change[i - kFlagsOffset] = page.raw[at] ^ patched[at];
    }
    const uint32_t delta =
        AfterZeroBytes(OggCrcUpdate(0, change, sizeof(change)), page.totalBytes - kChecksumOffset);
    StoreLittleEndian(patched.data() + kChecksumOffset,
                      static_cast<uint32_t>(LittleEndian(page.raw.data() + kChecksumOffset, 4)) ^
                          delta);
    OggPagePatch patch;
    patch.offset = offset;
    std::memcpy(patch.bytes.data(), patched.data() + OggPagePatch::kFirstByte, patch.bytes.size());
    return patch;
}

constexpr int kOpusHeaderPackets = 2;

// The header packets a stream opens with, by the codec its first packet
// names: Vorbis (identification, comment and setup) or Opus (identification
// and comment); 0 for other codecs.
int HeaderPackets(PageWindow& window, int64_t offset, const PageHeader& page)
{
    static constexpr unsigned char kVorbis[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    static constexpr unsigned char kOpus[] = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'};
    const unsigned char* body = window.Bytes(offset + page.headerBytes, sizeof(kOpus));
    if (body != nullptr && std::memcmp(body, kVorbis, sizeof(kVorbis)) == 0)
    {
        return 3;
    }
    return body != nullptr && std::memcmp(body, kOpus, sizeof(kOpus)) == 0 ? kOpusHeaderPackets : 0;
}

// The bytes from offset to the end of the file begin a page header, or a
// page, that the file does not hold whole.
bool EndsInsidePage(PageWindow& window, int64_t offset)
{
    const int64_t left = window.FileBytes() - offset;
    static constexpr unsigned char kCapture[] = {'O', 'g', 'g', 'S', 0};
    const unsigned char* start = window.Bytes(offset, std::min<int64_t>(left, sizeof(kCapture)));
    if (start == nullptr || left <= 0 ||
        std::memcmp(start, kCapture,
                    static_cast<size_t>(std::min<int64_t>(left, sizeof(kCapture)))) != 0)
    {
        return false;
    }
    const unsigned char* header = window.Bytes(offset, std::min(left, kPageHeaderBytes));
    if (header == nullptr)
    {
        return false;
    }
    if (left < kPageHeaderBytes)
    {
        return true;
    }
    const int64_t headerBytes = kPageHeaderBytes + header[kSegmentCountOffset];
    if (left < headerBytes)
    {
        return true;
    }
    const unsigned char* lacing = window.Bytes(offset, headerBytes);
    if (lacing == nullptr)
    {
        return false;
    }
    int64_t pageBytes = headerBytes;
    for (int64_t i = kPageHeaderBytes; i < headerBytes; ++i)
    {
        pageBytes += lacing[i];
    }
    return left < pageBytes;
}

class LinkWalk
{
public:
    explicit LinkWalk(PageWindow& window) : m_window(window) {}

    OggLinks Run();

private:
    struct HeaderPage
    {
        int64_t offset = 0;
        PageHeader page;
    };

    bool WholePage(int64_t offset, PageHeader& page);
    void TakePage(int64_t offset, const PageHeader& page);
    bool TakeStrayPage(const PageHeader& page);
    void EndStray();
    void StartLink(int64_t offset, const PageHeader& page);
    void ResumeAfterHole(int64_t offset, const PageHeader& page);
    void PassOver(int64_t from, int64_t to);
    void EndView();
    bool FirstStreamGoesOn(int64_t offset, const PageHeader& beginning);
    void Finish(int64_t end);

    PageWindow& m_window;
    // The last pages found whole looking ahead of the walk, so that a run of
    // beginning pages, each looking ahead past the next ones, checks each
    // page once.
    std::vector<std::pair<int64_t, PageHeader>> m_checkedAhead;
    OggLinks m_found;
    size_t m_resumedViews = 0;
    // Multiplexed streams open with several beginning pages in a row: they
    // belong to one link, so only a beginning page after data, after bytes
    // that are no page, or after a stream whose pages stopped starts a new one.
    bool m_previousBegan = false;
    bool m_bytesPassedOver = false;
    // The end of the last page taken.
    int64_t m_takenEnd = 0;
    // The link's first stream.
    uint32_t m_serial = 0;
    // The streams the link's beginning pages began.
    std::vector<uint32_t> m_linkSerials;
    // The stream whose pages are taken without its beginning page having
    // been seen, and the positions above zero its pages state.
    bool m_inStray = false;
    uint32_t m_straySerial = 0;
    int64_t m_strayFirstGranule = kNoGranule;
    int64_t m_strayLastGranule = kNoGranule;
    // Its header packets still to be read whole, in order; -1 once a page
    // among them is missing or damaged.
    int m_headersMissing = 0;
    uint32_t m_headerSequence = 0;
    std::vector<HeaderPage> m_headerPages;
    bool m_sequenced = false;
    uint32_t m_lastSequence = 0;
    // The last page of the stream flagged as its end, read with the flag
    // cleared, while no later page of the stream is known.
    bool m_flagged = false;
    OggPagePatch m_flaggedPatch;
};

OggLinks LinkWalk::Run()
{
    int64_t position = 0;
    while (position < m_window.FileBytes())
    {
        PageHeader page;
        if (WholePage(position, page))
        {
            TakePage(position, page);
            position += page.totalBytes;
            m_takenEnd = position;
            continue;
        }
        // A page cut short or damaged states a length that says nothing; a
        // stream reader finds its way again at the next whole page, and so
        // does the walk. Bytes after a whole page (a tag) are passed over the
        // same way.
        const int64_t next = FindNextPage(m_window, position + 1);
        PassOver(position, next < 0 ? m_window.FileBytes() : next);
        if (next < 0)
        {
            m_found.endsInsidePage = EndsInsidePage(m_window, position);
            break;
        }
        position = next;
    }
    Finish(m_window.FileBytes());
    return std::move(m_found);
}

bool LinkWalk::WholePage(int64_t offset, PageHeader& page)
{
    for (const auto& [at, checked] : m_checkedAhead)
    {
        if (at == offset)
        {
            page = checked;
            return true;
        }
    }
    if (!ReadWholePage(m_window, offset, page))
    {
        return false;
    }
    if (m_checkedAhead.size() > kMuxLookaheadPages)
    {
        m_checkedAhead.erase(m_checkedAhead.begin());
    }
    m_checkedAhead.emplace_back(offset, page);
    return true;
}

void LinkWalk::TakePage(int64_t offset, const PageHeader& page)
{
    const bool beginsStream = (page.flags & kBeginningOfStream) != 0;
    if (beginsStream && (!m_previousBegan || m_bytesPassedOver || !FirstStreamGoesOn(offset, page)))
    {
        EndView();
        StartLink(offset, page);
    }
    else if (m_bytesPassedOver && !m_found.links.empty())
    {
        // The decoder reads the pages the walk took and nothing between
        // them: libsndfile, meeting bytes that are no page, may lose its way
        // in a stream's headers.
        EndView();
        m_found.links.back().views.back().runs.push_back({offset, 0});
    }
    else if (beginsStream)
    {
        m_linkSerials.push_back(page.serial);
    }
    m_previousBegan = beginsStream;
    m_bytesPassedOver = false;
    std::vector<OggLink>& links = m_found.links;
    if (TakeStrayPage(page) || page.serial != m_serial)
    {
        return;
    }
    OggLink& link = links.back();
    link.firstStreamEnd = offset + page.totalBytes;
    // Every codec's first header stands alone on its beginning page, and its
    // audio follows its headers.
    link.mayHoldAudio = link.mayHoldAudio || (m_headersMissing <= 0 && offset != link.offset);
    if (m_headersMissing > 0)
    {
        const bool inOrder = page.sequence == m_headerSequence++;
        // The formats start audio on a page of its own; a packet past the
        // headers on the page that ends them would be audio all the same.
        link.mayHoldAudio = link.mayHoldAudio || (inOrder && page.packetsEnded > m_headersMissing);
        m_headersMissing = inOrder ? std::max(m_headersMissing - page.packetsEnded, 0) : -1;
        link.headersCut = m_headersMissing != 0;
        if (inOrder)
        {
            m_headerPages.push_back({offset, page});
        }
    }
    else if (m_sequenced && page.sequence != m_lastSequence + 1)
    {
        ResumeAfterHole(offset, page);
    }
    m_sequenced = true;
    m_lastSequence = page.sequence;
    if (m_flagged)
    {
        link.views.back().patches.push_back(m_flaggedPatch);
    }
    link.ended = (page.flags & kEndOfStream) != 0;
    m_flagged = link.ended;
    if (m_flagged)
    {
        m_flaggedPatch = PatchedPage(offset, page, page.flags & ~kEndOfStream, page.sequence);
    }
    if (page.granule != kNoGranule)
    {
        link.lastPageFrom = link.lastGranule;
        link.lastGranule = page.granule;
        link.views.back().lastGranule = page.granule;
        if (link.firstGranule < 0 && page.granule > 0)
        {
            link.firstGranule = page.granule;
        }
    }
    // A page cut short that more of its stream follows lies within what the
    // decoder counts as the stream.
    link.cutPageFrames = 0;
}

// The link was cut before any audio and states no position: a decoder reads
// nothing of it, and all that can be said is that it was cut.
bool HoldsNothing(const OggLink& link)
{
    return !link.mayHoldAudio && !link.ended && link.lastGranule <= 0 && link.cutPageFrames == 0 &&
           !link.pagesLostInside && link.views.size() == 1 && !link.strayAfter.found;
}

// A page of a stream that no beginning page in the link began: its
// beginning page was lost, and with it the stream's audio.
bool LinkWalk::TakeStrayPage(const PageHeader& page)
{
    if (std::find(m_linkSerials.begin(), m_linkSerials.end(), page.serial) != m_linkSerials.end())
    {
        return false;
    }
    if (m_inStray && page.serial != m_straySerial)
    {
        EndStray();
    }
    m_inStray = true;
    m_straySerial = page.serial;
    if (page.granule > 0)
    {
        m_strayLastGranule = page.granule;
        m_strayFirstGranule = m_strayFirstGranule < 0 ? page.granule : m_strayFirstGranule;
    }
    return true;
}

// The stray stream's pages end: they are noted after the link they follow.
void LinkWalk::EndStray()
{
    if (!m_inStray)
    {
        return;
    }
    OggStrayPages& stray =
        m_found.links.empty() ? m_found.strayBefore : m_found.links.back().strayAfter;
    stray.found = true;
    // The first page's own audio ends at its position: the span from it is
    // the least the pages held.
    const int64_t span = OggGranuleSpan(m_strayFirstGranule, m_strayLastGranule);
    stray.spanFrames = m_strayFirstGranule < 0 || span > INT64_MAX - stray.spanFrames
                           ? stray.spanFrames
                           : stray.spanFrames + span;
    m_inStray = false;
    m_strayFirstGranule = kNoGranule;
    m_strayLastGranule = kNoGranule;
}

void LinkWalk::StartLink(int64_t offset, const PageHeader& page)
{
    EndStray();
    m_linkSerials.assign(1, page.serial);
    // Of such links in a row, one stands for all (they are read alike): a
    // crafted file holds them by the hundred thousand, 29 bytes each.
    std::vector<OggLink>& links = m_found.links;
    if (links.size() >= 2 && HoldsNothing(links.back()) && HoldsNothing(links[links.size() - 2]))
    {
        links.pop_back();
    }
    OggLink link;
    link.offset = offset;
    link.views.push_back({{{offset, 0}}, {}, kNoGranule});
    m_found.links.push_back(std::move(link));
    m_serial = page.serial;
    m_headersMissing = HeaderPackets(m_window, offset, page);
    m_headerSequence = page.sequence;
    m_found.links.back().headersCut = m_headersMissing > 0;
    m_found.links.back().opus = m_headersMissing == kOpusHeaderPackets;
    m_headerPages.clear();
    m_sequenced = false;
    m_flagged = false;
}

// Pages of the link's first stream went missing before the page at offset. A
// decoder stops at such a hole; the pages after it decode as a stream of their
// own behind the stream's header pages, numbered as if the pages after the
// hole followed them.
void LinkWalk::ResumeAfterHole(int64_t offset, const PageHeader& page)
{
    OggLink& link = m_found.links.back();
    m_flagged = false; // the view before the hole ends on it
    const auto headerPages = static_cast<uint32_t>(m_headerPages.size());
    if (m_headersMissing != 0 || headerPages == 0 || page.sequence < headerPages ||
        m_resumedViews >= kMaxResumedViews)
    {
        link.pagesLostInside = true;
        return;
    }
    ++m_resumedViews;
    OggView view;
    uint32_t sequence = page.sequence - headerPages;
    for (const HeaderPage& header : m_headerPages)
    {
        view.runs.push_back({header.offset, header.page.totalBytes});
        view.patches.push_back(
            PatchedPage(header.offset, header.page, header.page.flags & ~kEndOfStream, sequence++));
    }
    view.runs.push_back({offset, 0});
    EndView();
    link.views.push_back(std::move(view));
}

// Bytes [from, to) hold no whole page.
void LinkWalk::PassOver(int64_t from, int64_t to)
{
    m_bytesPassedOver = true;
    // Cut before the end of its serial number, the page's serial is partly
    // the next page's bytes and says nothing of whose page it was.
    PageHeader cut;
    const bool ofFirstStream = !m_found.links.empty() && to >= from + kSerialOffset + 4 &&
                               ReadHeaderFields(m_window, from, cut) && cut.serial == m_serial;
    // Another page cut short just before a stream begins is the start of a
    // stream whose bytes stop within its first page (a download that
    // stopped, the next file appended): that stream is lost whole.
    const unsigned char* capture = m_window.Bytes(from, 4);
    PageHeader next;
    if (!ofFirstStream && capture != nullptr && std::memcmp(capture, "OggS", 4) == 0 &&
        to < m_window.FileBytes() && ReadHeaderFields(m_window, to, next) &&
        (next.flags & kBeginningOfStream) != 0)
    {
        EndStray();
        (m_found.links.empty() ? m_found.strayBefore : m_found.links.back().strayAfter).found =
            true;
    }
    if (!ofFirstStream)
    {
        return;
    }
    // A page of the link's first stream cut short or damaged: it neither ends
    // its stream nor may a flag before it be cleared for it.
    OggLink& link = m_found.links.back();
    link.ended = false;
    m_flagged = false;
    // Cut before the end of its position field, the page's position is partly
    // the next page's bytes.
    if (cut.granule != kNoGranule && to >= from + kGranuleOffset + kGranuleBytes)
    {
        link.cutPageFrames = OggGranuleSpan(link.lastGranule, cut.granule);
    }
}

// The current view's last run ends with the last page taken.
void LinkWalk::EndView()
{
    if (!m_found.links.empty())
    {
        OggByteRun& run = m_found.links.back().views.back().runs.back();
        run.length = std::max<int64_t>(m_takenEnd - run.offset, 0);
    }
}

bool LinkWalk::FirstStreamGoesOn(int64_t offset, const PageHeader& beginning)
{
    // A stream multiplexed beside the first has a serial of its own: a
    // beginning page with the first's serial begins that stream again.
    if (beginning.serial == m_serial)
    {
        return false;
    }
    int64_t at = offset + beginning.totalBytes;
    for (int i = 0; i < kMuxLookaheadPages && at < offset + kMuxLookaheadBytes; ++i)
    {
        PageHeader page;
        if (!WholePage(at, page))
        {
            return false;
        }
        if (page.serial == m_serial)
        {
            return true;
        }
        at += page.totalBytes;
    }
    return false;
}

void LinkWalk::Finish(int64_t end)
{
    EndStray();
    EndView();
    std::vector<OggLink>& links = m_found.links;
    // Where the walk reached the end of the file by passing over bytes, the
    // last stream's positions say nothing of its end, unless its end page was
    // whole (a tag appended by a tagger after it, say).
    if (m_bytesPassedOver && !links.empty() && !links.back().ended)
    {
        links.back().lastGranule = kNoGranule;
    }
    for (size_t i = 0; i < links.size(); ++i)
    {
        OggLink& link = links[i];
        link.length = (i + 1 < links.size() ? links[i + 1].offset : end) - link.offset;
    }
}

} // namespace

int64_t OggGranuleSpan(int64_t from, int64_t to)
{
    const int64_t start = std::max<int64_t>(from, 0);
    return to >= start ? to - start : 0;
}

OggLinks FindOggLinks(std::FILE* file, BytesBeforeFirstPage before)
{
    if (fseeko(file, 0, SEEK_END) != 0)
    {
        return {};
    }
    PageWindow window(file, ftello(file));
    // Only a file that opens with a page capture, or is named as Ogg, is Ogg.
    // Any other (a FLAC, an AIFF) is not walked: it would cost a read of the
    // whole file, and an Ogg page held in one of its chunks would be taken
    // for its audio.
    static constexpr unsigned char kCapture[] = {'O', 'g', 'g', 'S'};
    const unsigned char* start = window.Bytes(0, sizeof(kCapture));
    if (start != nullptr && std::memcmp(start, kCapture, sizeof(kCapture)) == 0)
    {
        return LinkWalk(window).Run();
    }
    if (before == BytesBeforeFirstPage::None)
    {
        return {};
    }
    const int64_t head = std::min<int64_t>(window.FileBytes(), kId3v2HeaderBytes);
    const unsigned char* header = window.Bytes(0, head);
    const int64_t tagBytes =
        header == nullptr ? 0 : ClaimedId3v2Bytes(header, static_cast<size_t>(head));
    // A FLAC (perhaps behind a tag) that holds Ogg pages in one of its blocks.
    static constexpr unsigned char kFlacMarker[] = {'f', 'L', 'a', 'C'};
    const unsigned char* afterTag = window.Bytes(tagBytes, sizeof(kFlacMarker));
    if (afterTag != nullptr && std::memcmp(afterTag, kFlacMarker, sizeof(kFlacMarker)) == 0)
    {
        return {};
    }
    const int64_t first = FindNextPage(window, 0);
    if (first < 0)
    {
        return {};
    }
    if (first > tagBytes + kMostBytesBeforeFirstPage)
    {
        OggLinks refused;
        refused.firstPageTooFar = true;
        return refused;
    }
    return LinkWalk(window).Run();
}
