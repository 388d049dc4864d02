/*
 * Tests for the audio file writer: WAV output is checked byte by byte with little-endian readers,
 * and lossless formats must read back exactly the codes predicted by a clamp-round-cap model.
 * Lossy MP3 and Ogg output is checked for level, length, time alignment and file size against
 * bitrate and quality settings. Format choice by extension or format code is pinned through
 * libsndfile's format word. Refused or failing writes must report exact error text, keep any older
 * file, and leave no temporary file in the folder.
 */
#include "engine/io/audio_file_writer.h"
#include "engine/io/wav_writer.h"
#include "engine/io/audio_file_reader.h"
#include "engine/io/io_error.h"

#include "tests/support/signals.h"
#include "tests/support/special_values.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_failure.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

// Neither the rate nor the sample count is checked, so tests can pass a zero rate or an odd count
// to provoke the writer's refusals.
AudioBuffer StereoAt(int sampleRate, std::vector<double> samples)
{
    AudioBuffer buffer;
    buffer.sampleRate = sampleRate;
    buffer.samples = std::move(samples);
    return buffer;
}

// A 1 kHz tone with the right channel at half the left's level, so that
// swapped or merged channels show.
AudioBuffer Tone(int sampleRate, double seconds, double amplitude)
{
    AudioBuffer tone = StereoSine(1000.0, sampleRate, seconds, amplitude);
    // Interleaved stereo keeps the right channel at odd indices, so starting at 1 and stepping by
    // 2 halves only the right channel, about 6 dB below the left.
    for (size_t i = 1; i < tone.samples.size(); i += 2)
    {
        tone.samples[i] *= 0.5;
    }
    return tone;
}

// Mean power of one interleaved channel in dB, that is 10*log10 of the mean square. A sine of
// amplitude 0.5 has mean square 0.125, about -9.03 dB; the halved right channel at 0.25 gives
// about -15.05 dB.
double ChannelRmsDb(const std::vector<double>& samples, size_t channel)
{
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = channel; i < samples.size(); i += 2, ++count)
    {
        sum += samples[i] * samples[i];
    }
    // The max with 1 avoids dividing by zero for an empty vector; the sum is then 0, and log10(0)
    // gives minus infinity.
    return 10.0 * std::log10(sum / std::max<size_t>(count, 1));
}

