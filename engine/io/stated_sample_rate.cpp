#include "engine/io/stated_sample_rate.h"

#include <cstring>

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

std::optional<int64_t> VorbisRate(const unsigned char* bytes, size_t count)
{
    if (count < kOggPageHeaderBytes || std::memcmp(bytes, "OggS", 4) != 0)
    {
        return std::nullopt;
    }
    const size_t packet = kOggPageHeaderBytes + bytes[kOggPageHeaderBytes - 1];
    if (count < packet + kVorbisRateEnd ||
        std::memcmp(bytes + packet, kVorbisIdentification, sizeof(kVorbisIdentification)) != 0)
    {
        return std::nullopt;
    }
    const unsigned char* rate = bytes + packet + kVorbisRateOffset;
    return int64_t{rate[0]} | (int64_t{rate[1]} << 8) | (int64_t{rate[2]} << 16) |
           (int64_t{rate[3]} << 24);
}

} // namespace

std::optional<int64_t> StatedSampleRate(std::FILE* file, int64_t offset)
{
    // Enough for an Ogg page header with all its lacing values and the start
    // of the packet behind it.
    unsigned char bytes[kOggPageHeaderBytes + 255 + kVorbisRateEnd];
    if (fseeko(file, offset, SEEK_SET) != 0)
    {
        return std::nullopt;
    }
    const size_t count = std::fread(bytes, 1, sizeof(bytes), file);
    if (const std::optional<int64_t> rate = FlacRate(bytes, count))
    {
        return rate;
    }
    return VorbisRate(bytes, count);
}
