/*
 * Turns a ReferenceProfile into a little-endian byte layout behind a fixed magic, and turns such
 * bytes back into a profile. ProfileEncoder appends fixed-width integers, raw double bits,
 * one-byte flags and count-prefixed vectors and strings to a growing string. ProfileDecoder walks
 * a view of the bytes with a cursor and throws a runtime_error naming the field that runs short.
 * The stored version decides whether the tone-settings and short-term fields are present, so
 * encoding and decoding must keep the same field order and the same version tests. After decoding,
 * the spectra to match against are picked from the stored sets by the header's FFT size.
 */
#include "engine/profiles/reference_profile.h"

#include "base/atomic_file.h"
#include "base/unicode_text.h"
#include "engine/io/io_error.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace
{

// Written ahead of the version and compared first on reading; a file whose leading bytes differ is
// refused before any field is decoded.
constexpr std::string_view kMagic = "AMRPROF1";

// Versions 3 and 4 added optional fields; older files are still read.
constexpr uint32_t kFirstVersionWithToneSettings = 3; // smoothing, the two flags, source rate
constexpr uint32_t kFirstVersionWithShortTerm = 4;    // short-term loudness distribution

// Every count is stored as a u32, so a longer vector, string or set list makes Count throw rather
// than store a wrapped length.
constexpr uint64_t kMaxStoredCount = std::numeric_limits<uint32_t>::max();

constexpr size_t kU32Bytes = 4;
constexpr size_t kF64Bytes = 8;
// The smallest stored set: its header with empty vectors.
constexpr size_t kMinDynamicsSetBytes = 4 + 4;     // bandCount, empty bandRms
constexpr size_t kMinSpectrumSetBytes = 4 + 4 + 4; // fftSize, empty mid, empty side

// ---------------------------------------------------------------- writing

class ProfileEncoder
{
public:
    void Bytes(std::string_view bytes) { m_bytes.append(bytes); }

    // Four little-endian bytes; for example 0x01020304 is written as 04 03 02 01.
    void U32(uint32_t value) { Put(value, 4); }

    // The two's complement bits are stored, so -1 goes out as FF FF FF FF and I32 on the reading
    // side turns it back into -1.
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }

    // The bit pattern is stored as it is, so NaN, the infinities and -0.0 read back exactly.
    void F64(double value) { Put(std::bit_cast<uint64_t>(value), 8); }

    // Always 0 or 1 when written; the reader takes any nonzero byte as true.
    void Flag(bool value) { m_bytes.push_back(value ? 1 : 0); }

    void Count(size_t count, const char* tooLongText)
    {
        if (count > kMaxStoredCount)
        {
            throw std::runtime_error(tooLongText);
        }
        U32(static_cast<uint32_t>(count));
    }

    // Stored as its count and then each value, so three doubles take 4 + 3 x 8 = 28 bytes.
    void Vector(const std::vector<double>& values)
    {
        Count(values.size(), "Vector too long for profile format");
        for (double value : values)
        {
            F64(value);
        }
    }

    // The length is in bytes, not characters, and no terminator follows, so UTF-8 text reads back
    // byte for byte.
    void String(const std::string& text)
    {
        Count(text.size(), "String too long for profile format");
        Bytes(text);
    }

    // Moves the buffer out, so the encoder is meant to be read once, after its last field.
    std::string Take() { return std::move(m_bytes); }

private:
    // Little-endian whatever the machine's own order.
    void Put(uint64_t value, size_t byteCount)
    {
        char bytes[8];
        for (size_t i = 0; i < byteCount; ++i)
        {
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        m_bytes.append(bytes, byteCount);
    }

    std::string m_bytes;
};

// A profile that carries spectra only in midSpectrum / sideSpectrum still
// stores them, as the one set of its own FFT size.
std::vector<SpectrumSet> SpectrumSetsToStore(const ReferenceProfile& profile)
{
    if (profile.spectrumSets.empty() &&
        (!profile.midSpectrum.empty() || !profile.sideSpectrum.empty()))
    {
        return {SpectrumSet{profile.fftSize, profile.midSpectrum, profile.sideSpectrum}};
    }
    // When sets exist, only they are stored; midSpectrum and sideSpectrum are not written, and the
    // reader rebuilds them from the sets.
    return profile.spectrumSets;
}

// ---------------------------------------------------------------- reading

[[noreturn]] void ThrowUnexpectedEof(const char* what)
{
    throw std::runtime_error(std::string("Invalid profile: unexpected EOF while reading ") + what);
}

// Holds a view, not a copy: the bytes it was given must outlive it, and so must the pointers Take
// returns.
class ProfileDecoder
{
public:
    explicit ProfileDecoder(std::string_view bytes) : m_bytes(bytes) {}

    // Cannot wrap below zero, because Take moves the position only after checking the count
    // against what is left.
    size_t Remaining() const { return m_bytes.size() - m_position; }

    uint32_t U32() { return ReadU32("u32"); }

    int32_t I32() { return static_cast<int32_t>(ReadU32("i32")); }

    double F64()
    {
        const unsigned char* data = Take(kF64Bytes, "f64");
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
        {
            bits |= static_cast<uint64_t>(data[i]) << (8 * i);
        }
        return std::bit_cast<double>(bits);
    }

    bool Flag() { return *Take(1, "bool") != 0; }

    std::vector<double> Vector()
    {
        const uint32_t count = U32();
        // Compared by division so that count x 8 cannot overflow; a count of 1000 with 80 bytes
        // left throws here instead of allocating 8000 bytes first.
        if (count > Remaining() / kF64Bytes)
        {
            ThrowUnexpectedEof("vector");
        }
        std::vector<double> values(count);
        for (double& value : values)
        {
            value = F64();
        }
        return values;
    }

    std::string String()
    {
        const uint32_t length = U32();
        // A length past the end fails here, before any string is built.
        if (length > Remaining())
        {
            ThrowUnexpectedEof("string");
        }
        const char* data = reinterpret_cast<const char*>(Take(length, "string"));
        return std::string(data, length);
    }

    // Room for a stored list of `count` elements of at least `minBytes` each,
    // never more than the bytes left could hold: the elements are read one by
    // one, so a lying count fails with the text of the field that runs short.
    template <typename T>
    void ReserveFor(std::vector<T>& list, uint32_t count, size_t minBytes) const
    {
        // For example, a count of four billion dynamics sets with 100 bytes left reserves room for
        // only 12.
        list.reserve(std::min<size_t>(count, Remaining() / minBytes));
    }

private:
    uint32_t ReadU32(const char* what)
    {
        const unsigned char* data = Take(kU32Bytes, what);
        return static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
               (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    }

    const unsigned char* Take(size_t count, const char* what)
    {
        if (count > Remaining())
        {
            ThrowUnexpectedEof(what);
        }
        const auto* data = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_position);
        m_position += count;
        return data;
    }

    std::string_view m_bytes;
    size_t m_position = 0;
};

// The header names the FFT size the runs match against; a file whose sets
// lack that size falls back to its first set.
void SelectTargetSpectra(ReferenceProfile& profile)
{
    // With no stored sets, midSpectrum and sideSpectrum stay as the default-constructed profile
    // holds them.
    if (profile.spectrumSets.empty())
    {
        return;
    }
    const auto match =
        std::find_if(profile.spectrumSets.begin(), profile.spectrumSets.end(),
                     [&](const SpectrumSet& set) { return set.fftSize == profile.fftSize; });
    const SpectrumSet& target =
        match != profile.spectrumSets.end() ? *match : profile.spectrumSets.front();
    // The header's size is replaced by that of the chosen set, so header and spectra agree: a
    // header of 4096 with sets of 2048 and 1024 becomes 2048.
    profile.fftSize = target.fftSize;
    profile.midSpectrum = target.mid;
    profile.sideSpectrum = target.side;
}

} // namespace

