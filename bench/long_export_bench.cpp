// Exports a long track with a loudness preset as the export worker does
// (RunExportPhases) and prints, beside the master run alone, each one's peak
// resident size as a multiple of the track's own doubles, the time of each
// step the bar names, the longest time in it between two progress reports
// (the longest the bar stands still and a Cancel goes unanswered, with where
// on the bar it stood) and the peak by its end, and the loudness meter's time
// over the whole track:
//
//   long_export_bench <minutes> <music folder | -> [preset number] [options]
//
//   --addons three   Spectral De-Reverb, Spectral Correlation Guard and
//                    Parallel Aggression on, at their defaults
//   --addons every   every add-on on, at its defaults
//   --addons <id>    that add-on alone, at its defaults (dc_blocker, say, for
//                    the step before the match on its own)
//   --true-peak      the True Peak limiter mode at 4x in place of the standard one
//   --cases <list>   some of master,wav,mp3,wav44k (all of them by default)
//
// The track is made of the folder's music (resampled to 48 kHz, one piece
// after another until it is long enough) or, with "-", of pink noise. It is
// made once and kept as a 24-bit WAV beside the outputs in $TMPDIR; each case
// (the master alone, the export to WAV, to MP3, and to WAV at 44.1 kHz) then
// runs in a process of its own, so that no case's peak counts against
// another's.

#include "app/export_job.h"
#include "app/export_options.h"
#include "base/unicode_text.h"
#include "bench/music_measures.h"
#include "bench/own_process.h"
#include "bench/process_usage.h"
#include "engine/dsp/sinc_resampler.h"
#include "engine/io/audio_file_reader.h"
#include "engine/io/audio_file_writer.h"
#include "engine/loudness/loudness.h"
#include "engine/profiles/synthetic_profile.h"
#include "engine/runs/full_run.h"
#include "engine/stages/limiter_mode.h"
#include "registry/addon_registry.h"
#include "tests/support/signals.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kTruePeakFactor = 4;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

fs::path WorkFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "brvl_long_export_bench";
}

