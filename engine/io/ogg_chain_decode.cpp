// An Ogg chain read link by link, in order: each Opus link by libopusfile
// over its bytes alone, every other link by libsndfile through the page
// walk's views of it; and the rules by which a link's loss is said, where and
// how much, while no link decides the fate of the others.
#include "engine/io/file_handle.h"
#include "engine/io/ogg_decode_counts.h"
#include "engine/io/ogg_view_source.h"
#include "engine/io/opus_link_reader.h"
#include "engine/io/opus_position_drift.h"
#include "engine/io/sndfile_decode.h"
#include "engine/io/sndfile_stream_setup.h"
#include "engine/io/stated_sample_rate.h"
#include "engine/io/vorbis_headers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

namespace
{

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

} // namespace

void SndfileDecode::DecodeChain(const OggLinks& chain)
{
    const std::vector<OggLink>& links = chain.links;
    FileHandle source(std::fopen(m_fsPath.c_str(), "rb"));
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
