#include "engine/io/sndfile_decoder.h"

#include "engine/io/audio_file_extension.h"
#include "engine/io/file_handle.h"
#include "engine/io/sndfile_decode.h"
#include "engine/io/sndfile_stream_setup.h"
#include "engine/io/stated_sample_rate.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace
{

// Frames decoded per library call. The header's frame count sizes the track's
// memory only as far as the file's bytes can hold (ReserveStatedFrames), so a
// lying header cannot exhaust memory.
constexpr sf_count_t kReadBlockFrames = 65536;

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

} // namespace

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
    FileHandle scan(std::fopen(m_fsPath.c_str(), "rb"));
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
    // Every Ogg file the walk finds a link in is read as a chain, its Opus
    // by libopusfile: only a stream the walk does not see reaches here.
    DecodeOpusAt48kHz(file.get(), info);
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

void SndfileDecode::FlushBlock(int rateHz)
{
    if (m_sink != nullptr && !m_block.empty())
    {
        (*m_sink)(rateHz, m_block);
        m_block.clear();
    }
}

AudioBuffer DecodeWithSndfile(const std::wstring& path, const std::string& decoderName)
{
    return SndfileDecode(path, decoderName).Run();
}

void DecodeWithSndfileInBlocks(const std::wstring& path, const std::string& decoderName,
                               const DecodedBlock& block)
{
    SndfileDecode(path, decoderName, &block).Run();
}
