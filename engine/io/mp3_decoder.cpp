#include "engine/io/mp3_decoder.h"

#include "engine/io/id3v2_tag.h"
#include "engine/io/read_error.h"
#include "engine/io/pcm_sample.h"
#include "engine/dsp/sinc_resample_stream.h"
#include "base/unicode_text.h"

#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace
{

constexpr const char* kDecoderName = "MP3";
constexpr size_t kMaxOutputBlockBytes = size_t{64} << 20;
// The first format report at the start of the stream counts as one.
constexpr int kMaxFormatReports = 8;
constexpr long kMinDecodedRateHz = 8000;
constexpr long kMaxDecodedRateHz = 384000;
// Ten hours of stereo at 192 kHz.
constexpr size_t kMaxDecodedDoubles = 11'059'200'000;
constexpr int kMonoAndStereo = MPG123_MONO | MPG123_STEREO;
// Samples per channel in one MPEG-1 Layer III frame, the most any layer holds.
constexpr size_t kMaxFrameSamples = 1152;
// The thinnest MPEG audio frames hold the most samples for their bytes: 576
// in 24 (MPEG-2 Layer III at 8 kbit/s and 24 kHz), or 1152 in 48 (Layer II).
constexpr int64_t kMostMp3FramesPerByte = 24;

struct Mpg123Init
{
    std::once_flag once;
    int result = MPG123_OK;
};

Mpg123Init& LibraryInit()
{
    static Mpg123Init init;
    return init;
}

void EnsureLibraryInitialised()
{
    Mpg123Init& init = LibraryInit();
    std::call_once(init.once, [&init] { init.result = mpg123_init(); });
    if (init.result != MPG123_OK)
    {
        throw std::runtime_error(std::string("Failed to initialize mpg123: ") +
                                 mpg123_plain_strerror(init.result));
    }
}

// The I/O handle given to libmpg123. Whether the library has taken over closing
// the file after a failed open is not promised, so the cleanup callback marks
// the file closed and the reader closes whatever is still open.
struct Mp3Source
{
    std::FILE* file = nullptr;
    // Where the decoder's stream begins in the file: past an ID3v2 header
    // whose tag cannot fit the file, otherwise at its first byte.
    off_t start = 0;
};

std::FILE* SourceFile(void* handle)
{
    return handle == nullptr ? nullptr : static_cast<Mp3Source*>(handle)->file;
}

mpg123_ssize_t ReadCallback(void* handle, void* buffer, size_t size)
{
    std::FILE* file = SourceFile(handle);
    if (file == nullptr || buffer == nullptr)
    {
        return -1;
    }
    const size_t got = std::fread(buffer, 1, size, file);
    if (got < size && std::ferror(file))
    {
        return -1;
    }
    return static_cast<mpg123_ssize_t>(got);
}

off_t SeekCallback(void* handle, off_t offset, int origin)
{
    std::FILE* file = SourceFile(handle);
    if (file == nullptr)
    {
        return -1;
    }
    const off_t start = static_cast<Mp3Source*>(handle)->start;
    const int whence = origin == SEEK_CUR ? SEEK_CUR : origin == SEEK_END ? SEEK_END : SEEK_SET;
    if (fseeko(file, whence == SEEK_SET ? start + offset : offset, whence) != 0)
    {
        return -1;
    }
    const off_t position = ftello(file);
    return position < start ? -1 : position - start;
}

void CleanupCallback(void* handle)
{
    if (std::FILE* file = SourceFile(handle))
    {
        std::fclose(file);
        static_cast<Mp3Source*>(handle)->file = nullptr;
    }
}

struct DecoderDeleter
{
    void operator()(mpg123_handle* decoder) const
    {
        // Closing runs the cleanup callback, which closes the file.
        mpg123_close(decoder);
        mpg123_delete(decoder);
    }
};
using DecoderHandle = std::unique_ptr<mpg123_handle, DecoderDeleter>;

class Mp3Decode
{
public:
    // A decoder that never looks at the file's end knows no file size, so the
    // only length it gives is the one the stream's Info tag declares.
    enum class Length
    {
        kEstimated,
        kDeclaredOnly,
    };

    explicit Mp3Decode(const std::wstring& path, Length length = Length::kEstimated,
                       const DecodedBlock* sink = nullptr)
        : m_path(path), m_length(length), m_sink(sink)
    {
    }
    ~Mp3Decode()
    {
        m_decoder.reset();
        CleanupCallback(&m_source);
    }

    AudioBuffer Run();

private:
    size_t DeclaredFrames() const;
    [[noreturn]] void Fail(const std::string& detail) const
    {
        throw std::runtime_error(MakeReadError(m_path, kDecoderName, detail));
    }
    [[noreturn]] void FailWithDecoderText() const { Fail(mpg123_strerror(m_decoder.get())); }

    void OpenDecoder();
    void OpenFile();
    void AcceptFormat();
    void EndRun();
    void AppendDecoded(const float* samples, size_t byteCount);
    void CountDecoded(size_t doubles);
    void Deliver(std::span<const double> stereo);

    const std::wstring& m_path;
    const Length m_length;
    // Where decoded blocks go in place of the buffer, when given.
    const DecodedBlock* m_sink;
    size_t m_decodedDoubles = 0;
    off_t m_fileBytes = 0;
    Mp3Source m_source;
    DecoderHandle m_decoder;
    AudioBuffer m_buffer;
    std::vector<double> m_block;
    int m_channels = 0;
    // The rate of the frames now decoded; the track keeps the first.
    int m_runRate = 0;
    // Brings a run at another rate than the track's to the track's.
    std::optional<SincResampleStream> m_converter;
};

void Mp3Decode::OpenDecoder()
{
    int error = MPG123_OK;
    m_decoder.reset(mpg123_new(nullptr, &error));
    if (!m_decoder)
    {
        Fail(mpg123_plain_strerror(error));
    }
    // Quiet: the library would otherwise print its resync notes to stderr.
    // The tag is never used, and parsing it first reserves the size it claims.
    const long noPeekEnd = m_length == Length::kDeclaredOnly ? MPG123_NO_PEEK_END : 0;
    if (mpg123_param(m_decoder.get(), MPG123_ADD_FLAGS,
                     MPG123_QUIET | MPG123_SKIP_ID3V2 | noPeekEnd, 0.0) != MPG123_OK ||
        mpg123_format_none(m_decoder.get()) != MPG123_OK ||
        mpg123_format2(m_decoder.get(), 0, kMonoAndStereo, MPG123_ENC_FLOAT_32) != MPG123_OK ||
        mpg123_replace_reader_handle(m_decoder.get(), ReadCallback, SeekCallback,
                                     CleanupCallback) != MPG123_OK)
    {
        FailWithDecoderText();
    }
}

void Mp3Decode::OpenFile()
{
    m_source.file = std::fopen(WidePathToFs(m_path).c_str(), "rb");
    if (m_source.file == nullptr)
    {
        Fail(std::strerror(errno));
    }
    // A directory opens for reading on Linux; say so rather than fail mid-stream.
    struct stat info
    {
    };
    if (::fstat(fileno(m_source.file), &info) != 0 || S_ISDIR(info.st_mode))
    {
        Fail(std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno));
    }
    if (info.st_size == 0)
    {
        Fail("the file is empty");
    }
    m_fileBytes = info.st_size;
    // A tag that claims more than the file holds is damaged, and skipping it
    // would skip the audio behind it: the decoder starts after its header and
    // finds the first frame itself.
    unsigned char header[kId3v2HeaderBytes];
    const size_t headerRead = std::fread(header, 1, sizeof(header), m_source.file);
    if (ClaimedId3v2Bytes(header, headerRead) > info.st_size)
    {
        m_source.start = kId3v2HeaderBytes;
    }
    if (fseeko(m_source.file, m_source.start, SEEK_SET) != 0)
    {
        Fail(std::strerror(errno));
    }
    if (mpg123_open_handle(m_decoder.get(), &m_source) != MPG123_OK)
    {
        FailWithDecoderText();
    }
}

