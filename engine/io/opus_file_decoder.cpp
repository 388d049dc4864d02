#include "engine/io/opus_file_decoder.h"

#include "engine/io/pcm_sample.h"
#include "engine/io/read_error.h"
#include "base/unicode_text.h"

#include <opusfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{

// libopusfile decodes every Opus stream at the rate Opus codes at.
constexpr int kOpusRateHz = 48000;

// The most frames a byte of Opus holds in music as its encoders write it at
// their lowest rate (6 kbit/s), as the track's memory is sized for any Opus.
constexpr int64_t kOpusMostFramesPerByte = 64;

// A chain of more links than this is no album: libopusfile keeps a record of
// every link and looks for each one's end, which a file crafted of countless
// empty links would make cost far more than its audio.
constexpr size_t kMostLinks = 4096;

// The longest Opus packet, 120 ms: a stream's last granule position may state
// up to that much more than its packets hold (encoders met in the wild leave
// a few samples over), and the reference reader plays what the packets hold.
constexpr int64_t kEndSlackFrames = kOpusRateHz * 120 / 1000;

// A figure of lost audio longer than this is no figure: the positions it
// comes from were crafted or damaged.
constexpr int64_t kLongestLossFrames = int64_t{24} * 3600 * kOpusRateHz;

// libopusfile hands over at most one packet (120 ms) a call; the sink gets
// the audio in runs of about this many frames.
constexpr size_t kSinkBlockFrames = 65536;
constexpr int kReadValues = 2 * 5760;

struct OpusFileCloser
{
    void operator()(OggOpusFile* file) const { op_free(file); }
};
using OpusFileHandle = std::unique_ptr<OggOpusFile, OpusFileCloser>;

struct LinkScanCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The first packet on the page at offset is an Opus identification header.
bool BeginsOpusStream(std::FILE* file, int64_t offset)
{
    constexpr size_t kPageHeaderBytes = 27;
    unsigned char header[kPageHeaderBytes];
    if (fseeko(file, offset, SEEK_SET) != 0 ||
        std::fread(header, 1, sizeof(header), file) != sizeof(header))
    {
        return false;
    }
    static constexpr char kOpusHead[] = "OpusHead";
    const size_t lacingBytes = header[kPageHeaderBytes - 1];
    char body[sizeof(kOpusHead) - 1];
    return fseeko(file, static_cast<off_t>(lacingBytes), SEEK_CUR) == 0 &&
           std::fread(body, 1, sizeof(body), file) == sizeof(body) &&
           std::memcmp(body, kOpusHead, sizeof(body)) == 0;
}

bool EveryLinkIsOpus(const std::filesystem::path& path, const OggLinks& chain)
{
    if (chain.links.empty() || chain.links.size() > kMostLinks)
    {
        return false;
    }
    const std::unique_ptr<std::FILE, LinkScanCloser> file(std::fopen(path.c_str(), "rb"));
    return file && std::all_of(chain.links.begin(), chain.links.end(),
                               [&](const OggLink& link)
                               { return BeginsOpusStream(file.get(), link.offset); });
}

// The page that ends at `pageEnd` begins one of the links the page walk found
// after the first. libopusfile reads streams joined under one serial number
// as one stream, with a hole where the next begins: no audio is lost there.
bool BeginsLaterLink(const OggLinks& chain, int64_t pageEnd)
{
    // A stream's first page holds its identification header alone: at most
    // 276 bytes (a channel table for 255 channels), two lacing values and the
    // 27-byte page header.
    constexpr int64_t kLongestHeadPageBytes = 27 + 2 + 276;
    return std::any_of(chain.links.begin() + 1, chain.links.end(),
                       [&](const OggLink& link) {
                           return link.offset < pageEnd &&
                                  pageEnd <= link.offset + kLongestHeadPageBytes;
                       });
}

