// Imports a long track from each file format the importer reads and prints
// the import's peak resident size as a multiple of the decoded track's
// doubles (what the track itself must take), with the time it took:
//
//   compressed_import_bench [minutes] [format...]
//
// minutes is 60 unless given; the formats are wav, flac, ogg (Vorbis), opus,
// mp3, chain3 (the Vorbis track as three streams chained) and chain3000 (as
// 3,000 short ones), all of them unless named. Each track is a tone over
// quiet noise, 44.1 kHz stereo (Opus: 48 kHz), written block by block with
// libsndfile into $TMPDIR once and kept; each import then runs in a process of
// its own, so that no import's peak counts against another's. A reader whose
// samples grow by doubling peaks between 1 and 2 times; one that sizes them by
// the stated length once, at 1.

#include "engine/io/audio_file_reader.h"
#include "base/unicode_text.h"
#include "bench/own_process.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct ImportFormat
{
    const char* name;
    const char* extension;
    int sndfileFormat;
    int rateHz;
    int links = 1; // streams chained one after another, of equal length
};

const ImportFormat kImportFormats[] = {
    {"wav", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
    {"flac", ".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
    {"ogg", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
    {"opus", ".ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
    {"mp3", ".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
    {"chain3", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 3},
    {"chain3000", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 3000},
};

fs::path WorkFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "brvl_compressed_import_bench";
}

// A 440 Hz tone over quiet noise, written a second at a time.
void WriteStream(const fs::path& path, const ImportFormat& format, double minutes)
{
    SF_INFO info{};
    info.samplerate = format.rateHz;
    info.channels = 2;
    info.format = format.sndfileFormat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        throw std::runtime_error(std::string("cannot write ") + path.string() + ": " +
                                 sf_strerror(nullptr));
    }
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.02);
    std::vector<double> block(2 * static_cast<size_t>(format.rateHz));
    const auto frames = static_cast<long>(minutes * 60.0 * format.rateHz);
    for (long written = 0; written < frames; written += format.rateHz)
    {
        for (int i = 0; i < format.rateHz; ++i)
        {
            const double tone = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * i / format.rateHz);
            block[2 * i] = tone + noise(random);
            block[2 * i + 1] = tone + noise(random);
        }
        sf_writef_double(file, block.data(), std::min<long>(format.rateHz, frames - written));
    }
    sf_close(file);
}

// The track, as one stream or as the format's streams chained.
void WriteTrack(const fs::path& path, const ImportFormat& format, double minutes)
{
    if (format.links == 1)
    {
        WriteStream(path, format, minutes);
        return;
    }
    const fs::path link = path.string() + ".link";
    WriteStream(link, format, minutes / format.links);
    std::ifstream in(link, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < format.links; ++i)
    {
        out << bytes;
    }
    fs::remove(link);
}

// In the child: imports the file and prints one line of figures.
int RunCase(const char* name, const char* path)
{
    const double before = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    const AudioBuffer track = ReadAudioFile(Utf8ToWide(path));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double trackBytes = static_cast<double>(track.samples.size() * sizeof(double));
    const double peak = PeakResidentBytes() - before;
    std::printf("%-9s %8.1f MB file %8.1f MB decoded  peak %8.1f MB = %.3f x decoded  %6.2f s\n",
                name, static_cast<double>(fs::file_size(path)) / 1e6, trackBytes / 1e6, peak / 1e6,
                peak / trackBytes, seconds);
    return 0;
}

int Drive(double minutes, const std::vector<std::string>& names)
{
    fs::create_directories(WorkFolder());
    int failures = 0;
    for (const ImportFormat& format : kImportFormats)
    {
        if (!names.empty() && std::find(names.begin(), names.end(), format.name) == names.end())
        {
            continue;
        }
        char fileName[64];
        std::snprintf(fileName, sizeof fileName, "track-%g-min-%s%s", minutes, format.name,
                      format.extension);
        const fs::path path = WorkFolder() / fileName;
        if (!fs::exists(path))
        {
            WriteTrack(path, format, minutes);
        }
        failures += RunInOwnProcess({"--case", format.name, path.string()}) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 4 && std::string(argv[1]) == "--case")
        {
            return RunCase(argv[2], argv[3]);
        }
        const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
        if (!(minutes > 0.0))
        {
            std::fprintf(stderr, "usage: %s [minutes] [wav|flac|ogg|opus|mp3...]\n", argv[0]);
            return 2;
        }
        return Drive(minutes, std::vector<std::string>(argv + 2, argv + argc));
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
}
