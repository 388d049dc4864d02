#include "engine/io/sndfile_decoder.h"

#include "engine/io/ogg_links.h"
#include "engine/io/pcm_sample.h"
#include "engine/io/read_error.h"
#include "engine/io/sndfile_stream_setup.h"
#include "engine/io/source_rate.h"
#include "engine/io/stated_sample_rate.h"
#include "base/unicode_text.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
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

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// One link of an Ogg file, seen by libsndfile as a file of its own.
struct LinkSource
{
    std::FILE* file = nullptr;
    OggLink link;
    sf_count_t position = 0;
};

LinkSource& Source(void* data)
{
    return *static_cast<LinkSource*>(data);
}

sf_count_t LinkLength(void* data)
{
    return Source(data).link.length;
}

sf_count_t LinkSeek(sf_count_t offset, int whence, void* data)
{
    LinkSource& source = Source(data);
    const sf_count_t base = whence == SEEK_CUR   ? source.position
                            : whence == SEEK_END ? source.link.length
                                                 : 0;
    const sf_count_t target = base + offset;
    if (target < 0 || target > source.link.length)
    {
        return -1;
    }
    source.position = target;
    return target;
}

sf_count_t LinkRead(void* buffer, sf_count_t count, void* data)
{
    LinkSource& source = Source(data);
    const sf_count_t wanted = std::min(count, source.link.length - source.position);
    if (wanted <= 0 || fseeko(source.file, source.link.offset + source.position, SEEK_SET) != 0)
    {
        return 0;
    }
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(wanted), source.file);
    // Overlay the page headers that are read other than they are stored.
    const int64_t first = source.link.offset + source.position;
    const int64_t last = first + static_cast<int64_t>(got);
    for (const OggPagePatch& patch : source.link.earlyEnds)
    {
        const int64_t patchFirst = patch.offset + OggPagePatch::kFirstByte;
        const int64_t from = std::max(first, patchFirst);
        const int64_t to = std::min(last, patchFirst + static_cast<int64_t>(patch.bytes.size()));
        if (from < to)
        {
            std::memcpy(static_cast<char*>(buffer) + (from - first),
                        patch.bytes.data() + (from - patchFirst), static_cast<size_t>(to - from));
        }
    }
    source.position += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}

sf_count_t LinkWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t LinkTell(void* data)
{
    return Source(data).position;
}

SF_VIRTUAL_IO kLinkIo{LinkLength, LinkSeek, LinkRead, LinkWrite, LinkTell};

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

