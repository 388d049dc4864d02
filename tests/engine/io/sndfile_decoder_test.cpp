#include "engine/io/sndfile_decoder.h"

#include "engine/io/audio_file_writer.h"
#include "tests/support/signals.h"
#include "tests/support/stated_rate.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sndfile.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// libvorbis leaks its stream information (about 6 KB) when libsndfile gives
// up on an Ogg stream whose headers are cut short; scripts/lsan.supp names
// that leak. This open makes the sanitizer build meet it on every run, so the
// suppression is known to be needed and nothing else hides behind it.
TEST(SndfileDecoder, AnOggCutInsideItsHeadersIsRefused)
{
    TempDir dir;
    const auto path = dir / "cut.ogg";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::vector<double> silence(2 * 4410, 0.0);
    sf_writef_double(file, silence.data(), 4410);
    sf_close(file);

    // The first page holds the identification header, the second the comment
    // and setup headers; the cut falls in the middle of the second.
    const std::string whole = ReadFileBytes(path);
    const size_t second = whole.find("OggS", 4);
    const size_t third = whole.find("OggS", second + 4);
    ASSERT_NE(third, std::string::npos);
    WriteFileBytes(path, whole.substr(0, (second + third) / 2));

    try
    {
        DecodeWithSndfile(path.wstring(), "OGG");
        ADD_FAILURE() << "a stream without its setup header has no audio to read";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Failed to read OGG file 'cut.ogg'", 0), 0u)
            << error.what();
    }
}

namespace
{

std::string DecodeError(const std::filesystem::path& path, const std::string& decoderName,
                        bool inBlocks)
{
    try
    {
        if (inBlocks)
        {
            DecodeWithSndfileInBlocks(path.wstring(), decoderName,
                                      [](int, std::span<const double>) {});
        }
        else
        {
            DecodeWithSndfile(path.wstring(), decoderName);
        }
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "";
}

// A header that states a rate no audio has would make seconds last days (and
// every step after the import size its memory by that), or a rate of 0 is
// refused by libsndfile in words of its own: the rate and the range are named
// however the file is read.
TEST(SndfileDecoder, AStatedRateOutsideTheSupportedRangeIsNamed)
{
    struct Case
    {
        const char* name;
        uint32_t rateHz;
        const char* error; // empty: read at that rate
    };
    const Case cases[] = {
        {"flac", 0, "unsupported sample rate: 0 Hz (1000 to 768000 Hz is supported)"},
        {"flac", 1, "unsupported sample rate: 1 Hz (1000 to 768000 Hz is supported)"},
        {"flac", 999, "unsupported sample rate: 999 Hz (1000 to 768000 Hz is supported)"},
        {"flac", 1000, ""},
        {"flac", 768000, ""},
        {"flac", 768001, "unsupported sample rate: 768001 Hz (1000 to 768000 Hz is supported)"},
        {"ogg", 0, "unsupported sample rate: 0 Hz (1000 to 768000 Hz is supported)"},
        {"ogg", 1, "unsupported sample rate: 1 Hz (1000 to 768000 Hz is supported)"},
        {"ogg", 1000, ""},
        {"ogg", 4000000, "unsupported sample rate: 4000000 Hz (1000 to 768000 Hz is supported)"},
    };
    TempDir dir;
    const AudioBuffer track = StereoSine(1000.0, 44100, 0.5, 0.5);
    for (const std::string extension : {"flac", "ogg"})
    {
        WriteAudioFile((dir / ("plain." + extension)).wstring(), track, {});
    }
    const std::string flac = ReadFileBytes(dir / "plain.flac");
    const std::string ogg = ReadFileBytes(dir / "plain.ogg");
    for (const Case& c : cases)
    {
        const std::string name = "stated." + std::string(c.name);
        SCOPED_TRACE(name + " at " + std::to_string(c.rateHz) + " Hz");
        const bool isFlac = name.ends_with(".flac");
        WriteFileBytes(dir / name, isFlac ? WithStatedFlacRate(flac, c.rateHz)
                                          : WithStatedOggRate(ogg, c.rateHz));
        const std::string decoderName = isFlac ? "FLAC" : "OGG";
        const std::string expected =
            *c.error == '\0' ? ""
                             : "Failed to read " + decoderName + " file '" + name + "': " + c.error;
        EXPECT_EQ(DecodeError(dir / name, decoderName, false), expected);
        EXPECT_EQ(DecodeError(dir / name, decoderName, true), expected);
        if (expected.empty())
        {
            EXPECT_EQ(DecodeWithSndfile((dir / name).wstring(), decoderName).sampleRate,
                      static_cast<int>(c.rateHz));
        }
    }
}

} // namespace
