/*
 * Tests audio import: ReadWavFile on hand-built RIFF bytes, and ReadAudioFile, which picks a WAV,
 * FLAC, Ogg or MP3 reader by extension. The files are written by WriteAudioFile or libsndfile and
 * then cut, corrupted, tagged, renamed or joined. Little-endian builders (Le16, Le32, Chunk,
 * FmtBody, Riff) assemble exact RIFF files, and a parameterised table holds each case to exact
 * samples or an exact error text. Other tests check each reader's error texts, how sourceLength
 * records declared against read frames, MP3 rate changes converted to the first rate, chained Ogg
 * streams, memory taken by a decoded track, non-UTF-8 names and block-wise decoding.
 */
#include "engine/io/audio_file_reader.h"
#include "engine/io/read_error.h"
#include "engine/io/wav_reader.h"
#include "engine/io/audio_file_writer.h"
#include "engine/io/rate_change_note.h"
#include "engine/io/short_source.h"
#include "base/unicode_text.h"

#include "tests/support/id3v2_header.h"
#include "tests/support/signals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Two bytes, low byte first; bits above 16 are dropped.
std::string Le16(uint32_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string Le32(uint32_t value)
{
    // Four bytes, low half first, so Le32(0x12345678) gives 78 56 34 12.
    return Le16(value & 0xFFFF) + Le16(value >> 16);
}

// One RIFF chunk; the declared size may differ from the body (lying headers) and
// the pad byte after an odd body may be left out (sloppy writers).
std::string Chunk(const std::string& id, const std::string& body, int64_t declaredSize = -1,
                  bool pad = true)
{
    // A negative declaredSize means the body's real length. Any other value is written as given,
    // truncated to 32 bits, so 0xFFFFFFFF and sizes past the file can be declared.
    const uint32_t size =
        declaredSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declaredSize);
    std::string bytes = id + Le32(size) + body;
    // The pad byte follows an odd body but is not counted in the stated size.
    if (pad && body.size() % 2 != 0)
    {
        bytes += '\0';
    }
    return bytes;
}

std::string FmtBody(uint32_t tag, uint32_t channels, uint32_t rateHz, uint32_t blockAlign,
                    uint32_t bits)
{
    // The 16-byte PCM fmt layout: tag, channels, rate, byte rate (rate * blockAlign), block align
    // and bits, each little-endian.
    return Le16(tag) + Le16(channels) + Le32(rateHz) + Le32(rateHz * blockAlign) +
           Le16(blockAlign) + Le16(bits);
}

std::string Fmt(uint32_t tag, uint32_t channels, uint32_t bits, uint32_t rateHz = 44100)
{
    // Block align is channels * bits / 8: 4 for 16-bit stereo, 6 for 24-bit stereo, 5 for 40-bit
    // mono.
    return Chunk("fmt ", FmtBody(tag, channels, rateHz, channels * bits / 8, bits));
}