// How many frames a whole stream may hold less than its last position states.
sf_count_t OggEndSlackFrames(const SF_INFO& info, const OggLink& link)
{
    if (!link.ended || (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_OPUS)
    {
        return 0;
    }
    return static_cast<sf_count_t>(kLongestOpusPacketSeconds * info.samplerate);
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
    [[noreturn]] void FailOnRate(int64_t rateHz) const
    {
        Fail("unsupported sample rate: " + SourceRateRangeText(rateHz));
    }
    void DecodeChain(const OggLinks& chain);
    // Notes audio lost where a cut stream gives way to the next: of the
    // frames its whole pages hold by the decoder's count, `decodedFrames`
    // were read.
    void NoteLoss(const OggLink& link, sf_count_t wholeFrames, sf_count_t decodedFrames);
    void DecodeStream(SNDFILE* file, const SF_INFO& info, sf_count_t statedFrames,
                      sf_count_t endSlackFrames = 0);

    const std::wstring& m_path;
    const std::string& m_decoderName;
    const std::filesystem::path m_fsPath;
    // Where decoded blocks go in place of the buffer, when given.
    const DecodedBlock* m_sink;
    std::vector<double> m_block;
    size_t m_decodedFrames = 0;
    AudioBuffer m_buffer;
};

// The stream header at offset of file (when open) is the one refused.
void SndfileDecode::FailToOpen(std::FILE* file, int64_t offset) const
{
    // libsndfile refuses a header that states no rate in words of its own
    // ("SF_INFO struct incomplete"), which tell a user nothing.
    if (file != nullptr)
    {
        const std::optional<int64_t> stated = StatedSampleRate(file, offset);
        if (stated && !IsSupportedSourceRate(*stated))
        {
            FailOnRate(*stated);
        }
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
    FileHandle scan(std::fopen(m_fsPath.c_str(), "rb"));
    if (scan)
    {
        chain = FindOggLinks(scan.get());
    }
    if (!chain.links.empty())
    {
        DecodeChain(chain);
        return std::move(m_buffer);
    }

    SF_INFO info{};
    const SndfileHandle file(sf_open(m_fsPath.c_str(), SFM_READ, &info));
    if (!file)
    {
        FailToOpen(scan.get(), 0);
    }
    DecodeOpusAtItsOwnRate(file.get(), info);
    scan.reset();
    DecodeStream(file.get(), info, info.frames);
    return std::move(m_buffer);
}

void SndfileDecode::DecodeChain(const OggLinks& chain)
{
    const std::vector<OggLink>& links = chain.links;
    FileHandle source(std::fopen(m_fsPath.c_str(), "rb"));
    if (!source)
    {
        Fail(std::strerror(errno));
    }
    SF_INFO first{};
    for (size_t i = 0; i < links.size(); ++i)
    {
        LinkSource link{source.get(), links[i], 0};
        SF_INFO info{};
        // libsndfile keeps what it unpacked of a Vorbis stream's headers when
        // one of them is missing, and never frees it: such a stream is not
        // handed to it, and fails as it would fail there.
        const SndfileHandle file(
            links[i].headersCut ? nullptr : sf_open_virtual(&kLinkIo, SFM_READ, &info, &link));
        if (file)
        {
            DecodeOpusAtItsOwnRate(file.get(), info);
        }
        const bool last = i + 1 == links.size();
        // A recording that stopped just after a track change ends in a stream
        // cut within its headers or its first audio page; the streams before
        // it are whole, and the file is said to be cut.
        const bool cutAfterWholeStreams = i > 0 && last && !links[i].ended;
        // Every whole stream flags its last page as its end: one that lacks
        // the flag with another stream after it was cut (a dropout at a track
        // change, or files joined with one of them cut). What decodes of it is
        // kept, with the streams after it.
        const bool cutBeforeNext = !last && !links[i].ended;
        if ((cutAfterWholeStreams || cutBeforeNext) && (!file || info.frames == 0))
        {
            if (cutAfterWholeStreams)
            {
                break;
            }
            NoteLoss(links[i], 0, 0);
            continue;
        }
        if (!file && links[i].headersCut)
        {
            Fail(sf_error_number(SF_ERR_MALFORMED_FILE));
        }
        if (!file)
        {
            FailToOpen(source.get(), links[i].offset);
        }
        if (first.channels == 0)
        {
            first = info;
        }
        else if (info.channels != first.channels || info.samplerate != first.samplerate)
        {
            Fail("the chained streams change format: stream " + std::to_string(i + 1) + " has " +
                 std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
                 " Hz, the first " + std::to_string(first.channels) + " channels at " +
                 std::to_string(first.samplerate) + " Hz");
        }
        // Such a stream holds no length it could fall short of: what decodes of
        // it, if anything, is its part of the track.
        const bool cut = cutAfterWholeStreams || cutBeforeNext;
        const sf_count_t statedFrames = cut ? 0 : StatedOggFrames(info, links[i]);
        const size_t before = m_decodedFrames;
        DecodeStream(file.get(), info, statedFrames, OggEndSlackFrames(info, links[i]));
        if (cutBeforeNext)
        {
            NoteLoss(links[i], info.frames, static_cast<sf_count_t>(m_decodedFrames - before));
        }
    }
    // A cut file reads as far as it goes without an error, and names no
    // length to fall short of: only the end mark it lacks tells, or a page
    // after the last one that the file does not hold whole.
    if (!links.back().ended || chain.endsInsidePage)
    {
        m_buffer.sourceLength.readFrames = m_decodedFrames;
        m_buffer.sourceLength.endMissing = true;
    }
}

void SndfileDecode::NoteLoss(const OggLink& link, sf_count_t wholeFrames, sf_count_t decodedFrames)
{
    // Nothing states how long a cut stream was: the file holds no more of
    // it. What the file shows was there is the estimate: the audio its whole
    // pages state that the decoder did not reach (it stops at a page missing
    // in the middle), and what the page cut short states it held. Both are
    // differences of positions, so a stream whose positions do not start at
    // zero (a recording joined mid-track) counts the same. It is the least
    // that was lost, and none for a stream cut at a page's end or within its
    // headers, whose pages state no more audio.
    const sf_count_t unread = wholeFrames == kUnknownFrameCount
                                  ? 0
                                  : std::max<sf_count_t>(wholeFrames - decodedFrames, 0);
    const sf_count_t missing = link.cutPageFrames + unread;
    SourceLength& length = m_buffer.sourceLength;
    if (!length.damaged)
    {
        length.damaged = true;
        length.damagedAtFrame = m_decodedFrames;
    }
    length.missingFrames += static_cast<size_t>(missing);
}

void SndfileDecode::DecodeStream(SNDFILE* file, const SF_INFO& info, sf_count_t statedFrames,
                                 sf_count_t endSlackFrames)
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
    if (info.frames <= 0)
    {
        Fail("unsupported frame count: " + std::to_string(info.frames) +
             " frames (at least 1 frame is supported)");
    }
    m_buffer.sampleRate = info.samplerate;
    const bool lengthKnown = statedFrames != kUnknownFrameCount;
    if (m_sink == nullptr)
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
            if (m_sink != nullptr)
            {
                m_block.clear();
                AppendAsStereo(m_block, block.data(), static_cast<size_t>(got), info.channels);
                (*m_sink)(info.samplerate, m_block);
            }
            else
            {
                AppendAsStereo(m_buffer.samples, block.data(), static_cast<size_t>(got),
                               info.channels);
            }
            m_decodedFrames += static_cast<size_t>(got);
            framesRead += got;
        }
        if (got < kReadBlockFrames)
        {
            // The library clears its error at the next call: take it from the short one.
            errorCode = sf_error(file);
            const char* errorText = sf_strerror(file);
            detail = IsMissingText(errorText) ? "" : errorText;
            break;
        }
    }

    // Without a stated length the stream ends where the decoder stops. The
    // library reports lost sync at that end whether or not the stream was cut,
    // so what was decoded is the track, as a WAV cut short is.
    const bool complete =
        lengthKnown ? framesRead + endSlackFrames >= statedFrames : framesRead > 0;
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
