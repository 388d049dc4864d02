// How Spectral Declip treats real finished music.
//
//   declip_music_bench <music folder or file>...
//
// Every audio file found is read through the engine's reader and clipped in
// five ways, each judged against its own unclipped original:
//   - "clip X dB" for X = 0.5, 1, 3 and 6: the track scaled so that its peak
//     lies X dB over full scale, then hard clipped at full scale;
//   - "natural": the float decode as it is, hard clipped at full scale, which
//     is what a fixed-point player makes of a lossy track's overs (a track
//     without overs is its own original: it must come back to the bit).
// The add-on, created by CreateProcessor at its defaults, runs on the clipped
// track. The error is the RMS of the difference from the original relative to
// the original's RMS, both channels together; the table gives it before and
// after and the change. The program fails when any case ends further from its
// original than its clipped input.
//
// scripts/fetch-benchmark-music.sh fetches the tracks.

#include "base/unicode_text.h"
#include "bench/music_measures.h"
#include "engine/decibels.h"
#include "engine/io/audio_file_reader.h"
#include "registry/addon_registry.h"
#include "tests/support/signals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr double kClipDepthsDb[] = {0.5, 1.0, 3.0, 6.0};

struct Outcome
{
    double beforeDb;
    double afterDb;
    std::size_t clippedSamples;
    double originalPeakDb;
    double rebuiltPeakDb;
    bool identical;
};

Outcome Declipped(const AudioBuffer& original)
{
    AudioBuffer clipped = original;
    std::size_t clippedSamples = 0;
    for (double& value : clipped.samples)
    {
        clippedSamples += std::fabs(value) > 1.0 ? 1 : 0;
        value = std::clamp(value, -1.0, 1.0);
    }
    AudioBuffer rebuilt = clipped;
    ProcessContext context;
    context.sampleRate = rebuilt.sampleRate;
    CreateProcessor("spectral_declip")->process(rebuilt, context);
    return {ErrorDb(clipped.samples, original.samples),
            ErrorDb(rebuilt.samples, original.samples),
            clippedSamples,
            GainToDb(PeakOf(original.samples), 1e-12),
            GainToDb(PeakOf(rebuilt.samples), 1e-12),
            rebuilt.samples == clipped.samples};
}

// The change in dB; 0 when both sides are exact.
double ChangeDb(const Outcome& o)
{
    if (std::isinf(o.beforeDb) && std::isinf(o.afterDb))
    {
        return 0.0;
    }
    return o.afterDb - o.beforeDb;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <music folder or file>...\n", argv[0]);
        return 2;
    }
    std::printf("%-44s %-9s %9s %9s %9s %9s %8s %8s\n", "track", "case", "clipped", "before",
                "after", "change", "peak", "rebuilt");
    int worse = 0;
    int clippedCases = 0;
    double sumOfClippedChangesDb = 0.0;
    for (const fs::path& file : AudioFilesOf(argc, argv))
    {
        AudioBuffer track;
        try
        {
            track = ReadAudioFile(FsPathToWide(file));
        }
        catch (const std::exception& error)
        {
            std::fprintf(stderr, "%s: %s\n", file.string().c_str(), error.what());
            continue;
        }
        const double peak = PeakOf(track.samples);
        if (peak <= 0.0)
        {
            continue;
        }
        const auto report = [&](const std::string& name, const Outcome& o)
        {
            const double change = ChangeDb(o);
            const bool isWorse = o.identical ? false : change > 0.0;
            worse += isWorse ? 1 : 0;
            std::printf("%-44s %-9s %9zu %9.2f %9.2f %+9.2f %8.2f %8.2f%s\n",
                        file.filename().string().substr(0, 44).c_str(), name.c_str(),
                        o.clippedSamples, o.beforeDb, o.afterDb, change, o.originalPeakDb,
                        o.rebuiltPeakDb, isWorse ? "  WORSE" : "");
            std::fflush(stdout);
            return change;
        };
        for (double depthDb : kClipDepthsDb)
        {
            AudioBuffer scaled = track;
            const double gain = DbToGain(depthDb) / peak;
            for (double& value : scaled.samples)
            {
                value *= gain;
            }
            char name[16];
            std::snprintf(name, sizeof name, "clip %.1f", depthDb);
            sumOfClippedChangesDb += report(name, Declipped(scaled));
            ++clippedCases;
        }
        report("natural", Declipped(track));
    }
    if (clippedCases > 0)
    {
        std::printf("average change over %d clipped cases: %+.2f dB; cases worse than their "
                    "clipped input: %d\n",
                    clippedCases, sumOfClippedChangesDb / clippedCases, worse);
    }
    return worse == 0 ? 0 : 1;
}