AudioBuffer MakeTrack(double minutes, const std::string& folder)
{
    const size_t frames = static_cast<size_t>(minutes * 60.0 * kRate);
    AudioBuffer track;
    track.sampleRate = kRate;
    if (folder == "-")
    {
        track = StereoPinkNoise(kRate, minutes * 60.0, 0.1, 7);
        return track;
    }
    const std::vector<fs::path> files = AudioFilesUnder(folder);
    if (files.empty())
    {
        throw std::runtime_error("no music under " + folder);
    }
    track.samples.reserve(2 * frames);
    for (size_t i = 0; track.samples.size() < 2 * frames; i = (i + 1) % files.size())
    {
        AudioBuffer piece = ReadAudioFile(FsPathToWide(files[i]));
        if (piece.sampleRate != kRate)
        {
            piece.samples = SincResampler().Process(piece.samples, piece.sampleRate, kRate);
        }
        const size_t take = std::min(piece.samples.size(), 2 * frames - track.samples.size());
        track.samples.insert(track.samples.end(), piece.samples.begin(),
                             piece.samples.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return track;
}

// What a case runs with besides the track and the preset.
struct RunOptions
{
    std::string addons = "none"; // none, three or every
    bool truePeak = false;
};

// The add-ons the long exports were measured with: two heavy
// spectral ones before the match and a dynamics one after it.
constexpr const char* kThreeAddons[] = {"spectral_dereverb", "spectral_correlation_guard",
                                        "parallel_aggression"};

ProcessorChain AddonChain(const std::string& addons)
{
    MasteringSettings settings;
    if (addons == "three")
    {
        for (const char* id : kThreeAddons)
        {
            settings.addons.push_back({id, true, {}});
        }
    }
    else if (addons == "every")
    {
        for (const ProcessorDescriptor& descriptor : GetProcessorDescriptors())
        {
            settings.addons.push_back({descriptor.id, true, {}});
        }
    }
    else if (addons != "none")
    {
        const std::vector<ProcessorDescriptor>& descriptors = GetProcessorDescriptors();
        if (std::none_of(descriptors.begin(), descriptors.end(),
                         [&](const ProcessorDescriptor& descriptor)
                         { return descriptor.id == addons; }))
        {
            throw std::runtime_error("unknown add-on set " + addons +
                                     " (three, every or an add-on's id)");
        }
        settings.addons.push_back({addons, true, {}});
    }
    return BuildProcessorChain(settings);
}

size_t AddonCount(const ProcessorChain& chain)
{
    return std::accumulate(chain.buckets.begin(), chain.buckets.end(), size_t{0},
                           [](size_t n, const ProcessorBucket& bucket)
                           { return n + bucket.size(); });
}

void ApplyRunOptions(const RunOptions& options, MatchSettings& settings)
{
    if (options.truePeak)
    {
        settings.limiterMode = LimiterTruePeak;
        settings.limiterOversample = kTruePeakFactor;
    }
}

// One step the bar names, from its first report to the next step's.
struct Step
{
    std::string text;
    Clock::time_point start;
    double longestGap = 0.0; // seconds between two reports, the step's first included
    double gapFrom = 0.0;    // where the bar stood during it
    double gapTo = 0.0;      // and where the report that ended it put it
    double peakAfter = 0.0;  // the process's peak resident bytes by its end
};

int RunCase(const std::string& which, const fs::path& trackPath, int preset,
            const RunOptions& options)
{
    const Clock::time_point readStart = Clock::now();
    auto track = std::make_shared<const AudioBuffer>(ReadAudioFile(FsPathToWide(trackPath)));
    const double trackBytes = static_cast<double>(track->samples.size() * sizeof(double));
    const double before = ResidentBytes();
    std::printf("%-6s track %.1f min, %.2f GiB of doubles (read in %.1f s); resident %.2f x\n",
                which.c_str(), static_cast<double>(track->FrameCount()) / kRate / 60.0,
                trackBytes / (1 << 30), Seconds(readStart, Clock::now()), before / trackBytes);

    if (which == "master")
    {
        const Clock::time_point meterStart = Clock::now();
        const LoudnessStats stats = MeasureLoudness(*track);
        std::printf("%-6s loudness meter over the track: %.2f s (%.2f LUFS)\n", which.c_str(),
                    Seconds(meterStart, Clock::now()), stats.integratedLufs);
    }

    ProcessorChain chain = AddonChain(options.addons);
    std::printf("%-6s %zu add-ons, %s limiter\n", which.c_str(), AddonCount(chain),
                options.truePeak ? "true-peak (4x)" : "standard");
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    std::vector<Step> steps;
    const Clock::time_point start = Clock::now();
    // The time from each report to the next counts to the step of the first:
    // it is that step's work the bar waits on.
    Clock::time_point lastReport = start;
    double lastFraction = 0.0;
    const auto note = [&](double fraction, const char* text)
    {
        const Clock::time_point now = Clock::now();
        const std::string step = text != nullptr ? text : "";
        if (steps.empty())
        {
            steps.push_back({step, start});
        }
        Step& waited = steps.back();
        if (Seconds(lastReport, now) > waited.longestGap)
        {
            waited.longestGap = Seconds(lastReport, now);
            waited.gapFrom = lastFraction;
            waited.gapTo = fraction;
        }
        lastReport = now;
        lastFraction = fraction;
        if (steps.back().text != step)
        {
            steps.back().peakAfter = PeakResidentBytes();
            steps.push_back({step, now});
        }
    };
    ProcessResult result;
    if (which == "master")
    {
        EngineRequest request;
        ApplyRunOptions(options, request.settings);
        request.progress = note;
        result = ProcessTrack(*track, request, &profile, chain);
    }
    else
    {
        ExportJob job;
        job.audio = track;
        job.profile = profile;
        job.chain = std::move(chain);
        ApplyRunOptions(options, job.request.settings);
        job.outputPath = FsPathToWide(WorkFolder() / ("export." + which.substr(0, 3)));
        job.format = which == "mp3" ? ExportMp3 : ExportWav;
        // The one case that makes a second master: at another rate.
        job.sampleRate = which == "wav44k" ? 44100 : 0;
        const DeliveryTarget& chosen = kDeliveryTargets.at(static_cast<size_t>(preset - 1));
        job.loudnessPreset = preset;
        job.loudnessMode = 1;
        job.targetLufs = chosen.targetLufs;
        job.ceilingDbtp = chosen.ceilingDbtp;
        ExportNotes notes;
        result = RunExportPhases(job, note, &notes);
        std::printf("%-6s preset \"%s\" (%.1f LUFS, %.1f dBTP); the check says: %s\n",
                    which.c_str(), chosen.name, chosen.targetLufs, chosen.ceilingDbtp,
                    notes.delivery.empty() ? "on target" : notes.delivery.c_str());
    }
    const Clock::time_point end = Clock::now();
    if (!steps.empty() && Seconds(lastReport, end) > steps.back().longestGap)
    {
        steps.back().longestGap = Seconds(lastReport, end);
        steps.back().gapFrom = lastFraction;
        steps.back().gapTo = 1.0;
    }
    steps.back().peakAfter = PeakResidentBytes();
    steps.push_back({"", end});
    size_t longest = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i)
    {
        const double seconds = Seconds(steps[i].start, steps[i + 1].start);
        std::printf("%-6s   %-26s %7.1f s  %5.1f %%  longest gap %5.2f s (bar at %5.1f %% to "
                    "%5.1f %%)  peak %.2f x\n",
                    which.c_str(), steps[i].text.c_str(), seconds,
                    100.0 * seconds / Seconds(start, end), steps[i].longestGap,
                    100.0 * steps[i].gapFrom, 100.0 * steps[i].gapTo,
                    steps[i].peakAfter / trackBytes);
        longest = steps[i].longestGap > steps[longest].longestGap ? i : longest;
    }
    std::printf("%-6s   %-26s %7.1f s  longest gap %5.2f s in \"%s\"\n", which.c_str(), "in all",
                Seconds(start, end), steps[longest].longestGap, steps[longest].text.c_str());
    // What the document keeps afterwards: its track and the master's result.
    std::printf("%-6s peak resident %.2f x the track; after, holding the result, %.2f x\n",
                which.c_str(), PeakResidentBytes() / trackBytes, ResidentBytes() / trackBytes);
    return 0;
}

// The dialog's row of "Mastering (Hot)", the preset the long exports were measured with.
int HotMasteringRow()
{
    for (size_t i = 0; i < kDeliveryTargets.size(); ++i)
    {
        if (std::string(kDeliveryTargets[i].identifier) == "mastering_hot")
        {
            return static_cast<int>(i) + 1;
        }
    }
    return 1;
}

std::vector<std::string> CommaList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');)
    {
        items.push_back(item);
    }
    return items;
}