std::string EncodeReferenceProfile(const ReferenceProfile& profile)
{
    // The layout follows the version the profile carries, so a profile giving version 2 is written
    // without the fields of versions 3 and 4.
    const bool hasToneSettings = profile.version >= kFirstVersionWithToneSettings;
    const bool hasShortTerm = profile.version >= kFirstVersionWithShortTerm;

    ProfileEncoder out;
    out.Bytes(kMagic);
    out.U32(profile.version);
    out.I32(profile.sampleRate);
    out.I32(profile.fftSize);
    out.I32(profile.linLogOversampling);
    out.F64(profile.toneReserved);
    if (hasToneSettings)
    {
        out.I32(profile.smoothingOctaveDenominator);
        out.Flag(profile.psychoacoustic);
        out.Flag(profile.adaptiveStrength);
    }
    out.F64(profile.maxPieceSeconds);
    out.F64(profile.peakCeiling);
    out.F64(profile.floor);
    out.F64(profile.referenceMatchRms);
    out.F64(profile.finalAmplitudeCoefficient);
    out.F64(profile.truePeak);
    out.Flag(profile.hasIntegratedLufs);
    out.F64(profile.integratedLufs);
    if (hasShortTerm)
    {
        out.Flag(profile.hasShortTermDistribution);
        for (double percentile : profile.shortTermLufsPercentiles)
        {
            out.F64(percentile);
        }
        out.F64(profile.loudnessRange);
    }
    for (double percentile : profile.pieceRmsPercentiles)
    {
        out.F64(percentile);
    }
    out.I32(profile.dynamicsBandCount);

    // Each dynamics set is written as its band count and then its RMS vector, matching the
    // decoding order.
    out.Count(profile.dynamicsSets.size(), "Too many dynamics sets for profile format");
    for (const DynamicsSet& set : profile.dynamicsSets)
    {
        out.I32(set.bandCount);
        out.Vector(set.bandRms);
    }

    const std::vector<SpectrumSet> spectrumSets = SpectrumSetsToStore(profile);
    out.Count(spectrumSets.size(), "Too many spectrum sets for profile format");
    for (const SpectrumSet& set : spectrumSets)
    {
        out.I32(set.fftSize);
        out.Vector(set.mid);
        out.Vector(set.side);
    }

    out.String(profile.name);
    out.String(profile.description);
    out.String(profile.createdAt);
    out.String(profile.sourcePath);
    out.String(profile.sourceFileName);
    if (hasToneSettings)
    {
        out.I32(profile.sourceSampleRate);
    }
    return out.Take();
}

