// How the factory default profile treats real finished music.
//
//   factory_default_timing <music folder> [profile.prs]
//   factory_default_timing --baseline <music folder>
//
// The first form masters every audio file under the folder against the
// synthetic default (or the given profile) at the default settings, with an
// empty chain, and prints per track the change of its 1/3-octave balance from
// 50 Hz to 12.5 kHz after both sides are brought to the same integrated
// loudness, the output's integrated loudness against the profile's and its
// true peak against the ceiling the run limits to. Loudness and true peak are
// measured by libebur128, not by the engine that is being judged.
//
// The second form runs the profile creation run on every file and prints the
// long-term average spectrum of the mid fingerprints, each taken relative to
// the level the creation run records (sqrt(N) x the loud pieces' RMS), as
// the table the synthetic profile lays its tilt on; and per track its fall
// from the octave around 1 kHz to the octave around 8 kHz.
//
// scripts/fetch-benchmark-music.sh fetches the tracks.

#include "bench/music_measures.h"

#include "base/unicode_text.h"
#include "engine/chain/processor_chain.h"
#include "engine/decibels.h"
#include "engine/io/audio_file_reader.h"
#include "engine/loudness/loudness.h"
#include "engine/profiles/profile_creation.h"
#include "engine/profiles/reference_profile.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/runs/full_run.h"
#include "engine/runs/run_steps.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Aims on real music.
constexpr double kMedianBandChangeAimDb = 3.0;
constexpr double kLargestBandChangeAimDb = 8.0;
constexpr double kTruePeakAllowanceDb = 0.5;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return InterpolatedPercentile(values, 0.5);
}

int MasterAll(const fs::path& folder, const char* profilePath)
{
    const ReferenceProfile profile = profilePath == nullptr
                                         ? BuildSyntheticDefaultProfile()
                                         : ReadReferenceProfile(Utf8ToWide(profilePath));
    const MatchSettings settings;
    const double ceilingDb =
        GainToDb(ComputeStage4Ceiling(settings.peakCeiling, profile.truePeak,
                                      settings.stage4LoudnessStrength, settings.floor),
                 1e-10);
    std::printf("profile %s, target %.1f LUFS, ceiling %.2f dBFS\n",
                profilePath == nullptr ? "synthetic default" : profilePath, profile.integratedLufs,
                ceilingDb);
    std::printf("band change, dB (output minus input after loudness matching):\n%-28s", "track");
    for (const double centre : kThirdOctaveCentresHz)
    {
        if (centre < 1000.0)
        {
            std::printf(" %5.0f", centre);
        }
        else
        {
            std::printf(" %4.3gk", centre / 1000.0);
        }
    }
    std::printf(" | median  worst |  LUFS  dLU |    TP   over | secs\n");

    std::vector<double> medians;
    std::vector<double> everyBand;
    double worstBand = 0.0;
    double worstOver = -100.0;
    int tracks = 0;
    int tracksWithinAims = 0;
    for (const fs::path& file : AudioFilesUnder(folder))
    {
        AudioBuffer input;
        try
        {
            input = ReadAudioFile(FsPathToWide(file));
        }
        catch (const std::exception& error)
        {
            std::printf("%-28s skipped: %s\n", file.stem().string().substr(0, 28).c_str(),
                        error.what());
            continue;
        }
        EngineRequest request;
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult result = ProcessTrack(input, request, &profile, ProcessorChain());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        const Loudness before = MeasureWithLibebur128(input);
        const Loudness after = MeasureWithLibebur128(result.audio);
        const auto inputLevels = ThirdOctaveLevelsDb(input);
        const auto outputLevels = ThirdOctaveLevelsDb(result.audio);
        const double strongestInputDb = *std::max_element(inputLevels.begin(), inputLevels.end());
        std::vector<double> sizes;
        std::printf("%-28s", file.stem().string().substr(0, 28).c_str());
        for (std::size_t b = 0; b < kThirdOctaveCentresHz.size(); ++b)
        {
            // A band the input leaves empty (a lossy encoder's cut-off) has no balance to keep.
            if (inputLevels[b] < strongestInputDb - kEmptyBandDepthDb)
            {
                std::printf("     -");
                continue;
            }
            const double change =
                (outputLevels[b] - after.integratedLufs) - (inputLevels[b] - before.integratedLufs);
            sizes.push_back(std::abs(change));
            std::printf(" %5.1f", change);
        }
        const double median = Median(sizes);
        const double worst = *std::max_element(sizes.begin(), sizes.end());
        const double over = after.truePeakDb - ceilingDb;
        std::printf(" | %6.1f %6.1f | %5.1f %4.1f | %5.2f %6.2f | %4.1f\n", median, worst,
                    after.integratedLufs, after.integratedLufs - profile.integratedLufs,
                    after.truePeakDb, over, seconds);
        medians.push_back(median);
        everyBand.insert(everyBand.end(), sizes.begin(), sizes.end());
        worstBand = std::max(worstBand, worst);
        worstOver = std::max(worstOver, over);
        ++tracks;
        if (median <= kMedianBandChangeAimDb && worst <= kLargestBandChangeAimDb &&
            over <= kTruePeakAllowanceDb)
        {
            ++tracksWithinAims;
        }
    }
    if (tracks == 0)
    {
        std::fprintf(stderr, "no audio files under %s\n", folder.string().c_str());
        return 1;
    }
    const auto beyond = std::count_if(everyBand.begin(), everyBand.end(),
                                      [](double size) { return size > kLargestBandChangeAimDb; });
    std::printf("%d tracks: median band change %.1f dB over every band (%.1f dB, median of the "
                "tracks' medians), largest %.1f dB, %.1f%% of the bands beyond +-%.0f dB; true "
                "peak at most %.2f dB over the ceiling; %d of %d tracks within all the aims "
                "(median <= %.0f dB, every band within +-%.0f dB, true peak <= ceiling + %.1f "
                "dB)\n",
                tracks, Median(everyBand), Median(medians), worstBand,
                100.0 * double(beyond) / double(everyBand.size()), kLargestBandChangeAimDb,
                worstOver, tracksWithinAims, tracks, kMedianBandChangeAimDb,
                kLargestBandChangeAimDb, kTruePeakAllowanceDb);
    return 0;
}

