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
//     without overs is its own original: it must come back to the bit, or be
//     changed only on its own flat tops, below).
// The add-on, created by CreateProcessor at its defaults, runs on the clipped
// track. The error is the RMS of the difference from the original relative to
// the original's RMS, both channels together; the table gives it before and
// after and the change. The program fails when any case ends further from its
// original than its clipped input.
//
// A track can bring flat tops of its own: a master clipped when it was made
// (a fixed-point file with runs at full scale) is an original only where it
// was not clipped. On its own flat tops ("own" in the table: the samples, of
// both channels, in runs of two or more at their channel's largest magnitude
// of their sign, or within a fixed-point file's dither of it) the truth lay
// at least as far out as the top, but how far is unknown: there a sample
// counts only as far as it falls short of the original, and one at or beyond
// it counts as exact. So the rebuild of such a track's tops is not counted
// against it, while a sample moved anywhere else, or pulled inwards, still is.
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

constexpr double kClipDepthsDb[] = {0.5, 1.0, 3.0, 6.0};

// How close to its channel's extreme a sample must lie to stand on a flat top:
// about three steps of 16-bit audio at full scale, as a top clipped before it
// was written to a fixed-point file, and dithered there, still reads.
constexpr double kFlatTopShare = 1.0 - 1e-4;

// One flag per sample: on a flat top of the track's own, a run of two or more
// samples of one sign at their channel's largest magnitude of that sign (to
// kFlatTopShare of it).
std::vector<bool> OwnFlatTops(const AudioBuffer& track)
{
    const std::vector<double>& x = track.samples;
    std::vector<bool> onTop(x.size(), false);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        double highest = 0.0;
        double lowest = 0.0;
        for (std::size_t i = channel; i < x.size(); i += 2)
        {
            highest = std::max(highest, x[i]);
            lowest = std::min(lowest, x[i]);
        }
        // +1 on the positive top, -1 on the negative one, else 0.
        const auto topSide = [&](std::size_t i)
        {
            return highest > 0.0 && x[i] >= kFlatTopShare * highest ? 1
                   : lowest < 0.0 && x[i] <= kFlatTopShare * lowest ? -1
                                                                    : 0;
        };
        for (std::size_t i = channel; i + 2 < x.size(); i += 2)
        {
            if (topSide(i) != 0 && topSide(i + 2) == topSide(i))
            {
                onTop[i] = true;
                onTop[i + 2] = true;
            }
        }
    }
    return onTop;
}

// ErrorDb of y against the original, where a sample on the original's own
// flat tops that lies at or beyond the top (on its side of zero) counts as
// exact.
double ErrorBesideOwnTopsDb(const std::vector<double>& y, const std::vector<double>& original,
                            const std::vector<bool>& ownTop)
{
    std::vector<double> judged = y;
    for (std::size_t i = 0; i < y.size(); ++i)
    {
        const bool reaches = original[i] > 0.0 ? y[i] >= original[i] : y[i] <= original[i];
        if (ownTop[i] && reaches)
        {
            judged[i] = original[i];
        }
    }
    return ErrorDb(judged, original);
}

struct Outcome
{
    double beforeDb;
    double afterDb;
    std::size_t clippedSamples;
    double originalPeakDb;
    double rebuiltPeakDb;
    bool identical;
};

Outcome Declipped(const AudioBuffer& original, const std::vector<bool>& ownTop)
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
    return {ErrorBesideOwnTopsDb(clipped.samples, original.samples, ownTop),
            ErrorBesideOwnTopsDb(rebuilt.samples, original.samples, ownTop),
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
    std::printf("%-44s %-9s %9s %9s %9s %9s %9s %8s %8s\n", "track", "case", "own", "clipped",
                "before", "after", "change", "peak", "rebuilt");
    int worse = 0;
    int tracksWithOwnTops = 0;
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
        const std::vector<bool> ownTop = OwnFlatTops(track);
        const std::size_t ownTopSamples =
            std::size_t(std::count(ownTop.begin(), ownTop.end(), true));
        tracksWithOwnTops += ownTopSamples > 0 ? 1 : 0;
        const auto report = [&](const std::string& name, const Outcome& o)
        {
            const double change = ChangeDb(o);
            const bool isWorse = o.identical ? false : change > 0.0;
            worse += isWorse ? 1 : 0;
            std::printf("%-44s %-9s %9zu %9zu %9.2f %9.2f %+9.2f %8.2f %8.2f%s\n",
                        file.filename().string().substr(0, 44).c_str(), name.c_str(), ownTopSamples,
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
            sumOfClippedChangesDb += report(name, Declipped(scaled, ownTop));
            ++clippedCases;
        }
        report("natural", Declipped(track, ownTop));
    }
    if (clippedCases > 0)
    {
        std::printf("average change over %d clipped cases: %+.2f dB; cases worse than their "
                    "clipped input: %d; tracks with flat tops of their own: %d\n",
                    clippedCases, sumOfClippedChangesDb / clippedCases, worse, tracksWithOwnTops);
    }
    return worse == 0 ? 0 : 1;
}
