// Exports a long track with a loudness preset as the export worker does
// (RunExportPhases) and prints, beside the master run alone, each one's peak
// resident size as a multiple of the track's own doubles, the time of each
// step of the export and the longest time in it between two progress reports
// (the longest the bar stands still and a Cancel goes unanswered), and the
// loudness meter's time over the whole track:
//
//   long_export_bench <minutes> <music folder | -> [preset number]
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
#include "tests/support/signals.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;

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

struct Step
{
    std::string text;
    Clock::time_point start;
    double longestGap = 0.0; // seconds between two reports, the step's first included
    std::string gapStage;    // the report that began it, as the bar reads it
};

// The steps as the bar names them, the engine's stages taken together.
std::string StepOf(const char* text)
{
    const std::string stage = text != nullptr ? text : "";
    if (stage == "Resampling output" || stage == "Normalizing loudness" ||
        stage == "Writing file" || stage == "Checking the written file")
    {
        return stage;
    }
    return "Mastering run";
}

int RunCase(const std::string& which, const fs::path& trackPath, int preset)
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

    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    std::vector<Step> steps;
    const Clock::time_point start = Clock::now();
    // The time from each report to the next counts to the step of the first:
    // it is that step's work the bar waits on.
    Clock::time_point lastReport = start;
    std::string lastText = "(start)";
    const auto note = [&](const char* text)
    {
        const Clock::time_point now = Clock::now();
        const std::string step = StepOf(text);
        if (steps.empty())
        {
            steps.push_back({step, start, 0.0, ""});
        }
        Step& waited = steps.back();
        if (Seconds(lastReport, now) > waited.longestGap)
        {
            waited.longestGap = Seconds(lastReport, now);
            waited.gapStage = lastText;
        }
        lastReport = now;
        lastText = text != nullptr ? text : "";
        if (steps.back().text != step)
        {
            steps.push_back({step, now, 0.0, ""});
        }
    };
    ProcessResult result;
    if (which == "master")
    {
        EngineRequest request;
        request.progress = [&note](double, const char* text) { note(text); };
        result = ProcessTrack(*track, request, &profile, ProcessorChain());
    }
    else
    {
        ExportJob job;
        job.audio = track;
        job.profile = profile;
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
        result = RunExportPhases(
            job, [&note](double, const char* text) { note(text); }, &notes);
        std::printf("%-6s preset \"%s\" (%.1f LUFS, %.1f dBTP); the check says: %s\n",
                    which.c_str(), chosen.name, chosen.targetLufs, chosen.ceilingDbtp,
                    notes.delivery.empty() ? "on target" : notes.delivery.c_str());
    }
    const Clock::time_point end = Clock::now();
    if (!steps.empty() && Seconds(lastReport, end) > steps.back().longestGap)
    {
        steps.back().longestGap = Seconds(lastReport, end);
        steps.back().gapStage = lastText;
    }
    steps.push_back({"", end, 0.0, ""});
    for (size_t i = 0; i + 1 < steps.size(); ++i)
    {
        const double seconds = Seconds(steps[i].start, steps[i + 1].start);
        std::printf("%-6s   %-26s %7.1f s  %5.1f %%  longest gap %5.2f s (after \"%s\")\n",
                    which.c_str(), steps[i].text.c_str(), seconds,
                    100.0 * seconds / Seconds(start, end), steps[i].longestGap,
                    steps[i].gapStage.c_str());
    }
    std::printf("%-6s   %-26s %7.1f s\n", which.c_str(), "in all", Seconds(start, end));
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

int Drive(double minutes, const std::string& folder, int preset)
{
    fs::create_directories(WorkFolder());
    char name[64];
    std::snprintf(name, sizeof name, "track-%g-min-%s.wav", minutes,
                  folder == "-" ? "noise" : "music");
    const fs::path trackPath = WorkFolder() / name;
    if (!fs::exists(trackPath))
    {
        const Clock::time_point start = Clock::now();
        AudioWriteOptions options;
        options.bitDepth = 24;
        WriteAudioFile(FsPathToWide(trackPath), MakeTrack(minutes, folder), options);
        std::printf("made %s in %.1f s\n", trackPath.c_str(), Seconds(start, Clock::now()));
    }
    int failures = 0;
    for (const char* which : {"master", "wav", "mp3", "wav44k"})
    {
        failures +=
            RunInOwnProcess({"--case", which, trackPath.string(), std::to_string(preset)}) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 5 && std::string(argv[1]) == "--case")
        {
            return RunCase(argv[2], argv[3], std::atoi(argv[4]));
        }
        if (argc == 3 || argc == 4)
        {
            const int preset = argc == 4 ? std::atoi(argv[3]) : HotMasteringRow();
            return Drive(std::atof(argv[1]), argv[2], preset);
        }
        std::fprintf(stderr, "usage: %s <minutes> <music folder | -> [preset number]\n", argv[0]);
        return 2;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
}
