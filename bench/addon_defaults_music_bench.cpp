// What every add-on does at its defaults to real finished music.
//
//   addon_defaults_music_bench <music folder or file>...
//
// Each add-on the registry knows, fresh at its defaults, processes every track
// once as a run hands it a track: at the run's internal rate, with the run's
// floor and ceiling and the track's own loudness and loudness range in the
// context. Per add-on one line gives, over the tracks, the largest change of a
// 1/3-octave band from 50 Hz to 12.5 kHz (output minus input, dB, no loudness
// matching, and the band where it falls), the median band change on that
// track, the smallest and largest change of integrated loudness (LU, by the
// engine's meter) and the largest true peak of the output with its change
// from the input's (dB, by libebur128), then the add-on's description.
//
// scripts/fetch-benchmark-music.sh fetches the tracks.

#include "bench/music_measures.h"

#include "base/unicode_text.h"
#include "engine/dsp/sinc_resampler.h"
#include "engine/io/audio_file_reader.h"
#include "engine/loudness/loudness.h"
#include "engine/settings/mastering_settings.h"
#include "registry/addon_registry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Track
{
    std::string name;
    AudioBuffer audio;
    ThirdOctaveLevels levels{};
    double integratedLufs = 0.0;
    double truePeakDb = 0.0;
    ProcessContext context;
};

// What one add-on did to one track.
struct Effect
{
    double largestBandChangeDb = 0.0; // signed, the largest in size
    double largestAtHz = 0.0;
    double medianBandChangeDb = 0.0; // of the sizes
    double loudnessChangeLu = 0.0;
    double truePeakDb = 0.0;
    double truePeakChangeDb = 0.0;
};

// Worst over the tracks.
struct Summary
{
    Effect worstBand;
    std::string worstTrack;
    double quietestLu = 1e9;
    double loudestLu = -1e9;
    double highestTruePeakDb = -1e9;
    double largestTruePeakRiseDb = -1e9;
};

Track ReadTrack(const fs::path& file, const MatchSettings& settings)
{
    Track track;
    track.name = file.stem().string().substr(0, 28);
    track.audio = ReadAudioFile(FsPathToWide(file));
    if (track.audio.sampleRate != settings.internalSampleRate)
    {
        track.audio = ResampleAudio(track.audio, settings.internalSampleRate);
    }
    track.levels = ThirdOctaveLevelsDb(track.audio);
    const LoudnessStats loudness = MeasureLoudness(track.audio);
    track.integratedLufs = loudness.integratedLufs;
    track.truePeakDb = MeasureWithLibebur128(track.audio).truePeakDb;
    track.context.sampleRate = track.audio.sampleRate;
    track.context.floor = settings.floor;
    track.context.ceiling = settings.peakCeiling;
    track.context.hasIntegratedLufs = loudness.hasIntegratedLufs;
    track.context.integratedLufs = loudness.integratedLufs;
    track.context.hasLoudnessRange = loudness.hasShortTermDistribution;
    track.context.loudnessRange = loudness.loudnessRange;
    return track;
}

Effect EffectOn(const Track& track, const std::string& id)
{
    AudioBuffer output = track.audio;
    CreateProcessor(id)->process(output, track.context);
    const ThirdOctaveLevels levels = ThirdOctaveLevelsDb(output);
    const double strongestInputDb = *std::max_element(track.levels.begin(), track.levels.end());
    Effect effect;
    std::vector<double> sizes;
    for (std::size_t b = 0; b < kThirdOctaveCentresHz.size(); ++b)
    {
        if (track.levels[b] < strongestInputDb - kEmptyBandDepthDb)
        {
            continue;
        }
        const double change = levels[b] - track.levels[b];
        sizes.push_back(std::fabs(change));
        if (std::fabs(change) >= std::fabs(effect.largestBandChangeDb))
        {
            effect.largestBandChangeDb = change;
            effect.largestAtHz = kThirdOctaveCentresHz[b];
        }
    }
    std::sort(sizes.begin(), sizes.end());
    effect.medianBandChangeDb = InterpolatedPercentile(sizes, 0.5);
    effect.loudnessChangeLu = MeasureLoudness(output).integratedLufs - track.integratedLufs;
    effect.truePeakDb = MeasureWithLibebur128(output).truePeakDb;
    effect.truePeakChangeDb = effect.truePeakDb - track.truePeakDb;
    return effect;
}

void Add(Summary& summary, const Effect& effect, const std::string& trackName)
{
    if (std::fabs(effect.largestBandChangeDb) >= std::fabs(summary.worstBand.largestBandChangeDb))
    {
        summary.worstBand = effect;
        summary.worstTrack = trackName;
    }
    summary.quietestLu = std::min(summary.quietestLu, effect.loudnessChangeLu);
    summary.loudestLu = std::max(summary.loudestLu, effect.loudnessChangeLu);
    summary.highestTruePeakDb = std::max(summary.highestTruePeakDb, effect.truePeakDb);
    summary.largestTruePeakRiseDb =
        std::max(summary.largestTruePeakRiseDb, effect.truePeakChangeDb);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <music folder or file>...\n", argv[0]);
        return 2;
    }
    const MatchSettings settings;
    const std::vector<ProcessorDescriptor>& addons = GetProcessorDescriptors();
    std::vector<Summary> summaries(addons.size());
    int tracks = 0;
    for (const fs::path& file : AudioFilesOf(argc, argv))
    {
        Track track;
        try
        {
            track = ReadTrack(file, settings);
        }
        catch (const std::exception& error)
        {
            std::fprintf(stderr, "%s skipped: %s\n", file.string().c_str(), error.what());
            continue;
        }
        std::fprintf(stderr, "%s: %.1f LUFS, true peak %.2f dB\n", track.name.c_str(),
                     track.integratedLufs, track.truePeakDb);
        for (std::size_t a = 0; a < addons.size(); ++a)
        {
            Add(summaries[a], EffectOn(track, addons[a].id), track.name);
        }
        ++tracks;
    }
    if (tracks == 0)
    {
        std::fprintf(stderr, "no audio files\n");
        return 1;
    }
    std::printf("%d tracks; per add-on at its defaults: largest band change (dB at Hz, on the "
                "track named), median band change on that track, loudness change (LU, least "
                "to most), highest output true peak and largest rise (dB)\n",
                tracks);
    std::printf("%-26s pos %7s %6s %6s %-28s %13s %6s %6s\n", "add-on", "band", "at", "median",
                "track", "dLU", "TP", "dTP");
    for (std::size_t a = 0; a < addons.size(); ++a)
    {
        const Summary& s = summaries[a];
        std::printf("%-26s %3d %7.2f %6.0f %6.2f %-28s %6.2f %6.2f %6.2f %6.2f | %s\n",
                    addons[a].id.c_str(), addons[a].chainPosition, s.worstBand.largestBandChangeDb,
                    s.worstBand.largestAtHz, s.worstBand.medianBandChangeDb, s.worstTrack.c_str(),
                    s.quietestLu, s.loudestLu, s.highestTruePeakDb, s.largestTruePeakRiseDb,
                    addons[a].description.c_str());
    }
    return 0;
}