// Returns the message of a thrown runtime_error, or "(no error)" when the write succeeds, so an
// expected refusal that never happens fails with readable text. Other exception types are not
// caught here.
std::string WriteError(const std::filesystem::path& path, const AudioBuffer& buffer,
                       const AudioWriteOptions& options)
{
    try
    {
        WriteAudioFile(path.wstring(), buffer, options);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(no error)";
}

int32_t Le16At(const std::string& bytes, size_t offset)
{
    // The int16_t cast sign-extends: bytes 0x00 0x80 form 0x8000, which reads as -32768.
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) |
                                (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

int32_t Le24At(const std::string& bytes, size_t offset)
{
    const uint32_t raw = static_cast<uint8_t>(bytes[offset]) |
                         (static_cast<uint8_t>(bytes[offset + 1]) << 8) |
                         (static_cast<uint8_t>(bytes[offset + 2]) << 16);
    // Shifting the 24-bit value to the top and arithmetically back down copies bit 23 into the
    // high byte; raw 0x800000 becomes -8388608.
    return static_cast<int32_t>(raw << 8) >> 8;
}

uint32_t Le32At(const std::string& bytes, size_t offset)
{
    // The & 0xFFFF masks drop the sign extension of each 16-bit half before the high half is
    // shifted into place.
    return static_cast<uint32_t>(Le16At(bytes, offset) & 0xFFFF) |
           (static_cast<uint32_t>(Le16At(bytes, offset + 2) & 0xFFFF) << 16);
}

// Returns libsndfile's format word (major type ORed with subtype), or 0 when the file cannot be
// opened as audio.
int SndfileFormat(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        return 0;
    }
    sf_close(file);
    return info.format;
}

// A 44-byte canonical header plus 6 samples of 2 bytes each gives 12 data bytes.
TEST(WavWriter, HeaderAndCodesOf16BitPcm)
{
    TempDir dir;
    const auto path = dir / "mix.WAV";
    AudioWriteOptions options;
    options.bitDepth = 16;
    options.format = 2; // the extension decides
    WriteAudioFile(path.wstring(), StereoAt(44100, {1.0, -1.0, 0.5, 1.7, kNaN, -kInf}), options);

    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size excludes its own 8-byte header: 36 header bytes after it plus 12 data bytes.
    EXPECT_EQ(Le32At(bytes, 4), 36u + 12u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // The fmt chunk is 16 bytes, format tag 1 is PCM, 2 channels, and block align is 2 channels ×
    // 2 bytes = 4, so the byte rate is 44100 × 4.
    EXPECT_EQ(Le32At(bytes, 16), 16u);
    EXPECT_EQ(Le16At(bytes, 20), 1);
    EXPECT_EQ(Le16At(bytes, 22), 2);
    EXPECT_EQ(Le32At(bytes, 24), 44100u);
    EXPECT_EQ(Le32At(bytes, 28), 44100u * 4);
    EXPECT_EQ(Le16At(bytes, 32), 4);
    EXPECT_EQ(Le16At(bytes, 34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(Le32At(bytes, 40), 12u);
    // 1.0 and 1.7 clamp to the top code 32767, -1.0 and minus infinity both give -32768, 0.5 ×
    // 32768 = 16384, and NaN is written as 0.
    const int32_t expected[] = {32767, -32768, 16384, 32767, 0, -32768};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(Le16At(bytes, 44 + 2 * i), expected[i]) << "sample " << i;
    }
}

TEST(WavWriter, TwentyFourBitRoundsHalvesToEven)
{
    TempDir dir;
    const auto path = dir / "ties.wav";
    // One step of a 24-bit code is 1/2^23. Ties to even: 1.5 and 2.5 steps both give code 2, and
    // -1.5 gives -2. +1.0 would be 8388608, one past the top, so it is capped at 8388607.
    const double lsb = 1.0 / 8388608.0;
    WriteWavFile(path.wstring(),
                 StereoAt(48000, {1.5 * lsb, 2.5 * lsb, -1.5 * lsb, 1.0, -1.0, kInf, kNaN, 0.0}),
                 24);
    const std::string bytes = ReadFileBytes(path);
    // 8 samples of 3 bytes each follow the 44-byte header.
    ASSERT_EQ(bytes.size(), 44u + 8 * 3);
    EXPECT_EQ(Le16At(bytes, 32), 6) << "block align of 24-bit stereo";
    const int32_t expected[] = {2, 2, -2, 8388607, -8388608, 8388607, 0, 0};
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(Le24At(bytes, 44 + 3 * i), expected[i]) << "sample " << i;
    }
}

TEST(WavWriter, EmptyBufferGivesA44ByteFile)
{
    TempDir dir;
    WriteWavFile((dir / "empty.wav").wstring(), StereoAt(48000, {}), 16);
    const std::string bytes = ReadFileBytes(dir / "empty.wav");
    // With no samples only the header remains: a data size of 0 and a RIFF size of 36.
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(Le32At(bytes, 40), 0u);
    EXPECT_EQ(Le32At(bytes, 4), 36u);
}

TEST(WavWriter, CreatesMissingFoldersAndReplacesAnExistingFile)
{
    TempDir dir;
    const auto path = dir / "new" / "folder" / "mix.wav";
    WriteWavFile(path.wstring(), StereoAt(48000, {0.25, 0.25}), 16);
    WriteWavFile(path.wstring(), StereoAt(48000, {0.5, 0.5, 0.5, 0.5}), 16);
    EXPECT_EQ(ReadAudioFile(path.wstring()).samples, (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    // One entry in the new folder shows the replacement left no temporary file beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary file was left behind";
}

// Lossless formats return exactly the codes the WAV writer makes: values
// limited to [-1, 1], rounded to the nearest code, NaN as silence.
struct LosslessCase
{
    const char* name;
    int bitDepth;
    // Codes per unit of amplitude, 2^(bits-1). The 8-bit FLAC case uses 32768 because the subtype
    // test below shows that 8-bit FLAC is stored as 16-bit.
    double fullScale;
};

class LosslessRoundTrip : public testing::TestWithParam<LosslessCase>
{
};

TEST_P(LosslessRoundTrip, ReadsBackTheQuantisedSamples)
{
    const LosslessCase& c = GetParam();
    TempDir dir;
    AudioBuffer track = StereoNoise(44100, 0.5, 1.2, 7);
    // The first four samples are forced to the edge cases: positive and negative full scale, NaN
    // and minus infinity.
    track.samples[0] = 1.0;
    track.samples[1] = -1.0;
    track.samples[2] = kNaN;
    track.samples[3] = -kInf;
    const auto path = dir / c.name;
    AudioWriteOptions options;
    options.bitDepth = c.bitDepth;
    WriteAudioFile(path.wstring(), track, options);

    const AudioBuffer back = ReadAudioFile(path.wstring());
    EXPECT_EQ(back.sampleRate, 44100);
    ASSERT_EQ(back.samples.size(), track.samples.size());
    for (size_t i = 0; i < track.samples.size(); ++i)
    {
        const double source = std::isnan(track.samples[i]) ? 0.0 : track.samples[i];
        // nearbyint rounds to nearest-even under the default rounding mode. The cap at fullScale -
        // 1 is needed because +1.0 has no code: at 16 bits, 1.0 × 32768 = 32768 is capped to 32767
        // and reads back as 32767/32768.
        const double code =
            std::min(std::nearbyint(std::clamp(source, -1.0, 1.0) * c.fullScale), c.fullScale - 1);
        // The comparison is exact, so the reader must divide by the same full scale that this
        // model uses.
        ASSERT_EQ(back.samples[i], code / c.fullScale) << "sample " << i << " of " << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LosslessRoundTrip,
                         testing::Values(LosslessCase{"wav16.wav", 16, 32768.0},
                                         LosslessCase{"wav24.wav", 24, 8388608.0},
                                         LosslessCase{"flac16.flac", 16, 32768.0},
                                         LosslessCase{"flac24.flac", 24, 8388608.0},
                                         LosslessCase{"flac8.flac", 8, 32768.0}),
                         [](const auto& info)
                         {
                             // The test name is the file name up to its first dot, for example
                             // "flac24".
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

TEST(SndfileWriter, FlacBitDepthPicksTheSubtype)
{
    TempDir dir;
    const AudioBuffer track = Tone(48000, 0.1, 0.5);
    // Both 16 and 8 bits map to the PCM_16 subtype, so 8-bit FLAC is widened rather than refused.
    for (const auto& [bitDepth, subtype] :
         {std::pair{24, SF_FORMAT_PCM_24}, std::pair{16, SF_FORMAT_PCM_16},
          std::pair{8, SF_FORMAT_PCM_16}})
    {
        AudioWriteOptions options;
        options.bitDepth = bitDepth;
        WriteAudioFile((dir / "x.flac").wstring(), track, options);
        EXPECT_EQ(SndfileFormat(dir / "x.flac"), SF_FORMAT_FLAC | subtype) << bitDepth;
    }
}

// Lossy codecs: the level and the length survive within what the codec allows.
TEST(SndfileWriter, LossyRoundTripKeepsLevelAndLength)
{
    TempDir dir;
    const AudioBuffer track = Tone(44100, 2.0, 0.5);
    for (const char* name : {"mix.mp3", "mix.ogg"})
    {
        WriteAudioFile((dir / name).wstring(), track, {});
        const AudioBuffer back = ReadAudioFile((dir / name).wstring());
        EXPECT_EQ(back.sampleRate, 44100) << name;
        // The MP3 decoder trims the encoder delay and padding that the LAME tag
        // records; Ogg's last granule position gives the exact length.
        EXPECT_EQ(back.FrameCount(), track.FrameCount()) << name << " changed the track's length";
        // 0.5 dB is the allowed level drift through the codec, checked per channel so that swapped
        // channels, about 6 dB apart, would fail.
        EXPECT_NEAR(ChannelRmsDb(back.samples, 0), ChannelRmsDb(track.samples, 0), 0.5)
            << name << " left";
        EXPECT_NEAR(ChannelRmsDb(back.samples, 1), ChannelRmsDb(track.samples, 1), 0.5)
            << name << " right";
    }
}

double CorrelationAtLagZero(const std::vector<double>& a, const std::vector<double>& b)
{
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    // Normalised correlation over the shorter length; the 1e-30 keeps silent input from producing
    // 0/0. A result near 1 means the same waveform with the same sign at zero lag.
    return ab / std::sqrt(aa * bb + 1e-30);
}

// Broadband noise only lines up with itself: a decoder that kept the encoder
// delay would leave the decoded track shifted and uncorrelated.
TEST(SndfileWriter, LossyRoundTripStaysTimeAligned)
{
    TempDir dir;
    const AudioBuffer noise = StereoNoise(44100, 1.0, 0.3, 7);
    AudioWriteOptions options;
    // The highest bitrate keeps coding error low, so the 0.9 threshold measures alignment rather
    // than codec loss.
    options.bitrateKbps = 320;
    for (const char* name : {"aligned.mp3", "aligned.ogg"})
    {
        WriteAudioFile((dir / name).wstring(), noise, options);
        const AudioBuffer back = ReadAudioFile((dir / name).wstring());
        EXPECT_GT(CorrelationAtLagZero(back.samples, noise.samples), 0.9) << name;
    }
}

// Every call overwrites the same path and returns the new file's size.
uintmax_t EncodedSize(const std::filesystem::path& path, const AudioBuffer& track, int mode,
                      int kbps, double quality)
{
    AudioWriteOptions options;
    options.bitrateMode = mode;
    options.bitrateKbps = kbps;
    options.vbrQuality = quality;
    WriteAudioFile(path.wstring(), track, options);
    return std::filesystem::file_size(path);
}

TEST(SndfileWriter, HigherBitrateAndQualityGiveLargerFiles)
{
    TempDir dir;
    const AudioBuffer noise = StereoNoise(48000, 3.0, 0.5, 7);
    for (const char* name : {"noise.mp3", "noise.ogg"})
    {
        const auto path = dir / name;
        // Modes 0 and 1 compare bitrates with quality held fixed. Mode 2 compares qualities with
        // the bitrates set the other way round, so only quality can explain a larger file.
        for (int mode : {0, 1})
        {
            const uintmax_t high = EncodedSize(path, noise, mode, 320, 0.8);
            const uintmax_t low = EncodedSize(path, noise, mode, 96, 0.8);
            // 320/96 is about 3.3, so a factor of 2 leaves room for container overhead and encoder
            // variation.
            EXPECT_GT(high, low * 2) << name << " mode " << mode << ": 320 kbps vs 96 kbps";
        }
        const uintmax_t best = EncodedSize(path, noise, 2, 96, 1.0);
        const uintmax_t draft = EncodedSize(path, noise, 2, 320, 0.2);
        EXPECT_GT(best, draft * 3 / 2) << name << ": Best vs Draft";
    }
    // A constant 320 kbps MP3 is 320 kbps, not the reverse end of the scale.
    const uintmax_t bytes = EncodedSize(dir / "cbr.mp3", noise, 0, 320, 0.8);
    // The track lasts 3 s, so bytes × 8 / 3 / 1000 gives kbps; 320 kbps over 3 s is 120000 bytes.
    // The tolerance is 5% here and about 8% for 96 kbps.
    EXPECT_NEAR(bytes * 8.0 / 3.0 / 1000.0, 320.0, 16.0);
    const uintmax_t bytes96 = EncodedSize(dir / "cbr96.mp3", noise, 0, 96, 0.8);
    EXPECT_NEAR(bytes96 * 8.0 / 3.0 / 1000.0, 96.0, 8.0);
}

TEST(AudioFileWriter, ExtensionDecidesAndFormatCodeOnlyForOthers)
{
    TempDir dir;
    const AudioBuffer track = Tone(44100, 0.2, 0.5);
    AudioWriteOptions options;
    options.format = 2;
    WriteAudioFile((dir / "mix.aiff").wstring(), track, options);
    // "aiff" is not taken as a known extension here, so format code 2 decides and gives Ogg
    // Vorbis.
    EXPECT_EQ(SndfileFormat(dir / "mix.aiff"), SF_FORMAT_OGG | SF_FORMAT_VORBIS);

    options.format = 1;
    WriteAudioFile((dir / "mix.Mp3").wstring(), track, options);
    // The extension is matched without regard to case and overrides format code 1. Only the major
    // type is compared, because the MPEG subtype is not pinned.
    EXPECT_EQ(SndfileFormat(dir / "mix.Mp3") & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);

    options.format = 0;
    options.bitDepth = 24;
    WriteAudioFile((dir / "mix.OGG").wstring(), track, options);
    EXPECT_EQ(SndfileFormat(dir / "mix.OGG"), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    WriteAudioFile((dir / "noextension").wstring(), track, options);
    // With no extension, code 0 gives WAV, and bitDepth 24 picks the PCM_24 subtype.
    EXPECT_EQ(SndfileFormat(dir / "noextension"), SF_FORMAT_WAV | SF_FORMAT_PCM_24);

    for (int format : {-1, 4, 99})
    {
        options.format = format;
        EXPECT_EQ(WriteError(dir / "mix.aiff", track, options), "Unsupported output audio format");
    }
}

TEST(AudioFileWriter, RefusalsLeaveNoFileAndKeepTheOldOne)
{
    TempDir dir;
    WriteFileBytes(dir / "keep.mp3", "previous");
    WriteFileBytes(dir / "keep.wav", "previous");
    WriteFileBytes(dir / "blocker", "a file where a folder is expected");
    AudioWriteOptions wav24;
    wav24.bitDepth = 24;
    AudioWriteOptions wav8;
    wav8.bitDepth = 8;
    struct Case
    {
        std::filesystem::path path;
        AudioBuffer buffer;
        AudioWriteOptions options;
        std::string error;
    };
    // The refusals are: 96 kHz MP3, a zero rate even with an empty or two-sample buffer, 8-bit WAV
    // (8-bit FLAC is accepted above), and a plain file standing where a parent folder is expected.
    const Case cases[] = {
        {dir / "keep.mp3",
         Tone(96000, 0.1, 0.5),
         {},
         "Cannot open output audio file: MP3 cannot be written at 96000 Hz"},
        {dir / "keep.mp3", Tone(0, 0.0, 0.5), {}, "Cannot write audio with invalid sample rate"},
        {dir / "keep.wav", StereoAt(0, {0.1, 0.1}), wav24,
         "Cannot write audio with invalid sample rate"},
        {dir / "keep.wav", Tone(48000, 0.1, 0.5), wav8, "Unsupported output audio format"},
        {dir / "blocker" / "mix.flac",
         Tone(48000, 0.1, 0.5),
         {},
         "Cannot open output audio file: " + (dir / "blocker" / "mix.flac").string() +
             ": Not a directory"},
        {dir / "blocker" / "mix.wav",
         Tone(48000, 0.1, 0.5),
         {},
         "Cannot open output WAV: " + (dir / "blocker" / "mix.wav").string() + ": Not a directory"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WriteError(c.path, c.buffer, c.options), c.error) << c.path;
    }
    EXPECT_EQ(ReadFileBytes(dir / "keep.mp3"), "previous");
    EXPECT_EQ(ReadFileBytes(dir / "keep.wav"), "previous");
    // Three entries remain: the two "previous" files and the blocker, so no refusal created a file
    // or left a temporary one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              3)
        << "a refused write left a file behind";
}

TEST(AudioFileWriter, FailedWriteIsReportedAndKeepsThePreviousFile)
{
    TempDir dir;
    // At 4 s, 48 kHz, stereo 16-bit, the WAV data alone is 768000 bytes, well past the 64 KiB
    // limit.
    const AudioBuffer track = StereoNoise(48000, 4.0, 0.5, 7);
    for (const char* name : {"full.wav", "full.flac", "full.ogg", "full.mp3"})
    {
        const auto path = dir / name;
        WriteFileBytes(path, "previous");
        {
            // The limit is scoped to this block, so reading back the old file and later iterations
            // run without it.
            FileSizeLimit limit(64 * 1024);
            EXPECT_EQ(WriteError(path, track, {}),
                      "Failed to write audio data: " + path.string() + ": File too large")
                << name;
        }
        EXPECT_EQ(ReadFileBytes(path), "previous") << name;
    }
    // Only the four "previous" files remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              4)
        << "a failed write left its temporary file behind";
}

// The rename put the new file in place; only the folder's flush failed. That
// is no failed write: the writer says what is known, and the file reads back.
TEST(AudioFileWriter, AnUnconfirmedFolderFlushIsNoFailedWrite)
{
    TempDir dir;
    const AudioBuffer track = StereoNoise(48000, 0.5, 0.5, 7);
    for (const char* name : {"mix.wav", "mix.flac", "mix.ogg"})
    {
        const auto path = dir / name;
        WriteFileBytes(path, "previous");
        std::string text;
        {
            // The flush failure is injected only inside this block, after which the file is read
            // back normally.
            const FolderFlushFailure flush;
            try
            {
                WriteAudioFile(path.wstring(), track, {});
                // Reached only if no UnconfirmedWrite is thrown; text then stays empty, so the
                // check below fails as well.
                ADD_FAILURE() << name << ": the failed flush went unsaid";
            }
            catch (const UnconfirmedWrite& note)
            {
                text = note.what();
            }
        }
        EXPECT_EQ(text, "The file was written, but the system could not confirm it is on the "
                        "disk: " +
                            path.string() + ": Input/output error")
            << name;
        // 0.5 s at 48000 Hz is 24000 frames; the 10% margin allows for codec framing.
        EXPECT_NEAR(double(ReadAudioFile(path.wstring()).FrameCount()), 24000.0, 2400.0) << name;
    }
}

TEST(AudioFileWriter, RefusedReplacementNamesItsCause)
{
    TempDir dir;
    const AudioBuffer track = Tone(48000, 0.1, 0.5);
    // A folder in the way is found before anything is written.
    for (const auto& [name, opening] : {std::pair{"taken.wav", "Cannot open output WAV: "},
                                        std::pair{"taken.flac", "Cannot open output audio file: "}})
    {
        // Creating a folder, with a child inside, at the target name makes the replacement fail.
        // The message prefix depends on which writer handles the extension.
        std::filesystem::create_directories(dir / name / "inside");
        EXPECT_EQ(WriteError(dir / name, track, {}),
                  opening + (dir / name).string() + ": Is a directory");
    }
}

} // namespace