void Mp3Decode::AcceptFormat()
{
    long rateHz = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_decoder.get(), &rateHz, &channels, &encoding) != MPG123_OK)
    {
        FailWithDecoderText();
    }
    if ((channels != 1 && channels != 2) || rateHz < kMinDecodedRateHz ||
        rateHz > kMaxDecodedRateHz || encoding != MPG123_ENC_FLOAT_32)
    {
        Fail("unsupported decoded channel count, sample rate, or sample encoding");
    }
    m_channels = channels;
    const int rate = static_cast<int>(rateHz);
    if (m_buffer.sampleRate == 0)
    {
        m_buffer.sampleRate = rate;
        m_runRate = rate;
        // The length the decoder states (its Info tag's, or its estimate from
        // the file's size), in the track's frames.
        if (m_sink == nullptr)
        {
            ReserveStatedStereoFrames(m_buffer.samples, mpg123_length(m_decoder.get()), m_fileBytes,
                                      kMostMp3FramesPerByte);
        }
        return;
    }
    if (rate == m_runRate)
    {
        return;
    }
    // A stream that changes its rate part-way (files joined end to end)
    // plays at the rate it starts at, as long as all its parts: each later
    // run at another rate is converted to it as it is decoded.
    EndRun();
    m_runRate = rate;
    if (rate != m_buffer.sampleRate)
    {
        m_converter.emplace(rate, m_buffer.sampleRate);
        std::vector<int>& converted = m_buffer.convertedSourceRates;
        if (std::find(converted.begin(), converted.end(), rate) == converted.end())
        {
            converted.push_back(rate);
        }
    }
}

void Mp3Decode::EndRun()
{
    if (m_converter)
    {
        m_converter->Finish([this](std::span<const double> stereo) { Deliver(stereo); });
        m_converter.reset();
    }
}

