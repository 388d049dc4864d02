#include "engine/io/wav_reader.h"

#include "engine/io/file_handle.h"
#include "engine/io/io_error.h"
#include "engine/io/pcm_sample.h"
#include "engine/io/source_rate.h"
#include "engine/track_memory.h"
#include "base/unicode_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace
{

constexpr uint32_t kMaxFmtChunkBytes = 1024;
constexpr uint32_t kMinFmtChunkBytes = 16;
constexpr uint32_t kMinExtensibleFmtChunkBytes = 40;
constexpr uint32_t kUnknownDataSize = 0xFFFFFFFF;
constexpr uint16_t kFormatIeeeFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr long kMinFileBytes = 12;
// The data chunk is read and decoded this much at a time.
constexpr size_t kReadBlockBytes = size_t{64} << 10;

// Bytes 4..15 of KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT (00000001-/00000003-
// 0000-0010-8000-00AA00389B71); only the first four bytes tell them apart.
constexpr std::array<unsigned char, 12> kSubFormatGuidTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                              0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct WavFormat
{
    bool found = false; // a "fmt " chunk was seen
    uint32_t formatCode = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0; // as stated, before the range check
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

[[noreturn]] void Fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// What the reader takes, for the refusals that name what a file declared.
constexpr const char* kSupportedWidths = "PCM 8, 16, 24 or 32 bits or float 32 or 64 bits";

std::string Hex16(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

uint16_t ReadLe16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t ReadLe32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

bool ReadExactly(std::FILE* file, void* target, size_t size)
{
    return std::fread(target, 1, size, file) == size;
}

bool IsChunkIdCharacter(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == ' ' || ch == '_';
}

// The chunk walk's view of the file: reads, skips and the bytes left, with the
// failed state of a short read kept as a stream would keep it.
class ChunkStream
{
public:
    ChunkStream(std::FILE* file, long long size, long long position)
        : m_file(file), m_size(size), m_position(position)
    {
    }

    bool Failed() const { return m_failed; }
    long long Remaining() const { return m_position < m_size ? m_size - m_position : 0; }

    bool Read(void* target, size_t size)
    {
        const size_t got = std::fread(target, 1, size, m_file);
        m_position += static_cast<long long>(got);
        if (got != size)
        {
            m_failed = true;
        }
        return !m_failed;
    }

    long long Position() const { return m_position; }

    void Skip(long long bytes)
    {
        if (bytes > 0 && fseeko(m_file, bytes, SEEK_CUR) != 0)
        {
            m_failed = true;
            return;
        }
        m_position += bytes;
    }

    // After an odd-sized chunk: writers that leave out the pad byte go straight on
    // with the next chunk id, so four id characters mean "no pad here".
    void SkipPadByte()
    {
        if (Remaining() < 4)
        {
            return;
        }
        unsigned char next[4];
        if (std::fread(next, 1, sizeof(next), m_file) != sizeof(next) ||
            fseeko(m_file, m_position, SEEK_SET) != 0)
        {
            m_failed = true;
            return;
        }
        for (unsigned char ch : next)
        {
            if (!IsChunkIdCharacter(ch))
            {
                Skip(1);
                return;
            }
        }
    }

private:
    std::FILE* m_file;
    long long m_size;
    long long m_position;
    bool m_failed = false;
};

void ParseFmtChunk(ChunkStream& stream, uint32_t chunkSize, WavFormat& format)
{
    if (chunkSize > kMaxFmtChunkBytes)
    {
        Fail("fmt chunk too large");
    }
    std::array<unsigned char, kMaxFmtChunkBytes> bytes{};
    stream.Read(bytes.data(), chunkSize);
    if (chunkSize < kMinFmtChunkBytes)
    {
        Fail("Invalid fmt chunk");
    }
    uint32_t formatCode = ReadLe16(&bytes[0]);
    if (formatCode == kFormatExtensible)
    {
        if (chunkSize < kMinExtensibleFmtChunkBytes)
        {
            Fail("Invalid WAVE_FORMAT_EXTENSIBLE fmt chunk");
        }
        if (std::memcmp(&bytes[28], kSubFormatGuidTail.data(), kSubFormatGuidTail.size()) != 0)
        {
            Fail("Unsupported WAV SubFormat GUID");
        }
        formatCode = ReadLe32(&bytes[24]);
        if (formatCode != kWavFormatTagPcm && formatCode != kFormatIeeeFloat)
        {
            Fail("Unsupported WAV SubFormat (need PCM or IEEE float): sub-format " +
                 std::to_string(formatCode) + " (PCM 1 or IEEE float 3 is supported)");
        }
    }
    format.found = true;
    format.formatCode = formatCode;
    format.channels = ReadLe16(&bytes[2]);
    format.sampleRate = ReadLe32(&bytes[4]);
    format.blockAlign = ReadLe16(&bytes[12]);
    format.bitsPerSample = ReadLe16(&bytes[14]);
}

// Checks what the chunks declared and settles the block align.
void ValidateFormat(WavFormat& format, size_t dataBytes)
{
    const std::string structure = "Unsupported WAV structure: ";
    if (!format.found)
    {
        Fail(structure + "no fmt chunk");
    }
    if (format.channels != 1 && format.channels != 2)
    {
        Fail(structure + std::to_string(format.channels) +
             " channels (mono or stereo is supported)");
    }
    if (!IsSupportedSourceRate(format.sampleRate))
    {
        Fail(structure + "a sample rate of " + SourceRateRangeText(format.sampleRate));
    }
    if (format.bitsPerSample == 0)
    {
        Fail(structure + "0 bits per sample (" + kSupportedWidths + " is supported)");
    }
    if (dataBytes == 0)
    {
        Fail(structure + "no audio data");
    }
    if (format.formatCode != kWavFormatTagPcm && format.formatCode != kFormatIeeeFloat)
    {
        Fail("Unsupported WAV encoding (need PCM or IEEE float): format tag " +
             Hex16(format.formatCode) + " (PCM 0x0001, IEEE float 0x0003, or " +
             "WAVE_FORMAT_EXTENSIBLE 0xFFFE holding either, is supported)");
    }
    if (format.bitsPerSample % 8 != 0)
    {
        Fail("Unsupported bit depth: " + std::to_string(format.bitsPerSample) + " bits (" +
             kSupportedWidths + " is supported)");
    }
    const unsigned frameBytes = format.channels * (format.bitsPerSample / 8u);
    if (format.blockAlign == 0)
    {
        format.blockAlign = static_cast<uint16_t>(frameBytes);
    }
    if (format.blockAlign < frameBytes)
    {
        Fail("Invalid block align");
    }
}

double DecodePcm8(const unsigned char* p)
{
    return (static_cast<int>(p[0]) - 128) / 128.0;
}

double DecodePcm16(const unsigned char* p)
{
    return static_cast<int16_t>(ReadLe16(p)) / 32768.0;
}

double DecodePcm24(const unsigned char* p)
{
    // Place the three bytes at the top of 32 bits so the sign comes from the third.
    const int32_t value = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                               (static_cast<uint32_t>(p[1]) << 16) |
                                               (static_cast<uint32_t>(p[2]) << 24)) >>
                          8;
    return value / 8388608.0;
}

double DecodePcm32(const unsigned char* p)
{
    return static_cast<int32_t>(ReadLe32(p)) / 2147483648.0;
}

double DecodeFloat32(const unsigned char* p)
{
    const uint32_t bits = ReadLe32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

double DecodeFloat64(const unsigned char* p)
{
    const uint64_t bits = ReadLe32(p) | (static_cast<uint64_t>(ReadLe32(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

using SampleDecoder = double (*)(const unsigned char*);
using FrameDecoder = void (*)(const WavFormat&, const unsigned char*, size_t, double*);

// One instantiation per sample decoder keeps the choice out of the per-sample loop.
template <SampleDecoder Decode>
void DecodeFrames(const WavFormat& format, const unsigned char* data, size_t frames, double* out)
{
    const size_t blockAlign = format.blockAlign;
    const size_t rightOffset = format.bitsPerSample / 8u;
    if (format.channels == 1)
    {
        for (size_t frame = 0; frame < frames; ++frame)
        {
            const double value = Decode(data + frame * blockAlign);
            out[2 * frame] = value;
            out[2 * frame + 1] = value;
        }
        return;
    }
    for (size_t frame = 0; frame < frames; ++frame)
    {
        const unsigned char* block = data + frame * blockAlign;
        out[2 * frame] = Decode(block);
        out[2 * frame + 1] = Decode(block + rightOffset);
    }
}

FrameDecoder PickFrameDecoder(const WavFormat& format)
{
    if (format.formatCode == kWavFormatTagPcm)
    {
        switch (format.bitsPerSample)
        {
        case 8:
            return DecodeFrames<DecodePcm8>;
        case 16:
            return DecodeFrames<DecodePcm16>;
        case 24:
            return DecodeFrames<DecodePcm24>;
        case 32:
            return DecodeFrames<DecodePcm32>;
        default:
            Fail("Unsupported PCM bit depth: " + std::to_string(format.bitsPerSample) +
                 " bits (8, 16, 24 or 32 bits is supported)");
        }
    }
    switch (format.bitsPerSample)
    {
    case 32:
        return DecodeFrames<DecodeFloat32>;
    case 64:
        return DecodeFrames<DecodeFloat64>;
    default:
        Fail("Unsupported float WAV bit depth: " + std::to_string(format.bitsPerSample) +
             " bits (32 or 64 bits is supported)");
    }
}

// Where the (last) data chunk's bytes lie: the walk only notes them, so that
// the samples are decoded straight from the file into the track and the file's
// bytes never take memory of the track's size.
struct DataChunk
{
    long long offset = 0;
    size_t bytes = 0; // what the file holds of it, at most its declared size
};

// Decodes whole frames a block at a time. A read that comes short (the file
// shrank, a read error) ends the track with the last whole frame that arrived.
void DecodeAll(const WavFormat& format, std::FILE* file, const DataChunk& chunk, AudioBuffer& out)
{
    // A trailing partial frame is dropped; with no whole frame there is nothing to
    // decode and the sample width is never looked at.
    const size_t frames = chunk.bytes / format.blockAlign;
    if (frames == 0)
    {
        return;
    }
    const FrameDecoder decode = PickFrameDecoder(format);
    if (fseeko(file, chunk.offset, SEEK_SET) != 0)
    {
        return;
    }
    const size_t blockFrames = std::max<size_t>(1, kReadBlockBytes / format.blockAlign);
    std::vector<unsigned char> block(blockFrames * format.blockAlign);
    out.samples.reserve(frames * 2);
    PopulateTrackMemory(out.samples.data(), frames * 2 * sizeof(double));
    out.samples.resize(frames * 2);
    size_t decoded = 0;
    while (decoded < frames)
    {
        const size_t want = std::min(blockFrames, frames - decoded);
        const size_t got = std::fread(block.data(), 1, want * format.blockAlign, file);
        const size_t whole = got / format.blockAlign;
        decode(format, block.data(), whole, out.samples.data() + 2 * decoded);
        decoded += whole;
        if (whole != want)
        {
            out.samples.resize(decoded * 2);
            break;
        }
    }
}

} // namespace

AudioBuffer ReadWavFile(const std::wstring& path)
{
    FileHandle file(std::fopen(WidePathToFs(path).c_str(), "rb"));
    struct stat info
    {
    };
    // A directory opens for reading on Linux; only a regular file is a WAV.
    if (!file || ::fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
    {
        const int cause = !file                   ? errno
                          : S_ISDIR(info.st_mode) ? EISDIR
                          : S_ISREG(info.st_mode) ? errno
                                                  : EINVAL;
        const std::error_code reason(cause, std::generic_category());
        throw std::runtime_error(MakeIoError("Cannot open input WAV", path, reason));
    }
    const long long fileSize = info.st_size;
    unsigned char header[12];
    if (fileSize < kMinFileBytes || !ReadExactly(file.get(), header, sizeof(header)) ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
    {
        Fail("Invalid WAV header");
    }

    ChunkStream stream(file.get(), fileSize, sizeof(header));
    WavFormat format;
    DataChunk data;
    uint32_t declaredDataBytes = 0; // 0: the header states no length
    while (true)
    {
        unsigned char chunkHeader[8];
        if (!stream.Read(chunkHeader, sizeof(chunkHeader)))
        {
            break;
        }
        const uint32_t chunkSize = ReadLe32(chunkHeader + 4);
        const long long remaining = stream.Remaining();
        if (std::memcmp(chunkHeader, "fmt ", 4) == 0)
        {
            ParseFmtChunk(stream, chunkSize, format);
        }
        else if (std::memcmp(chunkHeader, "data", 4) == 0)
        {
            const bool sizeTrusted =
                chunkSize != 0 && chunkSize != kUnknownDataSize && chunkSize <= remaining;
            data.offset = stream.Position();
            data.bytes = sizeTrusted ? chunkSize : static_cast<size_t>(remaining);
            stream.Skip(static_cast<long long>(data.bytes));
            declaredDataBytes = chunkSize != kUnknownDataSize ? chunkSize : 0;
        }
        else
        {
            stream.Skip(std::min<long long>(chunkSize, remaining));
        }
        if (chunkSize % 2 != 0 && !stream.Failed())
        {
            stream.SkipPadByte();
        }
        if (stream.Failed())
        {
            break;
        }
    }

    ValidateFormat(format, data.bytes);
    AudioBuffer buffer;
    buffer.sampleRate = static_cast<int>(format.sampleRate); // checked in range
    DecodeAll(format, file.get(), data, buffer);
    buffer.sourceLength = {declaredDataBytes / format.blockAlign, buffer.FrameCount()};
    return buffer;
}