// A loss the file's positions state, when it is a plausible figure; 0 when not.
int64_t PlausibleLoss(int64_t frames)
{
    return frames > 0 && frames <= kLongestLossFrames ? frames : 0;
}

class OpusDecode
{
public:
    OpusDecode(const std::wstring& path, const std::string& decoderName, OggOpusFile* file,
               const DecodedBlock* sink, AudioBuffer& track)
        : m_path(path), m_decoderName(decoderName), m_file(file), m_sink(sink), m_track(track)
    {
    }

    void CheckChannels() const;
    void Reserve();
    // False when nothing decoded before libopusfile gave up.
    bool Run(const OggLinks& chain);

private:
    [[noreturn]] void Fail(const std::string& detail) const
    {
        throw std::runtime_error(MakeReadError(m_path, m_decoderName, detail));
    }
    void Append(const float* pcm, int frames, int link);
    void Flush();
    void NoteLoss(size_t atFrame, int64_t missingFrames);
    // The link before `nextLink` ended: what it states it held and did not
    // decode, beyond the losses noted in it, was lost at its end.
    void EndLinksBefore(int nextLink);
    // libopusfile passes over pages lost before a stream's first audio
    // without a word (it takes such a stream for one joined in the middle);
    // the page walk saw them.
    void NoteHolesAtLinkStarts(const OggLinks& chain);
    // The figures are the least that was lost: never more than the file
    // states less what decoded.
    void KeepLossWithinStatedLength(const OggLinks& chain);
    // The frames link i holds by its last position, counted from its start
    // (past the decoder's pre-skip); 0 when it states none plausible.
    int64_t StatedByPositions(size_t i, const OggLink& link) const
    {
        const OpusHead* head = op_head(m_file, static_cast<int>(i));
        const int64_t preSkip = head != nullptr ? int64_t{head->pre_skip} : 0;
        return link.lastGranule > 0 ? PlausibleLoss(link.lastGranule - preSkip) : 0;
    }
    int64_t StatedFrames(int link) const
    {
        return op_seekable(m_file) != 0 ? std::max<int64_t>(op_pcm_total(m_file, link), 0) : 0;
    }

    const std::wstring& m_path;
    const std::string& m_decoderName;
    OggOpusFile* m_file;
    const DecodedBlock* m_sink;
    AudioBuffer& m_track;
    std::vector<double> m_block;
    size_t m_decodedFrames = 0;
    // Per link: the frames decoded and the frames noted as lost.
    std::vector<int64_t> m_linkFrames;
    std::vector<int64_t> m_linkLost;
    std::vector<bool> m_linkHoled;
    // Where the track's first hole in the link lies, once it has one.
    std::vector<size_t> m_linkGapAt;
    int m_link = 0;
    bool m_lastLinkShort = false;
};

void OpusDecode::CheckChannels() const
{
    const int links = op_link_count(m_file);
    const int first = op_channel_count(m_file, 0);
    for (int link = 0; link < links; ++link)
    {
        const int channels = op_channel_count(m_file, link);
        if (channels != first)
        {
            const auto rate = std::to_string(kOpusRateHz);
            Fail("the chained streams change format: stream " + std::to_string(link + 1) + " has " +
                 std::to_string(channels) + " channels at " + rate + " Hz, the first " +
                 std::to_string(first) + " channels at " + rate + " Hz");
        }
        if (channels != 1 && channels != 2)
        {
            Fail("unsupported channel count: " + std::to_string(channels) +
                 " channels (mono or stereo is supported)");
        }
    }
}

void OpusDecode::Reserve()
{
    // The chain's stated length, believed as far as its bytes can hold.
    if (m_sink == nullptr && op_seekable(m_file) != 0)
    {
        ReserveStatedStereoFrames(m_track.samples, op_pcm_total(m_file, -1),
                                  op_raw_total(m_file, -1), kOpusMostFramesPerByte);
    }
}