ReferenceProfile DecodeReferenceProfile(std::string_view bytes)
{
    // Input shorter than the magic, or starting with other bytes, is refused before the decoder is
    // built.
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
    {
        throw std::runtime_error("Invalid reference profile header");
    }
    // The decoder sees only the bytes after the magic, so its first read is the version.
    ProfileDecoder in(bytes.substr(kMagic.size()));
    ReferenceProfile profile;
    // Any version number is accepted; it only decides which optional fields are read.
    profile.version = in.U32();
    const bool hasToneSettings = profile.version >= kFirstVersionWithToneSettings;
    const bool hasShortTerm = profile.version >= kFirstVersionWithShortTerm;

    profile.sampleRate = in.I32();
    profile.fftSize = in.I32();
    profile.linLogOversampling = in.I32();
    profile.toneReserved = in.F64();
    if (hasToneSettings)
    {
        profile.smoothingOctaveDenominator = in.I32();
        profile.psychoacoustic = in.Flag();
        profile.adaptiveStrength = in.Flag();
    }
    profile.maxPieceSeconds = in.F64();
    profile.peakCeiling = in.F64();
    profile.floor = in.F64();
    profile.referenceMatchRms = in.F64();
    profile.finalAmplitudeCoefficient = in.F64();
    profile.truePeak = in.F64();
    profile.hasIntegratedLufs = in.Flag();
    profile.integratedLufs = in.F64();
    if (hasShortTerm)
    {
        profile.hasShortTermDistribution = in.Flag();
        for (double& percentile : profile.shortTermLufsPercentiles)
        {
            percentile = in.F64();
        }
        profile.loudnessRange = in.F64();
    }
    for (double& percentile : profile.pieceRmsPercentiles)
    {
        percentile = in.F64();
    }
    profile.dynamicsBandCount = in.I32();

    const uint32_t dynamicsSetCount = in.U32();
    in.ReserveFor(profile.dynamicsSets, dynamicsSetCount, kMinDynamicsSetBytes);
    for (uint32_t i = 0; i < dynamicsSetCount; ++i)
    {
        DynamicsSet set;
        set.bandCount = in.I32();
        set.bandRms = in.Vector();
        profile.dynamicsSets.push_back(std::move(set));
    }

    const uint32_t spectrumSetCount = in.U32();
    in.ReserveFor(profile.spectrumSets, spectrumSetCount, kMinSpectrumSetBytes);
    for (uint32_t i = 0; i < spectrumSetCount; ++i)
    {
        SpectrumSet set;
        set.fftSize = in.I32();
        set.mid = in.Vector();
        set.side = in.Vector();
        profile.spectrumSets.push_back(std::move(set));
    }

    profile.name = in.String();
    profile.description = in.String();
    profile.createdAt = in.String();
    profile.sourcePath = in.String();
    profile.sourceFileName = in.String();
    // Files before version 3 store no source rate, so it is taken to be the profile's own sample
    // rate.
    profile.sourceSampleRate = hasToneSettings ? in.I32() : profile.sampleRate;

    // Bytes left over after the last string are not checked and are ignored.
    SelectTargetSpectra(profile);
    return profile;
}