void Mp3Decode::CountDecoded(size_t doubles)
{
    if (m_decodedDoubles + doubles > kMaxDecodedDoubles)
    {
        Fail("decoded audio is unreasonably large");
    }
    m_decodedDoubles += doubles;
}

void Mp3Decode::Deliver(std::span<const double> stereo)
{
    CountDecoded(stereo.size());
    if (m_sink != nullptr)
    {
        (*m_sink)(m_buffer.sampleRate, stereo);
        return;
    }
    m_buffer.samples.insert(m_buffer.samples.end(), stereo.begin(), stereo.end());
}

void Mp3Decode::AppendDecoded(const float* samples, size_t byteCount)
{
    if (byteCount % sizeof(float) != 0)
    {
        Fail("decoder returned a partial sample block");
    }
    const size_t frames = byteCount / sizeof(float) / m_channels;
    if (m_sink != nullptr || m_converter)
    {
        m_block.clear();
        AppendAsStereo(m_block, samples, frames, m_channels);
        if (m_converter)
        {
            m_converter->Push(m_block, [this](std::span<const double> stereo) { Deliver(stereo); });
            return;
        }
        Deliver(m_block);
        return;
    }
    CountDecoded(2 * frames);
    // Beyond the stated length the output grows geometrically; reserving each
    // block exactly would copy the whole track once per block.
    AppendAsStereo(m_buffer.samples, samples, frames, m_channels);
}

AudioBuffer Mp3Decode::Run()
{
    EnsureLibraryInitialised();
    OpenDecoder();
    OpenFile();

    const size_t blockBytes = mpg123_outblock(m_decoder.get());
    if (blockBytes == 0 || blockBytes > kMaxOutputBlockBytes)
    {
        Fail("decoder returned an invalid output block size");
    }
    // Held as floats so the decoded bytes can be read as samples without a copy.
    std::vector<float> block((blockBytes + sizeof(float) - 1) / sizeof(float), 0.0f);
    int formatReports = 0;
    while (true)
    {
        size_t decodedBytes = 0;
        const int result = mpg123_read(m_decoder.get(), block.data(), blockBytes, &decodedBytes);
        if (result == MPG123_NEW_FORMAT)
        {
            if (++formatReports > kMaxFormatReports)
            {
                Fail("decoder reported too many mid-stream format changes");
            }
            // The report comes with what was decoded before the change, in
            // the format before it.
            if (m_channels != 0)
            {
                AppendDecoded(block.data(), decodedBytes);
            }
            AcceptFormat();
            continue;
        }
        if (m_channels == 0)
        {
            // A stream that ends or fails before its first frame held none:
            // the library's own text speaks of reading the stream, which
            // tells a user nothing.
            if (result != MPG123_OK && m_source.file != nullptr && !std::ferror(m_source.file))
            {
                Fail("not an MP3 file");
            }
            AcceptFormat();
        }
        if (result == MPG123_NEED_MORE)
        {
            Fail("the decoder stopped before reading the full stream");
        }
        if (result != MPG123_OK && result != MPG123_DONE)
        {
            FailWithDecoderText();
        }
        AppendDecoded(block.data(), decodedBytes);
        if (result == MPG123_DONE)
        {
            EndRun();
            break;
        }
    }
    if (m_buffer.sampleRate < 1 || m_decodedDoubles == 0)
    {
        Fail("no decodable audio frames were found");
    }
    m_decoder.reset();
    if (m_sink != nullptr)
    {
        return {};
    }
    // A cut file decodes to its end without an error; only the length its Info
    // tag declares tells. A tag that differs by less than a frame is the
    // encoder's rounding, not a cut.
    const size_t declared = DeclaredFrames();
    if (declared > m_buffer.FrameCount() + kMaxFrameSamples)
    {
        m_buffer.sourceLength = {declared, m_buffer.FrameCount()};
    }
    return std::move(m_buffer);
}

// The frames the stream's Info tag declares at the decoded rate; 0 without a
// tag. The file's own decoder cannot tell: lacking a tag it estimates a length
// from the file's size, which a cut shrinks as well, and a rough one.
size_t Mp3Decode::DeclaredFrames() const
{
    try
    {
        Mp3Decode probe(m_path, Length::kDeclaredOnly);
        probe.OpenDecoder();
        probe.OpenFile();
        const off_t frames = mpg123_length(probe.m_decoder.get());
        return frames > 0 ? static_cast<size_t>(frames) : 0;
    }
    catch (const std::runtime_error&)
    {
        // The file was read a moment ago; without its tag there is only no note.
        return 0;
    }
}

} // namespace

AudioBuffer DecodeMp3File(const std::wstring& path)
{
    return Mp3Decode(path).Run();
}

void DecodeMp3FileInBlocks(const std::wstring& path, const DecodedBlock& block)
{
    Mp3Decode(path, Mp3Decode::Length::kEstimated, &block).Run();
}