bool OpusDecode::Run(const OggLinks& chain)
{
    const auto links = static_cast<size_t>(op_link_count(m_file));
    m_linkFrames.assign(links, 0);
    m_linkLost.assign(links, 0);
    m_linkHoled.assign(links, false);
    m_linkGapAt.assign(links, 0);
    m_track.sampleRate = kOpusRateHz;
    std::vector<float> pcm(kReadValues);
    // A hole (pages lost) or a packet that does not decode: libopusfile goes
    // on after it. The positions on either side tell what went missing.
    bool inGap = false;
    size_t gapAt = 0;
    int64_t positionBefore = 0;
    for (;;)
    {
        int link = 0;
        const int got = op_read_float(m_file, pcm.data(), kReadValues, &link);
        if (got > 0)
        {
            if (link != m_link)
            {
                EndLinksBefore(link);
            }
            if (inGap)
            {
                const int64_t lost = PlausibleLoss(op_pcm_tell(m_file) - got - positionBefore);
                m_linkLost[static_cast<size_t>(link)] += lost;
                if (!m_linkHoled[static_cast<size_t>(link)])
                {
                    m_linkGapAt[static_cast<size_t>(link)] = gapAt;
                }
                m_linkHoled[static_cast<size_t>(link)] = true;
                NoteLoss(gapAt, lost);
                inGap = false;
            }
            Append(pcm.data(), got, link);
            positionBefore = op_pcm_tell(m_file);
            continue;
        }
        if (got == 0)
        {
            break;
        }
        if (got == OP_HOLE && BeginsLaterLink(chain, op_raw_tell(m_file)))
        {
            continue;
        }
        if (got == OP_HOLE || got == OP_EBADPACKET)
        {
            gapAt = inGap ? gapAt : m_decodedFrames;
            inGap = true;
            continue;
        }
        // libopusfile cannot read on. Before any audio, the file is not
        // one it reads; after, what decoded is kept, and what the file
        // states it held past it is lost.
        if (m_decodedFrames == 0)
        {
            return false;
        }
        Flush();
        NoteLoss(m_decodedFrames, PlausibleLoss(StatedFrames(-1) - positionBefore));
        KeepLossWithinStatedLength(chain);
        return true;
    }
    if (m_decodedFrames == 0)
    {
        return false;
    }
    if (inGap)
    {
        NoteLoss(gapAt, 0);
    }
    Flush();
    EndLinksBefore(static_cast<int>(links));
    NoteHolesAtLinkStarts(chain);
    KeepLossWithinStatedLength(chain);
    // Every whole stream flags its last page as its end; a file cut short
    // lacks the flag, or ends inside a page, or holds less than its last
    // stream states.
    if (!chain.links.back().ended || chain.endsInsidePage || m_lastLinkShort)
    {
        m_track.sourceLength.readFrames = m_decodedFrames;
        m_track.sourceLength.endMissing = true;
    }
    return true;
}

void OpusDecode::Append(const float* pcm, int frames, int link)
{
    const int channels = op_channel_count(m_file, link);
    std::vector<double>& target = m_sink != nullptr ? m_block : m_track.samples;
    AppendAsStereo(target, pcm, static_cast<size_t>(frames), channels);
    m_decodedFrames += static_cast<size_t>(frames);
    m_linkFrames[static_cast<size_t>(link)] += frames;
    if (m_block.size() >= 2 * kSinkBlockFrames)
    {
        Flush();
    }
}

void OpusDecode::Flush()
{
    if (m_sink != nullptr && !m_block.empty())
    {
        (*m_sink)(kOpusRateHz, m_block);
        m_block.clear();
    }
}

void OpusDecode::NoteLoss(size_t atFrame, int64_t missingFrames)
{
    // The first loss in the track is the one named.
    SourceLength& length = m_track.sourceLength;
    length.damagedAtFrame = length.damaged ? std::min(length.damagedAtFrame, atFrame) : atFrame;
    length.damaged = true;
    length.missingFrames = static_cast<size_t>(std::min<int64_t>(
        static_cast<int64_t>(length.missingFrames) + missingFrames, kLongestLossFrames));
}