int Drive(double minutes, const std::string& folder, int preset, const RunOptions& options,
          const std::vector<std::string>& cases)
{
    fs::create_directories(WorkFolder());
    char name[64];
    std::snprintf(name, sizeof name, "track-%g-min-%s.wav", minutes,
                  folder == "-" ? "noise" : "music");
    const fs::path trackPath = WorkFolder() / name;
    if (!fs::exists(trackPath))
    {
        const Clock::time_point start = Clock::now();
        AudioWriteOptions write;
        write.bitDepth = 24;
        WriteAudioFile(FsPathToWide(trackPath), MakeTrack(minutes, folder), write);
        std::printf("made %s in %.1f s\n", trackPath.c_str(), Seconds(start, Clock::now()));
    }
    int failures = 0;
    for (const std::string& which : cases)
    {
        failures += RunInOwnProcess({"--case", which, trackPath.string(), std::to_string(preset),
                                     options.addons, options.truePeak ? "true-peak" : "standard"})
                        ? 0
                        : 1;
    }
    return failures == 0 ? 0 : 1;
}

int Usage(const char* program)
{
    std::fprintf(
        stderr,
        "usage: %s <minutes> <music folder | -> [preset number] [--addons three|every|<id>] "
        "[--true-peak] [--cases master,wav,mp3,wav44k]\n",
        program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 7 && std::string(argv[1]) == "--case")
        {
            RunOptions options;
            options.addons = argv[5];
            options.truePeak = std::string(argv[6]) == "true-peak";
            return RunCase(argv[2], argv[3], std::atoi(argv[4]), options);
        }
        if (argc < 3)
        {
            return Usage(argv[0]);
        }
        int preset = HotMasteringRow();
        RunOptions options;
        std::vector<std::string> cases = {"master", "wav", "mp3", "wav44k"};
        for (int i = 3; i < argc; ++i)
        {
            const std::string option = argv[i];
            if (option == "--addons" && i + 1 < argc)
            {
                options.addons = argv[++i];
            }
            else if (option == "--true-peak")
            {
                options.truePeak = true;
            }
            else if (option == "--cases" && i + 1 < argc)
            {
                cases = CommaList(argv[++i]);
            }
            else if (i == 3 && std::atoi(argv[i]) > 0)
            {
                preset = std::atoi(argv[i]);
            }
            else
            {
                return Usage(argv[0]);
            }
        }
        AddonChain(options.addons); // refuses an unknown set before any track is made
        return Drive(std::atof(argv[1]), argv[2], preset, options, cases);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
}
