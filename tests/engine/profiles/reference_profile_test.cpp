/*
 * Tests the reference-profile binary format by encoding profiles to bytes, decoding them back, and
 * writing and reading them through files in a temporary folder. Two builders give a profile with
 * every field set and a small one whose byte layout SmallProfileLayout lists field by field. The
 * truncation and corrupt-count tests walk that layout to find each field's offset. From that they
 * predict the exact error text a short or damaged file must give. Other tests cover
 * version-dependent fields, the choice of target spectra, header checks, path errors and
 * whole-file replacement on rewrite.
 */
#include "engine/profiles/reference_profile.h"

#include "base/unicode_text.h"

#include "tests/support/temp_dir.h"
#include "tests/support/write_failure.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace
{

// Every field away from its default, numbers chosen to have no short binary
// form, texts with multi-byte UTF-8.
ReferenceProfile MakeFullProfile()
{
    ReferenceProfile p;
    p.version = 6;
    p.sampleRate = 48000;
    p.fftSize = 4096;
    p.linLogOversampling = 4;
    p.toneReserved = 0.0375 + 1e-17;
    p.smoothingOctaveDenominator = 12;
    p.psychoacoustic = true;
    p.adaptiveStrength = true;
    p.maxPieceSeconds = 14.5;
    p.peakCeiling = 0.998138427734375;
    p.floor = 1.25e-7;
    p.referenceMatchRms = 0.1234567890123;
    p.finalAmplitudeCoefficient = 1.0 / 3.0;
    p.truePeak = 0.891250938;
    p.hasIntegratedLufs = true;
    p.integratedLufs = -9.87654321;
    p.hasShortTermDistribution = true;
    const double shortTerm[] = {-13.1, -11.2, -10.3, -9.4, -8.5};
    // The array has five values, so it relies on shortTermLufsPercentiles holding five doubles,
    // which matches kShortTermBytes.
    std::memcpy(p.shortTermLufsPercentiles, shortTerm, sizeof shortTerm);
    p.loudnessRange = 5.4321;
    const double pieces[] = {0.071, 0.102, 0.143, 0.184, 0.235};
    std::memcpy(p.pieceRmsPercentiles, pieces, sizeof pieces);
    // Each dynamics set below pairs a band count with exactly that many values, from 1 up to 6, so
    // sets of differing sizes must round-trip.
    p.dynamicsBandCount = 3;
    p.dynamicsSets = {
        {1, {0.2}}, {3, {0.21, 0.19, 0.17}}, {6, {0.31, 0.29, 0.27, 0.25, 0.23, 1e-300}}};
    // 2049 and 1025 are fftSize / 2 + 1 for 4096 and 2048.
    SpectrumSet large{4096, std::vector<double>(2049), std::vector<double>(2049)};
    SpectrumSet small{2048, std::vector<double>(1025), std::vector<double>(1025)};
    for (size_t i = 0; i < large.mid.size(); ++i)
    {
        large.mid[i] = -std::sqrt(double(i)) - 0.1;
        large.side[i] = -std::sqrt(double(i)) - 3.3;
    }
    for (size_t i = 0; i < small.mid.size(); ++i)
    {
        small.mid[i] = std::sin(double(i)) * 7.0;
        small.side[i] = std::cos(double(i)) * 5.0;
    }
    p.spectrumSets = {large, small};
    // The target spectra repeat the set whose size equals fftSize, which is what decoding picks,
    // so the read profile compares equal.
    p.midSpectrum = large.mid;
    p.sideSpectrum = large.side;
    p.name = "Réference Ω Master";
    p.description = "Warm, wide — 日本語 and emoji \U0001F3B5";
    p.createdAt = "2026-12-10T13:14:15Z";
    p.sourcePath = "/home/user/Music/Für Elise.wav";
    p.sourceFileName = "Für Elise.wav";
    p.sourceSampleRate = 44100;
    return p;
}

std::wstring WideProfilePath(const std::filesystem::path& path)
{
    return path.wstring();
}

// Returns the runtime_error text thrown while decoding, or "(decoded)" when decoding succeeds;
// other exception types pass through to the test.
std::string DecodeErrorText(const std::string& bytes)
{
    try
    {
        DecodeReferenceProfile(bytes);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(decoded)";
}

// Takes the bytes by value and returns a copy with value stored little-endian at offset, low byte
// first; offset + 4 must not exceed the size.
std::string PutU32(std::string bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Byte sizes of a version-6 profile without lists and with empty texts, and
// what versions 2 and 3 leave out.
constexpr size_t kBareV6Bytes = 220;
// Presence flag, five f64 percentiles and the f64 loudness range: 1 + 40 + 8 = 49 bytes.
constexpr size_t kShortTermBytes = 1 + 5 * 8 + 8;
constexpr size_t kToneSettingsBytes = 4 + 1 + 1 + 4; // smoothing, two flags, source rate
// Magic 8, version 4, sample rate 4, FFT size 4, oversampling 4, tone reserve 8 and smoothing 4
// give 36, the offset of the first flag byte.
constexpr size_t kPsychoacousticFlagOffset = 8 + 4 + 4 + 4 + 4 + 8 + 4;

// A profile with one short list of every kind, so that its byte layout can
// be spelled out field by field.
ReferenceProfile MakeSmallProfile()
{
    ReferenceProfile p;
    p.fftSize = 4;
    p.dynamicsSets = {{2, {0.5, 0.25}}};
    // The mid list holds one value and the side list two, neither fftSize / 2 + 1, so each list's
    // length is stored and read on its own.
    p.spectrumSets = {{4, {1.0}, {2.0, 3.0}}};
    p.midSpectrum = p.spectrumSets[0].mid;
    p.sideSpectrum = p.spectrumSets[0].side;
    p.name = "n";
    p.description = "dé";
    p.sourcePath = "p";
    p.sourceFileName = "f";
    return p;
}

// One run of bytes in the encoded small profile, in file order after the 8-byte magic.
struct Field
{
    // Width of the field in the file.
    size_t bytes;
    const char* kind;                    // the word of the EOF text when the field is cut off
    const char* count = nullptr;         // names a stored count
    const char* hugeCountKind = nullptr; // the EOF word a count past the file's end gives
};

std::vector<Field> SmallProfileLayout()
{
    // Version, sample rate, FFT size, oversampling, tone reserve, smoothing and the two tone
    // flags, in that order.
    std::vector<Field> layout = {{4, "u32"}, {4, "i32"}, {4, "i32"},  {4, "i32"},
                                 {8, "f64"}, {4, "i32"}, {1, "bool"}, {1, "bool"}};
    for (int i = 0; i < 6; ++i)
    {
        layout.push_back({8, "f64"}); // maxPieceSeconds .. truePeak
    }
    // The integrated-loudness flag and value follow, then the short-term flag.
    layout.push_back({1, "bool"});
    layout.push_back({8, "f64"});
    layout.push_back({1, "bool"});
    for (int i = 0; i < 11; ++i)
    {
        layout.push_back({8, "f64"}); // short-term percentiles, range, piece percentiles
    }
    // clang-format off
    layout.insert(layout.end(), {
        {4, "i32"},
        {4, "u32", "dynamics sets"},
        {4, "i32"},
        {4, "u32", "band values", "vector"},
        {16, "vector"},
        {4, "u32", "spectrum sets"},
        {4, "i32"},
        {4, "u32", "mid values", "vector"},
        {8, "vector"},
        {4, "u32", "side values", "vector"},
        {16, "vector"},
        {4, "u32", "name length", "string"},
        {1, "string"},
        {4, "u32"},
        {3, "string"},
        {4, "u32"}, // createdAt is empty: no bytes follow
        {4, "u32"},
        {1, "string"},
        {4, "u32"},
        {1, "string"},
        {4, "i32"},
    });
    // clang-format on
    return layout;
}

// Decoding checks these first bytes before any field; any cut inside them gives kHeaderText rather
// than an EOF text.
constexpr size_t kMagicBytes = 8;
constexpr const char* kHeaderText = "Invalid reference profile header";
constexpr const char* kEofText = "Invalid profile: unexpected EOF while reading ";

} // namespace

// The path holds non-ASCII characters so that the wide-path open is exercised as well as the data.
TEST(ReferenceProfileTest, FullProfileRoundTripsBitForBit)
{
    TempDir dir;
    const std::wstring path = WideProfilePath(dir.Path()) + L"/Réference Ω.prs";
    const ReferenceProfile original = MakeFullProfile();

    WriteReferenceProfile(path, original);
    const ReferenceProfile read = ReadReferenceProfile(path);
    EXPECT_EQ(read, original) << "a written profile did not read back unchanged";

    const std::wstring again = WideProfilePath(dir.Path()) + L"/again.prs";
    // Writing the read-back profile must give the same bytes, so nothing is lost or normalised on
    // the way through.
    WriteReferenceProfile(again, read);
    EXPECT_EQ(ReadFileBytes(WidePathToFs(again)), ReadFileBytes(WidePathToFs(path)))
        << "writing the read profile again changed its bytes";
}

TEST(ReferenceProfileTest, NonFiniteNumbersAreStoredAsTheyAre)
{
    ReferenceProfile p = MakeSmallProfile();
    // A NaN whose payload bits must survive, so encoding has to copy the raw 64 bits rather than
    // go through an arithmetic conversion.
    const double payloadNan = std::bit_cast<double>(0x7FF8000000001234ull);
    p.floor = payloadNan;
    p.truePeak = std::numeric_limits<double>::infinity();
    // These values reach sideSpectrum on decode because fftSize 4 matches the set's size.
    p.spectrumSets[0].side = {-std::numeric_limits<double>::infinity(), -0.0};

    const ReferenceProfile read = DecodeReferenceProfile(EncodeReferenceProfile(p));
    EXPECT_EQ(std::bit_cast<uint64_t>(read.floor), 0x7FF8000000001234ull);
    EXPECT_EQ(read.truePeak, std::numeric_limits<double>::infinity());
    ASSERT_EQ(read.sideSpectrum.size(), 2u);
    EXPECT_EQ(read.sideSpectrum[0], -std::numeric_limits<double>::infinity());
    // -0.0 == 0.0 compares true, so only the sign bit shows whether it survived.
    EXPECT_TRUE(std::signbit(read.sideSpectrum[1])) << "-0.0 lost its sign";
}

// Versions below 3 lack the smoothing, flags and source rate; versions below 4 also lack the
// short-term block.
TEST(ReferenceProfileTest, VersionDecidesWhichOptionalFieldsAreStored)
{
    struct Case
    {
        uint32_t version;
        size_t bytes;
        bool toneSettings;
        bool shortTerm;
    };
    const Case cases[] = {
        {0, kBareV6Bytes - kShortTermBytes - kToneSettingsBytes, false, false},
        {2, kBareV6Bytes - kShortTermBytes - kToneSettingsBytes, false, false},
        {3, kBareV6Bytes - kShortTermBytes, true, false},
        {4, kBareV6Bytes, true, true},
        {6, kBareV6Bytes, true, true},
        {0xFFFFFFFFu, kBareV6Bytes, true, true}, // compared unsigned
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("version " + std::to_string(c.version));
        ReferenceProfile p;
        p.version = c.version;
        p.sampleRate = 44100;
        p.smoothingOctaveDenominator = 3;
        p.psychoacoustic = true;
        p.adaptiveStrength = true;
        p.hasShortTermDistribution = true;
        p.shortTermLufsPercentiles[2] = -10.0;
        p.loudnessRange = 7.0;
        p.sourceSampleRate = 96000;

        const std::string bytes = EncodeReferenceProfile(p);
        EXPECT_EQ(bytes.size(), c.bytes);
        const ReferenceProfile read = DecodeReferenceProfile(bytes);
        EXPECT_EQ(read.version, c.version);
        // 6 is what decoding supplies for files too old to store the denominator.
        EXPECT_EQ(read.smoothingOctaveDenominator, c.toneSettings ? 3 : 6);
        EXPECT_EQ(read.psychoacoustic, c.toneSettings);
        EXPECT_EQ(read.adaptiveStrength, c.toneSettings);
        EXPECT_EQ(read.sourceSampleRate, c.toneSettings ? 96000 : 44100)
            << "an old file's source rate is its sample rate";
        EXPECT_EQ(read.hasShortTermDistribution, c.shortTerm);
        EXPECT_EQ(read.shortTermLufsPercentiles[2], c.shortTerm ? -10.0 : 0.0);
        EXPECT_EQ(read.loudnessRange, c.shortTerm ? 7.0 : 0.0);
    }
}

// With no sets, decoding stores bare mid/side spectra as one set of the header's FFT size;
// otherwise it picks its target spectra from the stored sets.
TEST(ReferenceProfileTest, TargetSpectraFollowTheHeaderFftSize)
{
    const std::vector<double> a = {1.0, 2.0};
    const std::vector<double> b = {3.0, 4.0, 5.0};

    ReferenceProfile onlyTarget;
    onlyTarget.fftSize = 2;
    onlyTarget.midSpectrum = a;
    onlyTarget.sideSpectrum = b;
    ReferenceProfile read = DecodeReferenceProfile(EncodeReferenceProfile(onlyTarget));
    ASSERT_EQ(read.spectrumSets.size(), 1u) << "bare target spectra were not stored as a set";
    EXPECT_EQ(read.spectrumSets[0], (SpectrumSet{2, a, b}));
    EXPECT_EQ(read.midSpectrum, a);

    ReferenceProfile none;
    none.fftSize = 4096;
    const std::string noneBytes = EncodeReferenceProfile(none);
    // 220 bytes is the bare size, so both the dynamics-set count and the spectrum-set count are
    // written as 0 and no separate target-spectrum lists are stored.
    EXPECT_EQ(noneBytes.size(), kBareV6Bytes) << "an empty profile stores set counts of 0";
    read = DecodeReferenceProfile(noneBytes);
    EXPECT_TRUE(read.spectrumSets.empty());
    EXPECT_TRUE(read.midSpectrum.empty());
    EXPECT_EQ(read.fftSize, 4096);

    ReferenceProfile twoSets;
    twoSets.spectrumSets = {{2048, a, a}, {4096, b, b}};
    twoSets.fftSize = 4096;
    read = DecodeReferenceProfile(EncodeReferenceProfile(twoSets));
    EXPECT_EQ(read.fftSize, 4096);
    EXPECT_EQ(read.midSpectrum, b) << "the set of the header's FFT size gives the spectra";

    // 8192 matches neither set, so decoding takes the first set, 2048, and rewrites fftSize to it;
    // the sets themselves still round-trip unchanged.
    twoSets.fftSize = 8192;
    read = DecodeReferenceProfile(EncodeReferenceProfile(twoSets));
    EXPECT_EQ(read.fftSize, 2048) << "without a matching set the first set decides";
    EXPECT_EQ(read.midSpectrum, a);
    EXPECT_EQ(read.sideSpectrum, a);
    EXPECT_EQ(read.spectrumSets, twoSets.spectrumSets);
}

TEST(ReferenceProfileTest, AnyNonZeroFlagByteReadsTrueAndIsWrittenAsOne)
{
    ReferenceProfile p;
    std::string bytes = EncodeReferenceProfile(p);
    // Offset 36 is the psychoacoustic flag in a default version-6 profile, the first byte after
    // the smoothing denominator.
    bytes[kPsychoacousticFlagOffset] = 7;
    const ReferenceProfile read = DecodeReferenceProfile(bytes);
    EXPECT_TRUE(read.psychoacoustic);
    EXPECT_EQ(EncodeReferenceProfile(read)[kPsychoacousticFlagOffset], 1);
}

TEST(ReferenceProfileTest, BytesAfterTheLastFieldAreIgnored)
{
    const ReferenceProfile p = MakeSmallProfile();
    // Decoding stops after the last field, so the appended text neither fails nor changes the
    // result.
    EXPECT_EQ(DecodeReferenceProfile(EncodeReferenceProfile(p) + "trailing"),
              DecodeReferenceProfile(EncodeReferenceProfile(p)));
}

TEST(ReferenceProfileTest, WrongOrShortHeaderIsRefused)
{
    const std::string valid = EncodeReferenceProfile(ReferenceProfile());
    // Empty input, seven bytes, a wrong eighth byte, lowercase magic and an all-zero file of full
    // size must all fail on the header alone.
    for (const std::string& bytes :
         {std::string(), std::string("AMRPROF"), "AMRPROF2" + valid.substr(8),
          "amrprof1" + valid.substr(8), std::string(valid.size(), '\0')})
    {
        EXPECT_EQ(DecodeErrorText(bytes), kHeaderText) << "input of " << bytes.size() << " bytes";
    }
}

TEST(ReferenceProfileTest, EveryTruncationNamesTheFieldThatWasCutOff)
{
    const std::string full = EncodeReferenceProfile(MakeSmallProfile());
    const std::vector<Field> layout = SmallProfileLayout();

    size_t end = kMagicBytes;
    // kindAt maps each byte offset to the kind of field that holds it; the 8 magic bytes stay null
    // because they give the header text.
    std::vector<const char*> kindAt(kMagicBytes, nullptr);
    for (const Field& field : layout)
    {
        kindAt.insert(kindAt.end(), field.bytes, field.kind);
        end += field.bytes;
    }
    // If the builders or the format change, this check fails first and points to the layout rather
    // than to every cut.
    ASSERT_EQ(end, full.size()) << "the layout of the test does not match the file";

    for (size_t length = 0; length < full.size(); ++length)
    {
        // A cut at length L stops inside the field holding byte L; e.g. length 8 stops in the
        // version field, so the text ends in "u32".
        const std::string expected = length < kMagicBytes ? std::string(kHeaderText)
                                                          : kEofText + std::string(kindAt[length]);
        EXPECT_EQ(DecodeErrorText(full.substr(0, length)), expected)
            << "cut after " << length << " bytes";
    }
    EXPECT_NO_THROW(DecodeReferenceProfile(full));
}

// A naive reader would size each list from the count before reading it: 32 GB
// for a vector, 128 GB for a set list. These cases would then fail with
// bad_alloc or run out of memory instead of naming the short field.
TEST(ReferenceProfileTest, CorruptCountsFailCleanlyWithoutHugeAllocations)
{
    const std::string full = EncodeReferenceProfile(MakeSmallProfile());
    size_t offset = kMagicBytes;
    for (const Field& field : SmallProfileLayout())
    {
        if (field.count != nullptr)
        {
            // Small counts may decode or end early; 0x7FFFFFFF and 0xFFFFFFFF must fail at once on
            // the short field rather than try to reserve room for them.
            for (uint32_t count : {0u, 1u, 3u, 0x7FFFFFFFu, 0xFFFFFFFFu})
            {
                SCOPED_TRACE(std::string(field.count) + " = " + std::to_string(count));
                const std::string text = DecodeErrorText(PutU32(full, offset, count));
                // rfind at position 0 tests that the text starts with the EOF prefix.
                const bool clean = text == "(decoded)" || text.rfind(kEofText, 0) == 0;
                EXPECT_TRUE(clean) << text;
                // Fields with no hugeCountKind, such as the set counts, are held only to failing
                // cleanly, since what a huge set count runs into depends on the bytes that follow.
                if (count >= 0x7FFFFFFFu && field.hugeCountKind != nullptr)
                {
                    EXPECT_EQ(text, kEofText + std::string(field.hugeCountKind));
                }
            }
        }
        // Offsets advance through every field, not just counts, so each PutU32 lands on its count.
        offset += field.bytes;
    }
}

TEST(ReferenceProfileTest, UnreadableOrUnwritablePathsGiveTheirTexts)
{
    TempDir dir;
    const std::wstring folder = WideProfilePath(dir.Path());
    const ReferenceProfile p = MakeSmallProfile();

    auto readText = [](const std::wstring& path)
    {
        try
        {
            ReadReferenceProfile(path);
        }
        catch (const std::runtime_error& error)
        {
            return std::string(error.what());
        }
        return std::string("(read)");
    };
    auto writeText = [&](const std::wstring& path)
    {
        try
        {
            WriteReferenceProfile(path, p);
        }
        catch (const std::runtime_error& error)
        {
            return std::string(error.what());
        }
        return std::string("(written)");
    };

    EXPECT_EQ(readText(folder + L"/missing.prs"), "Cannot open profile for reading");
    // Opening a folder for reading gives the same text as a missing file, with no system reason
    // added.
    EXPECT_EQ(readText(folder), "Cannot open profile for reading");
    // A failed write names the file and the system's reason after its text.
    EXPECT_EQ(writeText(folder), "Cannot open profile for writing: " + WideToUtf8(folder) + ": " +
                                     std::make_error_code(std::errc::is_a_directory).message());
    const std::wstring inMissingFolder = folder + L"/no such folder/a.prs";
    EXPECT_EQ(writeText(inMissingFolder),
              "Cannot open profile for writing: " + WideToUtf8(inMissingFolder) + ": " +
                  std::make_error_code(std::errc::no_such_file_or_directory).message());

    // A four-byte file is shorter than the 8-byte magic, so reading it fails on the header, not
    // with an EOF.
    WriteFileBytes(dir / "short.prs", "AMRP");
    EXPECT_EQ(readText(folder + L"/short.prs"), kHeaderText);
}

TEST(ReferenceProfileTest, RewritingReplacesTheWholeFile)
{
    TempDir dir;
    const std::wstring path = WideProfilePath(dir.Path()) + L"/p.prs";
    WriteReferenceProfile(path, MakeFullProfile());
    const ReferenceProfile small = MakeSmallProfile();
    WriteReferenceProfile(path, small);
    // The small profile's bytes exactly, so a shorter write truncates the file and leaves no tail
    // of the longer profile.
    EXPECT_EQ(ReadFileBytes(dir / "p.prs"), EncodeReferenceProfile(small))
        << "a shorter profile left bytes of the longer one behind";
    // The folder must hold only p.prs afterwards, so any side file made during the write is gone
    // once it returns.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary file was left in the folder";
}

TEST(ReferenceProfileTest, FailedWriteKeepsThePreviousProfile)
{
    TempDir dir;
    const std::wstring path = WideProfilePath(dir.Path()) + L"/p.prs";
    const ReferenceProfile previous = MakeSmallProfile();
    WriteReferenceProfile(path, previous);

    std::string text;
    {
        // The full profile's two spectra alone hold over 48 000 bytes, so the write fails well
        // before it ends.
        FileSizeLimit diskFull(4096); // far below the new profile, as a full disk would be
        try
        {
            WriteReferenceProfile(path, MakeFullProfile());
        }
        catch (const std::runtime_error& error)
        {
            // The inner block ends diskFull's lifetime before the old profile is read back below.
            text = error.what();
        }
    }

    // The failure must be reported as a write error naming the path and the file-too-large reason,
    // not as an open error.
    EXPECT_EQ(text, "Failed while writing profile: " + WideToUtf8(path) + ": " +
                        std::make_error_code(std::errc::file_too_large).message());
    // The old small profile must still read back whole, so a failed write must not touch the file
    // it replaces.
    EXPECT_EQ(ReadReferenceProfile(path), previous) << "a failed write damaged the old profile";
}
