#include "engine/io/sndfile_decoder.h"

#include "engine/io/audio_file_extension.h"
#include "engine/io/ogg_decode_counts.h"
#include "engine/io/ogg_links.h"
#include "engine/io/ogg_view_source.h"
#include "engine/io/opus_link_reader.h"
#include "engine/io/opus_position_drift.h"
#include "engine/io/pcm_sample.h"
#include "engine/io/read_error.h"
#include "engine/io/sndfile_stream_setup.h"
#include "engine/io/source_rate.h"
#include "engine/io/stated_sample_rate.h"
#include "engine/io/vorbis_headers.h"
#include "base/unicode_text.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace
{

// Frames decoded per library call. The header's frame count sizes the track's
// memory only as far as the file's bytes can hold (ReserveStatedFrames), so a
// lying header cannot exhaust memory.
constexpr sf_count_t kReadBlockFrames = 65536;

// libsndfile's frame count for a stream that does not state its length, such
// as a FLAC piped out of an encoder.
constexpr sf_count_t kUnknownFrameCount = SF_COUNT_MAX;

bool IsMissingText(const char* text)
{
    return text == nullptr || *text == '\0' || std::strcmp(text, "No Error.") == 0;
}

bool IsDirectory(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct SndfileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

struct DecodedFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using DecodedFileHandle = std::unique_ptr<std::FILE, DecodedFileCloser>;

sf_count_t LinkLength(void* data)
{
    return ViewSourceOf(data).Length();
}

sf_count_t LinkSeek(sf_count_t offset, int whence, void* data)
{
    return ViewSourceOf(data).Seek(offset, whence);
}

sf_count_t LinkRead(void* buffer, sf_count_t count, void* data)
{
    return ViewSourceOf(data).Read(buffer, count);
}

sf_count_t LinkWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t LinkTell(void* data)
{
    return ViewSourceOf(data).Tell();
}

SF_VIRTUAL_IO kLinkIo{LinkLength, LinkSeek, LinkRead, LinkWrite, LinkTell};

SNDFILE* OpenView(OggViewSource& view, SF_INFO& info)
{
    CountOggDecoderOpened();
    return sf_open_virtual(&kLinkIo, SFM_READ, &info, &view);
}

// libsndfile counts an Ogg stream from its first audio page's granule
// position less that page's samples, which a stream whose start an encoder
// trimmed puts below zero; positions count from zero, so the stream still
// holds no more than its last page's position.
sf_count_t StatedOggFrames(const SF_INFO& info, const OggLink& link)
{
    if (info.frames == kUnknownFrameCount || link.lastGranule <= 0)
    {
        return info.frames;
    }
    return std::min<sf_count_t>(info.frames, link.lastGranule);
}

// The longest Opus packet, 120 ms: an Opus stream's last granule position may
// state up to that much more than its packets hold (encoders met in the wild
// leave a few samples over), and its reference decoder plays what the packets
// hold. A whole page missing in the middle is longer than that.
constexpr double kLongestOpusPacketSeconds = 0.120;

// Page positions met in the wild lie up to a few hundred samples off their
// packets, and move an Opus stream's positions ahead of its audio by as much
// for good (its reference reader trims that at the end); a packet dropped
// moves them by the packet, 20 ms as encoders write them by default. A drift
// of at least this many frames (at 48 kHz) is audio lost.
constexpr int64_t kLeastDroppedFrames = 720;

// How many frames a whole stream may hold less than its last position states.
// A Vorbis stream's last position may state up to a block less one more than
// its packets hold (one encoder met in the wild ends its stream so), which
// its reference decoder takes as whole; a block is at most 8192 samples, and
// its identification header, on the link's first page, says how long.
sf_count_t OggEndSlackFrames(std::FILE* source, const SF_INFO& info, const OggLink& link)
{
    if (!link.ended)
    {
        return 0;
    }
    switch (info.format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_OPUS:
        return static_cast<sf_count_t>(kLongestOpusPacketSeconds * info.samplerate);
    case SF_FORMAT_VORBIS:
        return StatedVorbisLongestBlock(source, link.offset).value_or(1) - 1;
    default:
        return 0;
    }
}

// A figure of lost audio longer than this is no figure: the positions it
// comes from were crafted or damaged.
constexpr sf_count_t kLongestLossSeconds = 24 * 3600;

// The frames a stream lost, from a span of its positions (Opus counts them
// at 48 kHz whatever rate it decodes at), less the frames that decoded;
// 0 when the span is not a plausible figure.
sf_count_t LostFrames(const SF_INFO& info, int64_t span, size_t decoded, bool positions = true)
{
    constexpr sf_count_t kOpusGranuleRateHz = 48000;
    const bool opus = positions && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
    const sf_count_t unitsRate = opus ? kOpusGranuleRateHz : info.samplerate;
    if (span <= 0 || unitsRate <= 0 || span > kLongestLossSeconds * unitsRate)
    {
        return 0;
    }
    const sf_count_t frames = opus ? span * info.samplerate / kOpusGranuleRateHz : span;
    const auto read = static_cast<sf_count_t>(decoded);
    return frames > read ? frames - read : 0;
}

// The last position a link states, a page cut short at its end included.
int64_t StatedEndGranule(const OggLink& link)
{
    if (link.lastGranule < 0)
    {
        return link.lastGranule;
    }
    return link.lastGranule + std::min(link.cutPageFrames, INT64_MAX - link.lastGranule);
}

class SndfileDecode
{
public:
    SndfileDecode(const std::wstring& path, const std::string& decoderName,
                  const DecodedBlock* sink = nullptr)
        : m_path(path), m_decoderName(decoderName), m_fsPath(WidePathToFs(path)), m_sink(sink)
    {
    }

    AudioBuffer Run();

private:
    [[noreturn]] void Fail(const std::string& detail) const
    {
        throw std::runtime_error(MakeReadError(m_path, m_decoderName, detail));
    }
    [[noreturn]] void FailToOpen(std::FILE* file, int64_t offset) const;
    // Fails when the stream header at offset of file states a rate no audio has.
    void FailOnStatedRate(std::FILE* file, int64_t offset) const;
    [[noreturn]] void FailOnRate(int64_t rateHz) const
    {
        Fail("unsupported sample rate: " + SourceRateRangeText(rateHz));
    }
    void DecodeChain(const OggLinks& chain);
    // Decodes link i of the chain, its views one after another; false when
    // the chain ends with it.
    bool DecodeLink(std::FILE* source, const std::vector<OggLink>& links, size_t i);
    // What DecodeLink found of a link before opening a decoder on it.
    struct LinkState
    {
        bool cutAfterWholeStreams = false;
        bool cutBeforeNext = false;
        bool noDecoder = false;
    };
    // The same for an Opus link, read by libopusfile over the link's bytes
    // alone: it finds its own way past a hole in them, and reports it.
    bool DecodeOpusLink(std::FILE* source, const std::vector<OggLink>& links, size_t i,
                        const LinkState& state);
    // Hands decoded frames (interleaved, `channels` of them) to the sink or
    // the track.
    template <typename Sample>
    void Keep(const Sample* samples, size_t frames, int channels, int rateHz);
    void FlushBlock(int rateHz);
    // A stream's channels and rate are ones the track can hold; with
    // `framesStated`, it states at least one frame.
    void CheckStream(const SF_INFO& info, bool framesStated) const;
    // Reserves the track's memory for links [i, end) at the first stream that
    // decodes, in that stream's format.
    void ReserveChainOnce(const std::vector<OggLink>& links, size_t i, const SF_INFO& info);
    // The first stream's format is the track's; every later one must match.
    void CheckSameFormat(const SF_INFO& info, size_t link);
    // Notes audio lost inside the file, at `atFrame` of the track: at least
    // `missingFrames`.
    void NoteLoss(size_t atFrame, sf_count_t missingFrames);
    // The same for a stream no decoder opened, which states `span` frames by
    // its positions: counted in the track's format once a stream has set it.
    void NoteLostSpan(size_t atFrame, int64_t span);
    // Decodes the stream to where the decoder stops; returns how many frames
    // it fell short of `statedFrames` by. `reserve`: the track's memory for
    // the stream is not yet reserved.
    sf_count_t DecodeStream(SNDFILE* file, const SF_INFO& info, sf_count_t statedFrames,
                            sf_count_t endSlackFrames = 0, bool reserve = true);

    const std::wstring& m_path;
    const std::string& m_decoderName;
    const std::filesystem::path m_fsPath;
    // Where decoded blocks go in place of the buffer, when given.
    const DecodedBlock* m_sink;
    std::vector<double> m_block;
    size_t m_decodedFrames = 0;
    AudioBuffer m_buffer;
    // The format of the first stream that opened, the track's.
    SF_INFO m_format{};
    bool m_chained = false;
    // The chain's memory is reserved once, at its first stream that decodes.
    bool m_chainReserved = false;
    // Spans of positions of streams lost before any stream opened.
    int64_t m_unformattedSpan = 0;
    // The frames the link just decoded counts by its positions before its
    // audio (an Opus stream's pre-skip).
    int64_t m_linkPreSkip = 0;
};

void SndfileDecode::FailOnStatedRate(std::FILE* file, int64_t offset) const
{
    const std::optional<int64_t> stated = StatedSampleRate(file, offset);
    if (stated && !IsSupportedSourceRate(*stated))
    {
        FailOnRate(*stated);
    }
}

// The stream header at offset of file (when open) is the one refused.
void SndfileDecode::FailToOpen(std::FILE* file, int64_t offset) const
{
    // libsndfile refuses a header that states no rate in words of its own
    // ("SF_INFO struct incomplete"), which tell a user nothing.
    if (file != nullptr)
    {
        FailOnStatedRate(file, offset);
    }
    const char* text = sf_strerror(nullptr);
    Fail(IsMissingText(text) ? "the decoder could not open this file" : text);
}

AudioBuffer SndfileDecode::Run()
{
    // libsndfile opens a directory and then reports a misleading format error.
    if (IsDirectory(m_fsPath))
    {
        Fail(std::strerror(EISDIR));
    }
    // libsndfile decodes only the first link of a chained Ogg file, and stops
    // at the first page flagged as a stream's end: it reads Ogg link by link,
    // through the page walk's view of each.
    OggLinks chain;
    DecodedFileHandle scan(std::fopen(m_fsPath.c_str(), "rb"));
    if (scan)
    {
        chain = FindOggLinks(scan.get(), LowerCaseExtension(m_path) == ".ogg"
                                             ? BytesBeforeFirstPage::Skipped
                                             : BytesBeforeFirstPage::None);
    }
    if (!chain.links.empty())
    {
        DecodeChain(chain);
        return std::move(m_buffer);
    }
    // Ogg pages, every stream's beginning page lost: no audio decodes.
    if (chain.strayBefore.found)
    {
        Fail(sf_error_number(SF_ERR_MALFORMED_FILE));
    }

    SF_INFO info{};
    const SndfileHandle file(sf_open(m_fsPath.c_str(), SFM_READ, &info));
    // A file named as Ogg whose pages begin too far in is said as such where
    // no other format reads it (a WAV named .ogg may hold pages in a chunk).
    if (!file && chain.firstPageTooFar)
    {
        Fail("not an Ogg file: no Ogg page begins in the " +
             std::to_string(kMostBytesBeforeFirstPage >> 10) + " KiB after its start or its tag");
    }
    if (!file)
    {
        FailToOpen(scan.get(), 0);
    }
    DecodeOpusAtItsOwnRate(file.get(), info);
    scan.reset();
    const sf_count_t shortfall = DecodeStream(file.get(), info, info.frames);
    if (shortfall > 0)
    {
        // What decoded is kept, as of a file cut short: the header's length
        // is said where it is a plausible figure.
        SourceLength& length = m_buffer.sourceLength;
        length.readFrames = m_decodedFrames;
        if (shortfall <= kLongestLossSeconds * info.samplerate)
        {
            length.declaredFrames = static_cast<size_t>(info.frames);
        }
        else
        {
            length.endMissing = true;
        }
    }
    return std::move(m_buffer);
}

void SndfileDecode::DecodeChain(const OggLinks& chain)
{
    const std::vector<OggLink>& links = chain.links;
    DecodedFileHandle source(std::fopen(m_fsPath.c_str(), "rb"));
    if (!source)
    {
        Fail(std::strerror(errno));
    }
    m_chained = true;
    if (chain.strayBefore.found)
    {
        NoteLostSpan(0, chain.strayBefore.spanFrames);
    }
    for (size_t i = 0; i < links.size(); ++i)
    {
        const SourceLength& length = m_buffer.sourceLength;
        const size_t linkStart = m_decodedFrames;
        const size_t missingBefore = length.missingFrames;
        m_linkPreSkip = 0;
        if (!DecodeLink(source.get(), links, i))
        {
            break;
        }
        // Each figure is the least the link lost, and all of them together
        // no more than its last position states less what was kept of it
        // (past the views resumed after, a figure counts from the view's
        // start).
        const sf_count_t stated =
            LostFrames(m_format, StatedEndGranule(links[i]), 0) - m_linkPreSkip;
        const auto kept = static_cast<sf_count_t>(m_decodedFrames - linkStart);
        if (stated > 0)
        {
            m_buffer.sourceLength.missingFrames = std::min(
                length.missingFrames,
                missingBefore + static_cast<size_t>(std::max<sf_count_t>(stated - kept, 0)));
        }
        if (links[i].strayAfter.found)
        {
            NoteLostSpan(m_decodedFrames, links[i].strayAfter.spanFrames);
        }
    }
    // Nothing decoded: every stream was cut within its headers, or damaged
    // before its first audio. An empty track is no track.
    if (m_decodedFrames == 0)
    {
        Fail(sf_error_number(SF_ERR_MALFORMED_FILE));
    }
    SourceLength& length = m_buffer.sourceLength;
    length.missingFrames += static_cast<size_t>(LostFrames(m_format, m_unformattedSpan, 0));
    // The sum is no figure past where each figure is none.
    if (length.missingFrames > static_cast<size_t>(kLongestLossSeconds * m_format.samplerate))
    {
        length.missingFrames = 0;
    }
    // A cut file reads as far as it goes without an error, and names no
    // length to fall short of: only the end mark it lacks tells, or a page
    // after the last one that the file does not hold whole.
    if (!links.back().ended || chain.endsInsidePage)
    {
        length.readFrames = m_decodedFrames;
        length.endMissing = true;
    }
}

void SndfileDecode::ReserveChainOnce(const std::vector<OggLink>& links, size_t i,
                                     const SF_INFO& info)
{
    if (!m_chainReserved && m_sink == nullptr)
    {
        ReserveChainFrames(m_buffer.samples, info, std::span(links).subspan(i));
        m_chainReserved = true;
    }
}

bool SndfileDecode::DecodeLink(std::FILE* source, const std::vector<OggLink>& links, size_t i)
{
    const OggLink& link = links[i];
    const bool last = i + 1 == links.size();
    // A recording that stopped just after a track change ends in a stream
    // cut within its headers or its first audio page; the streams before
    // it are whole, and the file is said to be cut.
    const bool cutAfterWholeStreams = i > 0 && last && !link.ended;
    // Every whole stream flags its last page as its end: one that lacks
    // the flag with another stream after it was cut (a dropout at a track
    // change, or files joined with one of them cut). What decodes of it is
    // kept, with the streams after it.
    const bool cutBeforeNext = !last && !link.ended;
    OggViewSource view(source, link.views.front());
    SF_INFO info{};
    // libsndfile keeps what it unpacked of a Vorbis stream's headers when
    // one of them is missing, and never frees it: such a stream is not
    // handed to it, and fails as it would fail there. A cut stream that
    // holds no audio (a beginning page alone, of which a crafted file may
    // hold a million) costs no decoder either: it decodes to nothing.
    const bool noDecoder =
        link.headersCut || ((cutAfterWholeStreams || cutBeforeNext) && !link.mayHoldAudio);
    // A whole link of header pages alone (what an encoder writes of an empty
    // input) holds no audio, and lost none: the chain goes on past it.
    if (link.ended && !link.mayHoldAudio && !link.headersCut && links.size() > 1)
    {
        return true;
    }
    // Opus is read by its reference reader, one link at a time: libsndfile
    // drops a packet at a page whose position is a few samples off its
    // packets, as many converters write them.
    if (link.opus)
    {
        return DecodeOpusLink(source, links, i, {cutAfterWholeStreams, cutBeforeNext, noDecoder});
    }
    // Nor does a stream whose headers libvorbis refuses (libsndfile would
    // keep what it unpacked of them).
    const bool refused = !noDecoder && !VorbisHeadersTaken(view);
    if (refused && links.size() == 1)
    {
        FailOnStatedRate(source, link.offset);
        Fail(sf_error_number(SF_ERR_MALFORMED_FILE));
    }
    view.Seek(0, SEEK_SET);
    const SndfileHandle file(noDecoder || refused ? nullptr : OpenView(view, info));
    if (file)
    {
        DecodeOpusAtItsOwnRate(file.get(), info);
    }
    // A stream that lost pages inside it decodes up to its first hole, and
    // on from each hole it is resumed after: it holds no length it could
    // fall short of. Nor does a cut stream: what decodes of it, if
    // anything, is its part of the track.
    const bool holes = link.views.size() > 1 || link.pagesLostInside;
    const bool opened = file && info.frames > 0;
    if ((cutAfterWholeStreams || cutBeforeNext) && !opened && link.views.size() == 1)
    {
        if (cutAfterWholeStreams)
        {
            return false;
        }
        NoteLoss(m_decodedFrames, 0);
        return true;
    }
    // A stream the file holds whole is refused with the decoder's reason (a
    // rate no audio has, say) when it is the file; in a chain, its headers
    // were damaged under a good checksum, and it costs only itself.
    if (!file && !link.headersCut && !holes && links.size() == 1)
    {
        FailToOpen(source, link.offset);
    }
    // A whole stream of no audio (an encoder's output for an empty input)
    // lost nothing.
    if (file && info.frames == 0 && !holes && link.ended && links.size() > 1)
    {
        return true;
    }
    // A link whose positions state no length reserves its own.
    const bool reserve = link.lastGranule <= 0;
    SF_INFO lastInfo{};
    size_t before = m_decodedFrames;
    if (opened || (file && !holes))
    {
        CheckSameFormat(info, i);
        ReserveChainOnce(links, i, info);
        const bool cut = cutAfterWholeStreams || cutBeforeNext || holes;
        const sf_count_t statedFrames = cut ? 0 : StatedOggFrames(info, link);
        const sf_count_t shortfall = DecodeStream(file.get(), info, statedFrames,
                                                  OggEndSlackFrames(source, info, link), reserve);
        // A whole stream that decodes short of its length with no hole
        // found: what decoded is kept, the rest said to be lost.
        if (shortfall > 0)
        {
            NoteLoss(m_decodedFrames, LostFrames(info, shortfall, 0, false));
        }
        lastInfo = info;
    }
    else if (link.views.size() == 1 || refused)
    {
        // Its header pages damaged (each view that resumes reads them), or
        // pages lost before its first audio where no view resumes: the
        // stream's audio is lost whole.
        NoteLostSpan(m_decodedFrames, OggGranuleSpan(link.firstGranule, link.lastGranule));
        return true;
    }
    // Else its first view holds its header pages alone (its first audio
    // pages lost): it decodes from the next.
    for (size_t v = 1; v < link.views.size(); ++v)
    {
        const size_t holeAt = m_decodedFrames;
        OggViewSource resumed(source, link.views[v]);
        SF_INFO resumedInfo{};
        const SndfileHandle after(OpenView(resumed, resumedInfo));
        if (after)
        {
            DecodeOpusAtItsOwnRate(after.get(), resumedInfo);
        }
        before = m_decodedFrames;
        if (after && resumedInfo.frames > 0)
        {
            CheckSameFormat(resumedInfo, i);
            ReserveChainOnce(links, i, resumedInfo);
            DecodeStream(after.get(), resumedInfo, 0, 0, reserve);
            lastInfo = resumedInfo;
        }
        // What the positions on either side of the hole say the stream
        // held there, less what decoded after it.
        const int64_t span =
            OggGranuleSpan(link.views[v - 1].lastGranule, link.views[v].lastGranule);
        NoteLoss(holeAt, LostFrames(lastInfo, span, m_decodedFrames - before));
    }
    if (cutBeforeNext || link.pagesLostInside)
    {
        // The audio the stream's whole pages state that the decoder did not
        // reach (it stops at a hole it is not resumed after), and what the
        // page cut short states it held.
        const sf_count_t unread =
            lastInfo.frames == kUnknownFrameCount ||
                    lastInfo.frames < static_cast<sf_count_t>(m_decodedFrames - before)
                ? 0
                : lastInfo.frames - static_cast<sf_count_t>(m_decodedFrames - before);
        NoteLoss(m_decodedFrames, LostFrames(lastInfo, link.cutPageFrames, 0) +
                                      LostFrames(lastInfo, unread, 0, false));
    }
    return true;
}

void SndfileDecode::CheckSameFormat(const SF_INFO& info, size_t link)
{
    SF_INFO& first = m_format;
    if (first.channels == 0)
    {
        first = info;
    }
    else if (info.channels != first.channels || info.samplerate != first.samplerate)
    {
        Fail("the chained streams change format: stream " + std::to_string(link + 1) + " has " +
             std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
             " Hz, the first " + std::to_string(first.channels) + " channels at " +
             std::to_string(first.samplerate) + " Hz");
    }
}

void SndfileDecode::NoteLostSpan(size_t atFrame, int64_t span)
{
    if (m_format.channels != 0)
    {
        NoteLoss(atFrame, LostFrames(m_format, span, 0));
        return;
    }
    NoteLoss(atFrame, 0);
    // No figure counts past a day at the highest rate.
    constexpr int64_t kLongestSpan = kLongestLossSeconds * kMaxSourceRateHz;
    m_unformattedSpan = std::min(m_unformattedSpan + std::min(span, kLongestSpan), kLongestSpan);
}

void SndfileDecode::NoteLoss(size_t atFrame, sf_count_t missingFrames)
{
    // Nothing states how long a damaged stream was: the file holds no more
    // of it. What is noted is the least that was lost, as the file's
    // positions show it; none where they show nothing (a stream cut at a
    // page's end or within its headers). The text names the first place: a
    // loss placed once a stream is read may lie before one said as it was.
    SourceLength& length = m_buffer.sourceLength;
    length.damagedAtFrame = length.damaged ? std::min(length.damagedAtFrame, atFrame) : atFrame;
    length.damaged = true;
    length.missingFrames += static_cast<size_t>(std::max<sf_count_t>(missingFrames, 0));
}

sf_count_t SndfileDecode::DecodeStream(SNDFILE* file, const SF_INFO& info, sf_count_t statedFrames,
                                       sf_count_t endSlackFrames, bool reserve)
{
    CheckStream(info, true);
    m_buffer.sampleRate = info.samplerate;
    const bool lengthKnown = statedFrames != kUnknownFrameCount;
    if (m_sink == nullptr && reserve)
    {
        ReserveStatedFrames(m_buffer.samples, file, info);
    }
    std::vector<double> block(static_cast<size_t>(kReadBlockFrames * info.channels));
    sf_count_t framesRead = 0;
    int errorCode = SF_ERR_NO_ERROR;
    std::string detail;
    // To where the decoder stops: a stream may hold more than it states.
    for (;;)
    {
        const sf_count_t got = sf_readf_double(file, block.data(), kReadBlockFrames);
        if (got > 0)
        {
            Keep(block.data(), static_cast<size_t>(got), info.channels, info.samplerate);
            FlushBlock(info.samplerate);
            framesRead += got;
        }
        if (got < kReadBlockFrames)
        {
            // The library clears its error at the next call: take it from the short one.
            if (sf_error(file) != SF_ERR_NO_ERROR)
            {
                errorCode = sf_error(file);
                const char* errorText = sf_strerror(file);
                detail = IsMissingText(errorText) ? "" : errorText;
            }
            // A read comes back short at the end, and also part-way: an Opus
            // stream whose page positions are a few samples off its packets
            // reads short there, flagged as malformed, and goes on whole at
            // the next call, as every other reader of it does. Only a read
            // that brings nothing is the end, or, after an error, having read
            // all the stream states.
            const bool pastStatedAfterError = errorCode != SF_ERR_NO_ERROR && lengthKnown &&
                                              statedFrames > 0 && framesRead >= statedFrames;
            if (got <= 0 || pastStatedAfterError)
            {
                break;
            }
        }
    }

    // Without a stated length the stream ends where the decoder stops. The
    // library reports lost sync at that end whether or not the stream was cut,
    // so what was decoded is the track, as a WAV cut short is.
    const bool complete =
        lengthKnown ? framesRead + endSlackFrames >= statedFrames : framesRead > 0;
    // A stream that stops short of its stated length is kept as far as it
    // decodes, as a file cut short is; but no audio is no track, and the
    // check of a written file reads a whole file or none. (In a chain the
    // other streams may hold the track.)
    if (!complete && (framesRead > 0 || m_chained) && m_sink == nullptr)
    {
        return statedFrames - framesRead - endSlackFrames;
    }
    if (!complete)
    {
        // The file's text is often the code's text again: say it once.
        const std::string codeText = errorCode != 0 ? sf_error_number(errorCode) : "";
        if (detail.empty() || detail == codeText)
        {
            detail = "the decoder stopped before reading the full stream";
        }
        std::string message = MakeReadError(m_path, m_decoderName, detail);
        if (!codeText.empty())
        {
            message += " (" + codeText + ")";
        }
        throw std::runtime_error(message);
    }
    return 0;
}

void SndfileDecode::CheckStream(const SF_INFO& info, bool framesStated) const
{
    if (info.channels != 1 && info.channels != 2)
    {
        Fail("unsupported channel count: " + std::to_string(info.channels) +
             " channels (mono or stereo is supported)");
    }
    // Checked before anything is decoded: at 1 Hz a few seconds of audio
    // would last days, and every step after the import would size its
    // memory by that.
    if (!IsSupportedSourceRate(info.samplerate))
    {
        FailOnRate(info.samplerate);
    }
    if (framesStated && info.frames <= 0)
    {
        Fail("unsupported frame count: " + std::to_string(info.frames) +
             " frames (at least 1 frame is supported)");
    }
}

template <typename Sample>
void SndfileDecode::Keep(const Sample* samples, size_t frames, int channels, int rateHz)
{
    AppendAsStereo(m_sink != nullptr ? m_block : m_buffer.samples, samples, frames, channels);
    m_decodedFrames += frames;
    // libopusfile hands over a packet (at most 120 ms) at a time: the sink
    // gets the audio in runs of about this many frames.
    constexpr size_t kSinkBlockFrames = 65536;
    if (m_block.size() >= 2 * kSinkBlockFrames)
    {
        FlushBlock(rateHz);
    }
}

void SndfileDecode::FlushBlock(int rateHz)
{
    if (m_sink != nullptr && !m_block.empty())
    {
        (*m_sink)(rateHz, m_block);
        m_block.clear();
    }
}

bool SndfileDecode::DecodeOpusLink(std::FILE* source, const std::vector<OggLink>& links, size_t i,
                                   const LinkState& state)
{
    const OggLink& link = links[i];
    // libopusfile reads the link's bytes as they are up to its stream's last
    // page, and no more: it never sees another link, nor the pages of a
    // stream whose beginning page was lost, which it takes for a broken link.
    const OggView bytes{{{link.offset, link.firstStreamEnd - link.offset}}, {}, link.lastGranule};
    OggViewSource view(source, bytes);
    std::optional<OpusLinkReader> reader;
    if (!state.noDecoder)
    {
        reader.emplace(view);
    }
    const bool opened = reader && reader->IsOpen();
    const bool holes = link.views.size() > 1 || link.pagesLostInside;
    const bool cut = state.cutAfterWholeStreams || state.cutBeforeNext;
    m_linkPreSkip = opened ? reader->PreSkip() : 0;
    if (!opened)
    {
        if (cut && link.views.size() == 1)
        {
            if (state.cutAfterWholeStreams)
            {
                return false;
            }
            NoteLoss(m_decodedFrames, 0);
            return true;
        }
        // A stream that is the whole file is refused in the decoder's words.
        if (!link.headersCut && !holes && links.size() == 1)
        {
            Fail("the decoder could not open this file");
        }
        // Its header pages damaged (under a good checksum too), or pages lost
        // before its first audio that libopusfile does not read past: its
        // audio is lost whole.
        NoteLostSpan(m_decodedFrames, OggGranuleSpan(link.firstGranule, link.lastGranule));
        return true;
    }
    SF_INFO info{};
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    info.samplerate = OpusLinkReader::kRateHz;
    info.channels = reader->Channels();
    info.frames = reader->StatedFrames();
    // A track holds at least one frame; a link of no audible frame (an
    // encoder's output for an empty input) is no loss in a chain.
    CheckStream(info, links.size() == 1 && !cut && !holes && reader->StatesLength());
    if (links.size() > 1 && !cut && !holes && reader->StatesLength() && info.frames == 0)
    {
        return true;
    }
    CheckSameFormat(info, i);
    ReserveChainOnce(links, i, info);
    m_buffer.sampleRate = info.samplerate;

    const size_t linkStart = m_decodedFrames;
    std::vector<float> pcm(OpusLinkReader::kMostReadValues);
    // libopusfile reads on after a hole (pages lost, a packet that does not
    // decode): its positions on either side tell what went missing there.
    bool inGap = false;
    bool holed = false;
    size_t gapAt = 0;
    size_t firstGapAt = 0;
    int64_t positionBefore = 0;
    int64_t said = 0;
    OpusPositionDrift drift;
    int64_t lastDrift = 0;
    OpusLinkReader::Event event = OpusLinkReader::Event::End;
    for (;;)
    {
        int frames = 0;
        event = reader->Read(pcm.data(), frames);
        if (event == OpusLinkReader::Event::Audio)
        {
            const int64_t startsAt = reader->Position() - frames;
            if (inGap)
            {
                const sf_count_t lost = LostFrames(info, startsAt - positionBefore, 0);
                NoteLoss(gapAt, lost);
                said += lost;
                inGap = false;
            }
            else if (startsAt != positionBefore)
            {
                // The last page may state more than its packets hold, with
                // nothing lost (the end slack): a rise there is no loss.
                const int64_t now =
                    startsAt - static_cast<int64_t>(m_decodedFrames - linkStart) - said;
                if (now < lastDrift || startsAt < link.lastPageFrom - m_linkPreSkip)
                {
                    drift.Step(m_decodedFrames, now);
                    lastDrift = now;
                }
            }
            Keep(pcm.data(), static_cast<size_t>(frames), info.channels, info.samplerate);
            positionBefore = reader->Position();
            continue;
        }
        if (event != OpusLinkReader::Event::Hole)
        {
            break;
        }
        gapAt = inGap ? gapAt : m_decodedFrames;
        firstGapAt = holed ? firstGapAt : gapAt;
        holed = true;
        inGap = true;
    }
    FlushBlock(info.samplerate);
    const auto kept = static_cast<int64_t>(m_decodedFrames - linkStart);
    // A hole with no audio after it in the stream (its last audio pages
    // lost), or libopusfile stopping: what the stream states past the last
    // audio read is lost there.
    const bool stopped = event == OpusLinkReader::Event::Stopped;
    if (inGap || stopped)
    {
        const sf_count_t lost = LostFrames(info, info.frames - positionBefore, 0);
        NoteLoss(inGap ? gapAt : m_decodedFrames, lost);
        said += lost;
    }
    if (holes)
    {
        // libopusfile starts a stream at the first page it reads, and passes
        // over pages lost before it without a word: what the stream's last
        // position states less what decoded of it and what was said is the
        // least that went missing besides.
        const int64_t stated = link.lastGranule > 0 ? link.lastGranule - m_linkPreSkip : 0;
        const sf_count_t unsaid = LostFrames(info, stated - said, static_cast<size_t>(kept));
        if (!holed || unsaid > 0)
        {
            NoteLoss(holed ? firstGapAt : linkStart, unsaid);
        }
    }
    if (state.cutBeforeNext)
    {
        // The audio the stream's whole pages state that was not read, and
        // what the page cut short states it held.
        const int64_t unread = inGap || stopped ? 0 : info.frames - positionBefore;
        NoteLoss(m_decodedFrames,
                 LostFrames(info, link.cutPageFrames, 0) + LostFrames(info, unread, 0));
    }
    else if (!cut && !holes && !inGap && !stopped)
    {
        // A whole stream holds what its positions state, less what its last
        // packet may overrun them by: past that, audio went missing at its
        // end with no hole found (its last audio pages lost before its end
        // page, say).
        // Said where the positions ran ahead of the audio for good (packets
        // libopusfile dropped), else at the end; a span past any plausible
        // figure is said with none.
        const int64_t dropped = lastDrift >= kLeastDroppedFrames ? lastDrift : 0;
        const int64_t lost =
            std::max(info.frames - said - OggEndSlackFrames(source, info, link) - kept, dropped);
        if (lost > 0)
        {
            NoteLoss(drift.FirstKeptFrom(std::max<int64_t>(lost / 2, 1), m_decodedFrames),
                     LostFrames(info, kept + lost, static_cast<size_t>(kept)));
        }
    }
    return true;
}

} // namespace

AudioBuffer DecodeWithSndfile(const std::wstring& path, const std::string& decoderName)
{
    return SndfileDecode(path, decoderName).Run();
}

void DecodeWithSndfileInBlocks(const std::wstring& path, const std::string& decoderName,
                               const DecodedBlock& block)
{
    SndfileDecode(path, decoderName, &block).Run();
}