void WriteReferenceProfile(const std::wstring& path, const ReferenceProfile& profile)
{
    // Encoding first: a profile the format cannot hold never touches the file.
    WriteReferenceProfileBytes(path, EncodeReferenceProfile(profile));
}

// Writes bytes that are already encoded; WriteReferenceProfile goes through here after encoding
// succeeds.
void WriteReferenceProfileBytes(const std::wstring& path, std::string_view bytes)
{
    const std::filesystem::path target = WidePathToFs(path);
    std::error_code error;
    // The error_code form does not throw; a failing status query counts as not a directory, and
    // the open below then reports its own error.
    if (std::filesystem::is_directory(target, error))
    {
        throw std::runtime_error(MakeIoError("Cannot open profile for writing", path,
                                             std::make_error_code(std::errc::is_a_directory)));
    }
    AtomicFile file(target);
    if (!file.IsOpen())
    {
        throw std::runtime_error(
            MakeIoError("Cannot open profile for writing", path, file.Error()));
    }
    // A folder that could not be flushed after the rename leaves the new
    // profile in place: it is saved, as far as anyone reading it can tell.
    if (!file.Write(bytes.data(), bytes.size()) || !(file.Commit() || file.TargetReplaced()))
    {
        // A failed write or a commit that did not replace the target is reported with the file's
        // own error.
        throw std::runtime_error(MakeIoError("Failed while writing profile", path, file.Error()));
    }
}

ReferenceProfile ReadReferenceProfile(const std::wstring& path)
{
    const std::filesystem::path source = WidePathToFs(path);
    std::error_code error;
    // A directory opens as a stream on Linux but cannot be read.
    std::ifstream stream(source, std::ios::binary);
    // A failed open and a directory path give the same message; the is_directory check does not
    // throw.
    if (!stream.is_open() || std::filesystem::is_directory(source, error))
    {
        throw std::runtime_error("Cannot open profile for reading");
    }
    std::string bytes;
    // The file is read in 64 KiB chunks until end of file; its size is not queried first.
    constexpr size_t kChunkBytes = 64 * 1024;
    std::string chunk(kChunkBytes, '\0');
    // The last, partial chunk sets failbit on read, but gcount is still above zero, so its bytes
    // are appended before the loop ends.
    while (stream.read(chunk.data(), kChunkBytes) || stream.gcount() > 0)
    {
        bytes.append(chunk.data(), static_cast<size_t>(stream.gcount()));
    }
    // End of file sets only eof and fail; bad marks a real read error, which is reported like a
    // failed open.
    if (stream.bad())
    {
        throw std::runtime_error("Cannot open profile for reading");
    }
    // Decoding runs while bytes is alive, so the decoder's view of it stays valid.
    return DecodeReferenceProfile(bytes);
}