// The mean of a spectrum (dB per bin) over the octave around centreHz.
double OctaveMeanDb(const std::vector<double>& spectrumDb, int fftSize, double centreHz)
{
    double sum = 0.0;
    int count = 0;
    for (std::size_t k = 1; k < spectrumDb.size(); ++k)
    {
        const double f = double(k) * 48000.0 / fftSize;
        if (f >= centreHz / std::numbers::sqrt2 && f < centreHz * std::numbers::sqrt2)
        {
            sum += spectrumDb[k];
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// The table's points: every 1/6 octave from 1 kHz down to 15.6 Hz and up to 22.6 kHz.
std::vector<double> BaselinePointsHz()
{
    std::vector<double> points;
    for (int step = -36; step <= 27; ++step)
    {
        points.push_back(1000.0 * std::pow(2.0, step / 6.0));
    }
    return points;
}

// A spectrum (dB per bin) read at each point: the mean over the bins within
// +-1/12 octave, or the nearest bin where none lies there.
std::vector<double> AtPoints(const std::vector<double>& spectrumDb, int fftSize)
{
    const double binHz = 48000.0 / fftSize;
    std::vector<double> values;
    for (const double point : BaselinePointsHz())
    {
        const double low = point * std::pow(2.0, -1.0 / 12.0);
        const double high = point * std::pow(2.0, 1.0 / 12.0);
        double sum = 0.0;
        int count = 0;
        for (std::size_t k = 1; k < spectrumDb.size(); ++k)
        {
            const double f = double(k) * binHz;
            if (f >= low && f < high)
            {
                sum += spectrumDb[k];
                ++count;
            }
        }
        if (count == 0)
        {
            const std::size_t nearest = std::clamp<std::size_t>(
                std::size_t(std::lround(point / binHz)), 1, spectrumDb.size() - 1);
            sum = spectrumDb[nearest];
            count = 1;
        }
        values.push_back(sum / count);
    }
    return values;
}

int DeriveBaseline(const fs::path& folder)
{
    const std::vector<fs::path> files = AudioFilesUnder(folder);
    const std::vector<double> points = BaselinePointsHz();
    const std::array<int, 2> fftSizes{4096, 2048};
    std::array<std::vector<double>, 2> sums{std::vector<double>(points.size(), 0.0),
                                            std::vector<double>(points.size(), 0.0)};
    std::array<std::vector<double>, 2> lowest{std::vector<double>(points.size(), 1e9),
                                              std::vector<double>(points.size(), 1e9)};
    std::array<std::vector<double>, 2> highest{std::vector<double>(points.size(), -1e9),
                                               std::vector<double>(points.size(), -1e9)};
    const fs::path scratch = fs::temp_directory_path() / "factory_default_baseline.prs";
    int tracks = 0;
    for (const fs::path& file : files)
    {
        EngineRequest request;
        ReferenceProfile profile;
        try
        {
            profile = CreateReferenceProfile(request, FsPathToWide(file), FsPathToWide(scratch),
                                             "baseline", "");
        }
        catch (const std::exception& error)
        {
            std::printf("%-32s skipped: %s\n", file.stem().string().substr(0, 32).c_str(),
                        error.what());
            continue;
        }
        std::printf("%-32s", file.stem().string().substr(0, 32).c_str());
        for (std::size_t s = 0; s < fftSizes.size(); ++s)
        {
            const SpectrumSet* set = FindSpectrumSet(profile, fftSizes[s]);
            const double levelDb =
                GainToDb(std::sqrt(double(fftSizes[s])) * profile.referenceMatchRms, 1e-10);
            std::vector<double> relative = set->mid;
            for (double& value : relative)
            {
                value -= levelDb;
            }
            const std::vector<double> values = AtPoints(relative, fftSizes[s]);
            for (std::size_t p = 0; p < points.size(); ++p)
            {
                sums[s][p] += values[p];
                lowest[s][p] = std::min(lowest[s][p], values[p]);
                highest[s][p] = std::max(highest[s][p], values[p]);
            }
            std::printf("  N=%d: 1k->8k octaves %6.1f dB, 125->1k %6.1f dB", fftSizes[s],
                        OctaveMeanDb(relative, fftSizes[s], 8000.0) -
                            OctaveMeanDb(relative, fftSizes[s], 1000.0),
                        OctaveMeanDb(relative, fftSizes[s], 1000.0) -
                            OctaveMeanDb(relative, fftSizes[s], 125.0));
        }
        std::printf("\n");
        ++tracks;
    }
    fs::remove(scratch);
    if (tracks == 0)
    {
        std::fprintf(stderr, "no audio files under %s\n", folder.string().c_str());
        return 1;
    }
    std::printf("%d tracks\n%10s %9s %9s %9s %9s %9s\n", tracks, "Hz", "mean4096", "mean2048",
                "diff", "min4096", "max4096");
    for (std::size_t p = 0; p < points.size(); ++p)
    {
        const double mean4096 = sums[0][p] / tracks;
        const double mean2048 = sums[1][p] / tracks;
        std::printf("%10.1f %9.2f %9.2f %9.2f %9.2f %9.2f\n", points[p], mean4096, mean2048,
                    mean2048 - mean4096, lowest[0][p], highest[0][p]);
    }
    std::printf("\nas the engine's table (frequency, 4096-point mean, 2048-point mean):\n");
    for (std::size_t p = 0; p < points.size(); ++p)
    {
        std::printf("    {%.1f, %.2f, %.2f},\n", points[p], sums[0][p] / tracks,
                    sums[1][p] / tracks);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 3 && std::string(argv[1]) == "--baseline")
        {
            return DeriveBaseline(argv[2]);
        }
        if (argc == 2 || argc == 3)
        {
            return MasterAll(argv[1], argc == 3 ? argv[2] : nullptr);
        }
        std::fprintf(stderr,
                     "usage: %s <music folder> [profile.prs]\n"
                     "       %s --baseline <music folder>\n",
                     argv[0], argv[0]);
        return 2;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
}