// The 12 bytes that follow the 4-byte sub-format code in an extensible fmt's GUID; any other tail
// is refused as a foreign GUID.
const std::string kGuidTail("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);

std::string ExtensibleFmt(uint32_t subFormat, uint32_t channels, uint32_t bits,
                          const std::string& guidTail = kGuidTail)
{
    // After the 16 common bytes come an extension size of 22, the valid bits, a channel mask of 3,
    // then the GUID as a 32-bit sub-format code plus the fixed tail: 40 bytes in all. The rate
    // here is always 48000.
    const std::string body = FmtBody(0xFFFE, channels, 48000, channels * bits / 8, bits) +
                             Le16(22) + Le16(bits) + Le32(3) + Le32(subFormat) + guidTail;
    return Chunk("fmt ", body);
}

std::string Riff(const std::string& chunks, const std::string& form = "WAVE",
                 const std::string& id = "RIFF")
{
    // The stated RIFF size counts the form type and the chunks; id and form can be swapped to
    // build refused headers.
    return id + Le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

std::string Float32Bytes(float value)
{
    uint32_t bits;
    // The float's bit pattern is copied out and written little-endian.
    std::memcpy(&bits, &value, sizeof(bits));
    return Le32(bits);
}

std::string Float64Bytes(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Low 32 bits first, then the high 32.
    return Le32(static_cast<uint32_t>(bits)) + Le32(static_cast<uint32_t>(bits >> 32));
}

// Four 16-bit samples that read as -32768, 32767, 16384 and 0, scaled by 1/32768 into the values
// below.
const std::string kPcm16StereoData = Le16(0x8000) + Le16(0x7FFF) + Le16(0x4000) + Le16(0x0000);
const std::vector<double> kPcm16StereoSamples = {-1.0, 32767 / 32768.0, 0.5, 0.0};

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
    {
        // Each int is narrowed to char, so values 0x80 to 0xFF give the high bytes.
        bytes += static_cast<char>(value);
    }
    return bytes;
}

struct WavCase
{
    const char* name;
    std::string bytes;
    std::vector<double> samples; // expected, when error is empty
    std::string error;
    // The expected rate of a readable case; 0 for failures, where it is never checked.
    int sampleRate;
};

WavCase Reads(const char* name, std::string bytes, std::vector<double> samples,
              int sampleRate = 44100)
{
    return {name, std::move(bytes), std::move(samples), "", sampleRate};
}

WavCase Fails(const char* name, std::string bytes, const char* error)
{
    return {name, std::move(bytes), {}, error, 0};
}

std::vector<WavCase> WavCases()
{
    const std::string pcm16 = Fmt(1, 2, 16);
    const std::string data16 = Chunk("data", kPcm16StereoData);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Some traced cases. Unsigned 8-bit 0x80, 0x00 and 0xFF read as 0, -1 and 127/128, each copied
    // to both channels. 24-bit FF FF 7F and 00 00 80 read as 8388607/8388608 and -1. Two stray
    // bytes after a 16-bit frame are dropped as a partial frame. Block align 6 on 16-bit stereo
    // skips the two bytes after each frame. A stated data size of 0, of 0xFFFFFFFF or one past the
    // file reads to the end.
    return {
        Reads("pcm8_mono_is_duplicated",
              Riff(Fmt(1, 1, 8) + Chunk("data", Bytes({0x80, 0x00, 0xFF}))),
              {0.0, 0.0, -1.0, -1.0, 127 / 128.0, 127 / 128.0}),
        Reads("pcm16_stereo", Riff(pcm16 + data16), kPcm16StereoSamples),
        Reads("pcm24_sign_from_third_byte",
              Riff(Fmt(1, 2, 24) + Chunk("data", Bytes({0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80}))),
              {8388607 / 8388608.0, -1.0}),
        Reads("pcm32", Riff(Fmt(1, 1, 32) + Chunk("data", Le32(0x80000000) + Le32(0x40000000))),
              {-1.0, -1.0, 0.5, 0.5}),
        Reads("float32_not_clipped_nan_passes",
              Riff(Fmt(3, 2, 32) +
                   Chunk("data", Float32Bytes(0.25f) + Float32Bytes(-2.0f) +
                                     Float32Bytes(static_cast<float>(nan)) + Float32Bytes(1.0f))),
              {0.25, -2.0, nan, 1.0}),
        Reads("float64_mono", Riff(Fmt(3, 1, 64) + Chunk("data", Float64Bytes(0.1))), {0.1, 0.1}),
        Reads("extensible_pcm", Riff(ExtensibleFmt(1, 2, 16) + data16), kPcm16StereoSamples, 48000),
        Reads("extensible_float",
              Riff(ExtensibleFmt(3, 1, 32) + Chunk("data", Float32Bytes(0.75f))), {0.75, 0.75},
              48000),
        Reads("data_before_fmt", Riff(data16 + pcm16), kPcm16StereoSamples),
        Reads("later_fmt_overrides", Riff(Fmt(1, 1, 8) + pcm16 + data16), kPcm16StereoSamples),
        Reads("later_data_replaces", Riff(pcm16 + Chunk("data", Le16(1) + Le16(2)) + data16),
              kPcm16StereoSamples),
        Reads("unknown_chunk_skipped", Riff(Chunk("LIST", "INFOabcd") + pcm16 + data16),
              kPcm16StereoSamples),
        Reads("odd_chunk_with_pad", Riff(Chunk("junk", "abc") + pcm16 + data16),
              kPcm16StereoSamples),
        Reads("odd_chunk_without_pad", Riff(Chunk("junk", "abc", -1, false) + pcm16 + data16),
              kPcm16StereoSamples),
        Reads("data_size_zero_reads_to_end", Riff(pcm16 + Chunk("data", kPcm16StereoData, 0)),
              kPcm16StereoSamples),
        Reads("data_size_unknown_reads_to_end",
              Riff(pcm16 + Chunk("data", kPcm16StereoData, 0xFFFFFFFF, false)),
              kPcm16StereoSamples),
        Reads("data_size_beyond_file_reads_to_end",
              Riff(pcm16 + Chunk("data", kPcm16StereoData, 1 << 30)), kPcm16StereoSamples),
        Reads("partial_last_frame_dropped",
              Riff(pcm16 + Chunk("data", kPcm16StereoData + Le16(5), -1, false)),
              kPcm16StereoSamples),
        Reads("less_than_one_frame_is_empty", Riff(pcm16 + Chunk("data", Le16(5))), {}),
        Reads("unknown_width_without_frames_is_empty", Riff(Fmt(1, 2, 40) + Chunk("data", "ab")),
              {}),
        Reads("block_align_zero_computed",
              Riff(Chunk("fmt ", FmtBody(1, 2, 44100, 0, 16)) + data16), kPcm16StereoSamples),
        Reads(
            "block_align_six_skips_two",
            Riff(Chunk("fmt ", FmtBody(1, 2, 44100, 6, 16)) +
                 Chunk("data", Le16(0x8000) + Le16(0x4000) + "xy" + Le16(0x2000) + Le16(0) + "zw")),
            {-1.0, 0.5, 0.25, 0.0}),
        Reads("highest_rate", Riff(Fmt(1, 2, 16, 768000) + data16), kPcm16StereoSamples, 768000),
        Reads("lowest_rate", Riff(Fmt(1, 2, 16, 1000) + data16), kPcm16StereoSamples, 1000),
        Fails("shorter_than_12_bytes", "RIFF\4\0\0\0WAV", "Invalid WAV header"),
        Fails("rifx_refused", Riff(pcm16 + data16, "WAVE", "RIFX"), "Invalid WAV header"),
        Fails("rf64_refused", Riff(pcm16 + data16, "WAVE", "RF64"), "Invalid WAV header"),
        Fails("not_wave", Riff(pcm16 + data16, "AVI "), "Invalid WAV header"),
        Fails("fmt_over_1024", Riff(Chunk("fmt ", std::string(1026, '\0')) + data16),
              "fmt chunk too large"),
        Fails("fmt_under_16", Riff(Chunk("fmt ", std::string(14, '\1')) + data16),
              "Invalid fmt chunk"),
        Fails("extensible_too_short",
              Riff(Chunk("fmt ", FmtBody(0xFFFE, 2, 48000, 4, 16) + std::string(8, '\0')) + data16),
              "Invalid WAVE_FORMAT_EXTENSIBLE fmt chunk"),
        Fails("extensible_foreign_guid",
              Riff(ExtensibleFmt(1, 2, 16, std::string(11, '\0') + "\x71") + data16),
              "Unsupported WAV SubFormat GUID"),
        Fails("extensible_adpcm", Riff(ExtensibleFmt(2, 2, 16) + data16),
              "Unsupported WAV SubFormat (need PCM or IEEE float): sub-format 2 (PCM 1 or IEEE "
              "float 3 "
              "is supported)"),
        Fails("six_channels", Riff(Fmt(1, 6, 16) + data16),
              "Unsupported WAV structure: 6 channels (mono or stereo is supported)"),
        Fails("extensible_six_channels", Riff(ExtensibleFmt(1, 6, 16) + data16),
              "Unsupported WAV structure: 6 channels (mono or stereo is supported)"),
        Fails("rate_zero", Riff(Fmt(1, 2, 16, 0) + data16),
              "Unsupported WAV structure: a sample rate of 0 Hz (1000 to 768000 Hz is supported)"),
        Fails(
            "rate_below_1000", Riff(Fmt(1, 2, 16, 999) + data16),
            "Unsupported WAV structure: a sample rate of 999 Hz (1000 to 768000 Hz is supported)"),
        Fails("rate_above_768000", Riff(Fmt(1, 2, 16, 768001) + data16),
              "Unsupported WAV structure: a sample rate of 768001 Hz (1000 to 768000 Hz is "
              "supported)"),
        Fails("rate_with_top_bit_set", Riff(Fmt(1, 2, 16, 0x80000000u) + data16),
              "Unsupported WAV structure: a sample rate of 2147483648 Hz (1000 to 768000 Hz is "
              "supported)"),
        Fails("rate_highest_stated", Riff(Fmt(1, 2, 16, 0xFFFFFFFFu) + data16),
              "Unsupported WAV structure: a sample rate of 4294967295 Hz (1000 to 768000 Hz is "
              "supported)"),
        Fails("bits_zero", Riff(Fmt(1, 2, 0) + data16),
              "Unsupported WAV structure: 0 bits per sample ("
              "PCM 8, 16, 24 or 32 bits or float 32 or 64 bits is supported)"),
        Fails("no_data_chunk", Riff(pcm16), "Unsupported WAV structure: no audio data"),
        Fails("no_fmt_chunk", Riff(data16), "Unsupported WAV structure: no fmt chunk"),
        Fails("empty_data", Riff(pcm16 + Chunk("data", "")),
              "Unsupported WAV structure: no audio data"),
        Fails("truncated_fmt", Riff(Chunk("fmt ", FmtBody(1, 2, 44100, 4, 16)).substr(0, 14)),
              "Unsupported WAV structure: 0 bits per sample ("
              "PCM 8, 16, 24 or 32 bits or float 32 or 64 bits is supported)"),
        Fails("adpcm_tag", Riff(Fmt(2, 2, 16) + data16),
              "Unsupported WAV encoding (need PCM or IEEE float): format tag 0x0002 (PCM 0x0001, "
              "IEEE float 0x0003, or WAVE_FORMAT_EXTENSIBLE 0xFFFE holding either, is supported)"),
        Fails("twelve_bit", Riff(Chunk("fmt ", FmtBody(1, 2, 44100, 4, 12)) + data16),
              "Unsupported bit depth: 12 bits ("
              "PCM 8, 16, 24 or 32 bits or float 32 or 64 bits is supported)"),
        Fails("block_align_too_small", Riff(Chunk("fmt ", FmtBody(1, 2, 44100, 2, 16)) + data16),
              "Invalid block align"),
        Fails("pcm_40_bit", Riff(Fmt(1, 1, 40) + Chunk("data", std::string(10, '\0'))),
              "Unsupported PCM bit depth: 40 bits (8, 16, 24 or 32 bits is supported)"),
        Fails("float_16_bit", Riff(Fmt(3, 2, 16) + data16),
              "Unsupported float WAV bit depth: 16 bits (32 or 64 bits is supported)"),
    };
}

// Names a case by its name alone, so gtest does not print the raw bytes when a case fails.
void PrintTo(const WavCase& c, std::ostream* os)
{
    *os << c.name;
}

class WavReadTable : public testing::TestWithParam<WavCase>
{
};

TEST_P(WavReadTable, ReadsSamplesOrGivesTheExactError)
{
    const WavCase& c = GetParam();
    TempDir dir;
    const auto path = dir / "case.wav";
    WriteFileBytes(path, c.bytes);
    // A failing case needs its exact text, and a read that succeeds fails the test.
    if (!c.error.empty())
    {
        try
        {
            ReadWavFile(path.wstring());
            FAIL() << "a malformed file was accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(error.what(), c.error);
        }
        return;
    }
    const AudioBuffer buffer = ReadWavFile(path.wstring());
    EXPECT_EQ(buffer.sampleRate, c.sampleRate);
    ASSERT_EQ(buffer.samples.size(), c.samples.size()) << "wrong number of samples read";
    for (size_t i = 0; i < c.samples.size(); ++i)
    {
        // NaN never equals itself, so an expected NaN sample only needs a NaN back.
        if (std::isnan(c.samples[i]))
        {
            EXPECT_TRUE(std::isnan(buffer.samples[i])) << "sample " << i;
        }
        else
        {
            EXPECT_EQ(buffer.samples[i], c.samples[i]) << "sample " << i;
        }
    }
    // A WAV carries no meter series or stage metrics.
    EXPECT_TRUE(buffer.meterSeries.empty());
    EXPECT_TRUE(buffer.stageMetrics.empty());
}

// Each instance is named by its case name.
INSTANTIATE_TEST_SUITE_P(Wav, WavReadTable, testing::ValuesIn(WavCases()),
                         [](const testing::TestParamInfo<WavCase>& info)
                         { return std::string(info.param.name); });

// Goes through ReadAudioFile, so the extension picks the reader; returns its runtime_error text or
// "(no error)".
std::string ReadError(const std::filesystem::path& path)
{
    try
    {
        ReadAudioFile(FsPathToWide(path));
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(no error)";
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // rfind from position 0 can only match at the start.
    return text.rfind(prefix, 0) == 0;
}

TEST(AudioFileReader, ExtensionChoosesTheReaderWhateverItsCase)
{
    TempDir dir;
    const std::string wav = Riff(Fmt(1, 2, 16) + Chunk("data", kPcm16StereoData));
    WriteFileBytes(dir / "TRACK.WAV", wav);
    // Upper-case .WAV and mixed-case .Flac are both read; the 4410 frames are 0.1 s at 44100 Hz.
    EXPECT_EQ(ReadAudioFile((dir / "TRACK.WAV").wstring()).samples, kPcm16StereoSamples);

    WriteAudioFile((dir / "track.Flac").wstring(), StereoSine(1000.0, 44100, 0.1, 0.5), {});
    EXPECT_EQ(ReadAudioFile((dir / "track.Flac").wstring()).FrameCount(), 4410u);

    // Names with another extension, no extension, a second dot or only a leading dot are refused,
    // even though the bytes are a valid WAV.
    for (const char* name : {"track.wave", "track.aiff", "track", "track.wav.bak", ".hidden"})
    {
        WriteFileBytes(dir / name, wav);
        EXPECT_EQ(ReadError(dir / name), "Unsupported input audio format") << name;
    }
}

// A second of silence in as many channels as given, written by libsndfile.
void WriteChannels(const std::filesystem::path& path, int format, int channels)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT returns only from this void helper, leaving the caller to meet the missing file.
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    // One second: 44100 frames of channels values each.
    const std::vector<double> silence(static_cast<size_t>(44100 * channels), 0.0);
    sf_writef_double(file, silence.data(), 44100);
    sf_close(file);
}

TEST(AudioFileReader, UnreadableFilesGiveTheReadersTexts)
{
    TempDir dir;
    WriteChannels(dir / "eight.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8);
    // Not six: libvorbisenc never frees a block (2.8 KB) of its six-channel
    // setup, which the sanitizer build would report.
    WriteChannels(dir / "three.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 3);
    // Its identification, comment and setup headers whole, no audio page.
    WriteChannels(dir / "headers.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2);
    const std::string stream = ReadFileBytes(dir / "headers.ogg");
    WriteFileBytes(dir / "headers.ogg",
                   stream.substr(0, stream.find("OggS", stream.find("OggS", 4) + 4)));
    WriteFileBytes(dir / "text.mp3", std::string(4000, 'x') + "This is not an MPEG stream.\n");
    WriteFileBytes(dir / "zeros.mp3", std::string(5000, '\0'));
    WriteAudioFile((dir / "vorbis.ogg").wstring(), StereoSine(1000.0, 44100, 0.5, 0.5), {});
    // A valid Ogg file under an .mp3 name goes to the MP3 reader and is refused as not MP3.
    std::filesystem::rename(dir / "vorbis.ogg", dir / "vorbis.mp3");
    for (const char* name : {"empty.wav", "empty.mp3", "empty.flac", "empty.ogg"})
    {
        WriteFileBytes(dir / name, "");
    }
    for (const char* name : {"folder.wav", "folder.mp3", "folder.flac", "folder.ogg"})
    {
        std::filesystem::create_directory(dir / name);
    }
    struct Case
    {
        const char* name;
        std::string prefix;
    };
    // Where the library supplies the detail, only the prefix up to ': ' is fixed. The WAV reader's
    // open error carries the full path, the other readers the file name.
    const Case cases[] = {
        {"missing.wav", "Cannot open input WAV: " + (dir / "missing.wav").string() +
                            ": No such file or directory"},
        {"folder.wav",
         "Cannot open input WAV: " + (dir / "folder.wav").string() + ": Is a directory"},
        {"empty.wav", "Invalid WAV header"},
        {"text.mp3", "Failed to read MP3 file 'text.mp3': not an MP3 file"},
        {"zeros.mp3", "Failed to read MP3 file 'zeros.mp3': not an MP3 file"},
        {"vorbis.mp3", "Failed to read MP3 file 'vorbis.mp3': not an MP3 file"},
        {"empty.mp3", "Failed to read MP3 file 'empty.mp3': the file is empty"},
        {"missing.mp3", "Failed to read MP3 file 'missing.mp3': No such file or directory"},
        {"folder.mp3", "Failed to read MP3 file 'folder.mp3': Is a directory"},
        {"empty.flac", "Failed to read FLAC file 'empty.flac': "},
        {"missing.flac", "Failed to read FLAC file 'missing.flac': "},
        {"folder.flac", "Failed to read FLAC file 'folder.flac': Is a directory"},
        {"empty.ogg", "Failed to read OGG file 'empty.ogg': "},
        {"folder.ogg", "Failed to read OGG file 'folder.ogg': Is a directory"},
        {"eight.flac", "Failed to read FLAC file 'eight.flac': unsupported channel count: 8 "
                       "channels (mono or stereo is supported)"},
        {"three.ogg", "Failed to read OGG file 'three.ogg': unsupported channel count: 3 channels "
                      "(mono or stereo is supported)"},
        {"headers.ogg", "Failed to read OGG file 'headers.ogg': unsupported frame count: 0 frames "
                        "(at least 1 frame is supported)"},
    };
    for (const Case& c : cases)
    {
        const std::string error = ReadError(dir / c.name);
        EXPECT_TRUE(StartsWith(error, c.prefix)) << c.name << " gave: " << error;
        EXPECT_GT(error.size(), c.prefix.size() - 1) << c.name;
    }
}

TEST(AudioFileReader, MakeReadErrorNamesTheFileAndDetail)
{
    // The file name without its folder is quoted; an empty path drops the quotes and an empty
    // detail drops the colon.
    EXPECT_EQ(MakeReadError(L"/music/Ünïcode mix.mp3", "MP3", "detail"),
              "Failed to read MP3 file 'Ünïcode mix.mp3': detail");
    EXPECT_EQ(MakeReadError(L"", "FLAC", "detail"), "Failed to read FLAC file: detail");
    EXPECT_EQ(MakeReadError(L"a.ogg", "OGG", ""), "Failed to read OGG file 'a.ogg'");
}

// Only a file that opens with an Ogg page is read as Ogg: a FLAC that holds
// Ogg pages after its own audio is its own audio, whatever its name. (Regression:
// the Ogg walk looked for a page through any file, and read such a FLAC as the
// Ogg stream.)
TEST(AudioFileReader, AFlacHoldingOggPagesIsReadAsItsOwnAudio)
{
    TempDir dir;
    WriteAudioFile((dir / "own.flac").wstring(), StereoSine(1000.0, 44100, 1.0, 0.5), {});
    WriteAudioFile((dir / "inner.ogg").wstring(), StereoNoise(44100, 3.0, 0.5, 5), {});
    const std::string own = ReadFileBytes(dir / "own.flac");
    const std::string ogg = ReadFileBytes(dir / "inner.ogg");
    // The pages in an APPLICATION block (type 2) right after STREAMINFO (its
    // 34 bytes after "fLaC" and its block header), which the last-block flag
    // moves to when STREAMINFO held it.
    std::string inBlock = own;
    const auto streamInfoFlags = static_cast<unsigned char>(inBlock[4]);
    inBlock[4] = static_cast<char>(streamInfoFlags & 0x7F);
    // The 24-bit big-endian block length counts the 4-byte application id "test" and the whole Ogg
    // stream; each shifted value is narrowed to its low byte.
    const uint32_t blockBytes = static_cast<uint32_t>(4 + ogg.size());
    const std::string block = {static_cast<char>(0x02 | (streamInfoFlags & 0x80)),
                               static_cast<char>(blockBytes >> 16),
                               static_cast<char>(blockBytes >> 8), static_cast<char>(blockBytes)};
    inBlock.insert(42, block + "test" + ogg);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {{"after-audio.flac", own + ogg},
                 {"after-audio.ogg", own + ogg},
                 {"in-application-block.ogg", inBlock}};
    for (const auto& file : cases)
    {
        WriteFileBytes(dir / file.name, file.bytes);
        const AudioBuffer track = ReadAudioFile((dir / file.name).wstring());
        // Each file reads as its own second of sine, 44100 frames, not the 3 s of noise in the Ogg
        // pages, and is not marked damaged.
        EXPECT_EQ(track.FrameCount(), 44100u) << file.name;
        EXPECT_FALSE(track.sourceLength.damaged) << file.name;
    }
}

// A file named as Ogg may hold an ID3v2 tag and a few stray bytes before its
// first page; one whose first page lies further in is no Ogg file, and is
// refused as such rather than read from a page found deep inside it.
TEST(AudioFileReader, AnOggFileWhoseFirstPageLiesFarInIsRefused)
{
    TempDir dir;
    WriteAudioFile((dir / "inner.ogg").wstring(), StereoNoise(44100, 1.0, 0.5, 5), {});
    const std::string ogg = ReadFileBytes(dir / "inner.ogg");
    const std::string tag = Id3v2Header(100) + std::string(100, '\0');
    // 65537 bytes push the page one byte past the 64 KiB limit, counted from the file's start or
    // from the end of the tag.
    for (const std::string& before : {std::string(65537, '\x01'), tag + std::string(65537, '\x01')})
    {
        WriteFileBytes(dir / "far.ogg", before + ogg);
        EXPECT_EQ(ReadError(dir / "far.ogg"),
                  "Failed to read OGG file 'far.ogg': not an Ogg file: no Ogg page begins in the "
                  "64 KiB after its start or its tag");
    }
}

TEST(AudioFileReader, TruncatedCompressedStreamsKeepWhatDecodesOrFailAndDoNotCrash)
{
    TempDir dir;
    const AudioBuffer track = StereoSine(1000.0, 44100, 2.0, 0.5);
    for (const char* name : {"cut.flac", "cut.ogg", "cut.mp3"})
    {
        WriteAudioFile((dir / name).wstring(), track, {});
        const std::string whole = ReadFileBytes(dir / name);
        // Each file is cut to its first half.
        WriteFileBytes(dir / name, whole.substr(0, whole.size() / 2));
    }
    // FLAC knows its length: what decodes of a short stream is kept, and the
    // import says how much of the stated length was read.
    const AudioBuffer flac = ReadAudioFile((dir / "cut.flac").wstring());
    EXPECT_GT(flac.FrameCount(), 0u);
    EXPECT_LT(flac.FrameCount(), track.FrameCount());
    EXPECT_EQ(flac.sourceLength.declaredFrames, track.FrameCount());
    EXPECT_EQ(flac.sourceLength.readFrames, flac.FrameCount());
    char seconds[32];
    // The expected text shows the read length to one decimal.
    std::snprintf(seconds, sizeof seconds, "%.1f", double(flac.FrameCount()) / 44100.0);
    EXPECT_EQ(ShortSourceImportText(flac),
              "The file ended before its header says it should: read " + std::string(seconds) +
                  " s of 2.0 s.");

    // A whole FLAC whose header states the most frames it can (2^36 - 1):
    // the audio is kept, with no figure a day past the audio could mean.
    WriteAudioFile((dir / "overstated.flac").wstring(), track, {});
    std::string overstated = ReadFileBytes(dir / "overstated.flac");
    // The total sample count: the low four bits of byte 21, and bytes 22-25.
    overstated[21] = static_cast<char>(overstated[21] | 0x0F);
    overstated.replace(22, 4, 4, '\xFF');
    WriteFileBytes(dir / "overstated.flac", overstated);
    const AudioBuffer whole = ReadAudioFile((dir / "overstated.flac").wstring());
    EXPECT_EQ(whole.FrameCount(), track.FrameCount());
    EXPECT_EQ(ShortSourceImportText(whole), "The file ended before its stream's end: read 2.0 s; "
                                            "the file does not state how long the track was.");

    // A cut Ogg or MP3 stream either fails with its reader's text or yields the
    // part that is there; it never crashes or invents audio.
    for (const char* name : {"cut.ogg", "cut.mp3"})
    {
        try
        {
            const AudioBuffer part = ReadAudioFile((dir / name).wstring());
            // Whatever decodes must be shorter than the whole track.
            EXPECT_LT(part.FrameCount(), track.FrameCount()) << name;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_TRUE(StartsWith(error.what(), "Failed to read ")) << error.what();
        }
    }
}

TEST(AudioFileReader, ACutMp3SaysHowMuchItsInfoTagDeclared)
{
    TempDir dir;
    const AudioBuffer track = StereoSine(1000.0, 44100, 4.0, 0.5);
    WriteAudioFile((dir / "whole.mp3").wstring(), track, {});
    const std::string whole = ReadFileBytes(dir / "whole.mp3");
    // "Info" for a constant bit rate, "Xing" for a variable one.
    const size_t tag = std::min(whole.find("Info"), whole.find("Xing"));
    ASSERT_NE(tag, std::string::npos) << "the encoder writes an Info tag";
    WriteFileBytes(dir / "cut.mp3", whole.substr(0, whole.size() / 2));

    const AudioBuffer complete = ReadAudioFile((dir / "whole.mp3").wstring());
    EXPECT_EQ(complete.FrameCount(), track.FrameCount());
    EXPECT_FALSE(complete.sourceLength.IsShort());

    const AudioBuffer cut = ReadAudioFile((dir / "cut.mp3").wstring());
    // Half of the 4 s file gives about 2 s, within 0.1 s, while the tag's whole length stays the
    // declared figure.
    EXPECT_NEAR(double(cut.FrameCount()), 2.0 * 44100, 0.1 * 44100);
    EXPECT_EQ(cut.sourceLength.declaredFrames, track.FrameCount());
    EXPECT_EQ(cut.sourceLength.readFrames, cut.FrameCount());

    // Without the tag the stream states no length: the decoder's estimate from
    // the file's size shrinks with a cut and is no declaration.
    // The tag fills the first frame, 36 bytes into it for MPEG-1 stereo; its
    // length follows from the frame header's bit rate, rate and padding bit.
    const size_t tagFrame = tag - 36;
    const auto header = [&](size_t i) { return static_cast<unsigned char>(whole[tagFrame + i]); };
    ASSERT_EQ(header(0), 0xFF);
    // The mask ignores the lowest bit, the CRC-protection flag.
    ASSERT_EQ(header(1) & 0xFE, 0xFA) << "MPEG-1 Layer III";
    const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // The frame length is 144 * bit rate / rate plus the padding bit: at 128 kbps and 44100 Hz,
    // 144 * 128000 / 44100 gives 417, or 418 when padded.
    const size_t frameBytes = 144 * 1000 * kbps[header(2) >> 4] / 44100 + ((header(2) >> 1) & 1);
    const std::string untagged = whole.substr(0, tagFrame) + whole.substr(tagFrame + frameBytes);
    WriteFileBytes(dir / "untagged.mp3", untagged.substr(0, untagged.size() / 2));
    // The cut untagged file yields fewer frames but is not reported short.
    EXPECT_FALSE(ReadAudioFile((dir / "untagged.mp3").wstring()).sourceLength.IsShort());
}

TEST(AudioFileReader, CorruptCompressedStreamsFailWithTheReadersText)
{
    TempDir dir;
    const AudioBuffer track = StereoSine(1000.0, 44100, 1.0, 0.5);
    for (const char* name : {"bad.flac", "bad.ogg"})
    {
        WriteAudioFile((dir / name).wstring(), track, {});
        std::string bytes = ReadFileBytes(dir / name);
        // Overwrite the stream header that follows the container's magic.
        for (size_t i = 8; i < 200 && i < bytes.size(); ++i)
        {
            bytes[i] = static_cast<char>(0xA5);
        }
        WriteFileBytes(dir / name, bytes);
    }
    EXPECT_TRUE(StartsWith(ReadError(dir / "bad.flac"), "Failed to read FLAC file 'bad.flac': "));
    EXPECT_TRUE(StartsWith(ReadError(dir / "bad.ogg"), "Failed to read OGG file 'bad.ogg': "));
}

TEST(AudioFileReader, MonoFlacAndOggAreDuplicated)
{
    TempDir dir;
    const std::vector<double> mono = {0.5, -0.25, 0.125, 0.0};
    // 4410 frames repeating four values, written as one-channel FLAC and Vorbis.
    for (const auto& [name, format] : {std::pair{"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                       std::pair{"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}})
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = format;
        SNDFILE* file = sf_open((dir / name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << name;
        std::vector<double> block(4410);
        for (size_t i = 0; i < block.size(); ++i)
        {
            block[i] = mono[i % mono.size()];
        }
        sf_writef_double(file, block.data(), static_cast<sf_count_t>(block.size()));
        sf_close(file);

        const AudioBuffer buffer = ReadAudioFile((dir / name).wstring());
        ASSERT_EQ(buffer.FrameCount(), block.size()) << name;
        for (size_t frame = 0; frame < buffer.FrameCount(); ++frame)
        {
            // Both channels must hold exactly the same value, lossy Vorbis included.
            ASSERT_EQ(buffer.samples[2 * frame], buffer.samples[2 * frame + 1])
                << name << " frame " << frame << " differs between channels";
        }
    }
}

// A compressed file states its length, and the decoded track takes that
// much memory once, as a WAV's does, instead of growing by doubling (which
// leaves up to twice the track asked for, and for a moment held). So does a
// chain, whose streams each state theirs: a long one followed by short ones
// grew at each. (Equal streams happen to leave no more than they hold.)
TEST(AudioFileReader, ACompressedTrackTakesTheMemoryOfItsStatedLength)
{
    TempDir dir;
    const AudioBuffer track = StereoSine(1000.0, 44100, 3.0, 0.5);
    // Encodes 3 s of stereo sine at the given rate straight through libsndfile; the ASSERT inside
    // returns only from the lambda.
    const auto write = [&](const std::string& name, int format, int rateHz)
    {
        SF_INFO info{};
        info.samplerate = rateHz;
        info.channels = 2;
        info.format = format;
        SNDFILE* file = sf_open((dir / name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << name;
        const AudioBuffer tone = StereoSine(1000.0, rateHz, 3.0, 0.5);
        sf_writef_double(file, tone.samples.data(), static_cast<sf_count_t>(tone.FrameCount()));
        sf_close(file);
    };
    write("track.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100);
    write("opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000);
    WriteAudioFile((dir / "track.ogg").wstring(), track, {});
    WriteAudioFile((dir / "track.mp3").wstring(), track, {});
    WriteAudioFile((dir / "link.ogg").wstring(), StereoSine(1000.0, 44100, 1.0, 0.5), {});
    const std::string link = ReadFileBytes(dir / "link.ogg");
    WriteFileBytes(dir / "chain.ogg", link + link + link);
    // falling-chain.ogg is a 3 s stream followed by two 1 s links.
    WriteFileBytes(dir / "falling-chain.ogg", ReadFileBytes(dir / "track.ogg") + link + link);
    const std::string opus = ReadFileBytes(dir / "opus.ogg");
    WriteFileBytes(dir / "opus-chain.ogg", opus + opus + opus);

    for (const char* name : {"track.flac", "track.ogg", "opus.ogg", "track.mp3", "chain.ogg",
                             "falling-chain.ogg", "opus-chain.ogg"})
    {
        const AudioBuffer read = ReadAudioFile((dir / name).wstring());
        // Over 100000 frames shows the whole of a stream or chain was read: one 1 s link is 44100
        // frames, while 3 s or three links make 132300.
        ASSERT_GT(read.FrameCount(), 100000u) << name;
        // A capacity within 5% of the size rules out growth by doubling.
        EXPECT_LT(static_cast<double>(read.samples.capacity()),
                  1.05 * static_cast<double>(read.samples.size()))
            << name << ": " << read.FrameCount() << " frames";
    }
}

} // namespace

namespace
{

// Joined MP3 streams at alternating rates: the decoder reports a new format at
// the start and at every change of rate.
std::string JoinedMp3(const TempDir& dir, int segments)
{
    std::string joined;
    for (int i = 0; i < segments; ++i)
    {
        const auto part = dir / "part.mp3";
        // Even parts are at 44100 Hz and odd parts at 48000 Hz, each 0.2 s, all encoded through
        // the same part.mp3.
        WriteAudioFile(part.wstring(), StereoSine(1000.0, i % 2 == 0 ? 44100 : 48000, 0.2, 0.5),
                       {});
        joined += ReadFileBytes(part);
    }
    return joined;
}

TEST(AudioFileReader, Mp3FormatChangesAreLimitedToEight)
{
    TempDir dir;
    // Eight parts give the first format plus seven changes, eight reports in all; nine parts give
    // nine, one past the limit.
    WriteFileBytes(dir / "eight.mp3", JoinedMp3(dir, 8));
    WriteFileBytes(dir / "nine.mp3", JoinedMp3(dir, 9));
    const AudioBuffer eight = ReadAudioFile((dir / "eight.mp3").wstring());
    EXPECT_EQ(eight.sampleRate, 44100) << "the first format sets the rate";
    // Each part is 0.2 s, 8820 frames at 44100 Hz, so all eight take at least 70560 frames once
    // the 48000 Hz parts are converted.
    EXPECT_GE(eight.FrameCount(), 8u * 8820u) << "every part is there";
    // The converted rate is listed once, though four parts had it.
    EXPECT_EQ(eight.convertedSourceRates, std::vector<int>{48000});
    EXPECT_EQ(ReadError(dir / "nine.mp3"),
              "Failed to read MP3 file 'nine.mp3': decoder reported too many mid-stream format "
              "changes");
}

// Two MP3 streams joined end to end, each 5 s of its own tone at its own
// rate, as a file cut together from two sources arrives.
TEST(AudioFileReader, AnMp3ThatChangesItsRateIsReadAtItsFirstRateAtItsOwnSpeed)
{
    struct Part
    {
        int rate;
        double toneHz;
    };
    struct Case
    {
        Part first;
        Part second;
        const char* warning;
    };
    const Case cases[] = {
        {{44100, 1000.0},
         {22050, 500.0},
         "The file changes its sample rate part-way (from 44100 Hz to 22050 Hz); the later parts "
         "were converted to 44100 Hz."},
        {{22050, 500.0},
         {44100, 1000.0},
         "The file changes its sample rate part-way (from 22050 Hz to 44100 Hz); the later parts "
         "were converted to 22050 Hz."},
    };
    constexpr double kPartSeconds = 5.0;
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first.rate) + " Hz, then " + std::to_string(c.second.rate));
        const auto encode = [&dir](const Part& part)
        {
            WriteAudioFile((dir / "part.mp3").wstring(),
                           StereoSine(part.toneHz, part.rate, kPartSeconds, 0.5), {});
            return ReadFileBytes(dir / "part.mp3");
        };
        const auto path = dir / "joined.mp3";
        WriteFileBytes(path, encode(c.first) + encode(c.second));

        const AudioBuffer track = ReadAudioFile(path.wstring());
        const int rate = c.first.rate;
        ASSERT_EQ(track.sampleRate, rate);
        EXPECT_EQ(track.convertedSourceRates, std::vector<int>{c.second.rate});
        EXPECT_EQ(RateChangeImportText(track), c.warning);
        // The first stream's Info tag trims its encoder's delay and padding;
        // the second's is met mid-file, where it decodes as a silent frame
        // and trims nothing: that frame, the delay (under two frames) and the
        // padding (under one) of the second stream come on top.
        const size_t trueFrames = static_cast<size_t>(2 * kPartSeconds * rate);
        const size_t secondFrameSamples = c.second.rate >= 32000 ? 1152 : 576;
        // Frames hold 1152 samples at 32000 Hz and above and 576 below; four such frames,
        // converted to the first rate, bound the extra. 44100 then 22050 allows 4 * 576 * 2 = 4608
        // frames, and 22050 then 44100 allows 4 * 1152 / 2 = 2304.
        const size_t extraFrames = 4 * secondFrameSamples * rate / c.second.rate;
        EXPECT_GE(track.FrameCount(), trueFrames) << "audio was lost at the change";
        EXPECT_LE(track.FrameCount(), trueFrames + extraFrames);
        // Each part's tone at its own pitch: neither plays at another speed.
        const auto level = [&](double hz, double fromSeconds, double toSeconds)
        {
            // The windows keep half a second off each end of each part, away from the join.
            const size_t from = static_cast<size_t>(fromSeconds * rate);
            const size_t to = static_cast<size_t>(toSeconds * rate);
            return GoertzelAmplitude(std::span(track.samples).subspan(2 * from, 2 * (to - from)),
                                     hz, rate, 0, 2);
        };
        // An amplitude of 0.5 found at the part's own tone frequency shows that part plays at its
        // own speed.
        EXPECT_NEAR(level(c.first.toneHz, 0.5, 4.5), 0.5, 0.03) << "the first part's tone";
        EXPECT_NEAR(level(c.second.toneHz, 5.5, 9.5), 0.5, 0.03) << "the second part's tone";

        // The export's check reads the same frames in blocks, at one rate.
        std::vector<double> blocks;
        std::vector<int> blockRates;
        DecodeAudioFileInBlocks(path.wstring(),
                                [&](int blockRate, std::span<const double> stereo)
                                {
                                    blockRates.push_back(blockRate);
                                    blocks.insert(blocks.end(), stereo.begin(), stereo.end());
                                });
        // Every block carries the first rate.
        EXPECT_EQ(std::count(blockRates.begin(), blockRates.end(), rate),
                  static_cast<std::ptrdiff_t>(blockRates.size()));
        // The blocks, joined, hold exactly the track's samples.
        EXPECT_TRUE(blocks == track.samples) << "the blocks hold other frames than the track";
    }
}

TEST(AudioFileReader, Mp3TagsAreSkippedWhateverSizeTheyClaim)
{
    TempDir dir;
    WriteAudioFile((dir / "plain.mp3").wstring(), StereoSine(1000.0, 44100, 0.2, 0.5), {});
    const std::string audio = ReadFileBytes(dir / "plain.mp3");
    const size_t frames = ReadAudioFile((dir / "plain.mp3").wstring()).FrameCount();
    ASSERT_GT(frames, 0u);

    constexpr uint32_t k256MiB = 0x0FFFFFFF;
    // One tag states its 300 bytes truthfully; the other states 0x0FFFFFFF bytes with the audio
    // right after its header. Both must give the plain file's frames.
    WriteFileBytes(dir / "tagged.mp3", Id3v2Header(300) + std::string(300, '\0') + audio);
    WriteFileBytes(dir / "lying.mp3", Id3v2Header(k256MiB) + audio);
    EXPECT_EQ(ReadAudioFile((dir / "tagged.mp3").wstring()).FrameCount(), frames);
    EXPECT_EQ(ReadAudioFile((dir / "lying.mp3").wstring()).FrameCount(), frames)
        << "a tag larger than its file hides playable audio";

    // A tag with nothing after it fails with the MP3 reader's prefix.
    WriteFileBytes(dir / "only_tag.mp3", Id3v2Header(k256MiB));
    EXPECT_TRUE(
        StartsWith(ReadError(dir / "only_tag.mp3"), "Failed to read MP3 file 'only_tag.mp3': "));
}

// libsndfile writing to a sink that cannot seek, as an encoder writing to a
// pipe does: the stream header never learns the total length.
std::string EncodeToPipe(const AudioBuffer& track, int format)
{
    struct Sink
    {
        std::string bytes;
    } sink;
    SF_VIRTUAL_IO io{};
    // File length and seek report failure, so libsndfile cannot go back to write the total into
    // the header.
    io.get_filelen = [](void*) -> sf_count_t { return -1; };
    io.seek = [](sf_count_t, int, void*) -> sf_count_t { return -1; };
    // Nothing is read back; writes append to the sink, and tell reports the bytes written so far.
    io.read = [](void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.write = [](const void* data, sf_count_t count, void* user) -> sf_count_t
    {
        static_cast<Sink*>(user)->bytes.append(static_cast<const char*>(data),
                                               static_cast<size_t>(count));
        return count;
    };
    io.tell = [](void* user) -> sf_count_t
    { return static_cast<sf_count_t>(static_cast<Sink*>(user)->bytes.size()); };
    SF_INFO info{};
    info.samplerate = track.sampleRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning void; on
    // failure the sink comes back empty.
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file != nullptr)
    {
        sf_writef_double(file, track.samples.data(), static_cast<sf_count_t>(track.FrameCount()));
        sf_close(file);
    }
    return sink.bytes;
}

TEST(AudioFileReader, FlacWithoutItsLengthIsReadToTheEnd)
{
    TempDir dir;
    const AudioBuffer track = StereoSine(1000.0, 44100, 1.0, 0.5);
    const std::string piped = EncodeToPipe(track, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    WriteFileBytes(dir / "piped.flac", piped);
    const AudioBuffer buffer = ReadAudioFile((dir / "piped.flac").wstring());
    EXPECT_EQ(buffer.sampleRate, 44100);
    ASSERT_EQ(buffer.FrameCount(), track.FrameCount());
    // 16-bit encoding keeps the sample within 1e-4 of the original.
    EXPECT_NEAR(buffer.samples[2001], track.samples[2001], 1e-4);

    WriteFileBytes(dir / "cut.flac", piped.substr(0, piped.size() / 2));
    const AudioBuffer part = ReadAudioFile((dir / "cut.flac").wstring());
    EXPECT_GT(part.FrameCount(), 0u);
    EXPECT_LT(part.FrameCount(), track.FrameCount());
}

TEST(AudioFileReader, ChainedOggIsReadWholeUnlessItChangesFormat)
{
    TempDir dir;
    const auto encode = [&](const AudioBuffer& track)
    {
        WriteAudioFile((dir / "link.ogg").wstring(), track, {});
        return ReadFileBytes(dir / "link.ogg");
    };
    const std::string first = encode(StereoSine(1000.0, 44100, 1.0, 0.5));
    const std::string second = encode(StereoSine(500.0, 44100, 0.5, 0.25));
    const std::string other = encode(StereoSine(500.0, 48000, 0.5, 0.25));

    WriteFileBytes(dir / "chain.ogg", first + second + first);
    const AudioBuffer chain = ReadAudioFile((dir / "chain.ogg").wstring());
    EXPECT_EQ(chain.sampleRate, 44100);
    // 1 s, 0.5 s and 1 s at 44100 Hz make 110250 frames.
    EXPECT_EQ(chain.FrameCount(), 44100u + 22050u + 44100u);
    // The second link's quieter, slower tone follows the first one's.
    EXPECT_LT(std::abs(chain.samples[2 * 60000]), 0.3);

    WriteFileBytes(dir / "changes.ogg", first + other);
    // The second stream's 48000 Hz differs from the first's 44100 Hz, so the chain is refused,
    // naming stream 2.
    EXPECT_EQ(ReadError(dir / "changes.ogg"),
              "Failed to read OGG file 'changes.ogg': the chained streams change format: stream 2 "
              "has 2 channels at 48000 Hz, the first 2 channels at 44100 Hz");
}

TEST(AudioFileReader, NamesThatAreNotUtf8AreReadAndWritten)
{
    TempDir dir;
    const AudioBuffer track = StereoSine(1000.0, 44100, 0.2, 0.5);
    for (const char* extension : {".wav", ".flac", ".mp3", ".ogg"})
    {
        // The byte 0xE9 alone is not valid UTF-8, so the name exists only as raw bytes.
        const std::filesystem::path latin1 = dir / (std::string("caf\xE9 ") + extension);
        const std::wstring wide = FsPathToWide(latin1);
        WriteAudioFile(wide, track, {});
        // The file must exist under the very bytes asked for.
        ASSERT_TRUE(std::filesystem::exists(latin1)) << extension << " written under another name";
        EXPECT_GT(ReadAudioFile(wide).FrameCount(), track.FrameCount() / 2) << extension;
    }
    // Exactly four entries: no file landed under a second, converted name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              4);
    // The error text shows a replacement character where the byte could not be decoded.
    EXPECT_EQ(ReadError(dir / "caf\xE9 missing.mp3"),
              "Failed to read MP3 file 'caf\xEF\xBF\xBD missing.mp3': No such file or directory");
}

// A long track is read in many blocks: every frame lands at its place
// across the block seams, also when a chunk follows the data, and a cut file
// keeps each whole frame that arrived.
TEST(AudioFileReader, WavFramesAcrossManyReadBlocksKeepTheirPlaces)
{
    TempDir dir;
    constexpr uint32_t kFrames = 100003; // 24-bit stereo: many 64 KiB blocks, none a seam of frames
    std::string data;
    std::vector<double> expected;
    for (uint32_t i = 0; i < kFrames; ++i)
    {
        // Left starts at -4150000 and rises by 83 a frame, and right mirrors it as -left - 1.
        // Every frame therefore differs, and the values stay within 24 bits: the last left value
        // is 4150166.
        const int32_t left = static_cast<int32_t>(i * 83) - 4150000;
        const int32_t right = -left - 1;
        for (const int32_t value : {left, right})
        {
            // The low three bytes of the little-endian two's complement value; the expected sample
            // divides it by 2^23.
            data += Le32(static_cast<uint32_t>(value)).substr(0, 3);
            expected.push_back(value / 8388608.0);
        }
    }
    WriteFileBytes(dir / "long.wav",
                   Riff(Fmt(1, 2, 24) + Chunk("data", data) + Chunk("LIST", "INFOabcd")));
    const AudioBuffer whole = ReadAudioFile((dir / "long.wav").wstring());
    EXPECT_EQ(whole.samples, expected) << "a frame was lost or moved at a block seam";

    // Cut two bytes into frame 70001: frames 0..70000 are whole.
    const std::string header = Fmt(1, 2, 24) + "data" + Le32(kFrames * 6);
    // 70001 whole frames of 6 bytes, then two bytes of the next frame.
    WriteFileBytes(dir / "cut.wav", Riff(header + data.substr(0, 70001 * 6 + 2)));
    const AudioBuffer cut = ReadAudioFile((dir / "cut.wav").wstring());
    ASSERT_EQ(cut.FrameCount(), 70001u);
    EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.end(), expected.begin()));
    EXPECT_EQ(cut.sourceLength.declaredFrames, kFrames);
}

TEST(AudioFileReader, TruncatedWavKeepsWhatIsThereAndSaysHowMuchWasDeclared)
{
    TempDir dir;
    // 30 s of 8-bit mono at 1 kHz declared, 15 s present.
    const std::string header = Fmt(1, 1, 8, 1000) + "data" + Le32(30000);
    // 15000 bytes of 0x80, unsigned 8-bit silence, against 30000 declared.
    WriteFileBytes(dir / "cut.wav", Riff(header + std::string(15000, '\x80')));
    const AudioBuffer cut = ReadAudioFile((dir / "cut.wav").wstring());
    EXPECT_EQ(cut.FrameCount(), 15000u);
    EXPECT_EQ(cut.sourceLength.declaredFrames, 30000u);
    EXPECT_EQ(cut.sourceLength.readFrames, 15000u);
    EXPECT_TRUE(cut.sourceLength.IsShort());

    WriteFileBytes(dir / "whole.wav", Riff(Fmt(1, 2, 16) + Chunk("data", kPcm16StereoData)));
    // A complete file is not short.
    EXPECT_FALSE(ReadAudioFile((dir / "whole.wav").wstring()).sourceLength.IsShort());
    WriteFileBytes(dir / "open.wav",
                   Riff(Fmt(1, 2, 16) + Chunk("data", kPcm16StereoData, 0xFFFFFFFF, false)));
    EXPECT_FALSE(ReadAudioFile((dir / "open.wav").wstring()).sourceLength.IsShort())
        << "a recorder's open-ended size states no length";
}

} // namespace