void OpusDecode::EndLinksBefore(int nextLink)
{
    const int last = static_cast<int>(m_linkFrames.size()) - 1;
    for (; m_link < nextLink; ++m_link)
    {
        const auto i = static_cast<size_t>(m_link);
        const int64_t shortBy = StatedFrames(m_link) - m_linkFrames[i] - m_linkLost[i];
        if (shortBy <= kEndSlackFrames)
        {
            continue;
        }
        if (m_link == last)
        {
            m_lastLinkShort = true;
        }
        else
        {
            NoteLoss(m_decodedFrames, PlausibleLoss(shortBy));
        }
    }
}

void OpusDecode::NoteHolesAtLinkStarts(const OggLinks& chain)
{
    if (chain.links.size() != m_linkFrames.size())
    {
        return;
    }
    size_t linkStart = 0;
    for (size_t i = 0; i < m_linkFrames.size(); ++i)
    {
        const OggLink& link = chain.links[i];
        if (link.views.size() > 1 || link.pagesLostInside)
        {
            // libopusfile starts a stream at the first page it reads, and
            // counts a hole there as nothing: what the stream's last position
            // states less what decoded of it and what was said is the least
            // that went missing besides.
            const int64_t unsaid =
                PlausibleLoss(StatedByPositions(i, link) - m_linkFrames[i] - m_linkLost[i]);
            if (!m_linkHoled[i] || unsaid > 0)
            {
                NoteLoss(m_linkHoled[i] ? m_linkGapAt[i] : linkStart, unsaid);
            }
        }
        linkStart += static_cast<size_t>(m_linkFrames[i]);
    }
}

void OpusDecode::KeepLossWithinStatedLength(const OggLinks& chain)
{
    if (op_seekable(m_file) == 0)
    {
        return;
    }
    // libopusfile counts a stream from the first page it read; the walk's
    // last positions count from the stream's start, when each link states one.
    int64_t stated = StatedFrames(-1);
    int64_t fromPositions = 0;
    const bool positioned = chain.links.size() == m_linkFrames.size() &&
                            std::all_of(chain.links.begin(), chain.links.end(),
                                        [](const OggLink& link) { return link.lastGranule > 0; });
    for (size_t i = 0; positioned && i < chain.links.size(); ++i)
    {
        fromPositions += StatedByPositions(i, chain.links[i]);
    }
    stated = std::max(stated, fromPositions);
    const int64_t unread = stated - static_cast<int64_t>(m_decodedFrames);
    size_t& missing = m_track.sourceLength.missingFrames;
    missing = static_cast<size_t>(std::clamp<int64_t>(unread, 0, static_cast<int64_t>(missing)));
}

} // namespace

bool DecodeOggOpus(const std::wstring& path, const std::string& decoderName, const OggLinks& chain,
                   const DecodedBlock* sink, AudioBuffer& track)
{
    const std::filesystem::path fsPath = WidePathToFs(path);
    if (!EveryLinkIsOpus(fsPath, chain))
    {
        return false;
    }
    OpusFileCallbacks callbacks{};
    void* stream = op_fopen(&callbacks, fsPath.c_str(), "rb");
    if (stream == nullptr)
    {
        return false;
    }
    int error = 0;
    const OpusFileHandle file(op_open_callbacks(stream, &callbacks, nullptr, 0, &error));
    if (!file)
    {
        // libopusfile leaves a stream it did not open to its caller.
        callbacks.close(stream);
        return false;
    }
    AudioBuffer decoded;
    OpusDecode decode(path, decoderName, file.get(), sink, decoded);
    decode.CheckChannels();
    decode.Reserve();
    if (!decode.Run(chain))
    {
        return false;
    }
    track = std::move(decoded);
    return true;
}
