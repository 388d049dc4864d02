#include "engine/io/stated_sample_rate.h"

#include <array>
#include <cstring>
#include <span>

namespace
{

// "fLaC", then the first metadata block's header, which must be STREAMINFO's
// (type 0); the rate's 20 bits follow the block's 10 bytes of block and frame
// sizes.
constexpr size_t kFlacRateOffset = 18;
constexpr size_t kFlacRateEnd = kFlacRateOffset + 3;
constexpr unsigned char kFlacBlockTypeMask = 0x7F;

constexpr size_t kOggPageHeaderBytes = 27; // its last byte counts the lacing values
// The packet type, "vorbis", the version and the channel count come first.
constexpr unsigned char kVorbisIdentification[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
constexpr size_t kVorbisRateOffset = 12;
constexpr size_t kVorbisRateEnd = kVorbisRateOffset + 4;
// Then three bitrates, then the block sizes' byte.
constexpr size_t kVorbisBlockSizesOffset = 28;
constexpr size_t kVorbisBlockSizesEnd = kVorbisBlockSizesOffset + 1;
// Blocks hold 64 to 8192 samples.
constexpr int kVorbisLeastBlockExponent = 6;
constexpr int kVorbisMostBlockExponent = 13;
constexpr size_t kPageStartBytes = kOggPageHeaderBytes + 255 + kVorbisBlockSizesEnd;

std::optional<int64_t> FlacRate(const unsigned char* bytes, size_t count)
{
    if (count < kFlacRateEnd || std::memcmp(bytes, "fLaC", 4) != 0 ||
        (bytes[4] & kFlacBlockTypeMask) != 0)
    {
        return std::nullopt;
    }
    const unsigned char* rate = bytes + kFlacRateOffset;
    return (int64_t{rate[0]} << 12) | (int64_t{rate[1]} << 4) | (rate[2] >> 4);
}

// The Vorbis identification packet on the Ogg page that `bytes` opens, when
// `count` holds at least its first `needed` bytes; null otherwise.
const unsigned char* VorbisIdentification(const unsigned char* bytes, size_t count, size_t needed)
{
    if (count < kOggPageHeaderBytes || std::memcmp(bytes, "OggS", 4) != 0)
    {
        return nullptr;
    }
    const size_t packet = kOggPageHeaderBytes + bytes[kOggPageHeaderBytes - 1];
    if (count < packet + needed ||
        std::memcmp(bytes + packet, kVorbisIdentification, sizeof(kVorbisIdentification)) != 0)
    {
        return nullptr;
    }
    return bytes + packet;
}

std::optional<int64_t> VorbisRate(const unsigned char* bytes, size_t count)
{
    const unsigned char* packet = VorbisIdentification(bytes, count, kVorbisRateEnd);
    if (packet == nullptr)
    {
        return std::nullopt;
    }
    const unsigned char* rate = packet + kVorbisRateOffset;
    return int64_t{rate[0]} | (int64_t{rate[1]} << 8) | (int64_t{rate[2]} << 16) |
           (int64_t{rate[3]} << 24);
}

// The bytes of a page header with all its lacing values and the start of the
// packet behind it, from offset; how many the file holds.
size_t ReadPageStart(std::FILE* file, int64_t offset,
                     std::span<unsigned char, kPageStartBytes> bytes)
{
    if (fseeko(file, offset, SEEK_SET) != 0)
    {
        return 0;
    }
    return std::fread(bytes.data(), 1, bytes.size(), file);
}

} // namespace

std::optional<int64_t> StatedSampleRate(std::FILE* file, int64_t offset)
{
    std::array<unsigned char, kPageStartBytes> bytes{};
    const size_t count = ReadPageStart(file, offset, bytes);
    if (const std::optional<int64_t> rate = FlacRate(bytes.data(), count))
    {
        return rate;
    }
    return VorbisRate(bytes.data(), count);
}

std::optional<int64_t> StatedVorbisLongestBlock(std::FILE* file, int64_t offset)
{
    std::array<unsigned char, kPageStartBytes> bytes{};
    const size_t count = ReadPageStart(file, offset, bytes);
    const unsigned char* packet = VorbisIdentification(bytes.data(), count, kVorbisBlockSizesEnd);
    if (packet == nullptr)
    {
        return std::nullopt;
    }
    // Two exponents of two: the short block's in the low four bits, the
    // long block's in the high four.
    const int longExponent = packet[kVorbisBlockSizesOffset] >> 4;
    if (longExponent < kVorbisLeastBlockExponent || longExponent > kVorbisMostBlockExponent)
    {
        return std::nullopt;
    }
    return int64_t{1} << longExponent;
}
